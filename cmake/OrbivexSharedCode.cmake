# Lets an executable of our own (tests, tools) compile against the shared code exactly as the plug-in
# ships it. The shared code's private definitions are copied without the wrapper switches, which
# would otherwise turn the executable into a plug-in build.
function (orbivex_link_shared_code target)
    set (defs "$<TARGET_GENEX_EVAL:Orbivex,$<TARGET_PROPERTY:Orbivex,COMPILE_DEFINITIONS>>")
    set (includes "$<TARGET_GENEX_EVAL:Orbivex,$<TARGET_PROPERTY:Orbivex,INCLUDE_DIRECTORIES>>")

    target_compile_definitions (${target} PRIVATE "$<FILTER:${defs},EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE>")
    target_include_directories (${target} PRIVATE "${includes}")
    target_link_libraries (${target}
        PRIVATE
            Orbivex
            OrbivexAssets
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)

    # The shared code's link-time optimisation is the deliverables': GCC would otherwise redo it for
    # every test and tool, from the objects' intermediate code, at every link.
    if (ORBIVEX_LTO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_link_options (${target} PRIVATE "$<$<CONFIG:Release>:-fno-lto>")
    endif ()

    # Debian's package takes libpng and libjpeg from the system, so an executable linking the graphics
    # module must name them too; upstream JUCE compiles its own codecs and has no such target.
    if (TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries (${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif ()
endfunction ()
