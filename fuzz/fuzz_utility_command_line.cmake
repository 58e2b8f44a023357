package_add_fuzzer(NAME fuzz_utility_command_line SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_utility_command_line.cpp
                   LIBS k731zzz_shell)
