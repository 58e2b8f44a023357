// JPEG coding and decoding in memory; libjpeg's errors leave through longjmp to the call
// that started the work, never as an exception and never through exit().
#include "outside/render_engine/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace hbre {

namespace {

// The manager must stay the first member: libjpeg hands back a pointer to it, and the handlers
// cast that to ErrorExit to reach the jump buffer.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// libjpeg expects this handler not to return. The jump skips destructors, so the functions that
// call setjmp must hold no locals that need one.
void error_exit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->back, 1);
}

// Replaces the default output, which prints to stderr.
void no_message(j_common_ptr) {}

// A warning while decoding is damaged data that libjpeg would make up: the image is refused
// whole rather than drawn in part.
void warning_fails(j_common_ptr info, int level)
{
    // Warnings have level -1; trace messages are 0 or higher and are ignored.
    if (level < 0)
        std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->back, 1);
}

}  // namespace

bool jpeg_encode(const BYTE* pixels, int width, int height, int components, std::size_t stride, int quality,
                 std::vector<BYTE>* out)
{
    jpeg_compress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = error_exit;
    error.manager.output_message = no_message;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before jpeg_create_compress, which can itself fail; the zeroed info lets the destroy
    // call cope with a half-made object.
    if (setjmp(error.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // Must be set before jpeg_set_defaults, which picks the file's colour space from it.
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution chroma keeps thin coloured lines in the bands close to their source.
    for (int c = 0; c < info.num_components; ++c) {
        // Has to follow jpeg_set_defaults, which would put back 2 by 2 sampling for the luma of
        // colour images.
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The stride may exceed the
    // packed row size.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress. The library allocated the buffer
    // with malloc and its destroy call does not release it, hence the free below.
    out->assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

bool jpeg_decode(const BYTE* data, std::size_t size, std::size_t max_pixels, std::vector<BYTE>* pixels, int* width,
                 int* height, int* components)
{
    jpeg_decompress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = error_exit;
    error.manager.output_message = no_message;
    error.manager.emit_message = warning_fails;
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The source is not copied, so data must stay valid until decoding ends.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // The size is checked from the header alone, before pixels is allocated. Four-component
    // images, such as CMYK, are refused.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        static_cast<std::size_t>(info.image_width) * info.image_height > max_pixels ||
        (info.num_components != 1 && info.num_components != 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = info.num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    // The output fields are valid only after jpeg_start_decompress; 100 RGB pixels give a stride
    // of 300.
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
    pixels->assign(stride * info.output_height, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels->data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // This can still meet a warning and fail, so after false pixels may hold data, while width,
    // height and components are untouched.
    jpeg_finish_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    *components = info.output_components;
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace hbre
