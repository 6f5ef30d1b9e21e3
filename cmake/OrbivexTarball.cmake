# Run by CPack after each generator: the tarball is made again from CPack's staging folder with
# its members sorted by name, owned by root and, when SOURCE_DATE_EPOCH is set (the Makefile takes
# it from the commit), at that time, so that two builds of one commit give the same bytes. CPack's
# own archive keeps the order the file system lists the files in, and the times they were built.
# (The Debian generator sorts its members and takes SOURCE_DATE_EPOCH itself.)
if (NOT CPACK_GENERATOR STREQUAL "TGZ")
    return ()
endif ()

set (times "")
if (NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set (times "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
endif ()

get_filename_component (staging_parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component (top_folder "${CPACK_TEMPORARY_DIRECTORY}" NAME)

foreach (tarball IN LISTS CPACK_PACKAGE_FILES)
    execute_process (
        COMMAND tar --sort=name ${times} --owner=0 --group=0 --numeric-owner --mode=u+w,go-w
                -C "${staging_parent}" -cf - "${top_folder}"
        COMMAND gzip -9 -n
        OUTPUT_FILE "${tarball}.new"
        COMMAND_ERROR_IS_FATAL ANY)
    file (RENAME "${tarball}.new" "${tarball}")
endforeach ()
