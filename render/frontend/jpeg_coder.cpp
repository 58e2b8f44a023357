// The JPEG coder: libjpeg's compressor with an error exit that leaves through a jump back into
// this image's coding, and a destination manager that writes 4096-byte blocks into the image
// queue's temporary file through the coders' spill table.
#include "render/frontend/jpeg_coder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "render/frontend/compression_stage.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_spill.h"

namespace {

// The error manager: the library's own, and where its error exit returns to.
struct JpegErrors {
    jpeg_error_mgr manager;  // first, so the library's pointer is ours
    std::jmp_buf exit_to;
};

// The destination manager: the library's record, the file and the running offset.
struct JpegDestination {
    jpeg_destination_mgr manager;  // first
    ImageSpill* spill;
    JOCTET* block;
    DWORD written;  // bytes in the file so far, where the next block goes
};

// Called by the library on an error it cannot go on from: ends this image's coding.
[[noreturn]] void error_exit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->exit_to, 1);
}

// Called by the library for warnings and traces: the coder has no one to tell.
void output_message(j_common_ptr)
{
}

// Writes `count` bytes of the block at the running offset, or raises the library's file-write
// error, which ends the coding.
void write_block(j_compress_ptr cinfo, DWORD count)
{
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    if (count == 0)
        return;
    if (dest->spill->write_at(dest->spill->file, dest->written, dest->block, count) != static_cast<int>(count))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->written += count;
}

// Called by jpeg_start_compress before any data is written: the block from the image's pool.
void init_destination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    dest->block = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kJpegBlockBytes));
    dest->written = 0;
    dest->manager.next_output_byte = dest->block;
    dest->manager.free_in_buffer = kJpegBlockBytes;
}

// Called whenever the block is full: writes it whole and starts it again.
boolean empty_output_buffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    write_block(cinfo, kJpegBlockBytes);
    dest->manager.next_output_byte = dest->block;
    dest->manager.free_in_buffer = kJpegBlockBytes;
    return TRUE;
}

// Called by jpeg_finish_compress after the last data: writes what the block holds.
void term_destination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    write_block(cinfo, static_cast<DWORD>(kJpegBlockBytes - dest->manager.free_in_buffer));
}

// Codes the rows into the file; IMG_COMPRESSED with the coded size, or IMG_NOT_SMALLER when the
// library gave up. Holds nothing that a jump out of the library would have to undo but the
// compressor, which every path destroys.
int code_rows(ImageSpill* spill, bool triplets, DWORD width, DWORD height, BYTE* data, DWORD* coded)
{
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    JpegDestination dest{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = error_exit;
    errors.manager.output_message = output_message;
    if (setjmp(errors.exit_to)) {
        jpeg_destroy_compress(&cinfo);
        return IMG_NOT_SMALLER;
    }
    jpeg_create_compress(&cinfo);
    dest.spill = spill;
    dest.manager.init_destination = init_destination;
    dest.manager.empty_output_buffer = empty_output_buffer;
    dest.manager.term_destination = term_destination;
    cinfo.dest = &dest.manager;
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = triplets ? 3 : 1;
    cinfo.in_color_space = triplets ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_IFAST;
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t row_bytes = static_cast<size_t>(width) * (triplets ? 3 : 1);
    for (DWORD y = 0; y < height; ++y) {
        JSAMPROW row = data + row_bytes * y;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    *coded = dest.written;
    jpeg_destroy_compress(&cinfo);
    return IMG_COMPRESSED;
}

}  // namespace

int img_JpegCode(ImageSpill* spill, LONG* colour_kind, DWORD width, DWORD height, BYTE* compression, DWORD* size,
                 BYTE* data)
{
    if (!spill || !colour_kind || !compression || !size || !data)
        return IMG_BAD_ARGUMENTS;
    const bool triplets = *colour_kind == IMG_KIND_TRIPLETS;
    if (static_cast<ULONGLONG>(width) * height * (triplets ? 3 : 1) > *size)
        return IMG_BAD_ARGUMENTS;
    if (spill->open(spill->file) != 0)
        return IMG_TEMP_FILE_FAILED;
    DWORD coded = 0;
    const int result = code_rows(spill, triplets, width, height, data, &coded);
    if (result != IMG_COMPRESSED)
        return result;
    if (coded >= *size)
        return IMG_NOT_SMALLER;
    if (spill->read_at(spill->file, 0, data, coded) != static_cast<int>(coded))
        return IMG_READ_BACK_FAILED;
    *size = coded;
    *colour_kind = IMG_KIND_JPEG;
    *compression = static_cast<BYTE>(IMG_METHOD_JPEG);
    return IMG_COMPRESSED;
}
