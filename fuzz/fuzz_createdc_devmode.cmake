package_add_fuzzer(NAME fuzz_createdc_devmode SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_createdc_devmode.cpp LIBS driver_ui_module)
if(TARGET fuzz_createdc_devmode)
  target_compile_definitions(fuzz_createdc_devmode PRIVATE FUZZ_MODEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}/data/model")
endif()
