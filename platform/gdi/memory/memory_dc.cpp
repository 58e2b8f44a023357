// The bitmaps of memory DCs read and written: compatible bitmaps, their bits in the device's
// rows, pixels, and the DC's layout.
#include <cstring>
#include <algorithm>

#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

constexpr LONG kMaxPixels = 1 << 24;  // a larger bitmap is refused as out of memory
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Bits of one pixel in the device's rows: monochrome, or the display's 24 or 32 bits.
std::size_t device_depth(const Bitmap& b)
{
    const WORD depth = bitmap_depth(b);
    return depth == 1 || depth == 24 ? depth : 32;
}

// Bytes of one row in the device's order: padded to 16 bits.
std::size_t row_bytes(const Bitmap& b)
{
    // Three pixels at 24 bits need 9 bytes and take 10; ten monochrome pixels take 2. A DIB's rows
    // are padded to 32 bits instead, so the two layouts are not interchangeable.
    return (static_cast<std::size_t>(b.width) * device_depth(b) + 15) / 16 * 2;
}

// The bitmap of a memory DC and the pixel at a point of it, under the lock; false outside.
template <typename F>
bool with_pixel(HDC dc, int x, int y, F&& use)
{
    Dc* d = find_dc(dc);
    if (!d || !d->memory)
        return false;
    // The bitmap's bounds and the clip are both tested in device units, so the point is converted
    // first.
    const POINT at = device_point(*d->drawing, POINT{x, y});
    bool inside = false;
    with<Bitmap>(d->bitmap, Kind::Bitmap, [&](Bitmap& b) {
        if (at.x < 0 || at.y < 0 || at.x >= b.width || at.y >= b.height)
            return;
        // The clip is asked about a rectangle of one pixel. A DC without a clip lets every pixel
        // of the bitmap through.
        if (d->drawing->clip && !d->drawing->clip->contains(RECTL{at.x, at.y, at.x + 1, at.y + 1}))
            return;
        inside = true;
        use(b, at);
    });
    return inside;
}

}  // namespace

// The high byte of a palette index (PALETTEINDEX).
constexpr BYTE kPaletteIndexKind = 1;

// The weights add up to 1000, so the threshold of 128000 stands for grey 128: that grey turns
// white and 127 black. Pure green (149685) becomes white, pure red (76245) black.
COLORREF monochrome(COLORREF colour)
{
    // The brightness of the colour, as the eye weighs red, green and blue.
    const unsigned brightness = 299u * GetRValue(colour) + 587u * GetGValue(colour) + 114u * GetBValue(colour);
    return brightness >= 128000u ? kWhite : 0;
}

// A high byte of 1 marks an index into the DC's palette, so 0x01000005 gives entry 5. With any
// other high byte the low 24 bits are taken as the colour.
COLORREF memory_colour(const Dc& dc, COLORREF colour)
{
    const BYTE kind = static_cast<BYTE>(colour >> 24);
    if (kind != kPaletteIndexKind)
        return colour & 0xFFFFFF;
    // Black stays the answer when the palette cannot be found or has no entries.
    COLORREF entry = 0;
    const auto index = static_cast<std::size_t>(colour & 0xFFFF);
    with<Palette>(dc.palette, Kind::Palette, [&](Palette& p) {
        if (p.entries.empty())
            return;
        // An index past the end falls back to entry 0.
        const PALETTEENTRY& e = p.entries[index < p.entries.size() ? index : 0];
        entry = RGB(e.peRed, e.peGreen, e.peBlue);
    });
    return entry;
}

RECTL memory_area(const Dc& dc)
{
    // The area stays empty when the DC's bitmap cannot be found.
    RECTL area{0, 0, 0, 0};
    with<Bitmap>(dc.bitmap, Kind::Bitmap, [&](Bitmap& b) { area = RECTL{0, 0, b.width, b.height}; });
    return area;
}

// An empty vector means there is no clip and everything may be drawn, while a mask of zeros lets
// nothing through. Callers therefore have to test for empty before indexing. The mask has one byte
// a pixel, row by row from the area's top left corner.
std::vector<BYTE> memory_clip_mask(const Dc& dc, const RECTL& area)
{
    if (!dc.drawing->clip)
        return {};
    const LONG width = area.right - area.left;
    std::vector<BYTE> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(area.bottom - area.top), 0);
    for (const RECTL& r : dc.drawing->clip->rects()) {
        // A rectangle outside the area yields an empty range: for columns 12 to 20 against an area
        // ending at 10, left is 12 and right is 10, so nothing is marked.
        const LONG left = std::max(r.left, area.left), right = std::min(r.right, area.right);
        for (LONG y = std::max(r.top, area.top); y < std::min(r.bottom, area.bottom); ++y)
            for (LONG x = left; x < right; ++x)
                mask[static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x - area.left)] = 1;
    }
    return mask;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Like the DC's bitmap: monochrome while a memory DC holds its stock one, else the display's.
    WORD bits = 32;
    if (d->memory)
        with<Bitmap>(d->bitmap, Kind::Bitmap, [&](Bitmap& b) { bits = bitmap_depth(b) == 1 ? 1 : 32; });
    // Dividing the limit avoids overflow in width * height. At a height of 4000 the widest allowed
    // is 4194. Sizes of zero or less skip the test, which also keeps the divisor from being 0, and
    // go on to CreateBitmap.
    if (width > 0 && height > 0 && width > kMaxPixels / height) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return CreateBitmap(width, height, 1, bits, nullptr);
}

// Without a buffer the answer is the number of bytes the whole bitmap needs, and `size` is
// ignored. Otherwise all rows are built first and then cut to `size`, which may end in the middle
// of a row.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits)
{
    LONG copied = 0;
    const bool found = with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
        const std::size_t stride = row_bytes(b);
        std::vector<BYTE> out(stride * static_cast<std::size_t>(b.height), 0);
        for (LONG y = 0; y < b.height; ++y) {
            BYTE* row = out.data() + stride * static_cast<std::size_t>(y);
            const std::size_t depth = device_depth(b);
            for (LONG x = 0; x < b.width; ++x) {
                const COLORREF c = bitmap_pixel(b, x, y);
                if (depth == 1) {
                    if (c & 0xFFFFFF)
                        row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                } else {
                    // Bytes go out as blue, green, red; at 32 bits the fourth stays 0 from the
                    // buffer's initial fill.
                    const std::size_t at = static_cast<std::size_t>(x) * (depth / 8);
                    row[at] = GetBValue(c);
                    row[at + 1] = GetGValue(c);
                    row[at + 2] = GetRValue(c);
                }
            }
        }
        // A negative size counts as 0, so it cannot turn into a huge unsigned length.
        copied = bits ? static_cast<LONG>(std::min<std::size_t>(out.size(), static_cast<std::size_t>(std::max<LONG>(size, 0))))
                      : static_cast<LONG>(out.size());
        if (bits)
            std::memcpy(bits, out.data(), static_cast<std::size_t>(copied));
    });
    if (!found)
        SetLastError(ERROR_INVALID_HANDLE);
    return copied;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    LONG copied = 0;
    // A null `bits` skips the lookup and ends in the same error as a bad handle.
    const bool found = bits && with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
        const std::size_t stride = row_bytes(b);
        const auto* in = static_cast<const BYTE*>(bits);
        // Only whole rows are taken. With a stride of 10 and a size of 25, two rows are written
        // and 20 is returned.
        const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(b.height), size / stride);
        const std::size_t depth = device_depth(b);
        for (std::size_t y = 0; y < rows; ++y) {
            const BYTE* row = in + stride * y;
            for (LONG x = 0; x < b.width; ++x) {
                // For monochrome rows this offset is 0 and goes unused, as the bit is picked from
                // x directly.
                const std::size_t at = static_cast<std::size_t>(x) * (depth / 8);
                set_bitmap_pixel(b, x, static_cast<LONG>(y),
                                 depth == 1 ? ((row[x / 8] & (0x80 >> (x % 8))) ? kWhite : 0)
                                            : RGB(row[at + 2], row[at + 1], row[at]));
            }
        }
        copied = static_cast<LONG>(rows * stride);
    });
    if (!found)
        SetLastError(ERROR_INVALID_PARAMETER);
    return copied;
}

DWORD GetLayout(HDC dc)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    // A DC that is not a memory DC reports 0, left to right, rather than an error, though
    // SetLayout refuses it.
    return d->memory ? d->layout : 0;
}

DWORD SetLayout(HDC dc, DWORD layout)
{
    Dc* d = find_dc(dc);
    if (!d || !d->memory) {
        SetLastError(d ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    const DWORD previous = d->layout;
    // Only the two known flags are kept; others are dropped silently, so GetLayout may return less
    // than was set.
    d->layout = layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    return previous;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    // This value survives when with_pixel never runs the callback: no memory DC, or a point
    // outside the bitmap or the clip. No last error is set in those cases.
    COLORREF colour = CLR_INVALID;
    with_pixel(dc, x, y, [&](Bitmap& b, POINT at) { colour = bitmap_pixel(b, at.x, at.y); });
    return colour;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    COLORREF set = CLR_INVALID;
    with_pixel(dc, x, y, [&](Bitmap& b, POINT at) {
        set_bitmap_pixel(b, at.x, at.y, colour);
        // The pixel is read back, so the caller learns the colour the bitmap really holds, which
        // on a monochrome one may differ from the colour passed in.
        set = bitmap_pixel(b, at.x, at.y);
    });
    return set;
}

}  // extern "C"
