# The framework every target builds against is a copy, made in the build folder at configure time
# from the JUCE the build uses, with the fixes in cmake/juce-patches/ applied: Debian's package
# (juce-modules-source: its modules and its CMake package) by default, or the upstream tree given as
# ORBIVEX_JUCE_DIR. Nothing is fetched, so a package build still builds from the archive alone.
#
# The fixes are laid out as quilt lays out a package's patches: a folder for each framework version
# they were made against (cmake/juce-patches/7.0.5, .../8.0.6), holding plain diffs and a `series`
# file that lists them in the order they apply; the Windows build adds that folder's
# `series-windows`. Each patch starts with a header that says what it fixes, the versions it was
# made against and the test that fails without it. A version takes its own series, where every patch
# must fit (or be in the framework already, which the configure names); any other version takes
# the series of the nearest version of its major one, where a patch that does not fit is left out
# and named in a warning.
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

# The folders of cmake/juce-patches/ that hold a series: one for each framework version the patches
# were made against.
function (_orbivex_series_versions out_versions)
    file (GLOB entries LIST_DIRECTORIES true RELATIVE "${ORBIVEX_JUCE_PATCH_DIR}" "${ORBIVEX_JUCE_PATCH_DIR}/*")
    set (versions "")

    foreach (entry IN LISTS entries)
        if (entry MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$" AND EXISTS "${ORBIVEX_JUCE_PATCH_DIR}/${entry}/series")
            list (APPEND versions "${entry}")
        endif ()
    endforeach ()

    list (SORT versions COMPARE NATURAL)
    set (${out_versions} "${versions}" PARENT_SCOPE)
endfunction ()

# The series a framework version takes: its own, else that of the nearest version of the same major
# one below it (or above it, where there is none below), whose patches are then tried one by one.
# Empty when no series has that major version.
function (_orbivex_patch_series version out_series out_exact)
    _orbivex_series_versions (versions)
    string (REGEX MATCH "^[0-9]+" major "${version}")
    set (below "")
    set (above "")

    foreach (candidate IN LISTS versions)
        if (candidate STREQUAL version)
            set (${out_series} "${candidate}" PARENT_SCOPE)
            set (${out_exact} TRUE PARENT_SCOPE)
            return ()
        endif ()

        string (REGEX MATCH "^[0-9]+" candidate_major "${candidate}")

        if (candidate_major STREQUAL major)
            if (candidate VERSION_LESS version)
                set (below "${candidate}")
            elseif (NOT above)
                set (above "${candidate}")
            endif ()
        endif ()
    endforeach ()

    if (below)
        set (${out_series} "${below}" PARENT_SCOPE)
    else ()
        set (${out_series} "${above}" PARENT_SCOPE)
    endif ()

    set (${out_exact} FALSE PARENT_SCOPE)
endfunction ()

# The patch names a series file lists, in its order, as quilt reads one: a name a line, "#" starts a
# comment. The Windows build adds its own list after the common one.
function (_orbivex_series_patches series out_names)
    set (lists "${ORBIVEX_JUCE_PATCH_DIR}/${series}/series")

    if (CMAKE_SYSTEM_NAME STREQUAL "Windows" AND EXISTS "${ORBIVEX_JUCE_PATCH_DIR}/${series}/series-windows")
        list (APPEND lists "${ORBIVEX_JUCE_PATCH_DIR}/${series}/series-windows")
    endif ()

    set (names "")

    foreach (list_file IN LISTS lists)
        file (STRINGS "${list_file}" lines)

        foreach (line IN LISTS lines)
            string (REGEX REPLACE "#.*$" "" line "${line}")
            string (STRIP "${line}" line)

            if (line)
                list (APPEND names "${line}")
            endif ()
        endforeach ()
    endforeach ()

    set (${out_names} "${names}" PARENT_SCOPE)
endfunction ()

function (_orbivex_patch_fits copy_dir patch_file direction out_fits)
    execute_process (
        COMMAND "${ORBIVEX_PATCH_PROGRAM}" -p1 --dry-run ${direction} --batch --fuzz=0 --quiet -i "${patch_file}"
        WORKING_DIRECTORY "${copy_dir}"
        RESULT_VARIABLE result
        OUTPUT_QUIET ERROR_QUIET)

    if (result EQUAL 0)
        set (${out_fits} TRUE PARENT_SCOPE)
    else ()
        set (${out_fits} FALSE PARENT_SCOPE)
    endif ()
endfunction ()

# Applies the version's series in its order. On the version a series was made for, every patch must
# fit or already be in the framework; on another version, one that fits neither way is left out and
# named.
function (_orbivex_apply_juce_patches copy_dir version out_report)
    _orbivex_patch_series ("${version}" series exact)

    if (NOT series)
        set (${out_report} "JUCE ${version}: NOT applied, no patch series for this major version" PARENT_SCOPE)
        return ()
    endif ()

    _orbivex_series_patches ("${series}" names)
    set (applied "")
    set (already "")
    set (left_out "")
    set (skipped "")

    foreach (name IN LISTS names)
        set (patch_file "${ORBIVEX_JUCE_PATCH_DIR}/${series}/${name}")

        if (NOT EXISTS "${patch_file}")
            message (FATAL_ERROR "The series in cmake/juce-patches/${series} names ${name}, which is not there")
        endif ()

        if (name IN_LIST ORBIVEX_JUCE_SKIP_PATCHES)
            list (APPEND skipped "${name}")
            continue ()
        endif ()

        _orbivex_patch_fits ("${copy_dir}" "${patch_file}" --forward fits)

        if (fits)
            execute_process (
                COMMAND "${ORBIVEX_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --quiet --no-backup-if-mismatch -i "${patch_file}"
                WORKING_DIRECTORY "${copy_dir}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)

            if (NOT result EQUAL 0)
                message (FATAL_ERROR "${series}/${name} failed to apply to the framework copy in ${copy_dir}:\n${output}")
            endif ()

            list (APPEND applied "${name}")
            continue ()
        endif ()

        # A fix the framework has taken since: the patch undoes cleanly.
        _orbivex_patch_fits ("${copy_dir}" "${patch_file}" --reverse in_framework)

        if (in_framework)
            list (APPEND already "${name}")
        elseif (exact)
            message (FATAL_ERROR "${series}/${name} was made against JUCE ${version} but does not fit the copy in ${copy_dir}")
        else ()
            list (APPEND left_out "${name}")
        endif ()
    endforeach ()

    list (LENGTH applied num_applied)
    set (report "JUCE ${version}: ${num_applied} fixes applied from the ${series} series")

    if (already)
        string (REPLACE ";" ", " already_text "${already}")
        string (APPEND report "; already in the framework: ${already_text}")
    endif ()

    if (left_out)
        string (REPLACE ";" ", " left_out_text "${left_out}")
        string (APPEND report "; NOT applied, they do not fit this version: ${left_out_text}")
    endif ()

    if (skipped)
        string (REPLACE ";" ", " skipped_text "${skipped}")
        string (APPEND report "; NOT applied, left out by ORBIVEX_JUCE_SKIP_PATCHES: ${skipped_text}")
    endif ()

    set (${out_report} "${report}" PARENT_SCOPE)
endfunction ()

# A digest of every file under the folders and of the files given, names and contents.
function (_orbivex_content_digest out_digest)
    set (listing "")

    foreach (path IN LISTS ARGN)
        if (IS_DIRECTORY "${path}")
            file (GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${path}" "${path}/*")
            list (SORT files)

            foreach (file IN LISTS files)
                file (SHA256 "${path}/${file}" hash)
                string (APPEND listing "${path}/${file} ${hash}\n")
            endforeach ()
        elseif (EXISTS "${path}")
            file (SHA256 "${path}" hash)
            string (APPEND listing "${path} ${hash}\n")
        endif ()
    endforeach ()

    string (SHA256 digest "${listing}")
    set (${out_digest} "${digest}" PARENT_SCOPE)
endfunction ()

# Everything the copy depends on: the framework's files themselves (so a new package revision or a
# pull of the same version remakes it), the patches and this file. When any of it changes, the copy
# is made again from scratch.
function (_orbivex_framework_key version out_key)
    _orbivex_content_digest (framework ${ARGN})
    _orbivex_content_digest (patches "${ORBIVEX_JUCE_PATCH_DIR}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    set (${out_key} "version ${version}\nframework ${framework}\npatches ${patches}\nsystem ${CMAKE_SYSTEM_NAME}\nskipped ${ORBIVEX_JUCE_SKIP_PATCHES}\n" PARENT_SCOPE)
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
file (GLOB_RECURSE orbivex_juce_patches "${ORBIVEX_JUCE_PATCH_DIR}/*")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orbivex_juce_patches} "${CMAKE_CURRENT_LIST_FILE}")

if (ORBIVEX_JUCE_DIR)
    if (NOT EXISTS "${ORBIVEX_JUCE_DIR}/modules/juce_core/juce_core.h")
        message (FATAL_ERROR "ORBIVEX_JUCE_DIR (${ORBIVEX_JUCE_DIR}) is not a JUCE source tree")
    endif ()

    file (STRINGS "${ORBIVEX_JUCE_DIR}/CMakeLists.txt" project_line REGEX "project *\\(JUCE VERSION")
    string (REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" orbivex_juce_version "${project_line}")
    # The tree without its history, examples, documentation and extras other than the build tools the
    # framework's CMake makes at configure time.
    file (GLOB entries RELATIVE "${ORBIVEX_JUCE_DIR}" "${ORBIVEX_JUCE_DIR}/*")
    list (FILTER entries EXCLUDE REGEX "^(\\.git|examples|docs|extras)$")
    list (TRANSFORM entries PREPEND "${ORBIVEX_JUCE_DIR}/" OUTPUT_VARIABLE orbivex_juce_sources)
    _orbivex_framework_key ("${orbivex_juce_version}" orbivex_juce_key ${orbivex_juce_sources} "${ORBIVEX_JUCE_DIR}/extras/Build")

    _orbivex_copy_is_current ("${orbivex_juce_key}" orbivex_juce_current)

    if (NOT orbivex_juce_current)
        file (REMOVE_RECURSE "${ORBIVEX_JUCE_COPY}")
        file (COPY ${orbivex_juce_sources} DESTINATION "${ORBIVEX_JUCE_COPY}")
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
    _orbivex_framework_key ("${orbivex_juce_version}" orbivex_juce_key "${orbivex_juce_modules}" "${orbivex_juce_package}")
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

# Debian's packages are the versions the series are made for; an upstream tree may be one they do not
# fit.
if (orbivex_juce_report MATCHES "NOT applied")
    message (WARNING "Framework copy in ${ORBIVEX_JUCE_COPY}: ${orbivex_juce_report}")
else ()
    message (STATUS "Framework copy in ${ORBIVEX_JUCE_COPY}: ${orbivex_juce_report}")
endif ()
