# The single-byte code-page conversions against one iconv call over the same text.
package_add_bench(NAME bench_code_page SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_code_page.cpp LIBS platform_win32)
