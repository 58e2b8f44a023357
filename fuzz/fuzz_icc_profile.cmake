# The rendering module is not built in a fuzz tree; the profile reader and its tables are
# compiled in here over the platform's files.
package_add_fuzzer(NAME fuzz_icc_profile
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_icc_profile.cpp ${CMAKE_SOURCE_DIR}/render/frontend/icc_profile.cpp
          ${CMAKE_SOURCE_DIR}/render/frontend/colour_table.cpp
  LIBS platform_win32)
