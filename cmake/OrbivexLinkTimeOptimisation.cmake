# The deliverables' Release builds are optimised across the whole program, as the framework
# recommends (juce::juce_recommended_lto_flags): smaller and faster code in every host's process.
# Tests and tools link the shared code without it (cmake/OrbivexSharedCode.cmake), and the Debug,
# sanitizer and fuzzer builds never get it.
option (ORBIVEX_LTO "Build the Release deliverables with link-time optimisation" ON)

# Not the Windows cross build: JUCE 7 gives MinGW no flags, and given them, MinGW's linker hands the
# optimisation none of the shared code's archive, only the wrapper's own objects (docs/windows.md).
if (MINGW)
    set (ORBIVEX_LTO OFF)
endif ()

set (_orbivex_release_gcc "$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>>")

# The shared code of a plug-in target: compiled for link-time optimisation, its objects carrying
# machine code as well, so what links it without the optimisation links as quickly as before.
function (orbivex_compile_for_link_time_optimisation shared_code)
    if (ORBIVEX_LTO)
        target_compile_options (${shared_code}
            PRIVATE
                "$<TARGET_PROPERTY:juce_recommended_lto_flags,INTERFACE_COMPILE_OPTIONS>"
                "$<${_orbivex_release_gcc}:-ffat-lto-objects>")
    endif ()
endfunction ()

# A bundle or program, compiled and linked with the framework's flags. Those leave GCC to optimise
# the parts of a link one after another when make's job server is not handed to the link (it is
# not, to CMake's link steps); auto, after them so it wins, takes the cores the build may use. The
# parts and so the code are the same either way.
function (orbivex_link_time_optimise deliverable)
    if (ORBIVEX_LTO)
        target_link_libraries (${deliverable}
            PRIVATE
                juce::juce_recommended_lto_flags
                "$<${_orbivex_release_gcc}:-flto=auto>")
    endif ()
endfunction ()
