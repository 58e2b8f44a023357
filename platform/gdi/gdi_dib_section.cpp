// Bitmaps of bits: DIB sections, whose bits the application writes directly, and bitmaps made
// from bits (CreateBitmap); what GetObjectW answers of a bitmap, and any bitmap's pixels.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dib_layout.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"

namespace gdi {

Bitmap::Bitmap() : Object(Kind::Bitmap) {}

Bitmap::~Bitmap() = default;

namespace {

HBITMAP enter(std::unique_ptr<BitmapBits> bits, bool section)
{
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = bits->layout.width;
    bitmap->height = bits->layout.height;
    bitmap->bits = std::move(bits);
    bitmap->section = section;
    return static_cast<HBITMAP>(add(std::move(bitmap)));
}

// The row length GetObjectW reports: a DIB section's rows, or those of a device bitmap (whole
// 16-bit words), or the display's 32-bit pixels.
LONG width_bytes(const Bitmap& b)
{
    if (!b.bits)
        return b.width * 4;
    if (b.section)
        return static_cast<LONG>(b.bits->layout.stride);
    return (b.width * b.bits->layout.bits + 15) / 16 * 2;
}

}  // namespace

std::vector<COLORREF> bitmap_pixels(const Bitmap& b)
{
    if (!b.bits)
        return b.pixels;
    std::vector<COLORREF> out;
    out.reserve(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
    for (LONG y = 0; y < b.height; ++y) {
        const BYTE* row = b.bits->row(y);
        for (LONG x = 0; x < b.width; ++x) out.push_back(dib_pixel(b.bits->layout, b.bits->colours, row, x));
    }
    return out;
}

int bitmap_object_info(const Bitmap& b, int size, void* out)
{
    const WORD depth = b.bits ? b.bits->layout.bits : 32;
    const BITMAP head{0, b.width, b.height, width_bytes(b), 1, depth, b.section ? b.bits->memory.get() : nullptr};
    DIBSECTION section{};
    const void* value = &head;
    int value_size = sizeof head;
    if (b.section && (!out || size >= static_cast<int>(sizeof section))) {
        section.dsBm = head;
        section.dsBmih = b.bits->header;
        if (b.bits->layout.compression == BI_BITFIELDS)
            std::memcpy(section.dsBitfields, b.bits->layout.masks, sizeof section.dsBitfields);
        value = &section;
        value_size = sizeof section;
    }
    return write_object_bytes(out, size, value, value_size);
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    DibLayout layout;
    if (bits)
        *bits = nullptr;
    if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || !dib_read_layout(info, &layout)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Sections of a file mapping are not kept: the bits are always GDI's own.
    if (section || offset) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::unique_ptr<BitmapBits> made = bitmap_bits(layout, dib_colour_table(layout, usage, dc));
    if (!made) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bits)
        *bits = made->memory.get();
    return enter(std::move(made), true);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits)
{
    // Monochrome bitmaps, and colour ones of the display's 24 or 32 bits.
    const UINT depth = bits_per_pixel;
    if (width <= 0 || height <= 0 || planes != 1 || (depth != 1 && depth != 24 && depth != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BITMAPINFOHEADER header{sizeof header, width, -height, 1, static_cast<WORD>(depth), BI_RGB, 0, 0, 0, 0, 0};
    DibLayout layout;
    if (!dib_read_layout(&header, &layout)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::vector<COLORREF> colours;
    if (depth == 1)
        colours = {RGB(0, 0, 0), RGB(255, 255, 255)};
    std::unique_ptr<BitmapBits> made = bitmap_bits(layout, std::move(colours));
    if (!made) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    made->monochrome = depth == 1;
    if (bits) {
        // The caller's rows are whole 16-bit words, top-down.
        const std::size_t given = (static_cast<std::size_t>(width) * depth + 15) / 16 * 2;
        for (LONG y = 0; y < height; ++y)
            std::memcpy(made->row(y), static_cast<const BYTE*>(bits) + given * static_cast<std::size_t>(y),
                        std::min(given, layout.stride));
    }
    return enter(std::move(made), false);
}

}  // extern "C"
