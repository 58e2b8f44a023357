package_add_fuzzer(NAME fuzz_docprop SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_docprop.cpp LIBS settings_items_public)
