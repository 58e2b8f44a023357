package_add_fuzzer(NAME fuzz_favorites_import SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_favorites_import.cpp
                   LIBS driver_ui_module)
target_compile_definitions(fuzz_favorites_import PRIVATE FUZZ_MODEL_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(fuzz_favorites_import model_data resource_module)
