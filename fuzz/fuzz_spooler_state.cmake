package_add_fuzzer(NAME fuzz_spooler_state SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_spooler_state.cpp LIBS platform_spooler)
