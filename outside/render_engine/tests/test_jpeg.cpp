/*
 * Compresses raw pixel rows to a JPEG in memory at quality 95, handing libjpeg one row at a time
 * and returning the result as a vector.
 */
#include "outside/render_engine/tests/test_jpeg.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<BYTE> jpeg_of(const BYTE* pixels, int width, int height, int components)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The standard error handler ends the process on a fatal error, so no failure comes back to
    // the caller.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so it must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<BYTE> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress leaves the output buffer to the caller.
    std::free(buffer);
    return out;
}
