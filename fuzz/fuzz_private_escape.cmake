# The module's objects hold the image stage's JPEG coder.
find_package(JPEG REQUIRED)
package_add_fuzzer(NAME fuzz_private_escape SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_private_escape.cpp
                   $<TARGET_OBJECTS:render_objects> LIBS driver_core_render platform_gdi platform_spooler platform_win32 JPEG::JPEG)
