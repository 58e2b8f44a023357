// The image route: the source region cut to its bitmap (and the destination with it), the ROP
// and brush, the clip of an image drawn at once, and the image or mask sent through the cache.
#include "render/frontend/image_route.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/global_memory.h"
#include "render/device/engine_adapters.h"
#include "render/device/graphics_state.h"
#include "render/frontend/brush_select.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_header.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/image_source.h"
#include "render/frontend/image_stage.h"
#include "render/frontend/rop_tables.h"
#include "render/pdev.h"

namespace {

// Draws a bitmap blit as an image or as a mask painted in the brush's colour. img_DrawBlit is the
// entry: it checks the source, crops it with its destination, sets ROP, brush and scale in the
// graphics state, then hands an ImageBlit to img_DrawMask or img_DrawImage. img_DrawImage converts
// the pixels into a movable block, builds header and palette and has the colours analysed. It then
// either gives the block to the image queue or converts the colours, turns, compresses and sends
// the image at once.
constexpr BYTE kPaletteTriplets = 8;
constexpr ULONG kWhite = 0xFFFFFF;

// A locked movable block, freed on every way out.
struct DataBlock {
    // The block has one owner. A DataBlock must not be copied, since both destructors would free
    // the same handle.
    HANDLE handle = nullptr;
    BYTE* rows = nullptr;
    ~DataBlock() { release(); }
    void release()
    {
        if (handle) {
            GlobalUnlock(handle);
            GlobalFree(handle);
        }
        handle = nullptr;
        rows = nullptr;
    }
    // Hands the (unlocked) block over.
    HANDLE take()
    {
        // Queued pixels wait unlocked and blk_LockData locks them again when they are drawn.
        // Clearing the handle keeps the destructor from freeing what the queue now owns. Call this
        // only while a block is held.
        GlobalUnlock(handle);
        HANDLE h = handle;
        handle = nullptr;
        rows = nullptr;
        return h;
    }
};

// Moves the destination edge that maps to a source edge by `pixels` source pixels, in
// destination units: a cut source crops the picture instead of stretching it.
void move_edge(LONG* edge, LONG pixels, LONG dest_extent, LONG source_extent)
{
    // The product is formed in 64 bits before the division. Cutting 10 of 100 source pixels from a
    // destination 200 wide moves the edge by 10 * 200 / 100 = 20. A mirrored destination has a
    // negative extent, so its edge moves the other way, still towards the inside.
    if (source_extent != 0)
        *edge += static_cast<LONG>(static_cast<long long>(pixels) * dest_extent / source_extent);
}

// A mirrored destination has its edges swapped; the clip and the queue get this ordered rectangle,
// while ImageBlit's destination keeps the direction.
RECTL normalised(const RECTL& r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

bool queueing(const PDEV* pdev)
{
    return pdev->objects.colour && clr_QueueMode(pdev->objects.colour) == CLR_QUEUE_ON;
}

// The palette of an indexed image from the translation's table, one triplet an entry (every
// index of the depth has one; indices the table lacks are black).
std::vector<BYTE> palette_of(XLATEOBJ* xlate, LONG bits, bool* black_and_white)
{
    // A depth of 4 gives 16 entries and 48 bytes, a depth of 8 gives 256 entries and 768 bytes.
    const DWORD entries = 1u << bits;
    std::vector<BYTE> palette(3 * entries, 0);
    *black_and_white = true;
    for (DWORD i = 0; i < entries; ++i) {
        // The mask drops the top byte, so that only the three colour bytes take part in the
        // comparison with black and white. Missing entries become black and therefore do not clear
        // the flag.
        const ULONG colour = xlate && xlate->pulXlate && i < xlate->cEntries ? xlate->pulXlate[i] & kWhite : 0;
        brush_ColourBytes(colour, &palette[3 * i]);
        if (colour != 0 && colour != kWhite)
            *black_and_white = false;
    }
    return palette;
}

// The header every image starts with.
ImageHeader image_header(const ImageBlit& blit, LONG working_bits, LONG data_bits)
{
    ImageHeader h{};
    h.x = static_cast<float>(blit.destination.left);
    h.y = static_cast<float>(blit.destination.top);
    std::copy(blit.matrix, blit.matrix + 6, h.matrix);
    h.width = static_cast<WORD>(blit.width);
    h.height = static_cast<WORD>(blit.height);
    h.mask_presence = blit.mask ? kImagePresent : kImageAbsent;
    // Mask rows are packed to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes a row, so 4
    // rows take 8.
    if (blit.mask)
        h.mask_size = static_cast<DWORD>((blit.width + 7) / 8 * blit.height);
    h.data_presence = kImagePresent;
    // Depths up to 8 bits keep their indices and need a palette; deeper sources arrive here as
    // 24-bit triplets.
    h.colour_kind = static_cast<BYTE>(working_bits <= 8 ? IMG_KIND_INDEXED_COLOUR : IMG_KIND_TRIPLETS);
    h.one = 1;
    // Bits count one component, so triplets say 8, not 24. An indexed image gives the depth of its
    // data, which is 8 for a 4-bit source that was widened.
    h.bits = static_cast<BYTE>(working_bits <= 8 ? data_bits : 8);
    h.compression = kImageUncompressed;
    // Rows are rounded up to bytes as well: 10 pixels take 2 bytes at 1 bit, 5 at 4 bits and 30 at
    // 24 bits.
    h.data_size = static_cast<DWORD>((static_cast<long long>(data_bits) * blit.width + 7) / 8 * blit.height);
    return h;
}

// The colour conversion of an image drawn at once: its palette or its pixels.
bool convert_colours(PDEV* pdev, ImageHeader* h, BYTE* rows, std::vector<BYTE>* palette, bool black_and_white)
{
    ColorContext* context = pdev->objects.colour;
    if (!context)
        return true;
    const bool indexed = h->colour_kind == IMG_KIND_INDEXED_COLOUR;
    std::vector<BYTE> converted(indexed ? palette->size() : 0);
    const LONG bits = indexed ? h->bits : 24;
    // The rows are passed as both input and output, so pixels are converted in place; a palette
    // gets a separate output vector. The depth passed for triplets is 24 because the header's bits
    // count one component only.
    const int result = clr_ConvertImage(context, rows, rows, h->width, h->height, indexed ? palette->data() : nullptr,
                                        indexed ? converted.data() : nullptr, h->palette_entries, h->colour_kind,
                                        bits, black_and_white ? 1 : 0);
    if (result != CLR_COLOUR && result != CLR_GRAY)
        return false;
    if (indexed) {
        // A gray palette has one byte an entry, so the vector is cut from three bytes an entry to
        // one.
        if (result == CLR_GRAY)
            converted.resize(h->palette_entries);
        *palette = std::move(converted);
        // The move replaced the vector's storage, so the header's pointer and size must be taken
        // again.
        h->palette = palette->data();
        h->palette_size = static_cast<WORD>(palette->size());
        if (result == CLR_GRAY)
            h->colour_kind = IMG_KIND_INDEXED_GRAY;
    } else if (result == CLR_GRAY) {
        h->colour_kind = IMG_KIND_GRAY;
        // Gray pixels take one byte instead of three: 300 bytes of triplets become 100.
        h->data_size /= 3;
    }
    return true;
}

// Sends an image: the command, its mask rows, its pixels.
bool send_image(PDEV* pdev, const ImageBlit& blit, const ImageHeader& h, const BYTE* pixels)
{
    // The order is fixed by the command, which announces the lengths: first the command, then the
    // mask rows if there are any, then the pixels. The header must be final by now, since its
    // data_size is both announced and used as the count of bytes sent.
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    ImageCommandRecord command{};
    img_HeaderToCommand(&h, &command);
    if (gs_DrawImage(cache, &command) != 0)
        return false;
    if (blit.mask) {
        std::vector<BYTE> mask(h.mask_size);
        img_CopyMask(blit.mask, blit.width, blit.height, blit.mask_point, mask.data());
        if (gs_SendImageData(cache, mask.data(), h.mask_size) != 0)
            return false;
    }
    return gs_SendImageData(cache, pixels, h.data_size) == 0;
}

}  // namespace

void img_MaskHeaderToCommand(const ImageMaskHeader* header, ImageMaskCommandRecord* command)
{
    *command = ImageMaskCommandRecord{};
    command->x = header->x;
    command->y = header->y;
    command->width = header->width;
    command->height = header->height;
    command->polarity = header->polarity;
    std::copy(header->matrix, header->matrix + 6, command->transform);
    command->data_length = header->mask_size;
}

BOOL img_DrawImage(PDEV* pdev, const ImageBlit& blit)
{
    const LONG bits = img_FormatBits(blit.source->iBitmapFormat);
    const LONG working = bits <= 8 ? bits : 24;
    const BYTE method = pdev->objects.image_queue ? pdev->objects.image_queue->method : 1;
    // With a compression method other than 1, 4-bit pixels are widened to 8-bit indices. The
    // header and the palette below must use this depth, not the source's.
    const LONG data_bits = working == 4 && method != 1 ? 8 : working;
    ImageHeader h = image_header(blit, working, data_bits);
    DataBlock data;
    data.handle = img_ConvertSource(blit.source, blit.width, blit.height, blit.source_point, blit.xlate,
                                    IMG_CONVERT_COLOUR, &data.rows, method);
    // When the conversion fails while images are waiting, the queue is emptied first, which frees
    // the pixel blocks it holds, and the conversion gets one more try.
    if (!data.handle && queueing(pdev)) {
        img_FlushQueue(pdev, 0);
        data.handle = img_ConvertSource(blit.source, blit.width, blit.height, blit.source_point, blit.xlate,
                                        IMG_CONVERT_COLOUR, &data.rows, method);
    }
    if (!data.handle)
        return FALSE;
    std::vector<BYTE> palette;
    bool black_and_white = false;
    if (working <= 8) {
        // Widened 4-bit data gets a palette of 256 entries, one for each value a byte can hold,
        // although its translation table may fill only the first 16.
        palette = palette_of(blit.xlate, data_bits == 8 ? 8 : working, &black_and_white);
        BYTE rop_kind = 0;
        DWORD rop_value = 0;
        gs_GetRopMode(pdev->objects.graphics_state, &rop_kind, &rop_value);
        // A palette of pure black and white is reported as such to the colour conversion only when
        // the ROP in force is something other than a plain source copy (ROP3 0xCC).
        black_and_white = black_and_white && !(rop_kind == ROP_KIND_ROP3 && rop_value == 0xCC);
        h.palette_kind = kPaletteTriplets;
        h.palette_entries = static_cast<WORD>(palette.size() / 3);
        h.palette_size = static_cast<WORD>(palette.size());
        h.palette = palette.data();
    }
    // The analysis sees the colours before any conversion. An image is refused when image_state is
    // absent, whereas the brush colour of a mask in img_DrawBlit just skips the analysis.
    if (!pdev->objects.image_state ||
        img_AnalyseColors(pdev->objects.image_state, &pdev->job.state.page_attributes, pdev, data.rows, h.width,
                          h.height, working <= 8 ? palette.data() : nullptr, h.palette_entries, h.colour_kind,
                          working <= 8 ? h.bits : 24) != 0)
        return FALSE;
    if (queueing(pdev)) {
        const int queued = img_Enqueue(pdev, &blit.normalised, blit.clip, &h, data.handle);
        if (queued == IMG_QUEUED) {
            // The queue owns the pixel block from here on; without take() the destructor would
            // free it under the queue. On any other result the block is still ours and goes on
            // return.
            data.take();
            return TRUE;
        }
        if (queued != IMG_QUEUE_NO_ENTRY)
            return FALSE;
        // No entry for it: what is queued goes out without the library, and this image now.
        img_FlushQueue(pdev, 0);
        // img_DrawBlit set no clip because the image was expected to queue, and drawing the queue
        // has set the clips of its own entries, so this image's clip has to be set now.
        if (!path_SetClipRect(pdev, blit.clip, &blit.normalised))
            return FALSE;
    }
    // Only images drawn at once get here; queued ones are converted together when img_FlushQueue
    // runs.
    if (!convert_colours(pdev, &h, data.rows, &palette, black_and_white))
        return FALSE;
    const BYTE* pixels = data.rows;
    // A mask that follows is not turned, so an image with one goes out as it is.
    if (!blit.mask)
        img_RotateImage(pdev, &h, &pixels);
    // Compression comes after turning, as it works on the pixels in the order they are sent; the
    // pointer may by now lead to the turned copy instead of the block.
    if (img_CompressImage(pdev, &h, const_cast<BYTE*>(pixels)) != 0)
        return FALSE;
    return send_image(pdev, blit, h, pixels) ? TRUE : FALSE;
}

BOOL img_DrawMask(PDEV* pdev, const ImageBlit& blit)
{
    ImageMaskHeader h{};
    h.x = static_cast<float>(blit.destination.left);
    h.y = static_cast<float>(blit.destination.top);
    h.width = static_cast<WORD>(blit.width);
    h.height = static_cast<WORD>(blit.height);
    // In a 1-bit source, index 0 may stand for a colour other than black, which swaps the meaning
    // of the mask bits.
    const bool first_not_black = blit.source->iBitmapFormat == BMF_1BPP && blit.xlate && blit.xlate->pulXlate &&
                                 (blit.xlate->pulXlate[0] & kWhite) != 0;
    // ROP 0xB8 paints the brush where the source is 0 and keeps the destination where it is 1.
    // With index 0 black, 0xB8 therefore gives polarity 1 and other ROPs give 0; with index 0 not
    // black, 0xB8 gives 0 and the others give 1.
    h.polarity = static_cast<BYTE>(first_not_black ? blit.rop_value != 0xB8 : blit.rop_value == 0xB8);
    std::copy(blit.matrix, blit.matrix + 6, h.matrix);
    h.mask_size = static_cast<DWORD>((blit.width + 7) / 8 * blit.height);
    DataBlock data;
    // Method 1 is passed whatever the queue record says, so the rows have the plain 1-bit layout
    // that mask_size was computed for.
    data.handle = img_ConvertSource(blit.source, blit.width, blit.height, blit.source_point, blit.xlate,
                                    IMG_CONVERT_MASK, &data.rows, 1);
    if (!data.handle)
        return FALSE;
    ImageMaskCommandRecord command{};
    img_MaskHeaderToCommand(&h, &command);
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    return gs_DrawImageMask(cache, &command) == 0 && gs_SendImageData(cache, data.rows, h.mask_size) == 0;
}

BOOL img_DrawBlit(PDEV* pdev, CLIPOBJ* clip, SURFOBJ* source, SURFOBJ* mask, SIZEL source_size, POINTL source_point,
                  POINTL mask_point, const RECTL& destination, XLATEOBJ* xlate, BRUSHOBJ* brush,
                  const POINTL* brush_origin, LONG rop_kind, DWORD rop_value)
{
    if (!source)
        return FALSE;
    // Without a translation only 24-bit pixels can be taken as colours; for the other formats the
    // values need the table to be understood.
    if (!xlate && source->iBitmapFormat != BMF_24BPP)
        return FALSE;
    if (img_FormatBits(source->iBitmapFormat) == 0 || !source->pvScan0)
        return FALSE;
    ImageBlit blit{};
    blit.clip = clip;
    blit.source = source;
    blit.mask = mask;
    blit.xlate = xlate;
    blit.destination = destination;
    // w and h shrink as the source is cut, while dest_w, dest_h and source_size keep the original
    // extents, so each cut is scaled by the same ratio.
    LONG w = source_size.cx, h = source_size.cy;
    const LONG dest_w = destination.right - destination.left, dest_h = destination.bottom - destination.top;
    // A source reaching outside its bitmap is cut, and the destination with it.
    if (source_point.x < 0) {
        // A source starting at -10 loses 10 columns: with 100 columns drawn 200 wide, the left
        // edge moves by 20, w becomes 90 and the source starts at 0.
        move_edge(&blit.destination.left, -source_point.x, dest_w, w);
        w += source_point.x;
        source_point.x = 0;
    }
    if (source_point.y < 0) {
        move_edge(&blit.destination.top, -source_point.y, dest_h, h);
        h += source_point.y;
        source_point.y = 0;
    }
    const LONG room_x = source->sizlBitmap.cx - source_point.x, room_y = source->sizlBitmap.cy - source_point.y;
    if (w > room_x) {
        // room_x - w is negative here, so the right edge moves back. It is scaled by
        // source_size.cx and not w, since w may already have been cut on the left.
        move_edge(&blit.destination.right, room_x - w, dest_w, source_size.cx);
        w = room_x;
    }
    if (h > room_y) {
        move_edge(&blit.destination.bottom, room_y - h, dest_h, source_size.cy);
        h = room_y;
    }
    // A region wholly outside the bitmap leaves nothing to draw and counts as success. More than
    // 65535 pixels a side is refused, because the header stores width and height as WORDs.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return w <= 0 || h <= 0 ? TRUE : FALSE;
    blit.width = w;
    blit.height = h;
    blit.source_point = source_point;
    blit.mask_point = POINTL{std::max<LONG>(mask_point.x, 0), std::max<LONG>(mask_point.y, 0)};
    blit.normalised = normalised(blit.destination);
    blit.rop_kind = rop_kind;
    blit.rop_value = rop_value;
    // Decided after the crop, on the region that will really be drawn.
    const bool mask_image = img_IsMaskSource(rop_kind, rop_value, brush, source, xlate, w, h, source_point);
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    // A mask is painted with a plain copy of the brush's colour, so the graphics state gets that
    // mode. The caller's ROP stays in blit.rop_value, where img_DrawMask needs it for the
    // polarity.
    if (mask_image ? gs_SetRopMode(cache, ROP_KIND_BINARY, kBinaryCopyPen) != 0
                   : gs_SetRopMode(cache, rop_kind, rop_value) != 0)
        return FALSE;
    if (brush) {
        if (mask_image) {
            BYTE in[3], colour[3], kind = 0;
            brush_ColourBytes(brush->iSolidColor, in);
            // The brush's solid colour is analysed like an image of a single triplet, so that a
            // mask's colour counts in the page's analysis too, and only then converted and set.
            if ((pdev->objects.image_state &&
                 img_AnalyseColors(pdev->objects.image_state, &pdev->job.state.page_attributes, pdev, in, 1, 1,
                                   nullptr, 0, IMG_KIND_TRIPLETS, 24) != 0) ||
                brush_ConvertColour(pdev, in, colour, &kind) != 0 ||
                gs_SetSolidColor(cache, BRUSH_FILL, kind, colour) != 0)
                return FALSE;
        } else if (!brush_Select(pdev, BRUSH_FILL, brush_origin, brush, nullptr)) {
            return FALSE;
        }
    }
    // An image bound for the queue takes its clip along in its entry, where img_Enqueue saves it,
    // and is drawn under it later.
    if (!queueing(pdev) && !path_SetClipRect(pdev, clip, &blit.normalised))
        return FALSE;
    const LONG given_w = blit.destination.right - blit.destination.left;
    const LONG given_h = blit.destination.bottom - blit.destination.top;
    // A destination without width or height shows nothing, and it would be the divisor in the
    // matrix below.
    if (given_w == 0 || given_h == 0)
        return TRUE;
    // The scale is source pixels per destination unit: 100 pixels drawn 200 wide give 0.5.
    // Cropping keeps it, as 90 pixels over 180 units give 0.5 again, apart from the rounding of
    // the moved edge. A mirrored destination makes it negative.
    const float matrix[6] = {static_cast<float>(w) / static_cast<float>(given_w), 0, 0,
                             static_cast<float>(h) / static_cast<float>(given_h), 0, 0};
    std::copy(matrix, matrix + 6, blit.matrix);
    return mask_image ? img_DrawMask(pdev, blit) : img_DrawImage(pdev, blit);
}
