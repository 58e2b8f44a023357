package_add_fuzzer(NAME fuzz_trace_config SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_trace_config.cpp LIBS driver_core)
