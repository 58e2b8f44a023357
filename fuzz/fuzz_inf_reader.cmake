package_add_fuzzer(NAME fuzz_inf_reader SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_inf_reader.cpp LIBS installer_core)
