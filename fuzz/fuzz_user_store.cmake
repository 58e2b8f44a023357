package_add_fuzzer(NAME fuzz_user_store SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_user_store.cpp LIBS driver_core)
target_compile_definitions(fuzz_user_store PRIVATE FUZZ_MODEL_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(fuzz_user_store model_data)
