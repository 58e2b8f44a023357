package_add_fuzzer(NAME fuzz_device_answers SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_device_answers.cpp
                   LIBS driver_ui_module)
target_compile_definitions(fuzz_device_answers PRIVATE FUZZ_MODEL_DIR="${CMAKE_BINARY_DIR}/bin"
                           FUZZ_LIBRARY_FILE="${CMAKE_BINARY_DIR}/bin/tqzkmv.so")
add_dependencies(fuzz_device_answers model_data device_access)
