package_add_fuzzer(NAME fuzz_devmode_migration SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_devmode_migration.cpp
                   LIBS driver_core)
target_compile_definitions(fuzz_devmode_migration PRIVATE FUZZ_MODEL_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(fuzz_devmode_migration model_data)
