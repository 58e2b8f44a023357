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
// The display a test wants: `palette` true makes it 8 bits a pixel with a palette (RC_PALETTE in
// GetDeviceCaps' RASTERCAPS; a DC's realised palette then maps the colours of the device bitmaps
// CreateDIBitmap makes for it), false true colour as at the start.
void set_palette_display(bool palette);
// How many palettes CreatePalette has made in the process so far.
std::size_t palettes_created();
// Blits onto memory DCs from bitmaps that CreateDIBitmap decoded from a module's bitmap
// resource: which resource, where (the destination's logical coordinates), the raster operation
// and whether the destination is monochrome (a mask being made). Recorded while switched on.
struct ResourceBlit {
    DWORD resource = 0;
    LONG x = 0, y = 0, width = 0, height = 0;
    DWORD rop = 0;
    bool into_monochrome = false;
};
void record_resource_blits(bool on);
std::vector<ResourceBlit> resource_blits_take();
// Live objects of every kind (DCs, bitmaps, palettes, icons), stock objects not counted.
std::size_t live_objects();

}  // namespace gdi
