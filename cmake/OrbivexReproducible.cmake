# The same commit gives the same binaries in whatever folder it is built: the folders the compiler
# would write into them (__FILE__ in the framework's messages, debugging information) are written
# relative to the checkout and to the build folder. The build folder's own map comes last, as the
# compiler takes the last that fits, and a build folder usually lies inside the checkout.
# Debug builds keep whole paths, for the debugger and the sanitizers' reports.
#
# The time stamps come from SOURCE_DATE_EPOCH, which the Makefile takes from the commit: the
# compiler gives it to __DATE__ and __TIME__, which the framework's core compiles in
# (Time::getCompilationDate). A build folder outlives commits, so that one source is compiled
# again whenever the time changes, or a package would carry the time of an older commit.

# Build step: writes the time to OUTPUT only when it differs, so an unchanged time rebuilds nothing.
if (CMAKE_SCRIPT_MODE_FILE)
    set (text "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}\n")
    if (EXISTS "${OUTPUT}")
        file (READ "${OUTPUT}" old_text)
        if (old_text STREQUAL text)
            return ()
        endif ()
    endif ()
    file (WRITE "${OUTPUT}" "${text}")
    return ()
endif ()

if (NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return ()
endif ()

add_compile_options (
    "$<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")

set (ORBIVEX_SOURCE_DATE_FILE "${CMAKE_BINARY_DIR}/source-date-epoch.txt")
add_custom_target (OrbivexSourceDate
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${ORBIVEX_SOURCE_DATE_FILE}" -P "${CMAKE_CURRENT_LIST_FILE}"
    BYPRODUCTS "${ORBIVEX_SOURCE_DATE_FILE}"
    VERBATIM)

# Once every target exists: the shared code that the plug-ins and the program link compiles the core.
function (_orbivex_core_follows_source_date)
    set_source_files_properties ("${ORBIVEX_JUCE_COPY}/modules/juce_core/juce_core.cpp"
        TARGET_DIRECTORY Orbivex
        PROPERTIES OBJECT_DEPENDS "${ORBIVEX_SOURCE_DATE_FILE}")
    add_dependencies (Orbivex OrbivexSourceDate)
endfunction ()
cmake_language (DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _orbivex_core_follows_source_date)
