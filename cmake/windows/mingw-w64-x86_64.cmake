# Cross-compiles the Windows build (64-bit) on Debian with mingw-w64; see cmake/windows/prepare.sh,
# which makes the codecs that ORBIVEX_WINDOWS_PREFIX points at.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (triple x86_64-w64-mingw32)
# The posix flavour: the framework's threads need std::thread and std::mutex.
set (CMAKE_C_COMPILER ${triple}-gcc-posix)
set (CMAKE_CXX_COMPILER ${triple}-g++-posix)
set (CMAKE_RC_COMPILER "${CMAKE_CURRENT_LIST_DIR}/windres.sh")

set (CMAKE_FIND_ROOT_PATH /usr/${triple})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and the framework's helpers that run what was built do so through Wine.
set (CMAKE_CROSSCOMPILING_EMULATOR wine)

# Passed on to the compiler checks, which read this file again.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORBIVEX_WINDOWS_PREFIX)

# The runtime of the compiler goes into every binary, so no MinGW DLL has to ship beside them.
foreach (kind EXE SHARED MODULE)
    set (CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach ()

# Debian's framework decodes PNG and JPEG with the system's libraries on every platform: here the
# static ones prepare.sh built from Debian's sources, and Debian's MinGW zlib.
if (ORBIVEX_WINDOWS_PREFIX)
    list (APPEND CMAKE_FIND_ROOT_PATH "${ORBIVEX_WINDOWS_PREFIX}")
    set (CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${ORBIVEX_WINDOWS_PREFIX}/include")
    set (CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${ORBIVEX_WINDOWS_PREFIX}/include")
    # Set here, this replaces the platform's default list, which therefore follows the codecs.
    set (CMAKE_CXX_STANDARD_LIBRARIES "-L${ORBIVEX_WINDOWS_PREFIX}/lib -lpng16 -ljpeg -lz -lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32")
endif ()
