# Escape 4210's reader and its sequence check over the platform's files.
package_add_fuzzer(NAME fuzz_raster_block
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_raster_block.cpp ${CMAKE_SOURCE_DIR}/render/frontend/raster_block.cpp
  LIBS platform_win32)
