package_add_fuzzer(NAME fuzz_host_requests SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_host_requests.cpp LIBS platform_spooler)
