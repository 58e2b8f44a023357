// Inside GDI: how drawing reaches the pixels of a memory DC's bitmap. A shape becomes a
// coverage of whole pixels (cairo on an 8-bit mask, without antialiasing); each covered pixel
// that the clip lets through takes the ink's colour through a raster operation.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/gdi/dib_layout.h"
#include "platform/gdi/memory/memory_internal.h"

namespace gdi {

// The truth table of a binary raster operation or of a ROP3 of pattern and destination: bit
// 2P + D holds the result for pen (or pattern) bit P and destination bit D.
unsigned table_of_rop2(int rop2);
unsigned table_of_rop3(BYTE rop3);

// What a pen, brush or text lays on a pixel: a colour, or for a hatch its colour on the lines
// and the background (or nothing, when transparent) between them.
struct Ink {
    bool draws = false;
    COLORREF colour = 0;
    bool hatched = false;
    BYTE rows[32] = {};  // the hatch, a row every four bytes, the leftmost pixel the high bit
    bool opaque = true;
    COLORREF background = 0;
    POINT origin{0, 0};
    unsigned table = 0xC;  // R2_COPYPEN
    // A pattern brush's picture, tiled from the origin; a 1-bit one draws its 0 bits in `colour`
    // (the DC's text colour) and its 1 bits in `background`.
    std::shared_ptr<const BitmapBits> picture;

    // Whether the pixel is drawn, and its colour.
    bool at(LONG x, LONG y, COLORREF* out) const;
};

// The pixels a path covers, over the bitmap's area.
class Coverage {
public:
    Coverage(LONG width, LONG height);
    ~Coverage();
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;
    cairo_t* cr() { return cr_; }
    // The figures (FIX device units) as cairo's path, every point moved by `shift` pixels.
    void path(const std::vector<Figure>& figures, double shift);
    // Whether the pixel is covered, once the drawing is flushed.
    void flush() { cairo_surface_flush(surface_); }
    bool covered(LONG x, LONG y) const;

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// The ink of a brush with the DC's background and raster operation: solid and hatched brushes
// draw, others (none, patterns) do not.
Ink brush_ink(void* brush, const Dc& dc);

// Lays the ink on pixel (x, y) of the bitmap, unless the clip mask keeps it out.
void put(Bitmap& b, const std::vector<BYTE>& clip, const Ink& ink, LONG x, LONG y);
// Lays the ink on every covered pixel.
void lay(Bitmap& b, Coverage& coverage, const std::vector<BYTE>& clip, const Ink& ink);

}  // namespace gdi
