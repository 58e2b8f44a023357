package_add_fuzzer(NAME fuzz_devmode_input SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_devmode_input.cpp LIBS driver_core)
