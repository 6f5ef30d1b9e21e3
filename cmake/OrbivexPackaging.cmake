# Install rules for the Debian package and the tarball (`make package`), and CPack's settings for
# the tarball; debian/ makes the Debian package from the same install rules. Everything of ours goes
# into the component "orbivex"; only that component is packaged, so install rules of an upstream
# JUCE tree added as a subdirectory never reach a package.

# `make package` builds the two deliverables itself; installing must not first build every test.
set (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set (packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set (debian_dir "${PROJECT_SOURCE_DIR}/debian")
set (generated_dir "${CMAKE_BINARY_DIR}/packaging")
set (doc_dir "share/doc/orbivex")

# The package's version is the project's; a release that forgets the changelog stops here rather
# than making a package whose changelog names another version.
file (STRINGS "${debian_dir}/changelog" changelog_head LIMIT_COUNT 1)
if (NOT changelog_head MATCHES "^orbivex \\(${PROJECT_VERSION}\\) ")
    message (FATAL_ERROR "debian/changelog starts with '${changelog_head}', not version ${PROJECT_VERSION}")
endif ()

# Debian wants the changelog and the manual page compressed, and without a time stamp so the same
# sources give the same package.
function (orbivex_gzip_for_package source destination)
    get_filename_component (name "${source}" NAME)
    execute_process (
        COMMAND gzip -9 -n -c "${source}"
        OUTPUT_FILE "${generated_dir}/${name}.gz"
        RESULT_VARIABLE result)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "gzip failed on ${source}")
    endif ()
    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    install (FILES "${generated_dir}/${name}.gz" DESTINATION "${destination}" COMPONENT orbivex)
endfunction ()

file (MAKE_DIRECTORY "${generated_dir}")
orbivex_gzip_for_package ("${debian_dir}/changelog" "${doc_dir}")
orbivex_gzip_for_package ("${packaging_dir}/Orbivex.1" "share/man/man1")

# Hosts find each bundle in its format's folder; their loaders only need to read the modules.
foreach (format IN ITEMS VST3 LV2)
    string (TOLOWER "${format}" folder)
    install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Orbivex_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "lib/${folder}"
        COMPONENT orbivex
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach ()

install (TARGETS Orbivex_Standalone RUNTIME DESTINATION bin COMPONENT orbivex)

# install(DIRECTORY) never strips, so the modules inside the bundles are stripped here, and every
# binary loses the compiler's notes, as Debian's own packages do.
install (CODE "
    if (CMAKE_INSTALL_DO_STRIP)
        set (root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        file (GLOB binaries \"\${root}/lib/vst3/Orbivex.vst3/Contents/*-linux/*.so\" \"\${root}/lib/lv2/Orbivex.lv2/*.so\" \"\${root}/bin/Orbivex\")
        foreach (binary IN LISTS binaries)
            execute_process (COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach ()
    endif ()"
    COMPONENT orbivex)
install (FILES scripts/orbivex.desktop DESTINATION share/applications COMPONENT orbivex)
install (FILES "${debian_dir}/copyright" DESTINATION "${doc_dir}" COMPONENT orbivex)

foreach (size IN ITEMS 16 32 48 256)
    install (FILES "assets/orbivex_icon_${size}.png"
        DESTINATION "share/icons/hicolor/${size}x${size}/apps"
        RENAME orbivex.png
        COMPONENT orbivex)
endforeach ()

execute_process (COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE ORBIVEX_DEB_ARCHITECTURE
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
if (NOT ORBIVEX_DEB_ARCHITECTURE)
    set (ORBIVEX_DEB_ARCHITECTURE "${CMAKE_SYSTEM_PROCESSOR}")
endif ()

set (CPACK_GENERATOR TGZ)
set (CPACK_PACKAGE_NAME orbivex)
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_VENDOR "Zarnith")
set (CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
# The tests find the two artefacts by these names; the Debian package's is dpkg's own.
set (ORBIVEX_PACKAGE_DEB "orbivex_${PROJECT_VERSION}_${ORBIVEX_DEB_ARCHITECTURE}.deb")
set (ORBIVEX_PACKAGE_TARBALL "orbivex-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set (CPACK_PACKAGE_FILE_NAME "${ORBIVEX_PACKAGE_TARBALL}")
set (CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};orbivex;/")
set (CPACK_STRIP_FILES TRUE)
set (CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/OrbivexTarball.cmake")

include (CPack)
