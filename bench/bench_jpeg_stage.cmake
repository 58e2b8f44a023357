# The image stage's JPEG coder against cjpeg on the same pixels, and against libjpeg called in
# the bench's own process.
find_program(BENCH_CJPEG cjpeg)
find_package(JPEG REQUIRED)
if(BENCH_CJPEG)
  package_add_bench(NAME bench_jpeg_stage
                    SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_jpeg_stage.cpp ${CMAKE_SOURCE_DIR}/bench/bench_jpeg_library.cpp
                    LIBS render_frontend driver_core_render platform_gdi platform_spooler platform_win32 JPEG::JPEG)
  target_compile_definitions(bench_jpeg_stage PRIVATE CJPEG_PROGRAM="${BENCH_CJPEG}")
endif()
