// libjpeg straight from the pixels into memory.
#include "bench/bench_jpeg_library.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// Compresses RGB rows with libjpeg into a buffer the library allocates, and returns just the coded
// length, the coded data itself being dropped.
std::size_t bench_jpeg_library_code(const std::uint8_t* pixels, unsigned width, unsigned height, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // This and the quality must follow jpeg_set_defaults, which would overwrite them.
    cinfo.dct_method = JDCT_IFAST;
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest was given a null pointer, so the library allocated this buffer and leaves
    // freeing it to the caller.
    std::free(out);
    return out_size;
}
