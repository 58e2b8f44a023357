// Coverages of shapes and the ink they lay on a memory DC's bitmap.
#include "platform/gdi/memory/coverage.h"

namespace gdi {
namespace {

// A four-entry truth table applied to every bit of pen (or pattern) and destination.
COLORREF apply_table(unsigned table, COLORREF p, COLORREF d)
{
    // Each table bit switches on one combination of pen and destination bits, for all colour bits
    // at once. Table 0xC keeps p & ~d and p & d, which together are p; table 6 keeps the two mixed
    // terms, an exclusive or.
    COLORREF out = 0;
    if (table & 1) out |= ~p & ~d;
    if (table & 2) out |= ~p & d;
    if (table & 4) out |= p & ~d;
    if (table & 8) out |= p & d;
    // The complements set bits in the high byte too, so the result is cut back to 24 bits of
    // colour.
    return out & 0xFFFFFF;
}

}  // namespace

// R2_BLACK is 1, and each code after it the next table.
unsigned table_of_rop2(int rop2)
{
    // R2_COPYPEN is 13, which gives table 12 (0xC), the pen alone.
    return static_cast<unsigned>(rop2 - 1) & 0xF;
}

// A ROP3's bit 4P + 2S + D, with the source bit left out.
unsigned table_of_rop3(BYTE rop3)
{
    // With S at 0 the index 4P + D takes the values 0, 1, 4 and 5, and those four bits are packed
    // together. PATCOPY (0xF0) gives 0xC and PATINVERT (0x5A) gives 6.
    return (rop3 & 1u) | ((rop3 >> 1) & 1u) << 1 | ((rop3 >> 4) & 1u) << 2 | ((rop3 >> 5) & 1u) << 3;
}

// A picture wins over a hatch, and a hatch over the plain colour. The return value must be checked
// before the colour is used, since a transparent hatch writes `out` even where it answers false.
bool Ink::at(LONG x, LONG y, COLORREF* out) const
{
    if (picture) {
        const DibLayout& l = picture->layout;
        // The remainder of a negative number is negative in C++, so the width is added and the
        // remainder taken again. For x three pixels left of the origin and a width of 8, -3
        // becomes 5.
        const LONG px = ((x - origin.x) % l.width + l.width) % l.width;
        const LONG py = ((y - origin.y) % l.height + l.height) % l.height;
        const BYTE* row = picture->row(py);
        if (picture->monochrome)
            *out = (row[px / 8] & (0x80 >> (px % 8))) ? background : colour;
        else
            *out = dib_pixel(l, picture->colours, row, px) & 0xFFFFFF;
        return true;
    }
    if (!hatched) {
        *out = colour;
        return true;
    }
    const LONG hx = ((x - origin.x) % 8 + 8) % 8, hy = ((y - origin.y) % 8 + 8) % 8;
    if (rows[4 * hy] & (0x80 >> hx)) {
        *out = colour;
        return true;
    }
    *out = background;
    return opaque;
}

// The surface must exist before the context is made on it, which holds because surface_ is
// declared before cr_ in the class.
Coverage::Coverage(LONG width, LONG height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)), cr_(cairo_create(surface_))
{
    // Without antialiasing a pixel is either wholly in the mask or not at all, so covered() need
    // only test for a nonzero byte.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

Coverage::~Coverage()
{
    // The context holds its own reference to the surface, so both have to be released.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// This only replaces the current path; the caller still has to fill or stroke it through cr(). FIX
// units are sixteenths of a pixel, so 24 with a shift of 0.5 becomes 2.0.
void Coverage::path(const std::vector<Figure>& figures, double shift)
{
    cairo_new_path(cr_);
    auto x = [&](const POINTFIX& p) { return p.x / 16.0 + shift; };
    auto y = [&](const POINTFIX& p) { return p.y / 16.0 + shift; };
    for (const Figure& f : figures) {
        cairo_move_to(cr_, x(f.start), y(f.start));
        for (const PathRun& run : f.runs) {
            if (!run.bezier) {
                for (const POINTFIX& p : run.points) cairo_line_to(cr_, x(p), y(p));
                continue;
            }
            // Each curve takes two control points and an end point, and starts where the previous
            // segment ended. One or two points left over at the end are ignored.
            for (std::size_t i = 0; i + 2 < run.points.size(); i += 3)
                cairo_curve_to(cr_, x(run.points[i]), y(run.points[i]), x(run.points[i + 1]), y(run.points[i + 1]),
                               x(run.points[i + 2]), y(run.points[i + 2]));
        }
        if (f.closed)
            cairo_close_path(cr_);
    }
}

bool Coverage::covered(LONG x, LONG y) const
{
    // The point must lie inside the mask, as no bounds are checked here; lay() keeps to the
    // bitmap's size.
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return data != nullptr &&
           data[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)] != 0;
}

void put(Bitmap& b, const std::vector<BYTE>& clip, const Ink& ink, LONG x, LONG y)
{
    // The same index serves the clip mask, so a mask that is not empty must span the whole bitmap,
    // one byte a pixel.
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x);
    COLORREF colour = 0;
    if ((!clip.empty() && !clip[i]) || !ink.at(x, y, &colour))
        return;
    // The ink is reduced to black or white before the raster operation, so that on a monochrome
    // bitmap the table combines whole pixels.
    const bool mono = bitmap_depth(b) == 1;
    set_bitmap_pixel(b, x, y, apply_table(ink.table, mono ? monochrome(colour) : colour, bitmap_pixel(b, x, y)));
}

void lay(Bitmap& b, Coverage& coverage, const std::vector<BYTE>& clip, const Ink& ink)
{
    // cairo may still hold drawing back, and covered() reads the surface's memory directly, so the
    // flush has to come first.
    coverage.flush();
    for (LONG y = 0; y < b.height; ++y)
        for (LONG x = 0; x < b.width; ++x)
            if (coverage.covered(x, y))
                put(b, clip, ink, x, y);
}

}  // namespace gdi
