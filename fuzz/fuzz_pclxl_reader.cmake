package_add_fuzzer(NAME fuzz_pclxl_reader SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_pclxl_reader.cpp LIBS pclxl_reader)
