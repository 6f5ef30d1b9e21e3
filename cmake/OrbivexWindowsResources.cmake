# The Windows program and plug-in module carry a version block and a manifest made from the values
# juce_add_plugin was given. The program keeps the framework's icons: its resource script includes
# ours in place of its own version block (JUCE_USER_DEFINED_RC_FILE).
get_target_property (company Orbivex JUCE_COMPANY_NAME)
get_target_property (product Orbivex JUCE_PRODUCT_NAME)
get_target_property (description Orbivex JUCE_DESCRIPTION)
get_target_property (version Orbivex JUCE_VERSION)

# orbivex_windows_version (<variable> <version> <separator>): four numbers, as Windows versions have.
function (orbivex_windows_version variable version separator)
    string (REPLACE "." ";" parts "${version}")
    list (LENGTH parts count)
    while (count LESS 4)
        list (APPEND parts 0)
        list (LENGTH parts count)
    endwhile ()
    list (JOIN parts "${separator}" joined)
    set (${variable} "${joined}" PARENT_SCOPE)
endfunction ()

set (ORBIVEX_WINDOWS_COMPANY "${company}")
set (ORBIVEX_WINDOWS_PRODUCT "${product}")
set (ORBIVEX_WINDOWS_DESCRIPTION "${description}")
orbivex_windows_version (ORBIVEX_WINDOWS_VERSION "${version}" ".")
orbivex_windows_version (ORBIVEX_WINDOWS_VERSION_COMMAS "${version}" ",")

set (windows_dir "${PROJECT_SOURCE_DIR}/packaging/windows")
set (generated_dir "${CMAKE_BINARY_DIR}/windows-resources")
set (ORBIVEX_WINDOWS_MANIFEST "${generated_dir}/Orbivex.manifest")
configure_file ("${windows_dir}/Orbivex.manifest" "${ORBIVEX_WINDOWS_MANIFEST}" @ONLY)

# orbivex_windows_resources (<target> <file name> <file type> <manifest id>)
function (orbivex_windows_resources target file_name file_type manifest_id)
    set (ORBIVEX_WINDOWS_FILE_NAME "${file_name}")
    set (ORBIVEX_WINDOWS_FILE_TYPE "${file_type}")
    set (ORBIVEX_WINDOWS_MANIFEST_ID "${manifest_id}")
    configure_file ("${windows_dir}/Orbivex.rc.in" "${generated_dir}/${target}.rc" @ONLY)
    set (${target}_RC "${generated_dir}/${target}.rc" PARENT_SCOPE)
endfunction ()

orbivex_windows_resources (Orbivex_Standalone "${product}.exe" VFT_APP 1)
orbivex_windows_resources (Orbivex_VST3 "${product}.vst3" VFT_DLL 2)

target_compile_definitions (Orbivex_Standalone PRIVATE "JUCE_USER_DEFINED_RC_FILE=\"${Orbivex_Standalone_RC}\"")
target_sources (Orbivex_VST3 PRIVATE "${Orbivex_VST3_RC}")

# The manifest is ours; Visual Studio's linker would add one of its own as well.
if (MSVC)
    target_link_options (Orbivex_Standalone PRIVATE /MANIFEST:NO)
    target_link_options (Orbivex_VST3 PRIVATE /MANIFEST:NO)
endif ()

set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${windows_dir}/Orbivex.rc.in" "${windows_dir}/Orbivex.manifest")
