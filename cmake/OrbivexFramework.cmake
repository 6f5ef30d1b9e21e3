# The framework every target builds against is a copy, made in the build folder at configure time
# from the JUCE the build uses, with the fixes in cmake/juce-patches/ applied: Debian's package
# (juce-modules-source: its modules and its CMake package) by default, or the upstream tree given as
# ORBIVEX_JUCE_DIR. Nothing is fetched, so a package build still builds from the archive alone.
#
# Each patch file starts with a header that says what it fixes, the framework versions it was made
# against ("Made against:") and the test that fails without it. Where the framework's code differs
# between versions, the file holds one diff for each, each after a line starting with "=== "; the
# first that applies is used. A patch that does not apply to a version it names stops the configure;
# on any other version it is left out, and named at configure (as a warning for an upstream tree).
#
# Sets JUCE_VERSION and makes the framework's CMake functions and targets available.

set (ORBIVEX_JUCE_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
set (ORBIVEX_JUCE_PACKAGE_DIR "" CACHE PATH
    "The CMake package folder of an installed JUCE (JUCE-<version>); found under /usr/lib when empty")
# To see a patch's test fail without it: the file names of patches to leave out, e.g.
# -DORBIVEX_JUCE_SKIP_PATCHES=vst3-state-trailer-size.patch
set (ORBIVEX_JUCE_SKIP_PATCHES "" CACHE STRING "Patches in cmake/juce-patches/ not to apply (for checking their tests)")

find_program (ORBIVEX_PATCH_PROGRAM patch HINTS "C:/Program Files/Git/usr/bin")

if (NOT ORBIVEX_PATCH_PROGRAM)
    message (FATAL_ERROR "The build applies its fixes to a copy of the framework with 'patch', which is missing "
        "(Debian: apt-get install patch; scripts/install-deps.sh installs it)")
endif ()

function (_orbivex_packaged_juce out_config_dir)
    if (ORBIVEX_JUCE_PACKAGE_DIR)
        set (candidates "${ORBIVEX_JUCE_PACKAGE_DIR}")
    else ()
        # The host's own package, also for a cross build, whose find_package would look in the
        # target's root only.
        file (GLOB candidates LIST_DIRECTORIES true "/usr/lib/*/cmake/JUCE-*" "/usr/lib/cmake/JUCE-*")
        list (SORT candidates COMPARE NATURAL ORDER DESCENDING)
    endif ()

    foreach (candidate IN LISTS candidates)
        if (EXISTS "${candidate}/JUCEConfig.cmake")
            set (${out_config_dir} "${candidate}" PARENT_SCOPE)
            return ()
        endif ()
    endforeach ()

    message (FATAL_ERROR "No JUCE package found (Debian: apt-get install juce-modules-source; scripts/install-deps.sh "
        "installs it), and no ORBIVEX_JUCE_DIR given")
endfunction ()

# Bytes given as hexadecimal digits, written to a file as they are: the framework's sources have
# CRLF line ends in places, which a text read would drop from the patch.
function (_orbivex_write_hex hex file)
    string (LENGTH "${hex}" length)
    set (text "")
    set (at 0)

    while (at LESS length)
        string (SUBSTRING "${hex}" ${at} 2 byte)
        math (EXPR code "0x${byte}")
        string (ASCII ${code} character)
        string (APPEND text "${character}")
        math (EXPR at "${at} + 2")
    endwhile ()

    file (WRITE "${file}" "${text}")
endfunction ()

# Splits a patch file into its diffs, one for each framework version it knows, at the lines that
# start with "=== ". A file without such a line is one diff.
function (_orbivex_patch_variants patch_file work_dir out_files)
    file (READ "${patch_file}" hex HEX)
    set (marker "0a3d3d3d20")

    if (NOT hex MATCHES "${marker}")
        set (${out_files} "${patch_file}" PARENT_SCOPE)
        return ()
    endif ()

    get_filename_component (name "${patch_file}" NAME_WE)
    set (files "")
    set (pieces "")
    set (piece_start 0)
    set (search_from 0)
    string (LENGTH "${hex}" length)

    while (TRUE)
        string (SUBSTRING "${hex}" ${search_from} -1 rest)
        string (FIND "${rest}" "${marker}" found)

        if (found EQUAL -1)
            list (APPEND pieces "${piece_start}:${length}")
            break ()
        endif ()

        math (EXPR found "${search_from} + ${found}")
        math (EXPR parity "${found} % 2")

        # Two hex digits a byte: a match that starts inside a byte is no line.
        if (parity EQUAL 1)
            math (EXPR search_from "${found} + 1")
            continue ()
        endif ()

        list (APPEND pieces "${piece_start}:${found}")
        # The next diff starts after the marker's line.
        math (EXPR after_newline "${found} + 2")
        string (SUBSTRING "${hex}" ${after_newline} -1 rest)
        string (FIND "${rest}" "0a" line_end)

        while (NOT line_end EQUAL -1)
            math (EXPR line_parity "${line_end} % 2")

            if (line_parity EQUAL 0)
                break ()
            endif ()

            math (EXPR next "${line_end} + 1")
            string (SUBSTRING "${rest}" ${next} -1 tail)
            string (FIND "${tail}" "0a" line_end)

            if (NOT line_end EQUAL -1)
                math (EXPR line_end "${next} + ${line_end}")
            endif ()
        endwhile ()

        if (line_end EQUAL -1)
            break ()
        endif ()

        math (EXPR piece_start "${after_newline} + ${line_end} + 2")
        set (search_from ${piece_start})
    endwhile ()

    set (index 0)

    foreach (piece IN LISTS pieces)
        string (REPLACE ":" ";" bounds "${piece}")
        list (GET bounds 0 from)
        list (GET bounds 1 to)
        math (EXPR count "${to} - ${from}")
        string (SUBSTRING "${hex}" ${from} ${count} piece_hex)

        # "--- " at the start of a line: the header before the first marker holds no diff.
        if (piece_hex MATCHES "^2d2d2d20" OR piece_hex MATCHES "0a2d2d2d20")
            set (file "${work_dir}/${name}.${index}.diff")
            _orbivex_write_hex ("${piece_hex}0a" "${file}")
            list (APPEND files "${file}")
            math (EXPR index "${index} + 1")
        endif ()
    endforeach ()

    set (${out_files} "${files}" PARENT_SCOPE)
endfunction ()

function (_orbivex_apply_juce_patches copy_dir version out_report)
    file (GLOB patches "${ORBIVEX_JUCE_PATCH_DIR}/*.patch")
    list (SORT patches)
    set (work_dir "${copy_dir}/.patches")
    file (MAKE_DIRECTORY "${work_dir}")
    set (applied "")
    set (left_out "")

    set (skipped "")

    foreach (patch_file IN LISTS patches)
        get_filename_component (name "${patch_file}" NAME)

        if (name IN_LIST ORBIVEX_JUCE_SKIP_PATCHES)
            list (APPEND skipped "${name}")
            continue ()
        endif ()

        _orbivex_patch_variants ("${patch_file}" "${work_dir}" variants)
        set (done FALSE)

        foreach (variant IN LISTS variants)
            execute_process (
                COMMAND "${ORBIVEX_PATCH_PROGRAM}" -p1 --dry-run --forward --batch --fuzz=0 --quiet -i "${variant}"
                WORKING_DIRECTORY "${copy_dir}"
                RESULT_VARIABLE dry_run
                OUTPUT_QUIET ERROR_QUIET)

            if (dry_run EQUAL 0)
                execute_process (
                    COMMAND "${ORBIVEX_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --quiet --no-backup-if-mismatch -i "${variant}"
                    WORKING_DIRECTORY "${copy_dir}"
                    RESULT_VARIABLE result
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)

                if (NOT result EQUAL 0)
                    message (FATAL_ERROR "${name} failed to apply to the framework copy in ${copy_dir}:\n${output}")
                endif ()

                set (done TRUE)
                break ()
            endif ()
        endforeach ()

        if (done)
            list (APPEND applied "${name}")
            continue ()
        endif ()

        file (STRINGS "${patch_file}" made_against REGEX "^Made against:")
        string (REGEX MATCHALL "[0-9]+\\.[0-9]+\\.[0-9]+" known_versions "${made_against}")

        if (version IN_LIST known_versions)
            message (FATAL_ERROR "${name} was made against JUCE ${version} but does not apply to the copy in ${copy_dir}")
        endif ()

        list (APPEND left_out "${name}")
    endforeach ()

    file (REMOVE_RECURSE "${work_dir}")
    list (LENGTH applied num_applied)
    set (report "JUCE ${version}: ${num_applied} fixes applied")

    if (left_out)
        string (REPLACE ";" ", " left_out_text "${left_out}")
        set (report "${report}; NOT applied, made for other versions: ${left_out_text}")
    endif ()

    if (skipped)
        string (REPLACE ";" ", " skipped_text "${skipped}")
        set (report "${report}; NOT applied, left out by ORBIVEX_JUCE_SKIP_PATCHES: ${skipped_text}")
    endif ()

    set (${out_report} "${report}" PARENT_SCOPE)
endfunction ()

# Everything the copy depends on: when any of it changes, the copy is made again from scratch.
function (_orbivex_framework_key source version out_key)
    file (GLOB patches "${ORBIVEX_JUCE_PATCH_DIR}/*.patch")
    list (SORT patches)
    file (SHA256 "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" self_hash)
    set (key "source ${source}\nversion ${version}\nmaker ${self_hash}\nskipped ${ORBIVEX_JUCE_SKIP_PATCHES}\n")

    foreach (patch_file IN LISTS patches)
        get_filename_component (name "${patch_file}" NAME)
        file (SHA256 "${patch_file}" hash)
        string (APPEND key "${name} ${hash}\n")
    endforeach ()

    set (${out_key} "${key}" PARENT_SCOPE)
endfunction ()

# True when the copy was made from exactly this key and finished.
function (_orbivex_copy_is_current key out_current)
    set (current FALSE)

    if (EXISTS "${ORBIVEX_JUCE_COPY}/.key" AND EXISTS "${ORBIVEX_JUCE_COPY}/.report")
        file (READ "${ORBIVEX_JUCE_COPY}/.key" old_key)

        if (old_key STREQUAL key)
            set (current TRUE)
        endif ()
    endif ()

    set (${out_current} ${current} PARENT_SCOPE)
endfunction ()

# Patches a fresh copy and records what was applied, and what the copy was made from.
function (_orbivex_finish_copy version key)
    _orbivex_apply_juce_patches ("${ORBIVEX_JUCE_COPY}" "${version}" report)
    file (WRITE "${ORBIVEX_JUCE_COPY}/.report" "${report}")
    file (WRITE "${ORBIVEX_JUCE_COPY}/.key" "${key}")
endfunction ()

set (ORBIVEX_JUCE_COPY "${CMAKE_BINARY_DIR}/juce")
file (GLOB orbivex_juce_patches "${ORBIVEX_JUCE_PATCH_DIR}/*.patch")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orbivex_juce_patches} "${CMAKE_CURRENT_LIST_FILE}")

if (ORBIVEX_JUCE_DIR)
    if (NOT EXISTS "${ORBIVEX_JUCE_DIR}/modules/juce_core/juce_core.h")
        message (FATAL_ERROR "ORBIVEX_JUCE_DIR (${ORBIVEX_JUCE_DIR}) is not a JUCE source tree")
    endif ()

    file (STRINGS "${ORBIVEX_JUCE_DIR}/CMakeLists.txt" project_line REGEX "project *\\(JUCE VERSION")
    string (REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" orbivex_juce_version "${project_line}")
    _orbivex_framework_key ("${ORBIVEX_JUCE_DIR}" "${orbivex_juce_version}" orbivex_juce_key)

    _orbivex_copy_is_current ("${orbivex_juce_key}" orbivex_juce_current)

    if (NOT orbivex_juce_current)
        file (REMOVE_RECURSE "${ORBIVEX_JUCE_COPY}")
        # The tree without its history, examples, documentation and extras other than the build
        # tools the framework's CMake makes at configure time.
        file (GLOB entries RELATIVE "${ORBIVEX_JUCE_DIR}" "${ORBIVEX_JUCE_DIR}/*")

        foreach (entry IN LISTS entries)
            if (NOT entry MATCHES "^(\\.git|examples|docs|extras)$")
                file (COPY "${ORBIVEX_JUCE_DIR}/${entry}" DESTINATION "${ORBIVEX_JUCE_COPY}")
            endif ()
        endforeach ()

        file (COPY "${ORBIVEX_JUCE_DIR}/extras/Build" DESTINATION "${ORBIVEX_JUCE_COPY}/extras")
        _orbivex_finish_copy ("${orbivex_juce_version}" "${orbivex_juce_key}")
    endif ()

    add_subdirectory ("${ORBIVEX_JUCE_COPY}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
    get_directory_property (JUCE_VERSION DIRECTORY "${ORBIVEX_JUCE_COPY}" DEFINITION JUCE_VERSION)
else ()
    _orbivex_packaged_juce (orbivex_juce_package)
    file (READ "${orbivex_juce_package}/JUCEConfig.cmake" orbivex_juce_config)

    if (NOT orbivex_juce_config MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
        message (FATAL_ERROR "${orbivex_juce_package}/JUCEConfig.cmake names no modules folder")
    endif ()

    set (orbivex_juce_modules "${CMAKE_MATCH_1}")
    get_filename_component (orbivex_juce_package_name "${orbivex_juce_package}" NAME)
    string (REGEX REPLACE "^JUCE-" "" orbivex_juce_version "${orbivex_juce_package_name}")
    file (SHA256 "${orbivex_juce_package}/JUCEConfigVersion.cmake" orbivex_juce_package_hash)
    _orbivex_framework_key ("${orbivex_juce_package} ${orbivex_juce_package_hash}" "${orbivex_juce_version}" orbivex_juce_key)
    set (orbivex_juce_copy_package "${ORBIVEX_JUCE_COPY}/lib/cmake/${orbivex_juce_package_name}")

    _orbivex_copy_is_current ("${orbivex_juce_key}" orbivex_juce_current)

    if (NOT orbivex_juce_current)
        file (REMOVE_RECURSE "${ORBIVEX_JUCE_COPY}")
        file (COPY "${orbivex_juce_modules}/" DESTINATION "${ORBIVEX_JUCE_COPY}/modules")
        file (COPY "${orbivex_juce_package}/" DESTINATION "${orbivex_juce_copy_package}")
        # The package names its own folders; its helper programs (juceaide, the LV2 helper) stay
        # where the package put them.
        string (REPLACE "${orbivex_juce_modules}" "${ORBIVEX_JUCE_COPY}/modules" orbivex_juce_config "${orbivex_juce_config}")
        string (REPLACE "${orbivex_juce_package}" "${orbivex_juce_copy_package}" orbivex_juce_config "${orbivex_juce_config}")
        file (WRITE "${orbivex_juce_copy_package}/JUCEConfig.cmake" "${orbivex_juce_config}")
        _orbivex_finish_copy ("${orbivex_juce_version}" "${orbivex_juce_key}")
    endif ()

    set (JUCE_DIR "${orbivex_juce_copy_package}" CACHE PATH "The framework copy this build uses" FORCE)
    find_package (JUCE CONFIG REQUIRED)
endif ()

file (READ "${ORBIVEX_JUCE_COPY}/.report" orbivex_juce_report)

# Debian's packages are the versions the patches name; an upstream tree may be one they do not fit.
if ((ORBIVEX_JUCE_DIR OR ORBIVEX_JUCE_SKIP_PATCHES) AND orbivex_juce_report MATCHES "NOT applied")
    message (WARNING "Framework copy in ${ORBIVEX_JUCE_COPY}: ${orbivex_juce_report}")
else ()
    message (STATUS "Framework copy in ${ORBIVEX_JUCE_COPY}: ${orbivex_juce_report}")
endif ()
