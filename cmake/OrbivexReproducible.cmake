# The same commit gives the same binaries in whatever folder it is built: the folders the compiler
# would write into them (__FILE__ in the framework's messages, debugging information) are written
# relative to the checkout and to the build folder. The build folder's own map comes last, as the
# compiler takes the last that fits, and a build folder usually lies inside the checkout.
# Debug builds keep whole paths, for the debugger and the sanitizers' reports.
# The time stamps come from SOURCE_DATE_EPOCH, which the Makefile takes from the commit.

if (NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return ()
endif ()

add_compile_options (
    "$<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
