package_add_fuzzer(NAME fuzz_pjl_replies SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_pjl_replies.cpp LIBS language_monitor_core)
