# Prints through the fuzz build's rendering and user-interface modules, which it loads as GDI does; they
# find the settings item library, the engine and the model data beside it.
package_add_fuzzer(NAME fuzz_gdi_drawing SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_gdi_drawing.cpp
                   LIBS platform_gdi platform_spooler platform_win32)
if(TARGET fuzz_gdi_drawing)
  target_compile_definitions(fuzz_gdi_drawing PRIVATE FUZZ_MODULE_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(fuzz_gdi_drawing dorvkzim dorvkziu render_engine)
endif()
