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
// The device surface a printer DC's driver enabled: its size in pixels, its format (BMF_*) and
// the drawing calls it hooks; false for a DC that is not a printer's or has no surface.
struct PrinterSurfaceView {
    SIZEL size{};
    ULONG format = 0;
    ULONG hooks = 0;
};
bool view_printer_surface(HDC dc, PrinterSurfaceView* out);
// Live objects of every kind (DCs, bitmaps, palettes, icons), stock objects not counted.
std::size_t live_objects();

}  // namespace gdi
