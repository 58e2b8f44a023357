package_add_fuzzer(NAME fuzz_status_values SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_status_values.cpp LIBS status_window_core)
