package_add_fuzzer(NAME fuzz_setup_ini SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_setup_ini.cpp LIBS installer_core)
