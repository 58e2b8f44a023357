package_add_fuzzer(NAME fuzz_lz_expand SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_lz_expand.cpp LIBS platform_setup)
