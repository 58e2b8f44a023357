package_add_fuzzer(NAME fuzz_entry_answer SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_entry_answer.cpp LIBS driver_ui_module)
