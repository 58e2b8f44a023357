package_add_fuzzer(NAME fuzz_profile_file SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_profile_file.cpp LIBS platform_win32)
