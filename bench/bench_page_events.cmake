# The page events of the user-interface module (STARTPAGE and ENDPAGE without marks) against
# their limit of 100 microseconds a page.
if(TARGET gdi_test_recorder)
  package_add_bench(NAME bench_page_events SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_page_events.cpp
                    LIBS driver_ui_escape_peer platform_gdi platform_spooler
                    DEPENDS dorvkziu gdi_recording_driver model_data resource_module)
  target_compile_definitions(bench_page_events PRIVATE GDI_TEST_MODULE_DIR="${GDI_TEST_MODULE_DIR}"
                                                       BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
endif()
