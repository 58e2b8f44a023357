# The module's front end holds the image stage's JPEG coder.
find_package(JPEG REQUIRED)
package_add_fuzzer(NAME fuzz_replay SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_replay.cpp
                   LIBS render_frontend driver_core_render platform_gdi platform_spooler platform_win32 JPEG::JPEG)
if(TARGET fuzz_replay)
  target_compile_definitions(fuzz_replay PRIVATE FUZZ_ENGINE_PATH="$<TARGET_FILE:render_engine>")
  add_dependencies(fuzz_replay render_engine)
endif()
