package_add_fuzzer(NAME fuzz_version_info SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_version_info.cpp LIBS platform_setup)
