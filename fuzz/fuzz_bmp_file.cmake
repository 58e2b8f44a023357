package_add_fuzzer(NAME fuzz_bmp_file SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_bmp_file.cpp LIBS driver_ui_common)
