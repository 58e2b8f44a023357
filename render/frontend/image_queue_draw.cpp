// The image queue drawn out: every queued strip converted (with the colour library's two
// passes) and then drawn in order, each under the clip it was queued with; a failure drops
// every strip still queued.
#include <utility>

#include "render/frontend/colour_context.h"
#include "render/frontend/compression_stage.h"
#include "render/frontend/graphics_state.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/image_rotation.h"
#include "render/frontend/image_spill_file.h"
#include "render/job/engine_adapters.h"
#include "render/pdev.h"

namespace {

constexpr LONG kRopKindRop3 = 2;
constexpr DWORD kRopSourceCopy = 0xCC;
constexpr WORD kRotateAbove = 64;  // images with both sides above this are turned

// Turns an entry's pixels by 90 degrees clockwise into the rotation buffer, with its header
// moved to match. 0 when turned, 1 when the image stays as it is, -1 when it could not be.
int rotate_entry(PDEV* pdev, ImageHeader* header, const BYTE** pixels)
{
    if (!pdev->image_rotation || header->width <= kRotateAbove || header->height <= kRotateAbove)
        return 1;
    const LONG bits = header->colour_kind == IMG_KIND_TRIPLETS ? 24 : header->bits;
    if (bits != 8 && bits != 24)
        return 1;
    BYTE* turned = nullptr;
    const LONG stride = (header->width * bits + 7) / 8;
    if (img_Rotate(pdev->objects.rotation_buffer, header->width, header->height, stride, bits, *pixels, 1, &turned) != 0)
        return -1;
    *pixels = turned;
    const float m11 = header->matrix[0];
    const float m22 = header->matrix[3];
    header->y += static_cast<float>(header->height) / m22;
    const float matrix[6] = {0, m11, -m22, 0, 0, 0};
    std::copy(matrix, matrix + 6, header->matrix);
    std::swap(header->width, header->height);
    return 0;
}

// The compression stage over an entry's pixels with the queue's method; -1 when the data was
// lost.
int compress_entry(PDEV* pdev, ImageHeader* header, BYTE* pixels)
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
    request.bits = header->colour_kind == IMG_KIND_TRIPLETS ? 24 : header->bits;
    request.width = header->width;
    request.height = header->height;
    request.method = queue->method;
    request.colour_kind = header->colour_kind;
    request.data_size = header->data_size;
    request.spill = &spill;
    request.rop_kind = rop_kind;
    request.rop_value = static_cast<LONG>(rop_value);
    const int staged = img_Compress(&request, pixels);
    if (staged == IMG_STAGE_HARD_FAILURE)
        return -1;
    if (staged == IMG_STAGE_COMPRESSED) {
        header->colour_kind = static_cast<BYTE>(request.colour_kind);
        header->data_size = request.data_size;
        header->compression = request.compression;
    }
    return 0;
}

// Draws the first entry and removes it; false when a step that ends the flush failed.
bool draw_first(PDEV* pdev, BlitBlockCache* list, bool* entry_failed)
{
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    BlockEntry* entry = blk_First(list);
    SavedClip saved{};
    ImageHeader header{};
    if (blk_ReadClip(entry, &saved) != 0 || blk_ReadHeader(entry, &header) != 0)
        return false;
    BYTE* data = blk_LockData(entry);
    if (!data || gs_SetRopMode(cache, kRopKindRop3, kRopSourceCopy) != 0)
        return false;
    CLIPOBJ clip = saved.clip;
    if (!path_SetClip(pdev, &clip, nullptr, &saved.destination, &saved.path))
        return false;
    const BYTE* pixels = data;
    if (!*entry_failed) {
        // An image the buffer cannot hold turned marks the flush, and later ones go out as they are.
        const int turned = rotate_entry(pdev, &header, &pixels);
        if (turned < 0 || compress_entry(pdev, &header, const_cast<BYTE*>(pixels)) != 0)
            *entry_failed = true;
    }
    ImageCommandRecord command{};
    img_HeaderToCommand(&header, &command);
    if (gs_DrawImage(cache, &command) != 0 || gs_SendImageData(cache, pixels, header.data_size) != 0)
        return false;
    return blk_RemoveFirst(list, 1) == 0;
}

}  // namespace

void img_HeaderToCommand(const ImageHeader* header, ImageCommandRecord* command)
{
    *command = ImageCommandRecord{};
    command->placement[0] = header->x;
    command->placement[1] = header->y;
    std::copy(header->matrix, header->matrix + 6, command->placement + 2);
    command->width = header->width;
    command->height = header->height;
    command->mask_presence = header->mask_presence;
    command->mask_option = header->zero;
    command->mask_length = header->mask_size;
    command->image_presence = header->data_presence;
    command->pixel_format = header->colour_kind;
    command->palette_entry_size = header->palette_kind;
    command->palette_entries = header->palette_entries;
    command->palette_length = header->palette_size;
    command->palette = header->palette;
    command->data_option = header->one;
    command->bits = header->bits;
    command->compression = header->compression;
    command->data_length = header->data_size;
}

int img_DrawQueue(PDEV* pdev)
{
    if (!pdev || !pdev->objects.block_cache)
        return 0;
    BlitBlockCache* list = pdev->objects.block_cache;
    bool entry_failed = false;
    while (blk_First(list))
        if (!draw_first(pdev, list, &entry_failed))
            return 0;
    return entry_failed ? 0 : 1;
}

int img_FlushQueue(PDEV* pdev, int keep_library)
{
    if (!pdev)
        return -1;
    BlitBlockCache* list = pdev->objects.block_cache;
    if (!blk_First(list))
        return 0;
    const int converted = pdev->objects.colour ? clr_ConvertQueue(pdev->objects.colour, list, keep_library) : 0;
    if (converted == 0 && img_DrawQueue(pdev) == 1)
        return 0;
    while (blk_RemoveFirst(list, 1) == 0) {
    }
    return -1;
}
