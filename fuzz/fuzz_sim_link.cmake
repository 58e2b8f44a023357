package_add_fuzzer(NAME fuzz_sim_link SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_sim_link.cpp LIBS printer_sim platform_win32)
