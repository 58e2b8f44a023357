// Reading an image blit's source: pixels by their place in the surface (rows in surface order,
// the row step possibly negative), translated by class, packed into working rows.
#include "render/frontend/image_source.h"

#include <cstring>

#include "platform/gdi/ddi/surface_pixels.h"
#include "platform/win32/global_memory.h"

namespace {

// Turns a region of a GDI surface into tightly packed working rows, and decides whether a blit's
// source is only black and white. The translation is first put into a class by probing it, so that
// colour_of can handle the simple cases with byte operations instead of a GDI call for the pixel.
// Conversion and the mask test both go through colour_of for mask decisions on sources deeper than
// one bit, so they agree there on what white is. Nothing is kept between calls, and the block a
// conversion returns is the caller's to release.
constexpr ULONG kWhite = 0xFFFFFF;
// GDI's mark in iSolidColor for a brush that has no single colour.
constexpr ULONG kNotSolid = 0xFFFFFFFF;

const BYTE* row_of(const SURFOBJ* so, LONG y)
{
    return gdi::surface_row(*so, y);
}

ULONG pixel_at(const BYTE* row, LONG x, LONG bits)
{
    return gdi::get_pixel(row, x, static_cast<ULONG>(bits));
}

void put_bits(BYTE* row, LONG x, LONG bits, ULONG value)
{
    gdi::put_pixel(row, x, static_cast<ULONG>(bits), value);
}

// The colour of a pixel: through the palette for indices, by class for direct colours.
ULONG colour_of(ULONG pixel, LONG bits, XLATEOBJ* xlate, int xlate_class)
{
    // An index past the end of the palette gives black instead of a read beyond pulXlate.
    if (bits <= 8)
        return xlate && xlate->pulXlate && pixel < xlate->cEntries ? xlate->pulXlate[pixel] & kWhite : 0;
    // The outer bytes change places: 0x112233 becomes 0x332211.
    if (xlate_class & 4)
        return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
    if (xlate_class & 8 || xlate_class == XLATE_AS_IS || !xlate)
        return pixel & kWhite;
    return XLATEOBJ_iXlate(xlate, pixel) & kWhite;
}

}  // namespace

LONG img_FormatBits(ULONG format)
{
    return static_cast<LONG>(gdi::format_bits(format));
}

int img_ClassifyXlate(XLATEOBJ* xlate, ULONG format)
{
    const LONG bits = img_FormatBits(format);
    if (bits <= 8)
        return XLATE_AS_IS;
    if (bits == 16 || !xlate)
        return bits == 16 ? XLATE_EACH : XLATE_AS_IS;
    // One probe for each byte of a pixel shows whether the translation merely keeps or moves whole
    // bytes. Whatever is not recognised falls back to XLATE_EACH, which asks GDI about the pixel
    // itself.
    const ULONG blue = XLATEOBJ_iXlate(xlate, 0x0000FF), green = XLATEOBJ_iXlate(xlate, 0x00FF00);
    const ULONG red = XLATEOBJ_iXlate(xlate, 0xFF0000), top = XLATEOBJ_iXlate(xlate, 0xFF000000);
    if (blue != 0x0000FF)
        return blue == 0xFF0000 && green == 0x00FF00 && red == 0x0000FF && top == 0 ? XLATE_SWAP : XLATE_EACH;
    if (green == 0x00FF00 && red == 0xFF0000) {
        if (top == 0)
            return bits == 24 ? XLATE_EACH : XLATE_COPY_THREE;
        if (top == 0xFF000000 && bits == 24)
            return XLATE_AS_IS;
    }
    return XLATE_EACH;
}

HANDLE img_ConvertSource(SURFOBJ* source, LONG width, LONG height, POINTL point, XLATEOBJ* xlate, int mode,
                         BYTE** rows, LONG method)
{
    const LONG bits = img_FormatBits(source->iBitmapFormat);
    if (bits == 0 || width <= 0 || height <= 0)
        return nullptr;
    const bool mask = mode == IMG_CONVERT_MASK;
    LONG out_bits = bits <= 8 ? bits : 24;
    if (mask)
        out_bits = 1;
    else if (bits == 4 && method != 1)
        out_bits = 8;
    // A row ends at the next whole byte: ten 1-bit pixels take 2 bytes, ten 4-bit ones 5, ten
    // triplets 30.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * out_bits + 7) / 8;
    // GHND zeroes the block, so the spare bits behind the last pixel of a packed row are 0.
    HANDLE block = GlobalAlloc(GHND, row_bytes * static_cast<std::size_t>(height));
    BYTE* out = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!out) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    const int xlate_class = img_ClassifyXlate(xlate, source->iBitmapFormat);
    for (LONG y = 0; y < height; ++y) {
        const BYTE* in = row_of(source, point.y + y);
        BYTE* to = out + row_bytes * y;
        for (LONG x = 0; x < width; ++x) {
            const ULONG pixel = pixel_at(in, point.x + x, bits);
            if (mask) {
                // A 1-bit source gives its raw bit with no palette look-up. A deeper pixel must
                // translate to exactly 0xFFFFFF, so 0xFFFFFE counts as black.
                const bool white = bits == 1 ? pixel != 0 : colour_of(pixel, bits, xlate, xlate_class) == kWhite;
                put_bits(to, x, 1, white ? 1 : 0);
            } else if (bits <= 8) {
                put_bits(to, x, out_bits, pixel);
            } else {
                const ULONG colour = colour_of(pixel, bits, xlate, xlate_class);
                // Low byte first: 0x112233 is stored as 33 22 11.
                to[3 * x] = static_cast<BYTE>(colour);
                to[3 * x + 1] = static_cast<BYTE>(colour >> 8);
                to[3 * x + 2] = static_cast<BYTE>(colour >> 16);
            }
        }
    }
    *rows = out;
    return block;
}

void img_CopyMask(SURFOBJ* mask, LONG width, LONG height, POINTL point, BYTE* out)
{
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* in = row_of(mask, point.y + y);
        BYTE* to = out + row_bytes * y;
        // The caller's buffer may hold old data and the loop puts only `width` bits, so the spare
        // bits are cleared here.
        std::memset(to, 0, row_bytes);
        for (LONG x = 0; x < width; ++x)
            put_bits(to, x, 1, pixel_at(in, point.x + x, 1));
    }
}

bool img_IsMaskSource(LONG rop_kind, DWORD rop_value, BRUSHOBJ* brush, SURFOBJ* source, XLATEOBJ* xlate,
                      LONG width, LONG height, POINTL point)
{
    if (rop_kind != 2 || (rop_value != 0xB8 && rop_value != 0xE2) || !brush || brush->iSolidColor == kNotSolid ||
        !source)
        return false;
    const LONG bits = img_FormatBits(source->iBitmapFormat);
    auto black_or_white = [](ULONG colour) { return colour == 0 || colour == kWhite; };
    if (bits == 0 || (bits <= 8 && (!xlate || !xlate->pulXlate)))
        return false;
    // The two palette entries decide for a 1-bit source, without reading a pixel. The test above
    // has already ruled out a null xlate.
    if (bits == 1)
        return xlate->cEntries >= 2 && black_or_white(xlate->pulXlate[0] & kWhite) &&
               black_or_white(xlate->pulXlate[1] & kWhite);
    const int xlate_class = img_ClassifyXlate(xlate, source->iBitmapFormat);
    for (LONG y = 0; y < height; ++y) {
        const BYTE* in = row_of(source, point.y + y);
        for (LONG x = 0; x < width; ++x) {
            const ULONG pixel = pixel_at(in, point.x + x, bits);
            // colour_of would answer black for such an index and let it pass, so it is refused
            // first.
            if (bits <= 8 && pixel >= xlate->cEntries)
                return false;
            if (!black_or_white(colour_of(pixel, bits, xlate, xlate_class)))
                return false;
        }
    }
    return true;
}
