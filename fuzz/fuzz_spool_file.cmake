# Asks the fuzz build's user-interface module about the job and sends it through its language
# monitor, both loaded as the spooler host loads them.
package_add_fuzzer(NAME fuzz_spool_file SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_spool_file.cpp
                   LIBS platform_spooler platform_win32)
if(TARGET fuzz_spool_file)
  target_compile_definitions(fuzz_spool_file PRIVATE FUZZ_MODULE_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(fuzz_spool_file dorvkziu dorvkzil model_data resource_module)
endif()
