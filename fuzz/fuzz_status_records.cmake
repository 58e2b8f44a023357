package_add_fuzzer(NAME fuzz_status_records SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_status_records.cpp LIBS status_query)
