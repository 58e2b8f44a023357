# The print road against a raster peer: the road document from GDI to printer data in a process
# of its own against Ghostscript rasterising the same document as PostScript at 600 dpi, on one
# core; its peak memory and the text page's printer data against their limits.
if(NOT FUZZ)
  package_add_bench(NAME print_road_raster_bench SOURCES ${CMAKE_SOURCE_DIR}/bench/print_road_raster_bench.cpp
                    LIBS road_document platform_spooler platform_win32
                    DEPENDS dorvkzim dorvkziu render_engine colour_library model_data resource_module
                            ${SETTINGS_LIBRARY_NAME})
endif()
if(TARGET print_road_raster_bench)
  target_compile_definitions(print_road_raster_bench PRIVATE BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
endif()
