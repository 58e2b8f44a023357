// The layout of a device-independent bitmap as its header says, whichever header it has (core,
// info or a larger one), its colour table and the colours of its pixels; and the bits GDI keeps
// for a DIB section or a bitmap made from bits.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi {

struct DibLayout {
    LONG width = 0;
    LONG height = 0;  // rows, positive
    bool top_down = false;
    WORD bits = 0;
    DWORD compression = BI_RGB;
    DWORD colour_count = 0;          // entries of the colour table (bitmaps of 1 to 8 bits)
    const BYTE* colours = nullptr;   // the table, after the header (and its masks)
    bool triples = false;            // a core header's table of RGBTRIPLE
    DWORD masks[3] = {0, 0, 0};      // red, green, blue of 16 and 32 bits (5-5-5 and 8-8-8 unless given)
    std::size_t stride = 0;          // bytes a row, padded to 4
    std::size_t bits_offset = 0;     // from the header to the bits of a packed bitmap
};

// The layout of a header of 1 to 32 bits, BI_RGB or BI_BITFIELDS (16 and 32 bits); false for any
// other header, an empty picture, or masks that are not three runs of bits. The picture's size
// is not bounded here: a caller that allocates bits for it does.
bool dib_read_layout(const void* header, DibLayout* out);

// The table's colours: RGB entries, or (DIB_PAL_COLORS) indexes into the palette selected into
// the DC (without a DC, the default palette).
std::vector<COLORREF> dib_colour_table(const DibLayout& layout, UINT usage, HDC dc);

// A component of a pixel value through its mask, scaled to 0 to 255 (a narrow one repeats its
// high bits below); 0 for a mask that is not one run of bits.
BYTE mask_component(DWORD value, DWORD mask);

// The colour of pixel `x` of a row, through the colours of its table for 1 to 8 bits.
COLORREF dib_pixel(const DibLayout& layout, const std::vector<COLORREF>& colours, const BYTE* row, LONG x);

// The bits GDI keeps for a DIB section, or a bitmap made from bits (CreateBitmap): rows laid out
// as a DIB, its header (biHeight negative for rows top-down), its colours and masks.
struct BitmapBits {
    BITMAPINFOHEADER header{};
    DibLayout layout;  // its `colours` unused: the table is `colours` below
    std::vector<COLORREF> colours;
    std::unique_ptr<BYTE[]> memory;
    // A 1-bit bitmap made from bits draws its 0 bits in the DC's text colour and its 1 bits in
    // its background colour.
    bool monochrome = false;
    BYTE* row(LONG y) const
    {
        const LONG stored = layout.top_down ? y : layout.height - 1 - y;
        return memory.get() + layout.stride * static_cast<std::size_t>(stored);
    }
};

// Zeroed bits of a layout; NULL when they cannot be allocated or the picture has more than 2^26
// pixels.
std::unique_ptr<BitmapBits> bitmap_bits(const DibLayout& layout, std::vector<COLORREF> colours);

}  // namespace gdi
