package_add_fuzzer(NAME fuzz_document_events SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_document_events.cpp LIBS driver_ui_module)
if(TARGET fuzz_document_events)
  target_compile_definitions(fuzz_document_events PRIVATE FUZZ_MODEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}/data/model")
endif()
