# The rendering module is not built in a fuzz tree; the device fonts' code table and metrics
# builder are compiled in here over the platform's code pages.
package_add_fuzzer(NAME fuzz_font_data
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_font_data.cpp ${CMAKE_SOURCE_DIR}/render/frontend/code_table.cpp
          ${CMAKE_SOURCE_DIR}/render/frontend/ifi_metrics.cpp
  LIBS platform_win32)
