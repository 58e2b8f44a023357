# The module's front end holds the image stage's JPEG coder.
find_package(JPEG REQUIRED)
package_add_fuzzer(NAME fuzz_private_escape SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_private_escape.cpp
                   LIBS render_frontend driver_core_render platform_gdi platform_spooler platform_win32 JPEG::JPEG)
