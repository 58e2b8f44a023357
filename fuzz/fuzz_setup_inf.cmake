package_add_fuzzer(NAME fuzz_setup_inf SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_setup_inf.cpp LIBS platform_spooler platform_setup)
