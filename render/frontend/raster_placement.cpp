// The image command of a raster block of page-mark escape 4210.
#include <cstdlib>
#include <cstring>

#include "render/device/graphics_state.h"
#include "render/frontend/raster_block.h"
#include "render/pdev.h"

namespace {

constexpr BYTE kPixelJpeg = 5, kPixelColour = 4, kPixelIndexed = 11;
constexpr BYTE kCompressionJpeg = 4, kCompressionPng = 8;

}  // namespace

int lay_BuildRasterPlacement(PDEV* pdev, const RasterPiece& piece)
{
    if (!pdev || !pdev->objects.graphics_state)
        return -1;
    const RasterHeader& h = piece.header;
    ImageCommandRecord image{};
    // The engine decodes the bitmap at its own size; the placement scales it to the destination.
    image.width = h.width;
    image.height = h.height;
    image.mask_presence = 1;
    image.image_presence = 2;
    image.data_option = 1;
    image.bits = 8;
    // The command announces the data of the whole block, not just of this first piece.
    image.data_length = piece.total;
    BYTE* palette = nullptr;
    if (piece.bitmap.biCompression == BI_JPEG) {
        image.pixel_format = kPixelJpeg;
        image.compression = kCompressionJpeg;
    } else if (piece.bitmap.biCompression == BI_PNG && piece.bitmap.biBitCount == 24) {
        image.pixel_format = kPixelColour;
        image.compression = kCompressionPng;
    } else if (piece.bitmap.biCompression == BI_PNG && piece.bitmap.biBitCount == 8 && piece.colour_table) {
        image.pixel_format = kPixelIndexed;
        image.compression = kCompressionPng;
        image.palette_entry_size = 8;
        image.palette_entries = static_cast<WORD>(piece.colours);
        // The engine's palette has 3 bytes an entry, so 256 colours take 768 bytes.
        image.palette_length = static_cast<WORD>(piece.colours * 3);
        palette = static_cast<BYTE*>(std::malloc(image.palette_length));
        if (!palette)
            return -1;
        // The first three bytes of each 4-byte entry are kept in their order and the fourth is
        // dropped.
        for (DWORD i = 0; i < piece.colours; ++i)
            std::memcpy(palette + 3 * i, piece.colour_table + 4 * i, 3);
        image.palette = palette;
    } else {
        return -1;
    }
    // If either source dimension is 0, both scales become 1, which also avoids dividing by zero.
    const float sx = h.source_width && h.source_height ? static_cast<float>(h.destination_width) / h.source_width : 1;
    const float sy = h.source_width && h.source_height ? static_cast<float>(h.destination_height) / h.source_height : 1;
    const float width = h.destination_width, height = h.destination_height;
    float* p = image.placement;
    p[0] = h.x;
    p[1] = h.y;
    // p[2] to p[5] hold scale and turn, p[6] and p[7] a shift. Each negative scale comes with a
    // shift by the destination width or height, which brings the turned image back into its box:
    // at 180 degrees, a source 200 wide drawn 400 wide has scale -2 and shift 400, so 200 lands on
    // 0. A rotation other than 90, 180 or 270 is drawn upright.
    switch (piece.rotation) {
    case 90: p[2] = 0, p[3] = -sy, p[4] = sx, p[5] = 0, p[6] = 0, p[7] = height; break;
    case 180: p[2] = -sx, p[3] = 0, p[4] = 0, p[5] = -sy, p[6] = width, p[7] = height; break;
    case 270: p[2] = 0, p[3] = sy, p[4] = -sx, p[5] = 0, p[6] = width, p[7] = 0; break;
    default: p[2] = sx, p[3] = 0, p[4] = 0, p[5] = sy, p[6] = 0, p[7] = 0; break;
    }
    // The palette may be freed only after this call, since the image record points to it. For the
    // other formats it is null, which free ignores.
    const int result = gs_DrawImage(pdev->objects.graphics_state, &image) == 0 ? 0 : -1;
    std::free(palette);
    return result;
}
