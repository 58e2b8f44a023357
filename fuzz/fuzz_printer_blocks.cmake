package_add_fuzzer(NAME fuzz_printer_blocks SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_printer_blocks.cpp LIBS driver_core)
