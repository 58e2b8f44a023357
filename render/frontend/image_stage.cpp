// The rotation and compression steps of an image, shared by images drawn at once and strips
// drawn out of the queue.
#include "render/frontend/image_stage.h"

#include <algorithm>
#include <utility>

#include "render/device/graphics_state.h"
#include "render/frontend/compression_stage.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/image_rotation.h"
#include "render/frontend/image_spill_file.h"
#include "render/pdev.h"

namespace {

// Turns an image's pixels and compresses them, keeping the header in step so that it still
// describes the data. Rotation leaves its result in the PDEV's rotation buffer and redirects the
// caller's pixel pointer; compression takes its method from the image queue and the ROP from the
// graphics state. Both take the sides and depth from the header, with triplets counting as 24 bits
// whatever `bits` holds, so compression after a turn needs the turned header and pointer.
LONG pixel_bits(const ImageHeader* header)
{
    return header->colour_kind == IMG_KIND_TRIPLETS ? 24 : header->bits;
}

}  // namespace

int img_RotateImage(PDEV* pdev, ImageHeader* header, const BYTE** pixels)
{
    // Both sides must exceed the limit: 65 x 65 is turned, 64 x 500 is not.
    if (!pdev->image_rotation || header->width <= kRotateAbove || header->height <= kRotateAbove)
        return 1;
    const LONG bits = pixel_bits(header);
    if (bits != 8 && bits != 24)
        return 1;
    BYTE* turned = nullptr;
    const LONG stride = (header->width * bits + 7) / 8;
    // A failure leaves before the header or `*pixels` has changed.
    if (img_Rotate(pdev->objects.rotation_buffer, header->width, header->height, stride, bits, *pixels, 1, &turned) != 0)
        return -1;
    *pixels = turned;
    const float* m = header->matrix;
    // The top-left corner of the turned picture is the bottom-left one of the destination.
    header->y += static_cast<float>(header->height) / m[3];
    // Built in a separate array because `m` points into the header's own matrix. A plain scale {2,
    // 0, 0, 2} becomes {0, 2, -2, 0}.
    const float matrix[6] = {-m[1], m[0], -m[3], m[2], 0, 0};
    std::copy(matrix, matrix + 6, header->matrix);
    // The sides change places last, since the shift of `y` divides the unturned height: 200 rows
    // at m[3] = 2 move it by 100.
    std::swap(header->width, header->height);
    return 0;
}

int img_CompressImage(PDEV* pdev, ImageHeader* header, BYTE* pixels)
{
    ImageQueue* queue = pdev->objects.image_queue;
    BYTE rop_kind = 0;
    DWORD rop_value = 0;
    if (!queue || gs_GetRopMode(pdev->objects.graphics_state, &rop_kind, &rop_value) != 0)
        return -1;
    ImageSpill spill{};
    img_SpillOnTempFile(&spill, &queue->file);
    CompressRequest request{};
    request.has_data = header->data_presence == kImagePresent;
    request.bits = pixel_bits(header);
    request.width = header->width;
    request.height = header->height;
    request.method = queue->method;
    request.colour_kind = header->colour_kind;
    request.data_size = header->data_size;
    request.spill = &spill;
    request.rop_kind = rop_kind;
    request.rop_value = static_cast<LONG>(rop_value);
    request.palette = header->palette;
    request.entry_kind = header->palette_kind;
    request.entries = header->palette_entries;
    request.palette_size = header->palette_size;
    // The stage reports its changes in the request, so a hard failure leaves the header as it was.
    const int staged = img_Compress(&request, pixels);
    if (staged == IMG_STAGE_HARD_FAILURE)
        return -1;
    // The colour kind can change without compression, and the header must follow then too. A
    // compression byte of 0 keeps the one already there.
    if (staged == IMG_STAGE_COMPRESSED || request.colour_kind != header->colour_kind) {
        header->colour_kind = static_cast<BYTE>(request.colour_kind);
        header->data_size = request.data_size;
        header->compression = request.compression ? request.compression : header->compression;
    }
    // Indexed gray data meant for JPEG leaves the stage mapped through its palette.
    if (header->colour_kind != IMG_KIND_INDEXED_GRAY && header->colour_kind != IMG_KIND_INDEXED_COLOUR) {
        header->palette_kind = 0;
        header->palette_entries = 0;
        header->palette_size = 0;
        header->palette = nullptr;
    }
    return 0;
}
