// What tests may look at behind GDI handles, which Windows keeps in the display driver.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi {

// The pixels of a bitmap or an icon, rows top-down, each pixel a COLORREF; for icons the
// mask as one byte a pixel (1: the screen shows through).
struct ImageView {
    LONG width = 0;
    LONG height = 0;
    std::vector<COLORREF> pixels;
    std::vector<BYTE> mask;
};

bool view_bitmap(HBITMAP bitmap, ImageView* out);
bool view_icon(HICON icon, ImageView* out);
// The palette selected into a DC and whether it was realised there.
HPALETTE selected_palette(HDC dc, bool* realized);
// Live objects of every kind (DCs, bitmaps, palettes, icons), stock objects not counted.
std::size_t live_objects();

}  // namespace gdi
