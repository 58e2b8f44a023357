package_add_fuzzer(NAME fuzz_device_id SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_device_id.cpp LIBS language_monitor_core)
