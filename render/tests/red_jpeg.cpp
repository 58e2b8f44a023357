// libjpeg's header defines TRUE and FALSE itself, so it stays out of the files that include the
// platform's types.
#include "render/tests/red_jpeg.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace render_test {

// Compresses in memory by handing libjpeg the same red row for each scanline; a zero width or
// height reaches its default error handler, which ends the process.
std::string red_jpeg(int width, int height)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that is set first.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x)
        row[3 * x] = 255, row[3 * x + 1] = 0, row[3 * x + 2] = 0;
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // out and size are final only once jpeg_finish_compress has flushed the data.
    std::string jpeg(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    // jpeg_destroy_compress does not release the buffer jpeg_mem_dest allocated, so it is freed
    // here after the copy.
    std::free(out);
    return jpeg;
}

}  // namespace render_test
