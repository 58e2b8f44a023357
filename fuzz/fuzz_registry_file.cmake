package_add_fuzzer(NAME fuzz_registry_file SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_registry_file.cpp LIBS platform_win32)
