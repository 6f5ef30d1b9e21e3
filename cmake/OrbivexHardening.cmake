# The hardening a Debian package gets from `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags`,
# for every optimised build of the Linux binaries, with the stack-clash and control-flow protection of
# newer dpkg releases (Debian 12's dpkg 1.21 does not know them; its GCC does). The plug-ins run inside a host's process and
# parse what hosts and files hand them, and users copy the bundles out of a Release build by hand, so
# these builds are hardened as the package is, not only the package.
#
# Debug builds keep their own flags: fortified functions need optimisation, and the sanitizer builds
# (ASan does not mix with fortify) instrument every target their own way. The MinGW build has the
# Windows linker's ASLR and DEP already.

if (ORBIVEX_SANITIZER OR CMAKE_SYSTEM_NAME STREQUAL "Windows" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return ()
endif ()

set (optimised "$<NOT:$<CONFIG:Debug>>")

add_compile_options (
    "$<${optimised}:-fstack-protector-strong>"
    "$<${optimised}:-fstack-clash-protection>"
    "$<${optimised}:-fcf-protection>"
    "$<${optimised}:-Wformat>"
    "$<${optimised}:-Werror=format-security>")

# A package build passes the same level in CPPFLAGS; defining it twice with another level would warn.
if (NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions ("$<${optimised}:_FORTIFY_SOURCE=2>")
endif ()

# Every library the binaries need is bound at load time, and the relocated data made read-only
# after, so nothing a host or a file sends can redirect a call through the tables.
add_link_options ("$<${optimised}:LINKER:-z,relro>" "$<${optimised}:LINKER:-z,now>")
