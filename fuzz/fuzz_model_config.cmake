package_add_fuzzer(NAME fuzz_model_config SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_model_config.cpp LIBS driver_core)
