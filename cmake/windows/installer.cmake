# Orbivex_Installer: <build>/installer/Orbivex-<version>-windows-x64-setup.exe, made by Debian's NSIS
# from packaging/windows/Orbivex.nsi with what stage.sh puts in the zip archive as well. `make package`
# builds it; the Windows tests install it under Wine.
find_program (ORBIVEX_MAKENSIS makensis REQUIRED)
find_program (ORBIVEX_CONVERT convert REQUIRED)

set (ORBIVEX_INSTALLER_PAYLOAD "${CMAKE_BINARY_DIR}/installer/payload")
set (installer_stamp "${CMAKE_BINARY_DIR}/installer/payload.stamp")
set (installer_wizard "${CMAKE_BINARY_DIR}/installer/wizard.bmp")
set (installer_script "${PROJECT_SOURCE_DIR}/packaging/windows/Orbivex.nsi")
set (space_picture "${PROJECT_SOURCE_DIR}/assets/orbivex_about_space.png")
set (icon_picture "${PROJECT_SOURCE_DIR}/assets/orbivex_icon_256.png")

# One target stages the payload, so that installers built at once never stage it together. The
# picture beside the first and last pages is the About window's, with the icon.
add_custom_command (OUTPUT "${installer_stamp}" "${installer_wizard}"
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/stage.sh" "${CMAKE_BINARY_DIR}" "$<CONFIG>" "${ORBIVEX_INSTALLER_PAYLOAD}"
    COMMAND "${ORBIVEX_CONVERT}" "${space_picture}" -resize x314 -gravity center -crop 164x314+0+0 +repage
            ( "${icon_picture}" -resize 112x112 ) -gravity north -geometry +0+28 -composite
            -type TrueColor "BMP3:${installer_wizard}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${installer_stamp}"
    DEPENDS Orbivex_VST3 Orbivex_Standalone "${CMAKE_CURRENT_LIST_DIR}/stage.sh" "${PROJECT_SOURCE_DIR}/LICENSE"
            "${space_picture}" "${icon_picture}"
    COMMENT "Staging the setup program's files"
    VERBATIM)
add_custom_target (Orbivex_InstallerPayload DEPENDS "${installer_stamp}")

# orbivex_windows_installer (<target> <version> <output> [<makensis options>...])
function (orbivex_windows_installer target version output)
    orbivex_windows_version (version4 "${version}" ".")
    get_filename_component (output_dir "${output}" DIRECTORY)
    add_custom_command (OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_dir}"
        COMMAND "${ORBIVEX_MAKENSIS}" -V2 -WX ${ARGN}
                "-DPAYLOAD=${ORBIVEX_INSTALLER_PAYLOAD}" "-DWIZARD=${installer_wizard}" "-DOUTFILE=${output}"
                "-DVERSION=${version}" "-DVERSION4=${version4}"
                "-DCOMPANY=${ORBIVEX_WINDOWS_COMPANY}" "-DPRODUCT=${ORBIVEX_WINDOWS_PRODUCT}"
                "${installer_script}"
        DEPENDS "${installer_stamp}" "${installer_script}"
        COMMENT "Making ${output}"
        VERBATIM)
    add_custom_target (${target} DEPENDS "${output}")
    add_dependencies (${target} Orbivex_InstallerPayload)
endfunction ()

get_target_property (installer_version Orbivex JUCE_VERSION)
set (ORBIVEX_INSTALLER "${CMAKE_BINARY_DIR}/installer/${ORBIVEX_WINDOWS_PRODUCT}-${installer_version}-windows-x64-setup.exe")
orbivex_windows_installer (Orbivex_Installer "${installer_version}" "${ORBIVEX_INSTALLER}")
