// The image queue drawn out: every queued strip converted (with the colour library's two
// passes) and then drawn in order, each under the clip it was queued with; a failure drops
// every strip still queued.
#include "render/device/engine_adapters.h"
#include "render/device/graphics_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/image_stage.h"
#include "render/pdev.h"

namespace {

constexpr LONG kRopKindRop3 = 2;
constexpr DWORD kRopSourceCopy = 0xCC;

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
        const int turned = img_RotateImage(pdev, &header, &pixels);
        if (turned < 0 || img_CompressImage(pdev, &header, const_cast<BYTE*>(pixels)) != 0)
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
