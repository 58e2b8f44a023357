package_add_fuzzer(NAME fuzz_base64_decode SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_base64_decode.cpp LIBS driver_core)
