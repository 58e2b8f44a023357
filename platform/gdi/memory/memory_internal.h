// Inside GDI: the state of a memory DC and the drawing calls that reach it, called from the
// entries of draw/ where they find a memory DC. Not for callers of platform/gdi.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/dib_layout.h"
#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/memory/memory.h"

namespace gdi {

// The rectangle of the selected bitmap, in device units.
RECTL memory_area(const Dc& dc);

// A bitmap's bits a pixel (32 for a display bitmap), the colour of a pixel, and a colour stored
// into a pixel as the bitmap can hold it (memory_pixels.cpp); the caller holds the table's lock.
WORD bitmap_depth(const Bitmap& b);
COLORREF bitmap_pixel(const Bitmap& b, LONG x, LONG y);
void set_bitmap_pixel(Bitmap& b, LONG x, LONG y, COLORREF colour);

// Figures in device units (FIX) stroked with the DC's pen and/or filled with its brush.
BOOL memory_paint_figures(Dc& dc, const std::vector<Figure>& figures, int parts);
// A rectangle painted with a brush and a ROP3 of pattern and destination.
BOOL memory_paint_rect(Dc& dc, const RECTL& rect, void* brush, BYTE rop3);
// TextOutW on a memory DC.
BOOL memory_text_out(Dc& dc, int x, int y, std::u16string_view text);
// DrawIconEx on a memory DC, the size already resolved.
BOOL memory_draw_icon(Dc& dc, int x, int y, HICON icon, int width, int height, HBRUSH background, UINT flags);

// BitBlt and StretchBlt onto a memory DC, from a memory DC's bitmap: each destination pixel
// takes the ROP3 of the brush, the nearest source pixel and itself (memory_blit.cpp).
BOOL memory_blit(Dc& dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, int width_src,
                 int height_src, DWORD rop, bool cut_to_source);

// StretchDIBits onto a memory DC: the source rectangle (rows counted top-down) of a DIB of
// that layout, colours and bits stretched over the target rectangle (device units; reversed
// edges mirror) through the ROP3.
BOOL memory_blit_dib(Dc& dc, const RECTL& target, const DibLayout& dib, const std::vector<COLORREF>& colours,
                     const void* bits, const RECTL& source, DWORD rop);

// A colour as a monochrome bitmap keeps it: black or white by its brightness.
COLORREF monochrome(COLORREF colour);
// The colour a pen, brush or text of the DC draws in: a palette index (PALETTEINDEX) becomes
// that entry of the DC's selected palette (entry 0 past its end), a palette-relative RGB
// (PALETTERGB) its RGB; other high bytes are ignored.
COLORREF memory_colour(const Dc& dc, COLORREF colour);

// The pixels the DC's clip leaves of its bitmap, one byte each (1: drawn), or none when
// nothing is clipped; `area` is the bitmap's rectangle.
std::vector<BYTE> memory_clip_mask(const Dc& dc, const RECTL& area);

}  // namespace gdi
