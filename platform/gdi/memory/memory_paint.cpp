// Figures and pattern blits drawn into a memory DC's bitmap: the inside of a shape with the
// brush, its outline with the pen, each through the DC's raster operation.
#include <cmath>

#include "platform/gdi/memory/coverage.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// The dashes of the cosmetic pen styles on the display, in pixels: dash and gap lengths.
struct DashStyle {
    DWORD style;
    std::vector<double> lengths;
};
static const DashStyle kDashStyles[] = {
    {PS_DASH, {18, 6}},
    {PS_DOT, {3, 3}},
    {PS_DASHDOT, {9, 6, 3, 6}},
    {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}},
    {PS_ALTERNATE, {1, 1}},
};

}  // namespace

Ink brush_ink(void* handle, const Dc& dc)
{
    const DcDrawing& s = *dc.drawing;
    Ink ink;
    LOGBRUSH lb{BS_NULL, 0, 0};
    std::shared_ptr<const BitmapBits> picture;
    with<Brush>(handle, Kind::Brush, [&](Brush& b) {
        lb = b.logbrush;
        picture = b.pattern;
    });
    if (picture && (lb.lbStyle == BS_PATTERN || lb.lbStyle == BS_DIBPATTERNPT)) {
        ink.draws = true;
        ink.picture = std::move(picture);
        ink.colour = memory_colour(dc, s.text_colour);
        ink.background = memory_colour(dc, s.background);
        ink.origin = s.brush_origin;
        ink.table = table_of_rop2(s.rop2);
        return ink;
    }
    if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED)
        return ink;  // no brush
    ink.draws = true;
    ink.colour = memory_colour(dc, lb.lbColor);
    ink.hatched = lb.lbStyle == BS_HATCHED;
    if (ink.hatched)
        hatch_pattern_rows(static_cast<ULONG>(lb.lbHatch), ink.rows);
    ink.opaque = s.background_mode != TRANSPARENT;
    ink.background = memory_colour(dc, s.background);
    ink.origin = s.brush_origin;
    ink.table = table_of_rop2(s.rop2);
    return ink;
}

namespace {

// The pen as cairo's line: width, ends, joins and dashes; false for a pen that draws nothing.
bool pen_line(void* handle, const Dc& dc, cairo_t* cr, Ink* ink)
{
    const DcDrawing& s = *dc.drawing;
    Pen pen;
    const bool found = with<Pen>(handle, Kind::Pen, [&](Pen& p) {
        pen.style = p.style;
        pen.width = p.width;
        pen.geometric = p.geometric;
        pen.brush = p.brush;
        pen.user_style = p.user_style;
    });
    const DWORD kind = pen.style & PS_STYLE_MASK;
    if (!found || kind == PS_NULL || pen.brush.lbStyle == BS_NULL)
        return false;
    ink->draws = true;
    ink->colour = memory_colour(dc, pen.brush.lbColor);
    ink->table = table_of_rop2(s.rop2);
    const double width = pen.geometric ? std::max<double>(pen.width, 1) : 1.0;
    cairo_set_line_width(cr, width);
    if (!pen.geometric) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    } else {
        const DWORD cap = pen.style & PS_ENDCAP_MASK, join = pen.style & PS_JOIN_MASK;
        cairo_set_line_cap(cr, cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                               : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, join == PS_JOIN_MITER   ? CAIRO_LINE_JOIN_MITER
                                : join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_ROUND);
        cairo_set_miter_limit(cr, s.miter_limit);
    }
    std::vector<double> dashes;
    for (const DashStyle& d : kDashStyles)
        if (d.style == kind)
            dashes = d.lengths;
    if (kind == PS_USERSTYLE)
        dashes.assign(pen.user_style.begin(), pen.user_style.end());
    // The dashes of a geometric pen grow with it, as its width does.
    if (pen.geometric && kind != PS_USERSTYLE)
        for (double& d : dashes) d *= width;
    if (!dashes.empty())
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    return true;
}

}  // namespace

BOOL memory_paint_figures(Dc& dc, const std::vector<Figure>& figures, int parts)
{
    DcDrawing& s = *dc.drawing;
    lock();
    auto* b = static_cast<Bitmap*>(find_locked(dc.bitmap, Kind::Bitmap));
    if (b && !figures.empty()) {
        const std::vector<BYTE> clip = memory_clip_mask(dc, RECTL{0, 0, b->width, b->height});
        // The inside first: the edges of the figures, corners at pixel corners.
        Ink fill = brush_ink(s.brush, dc);
        if ((parts & 2) && fill.draws) {
            Coverage coverage(b->width, b->height);
            cairo_set_fill_rule(coverage.cr(), s.fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            coverage.path(figures, 0.0);
            cairo_fill(coverage.cr());
            lay(*b, coverage, clip, fill);
        }
        // Then the outline over it, through the pixels' centres.
        if (parts & 1) {
            Coverage coverage(b->width, b->height);
            Ink pen;
            if (pen_line(s.pen, dc, coverage.cr(), &pen)) {
                coverage.path(figures, 0.5);
                cairo_stroke(coverage.cr());
                lay(*b, coverage, clip, pen);
            }
        }
    }
    unlock();
    return TRUE;
}

BOOL memory_paint_rect(Dc& dc, const RECTL& rect, void* brush, BYTE rop3)
{
    DcDrawing& s = *dc.drawing;
    // A ROP3 that leaves out the pattern paints even without a brush.
    const bool uses_pattern = ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F);
    Ink ink = uses_pattern ? brush_ink(brush, dc) : Ink{};
    if (uses_pattern && !ink.draws)
        return TRUE;
    ink.draws = true;
    ink.table = table_of_rop3(rop3);
    lock();
    if (auto* b = static_cast<Bitmap*>(find_locked(dc.bitmap, Kind::Bitmap))) {
        const std::vector<BYTE> clip = memory_clip_mask(dc, RECTL{0, 0, b->width, b->height});
        for (LONG y = std::max<LONG>(rect.top, 0); y < std::min(rect.bottom, b->height); ++y)
            for (LONG x = std::max<LONG>(rect.left, 0); x < std::min(rect.right, b->width); ++x)
                put(*b, clip, ink, x, y);
    }
    unlock();
    return TRUE;
}

}  // namespace gdi
