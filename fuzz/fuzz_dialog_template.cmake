package_add_fuzzer(NAME fuzz_dialog_template SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_dialog_template.cpp LIBS platform_ui_template)
