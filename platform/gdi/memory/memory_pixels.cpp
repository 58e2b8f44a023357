// The pixels of any bitmap read and written one by one: a display bitmap's colours, or the bits
// of a DIB section or a bitmap made from bits, each colour stored as the bits can hold it.
#include <climits>

#include "platform/gdi/dib_layout.h"
#include "platform/gdi/memory/memory_internal.h"

namespace gdi {
namespace {

// The nearest entry of a colour table.
DWORD nearest_entry(const std::vector<COLORREF>& colours, COLORREF c)
{
    DWORD best = 0;
    long best_distance = LONG_MAX;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const long dr = static_cast<long>(GetRValue(colours[i])) - GetRValue(c);
        const long dg = static_cast<long>(GetGValue(colours[i])) - GetGValue(c);
        const long db = static_cast<long>(GetBValue(colours[i])) - GetBValue(c);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = static_cast<DWORD>(i);
            best_distance = distance;
        }
    }
    return best;
}

// A component of 0 to 255 placed in the run of its mask.
DWORD masked(BYTE component, DWORD mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const DWORD top = mask >> shift;
    return ((static_cast<DWORD>(component) * top + 127) / 255) << shift;
}

}  // namespace

WORD bitmap_depth(const Bitmap& b)
{
    return b.bits ? b.bits->layout.bits : 32;
}

COLORREF bitmap_pixel(const Bitmap& b, LONG x, LONG y)
{
    if (!b.bits)
        return b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)];
    return dib_pixel(b.bits->layout, b.bits->colours, b.bits->row(y), x);
}

void set_bitmap_pixel(Bitmap& b, LONG x, LONG y, COLORREF c)
{
    c &= 0xFFFFFF;
    if (!b.bits) {
        b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)] = c;
        return;
    }
    const DibLayout& layout = b.bits->layout;
    BYTE* row = b.bits->row(y);
    switch (layout.bits) {
    case 1: {
        // A monochrome bitmap takes each colour as black or white by its brightness.
        const DWORD index = nearest_entry(b.bits->colours, b.bits->monochrome ? monochrome(c) : c);
        const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = index ? (row[x / 8] | bit) : (row[x / 8] & static_cast<BYTE>(~bit));
        return;
    }
    case 4: {
        const BYTE index = static_cast<BYTE>(nearest_entry(b.bits->colours, c) & 0xF);
        BYTE& pair = row[x / 2];
        pair = (x % 2) ? static_cast<BYTE>((pair & 0xF0) | index) : static_cast<BYTE>((pair & 0x0F) | (index << 4));
        return;
    }
    case 8: row[x] = static_cast<BYTE>(nearest_entry(b.bits->colours, c)); return;
    case 24:
        row[3 * x] = GetBValue(c);
        row[3 * x + 1] = GetGValue(c);
        row[3 * x + 2] = GetRValue(c);
        return;
    default: {
        const DWORD value = masked(GetRValue(c), layout.masks[0]) | masked(GetGValue(c), layout.masks[1]) |
                            masked(GetBValue(c), layout.masks[2]);
        if (layout.bits == 16) {
            row[2 * x] = static_cast<BYTE>(value);
            row[2 * x + 1] = static_cast<BYTE>(value >> 8);
        } else {
            for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<BYTE>(value >> (8 * i));
        }
        return;
    }
    }
}

}  // namespace gdi
