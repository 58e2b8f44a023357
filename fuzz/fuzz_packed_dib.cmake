package_add_fuzzer(NAME fuzz_packed_dib SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_packed_dib.cpp LIBS driver_ui_module)
