// JPEG blocks through libjpeg. The library reports errors by calling its error manager,
// which must not return: ours jumps back with longjmp over the library's frames and one of
// ours that holds only trivially destroyed locals, so no exception crosses the library and
// no destructor is skipped.
#include "outside/printer_sim/pclxl_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace printer_sim::pclxl {
namespace {

struct JumpingErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf back;
};

// Called by libjpeg on an error it cannot go on after; never returns.
void jump_back(j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->back, 1); }

// Called by libjpeg for warnings (level -1) and traces: warnings are counted, since each
// means damaged data; nothing is printed.
void count_warning(j_common_ptr info, int level)
{
    if (level < 0) ++info->err->num_warnings;
}

void print_nothing(j_common_ptr) {}

// Everything between setjmp and the last libjpeg call: only trivially destroyed locals,
// so a jump from inside the library leaves nothing undone.
bool decode(jpeg_decompress_struct& info, const ImageBlock& block, const std::uint8_t* data, std::size_t size,
            RowSink sink, void* context)
{
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    const int components = static_cast<int>(block.pixel_bytes);
    if (info.image_width != block.width || info.image_height != block.height || info.num_components != components ||
        info.progressive_mode)
        return false;
    info.out_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    if (!jpeg_start_decompress(&info) || info.output_components != components) return false;
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               block.width * block.pixel_bytes, 1);
    while (info.output_scanline < info.output_height) {
        const JDIMENSION line = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1) return false;
        sink(context, block.start_line + line, row[0]);
    }
    return jpeg_finish_decompress(&info) && info.err->num_warnings == 0;
}

}  // namespace

bool jpeg_decode_block(const ImageBlock& block, const std::uint8_t* data, std::size_t size, RowSink sink,
                       void* context, std::size_t memory_limit)
{
    if (size == 0) return false;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    JumpingErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.emit_message = count_warning;
    errors.manager.output_message = print_nothing;
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = static_cast<long>(memory_limit);
    const bool decoded = decode(info, block, data, size, sink, context);
    jpeg_destroy_decompress(&info);
    return decoded;
}

}  // namespace printer_sim::pclxl
