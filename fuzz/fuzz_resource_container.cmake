package_add_fuzzer(NAME fuzz_resource_container SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_resource_container.cpp LIBS platform_win32)
