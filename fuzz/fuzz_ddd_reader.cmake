package_add_fuzzer(NAME fuzz_ddd_reader SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_ddd_reader.cpp LIBS driver_core)
