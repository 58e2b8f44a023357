package_add_fuzzer(NAME fuzz_number_text SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_number_text.cpp LIBS driver_ui_module)
