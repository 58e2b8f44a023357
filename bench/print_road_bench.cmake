# The whole print road of the road document on one core: four pages drawn through GDI on our
# printer, the spool job the rendering module and the engine write, sent by the spooler host
# through the language monitor and the USB-style port to the simulated printer, which decodes
# them; pages a second against a limit of 1.
if(NOT FUZZ)
  package_add_bench(NAME print_road_bench SOURCES ${CMAKE_SOURCE_DIR}/bench/print_road_bench.cpp
                    LIBS road_document printer_sim platform_spooler platform_win32
                    DEPENDS dorvkzim dorvkziu dorvkzil usbmon QOTRAZ render_engine colour_library model_data
                            resource_module ${SETTINGS_LIBRARY_NAME} spooler_host)
endif()
if(TARGET print_road_bench)
  target_compile_definitions(print_road_bench PRIVATE BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
endif()
