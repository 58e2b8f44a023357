// Hands drawing to a printer DC's driver: the pen as line attributes and a stroke brush, the
// brush as a fill brush (a hatch realised by the driver), the clip as a CLIPOBJ, and the
// shape as a PATHOBJ, through the path calls and DrvBitBlt the surface hooks.
#include <algorithm>
#include <cmath>

#include "platform/gdi/ddi/raster_ops.h"
#include "platform/gdi/draw/paint.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/gdi/draw/picture_sources.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// The dashes of the pen styles, in style units of a cosmetic pen or pen widths of a geometric
// one: dash and gap lengths, a dash first.
struct DashStyle {
    DWORD style;
    std::vector<LONG> lengths;
};
static const DashStyle kDashStyles[] = {
    {PS_DASH, {3, 1}},
    {PS_DOT, {1, 1}},
    {PS_DASHDOT, {3, 1, 1, 1}},
    {PS_DASHDOTDOT, {3, 1, 1, 1, 1, 1}},
};

struct JoinCap {
    DWORD style;  // the PS_ bits
    ULONG value;  // the driver's
};
static const JoinCap kJoins[] = {{PS_JOIN_ROUND, JOIN_ROUND}, {PS_JOIN_BEVEL, JOIN_BEVEL}, {PS_JOIN_MITER, JOIN_MITER}};
static const JoinCap kCaps[] = {{PS_ENDCAP_ROUND, ENDCAP_ROUND}, {PS_ENDCAP_SQUARE, ENDCAP_SQUARE},
                                {PS_ENDCAP_FLAT, ENDCAP_BUTT}};

ULONG join_or_cap(const JoinCap* table, std::size_t n, DWORD bits)
{
    for (std::size_t i = 0; i < n; ++i)
        if (table[i].style == bits)
            return table[i].value;
    return table[0].value;
}

// What the driver gets of a pen.
struct PenAttributes {
    bool draws = false;
    LINEATTRS attrs{};
    std::vector<FLOAT_LONG> style;
    LOGBRUSH brush{BS_SOLID, 0, 0};
    LONG extent = 1;  // pixels the stroke may reach beyond its path
};

PenAttributes pen_attributes(void* handle, FLOAT miter_limit)
{
    PenAttributes out;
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
        return out;
    out.draws = true;
    out.brush = pen.brush;
    std::vector<LONG> lengths;
    for (const DashStyle& d : kDashStyles)
        if (d.style == kind)
            lengths = d.lengths;
    if (kind == PS_USERSTYLE)
        lengths.assign(pen.user_style.begin(), pen.user_style.end());
    LINEATTRS& a = out.attrs;
    a.eMiterLimit = miter_limit;
    const FLONG styled = lengths.empty() ? 0 : LA_STYLED;
    if (!pen.geometric) {
        a.fl = kind == PS_ALTERNATE ? LA_ALTERNATE : styled;
        a.iJoin = JOIN_ROUND;
        a.iEndCap = ENDCAP_ROUND;
        a.elWidth.l = 1;
        for (LONG length : lengths) out.style.push_back(FLOAT_LONG{.l = length});
        a.elStyleState.l = 0;
    } else {
        a.fl = LA_GEOMETRIC | styled;
        a.iJoin = join_or_cap(kJoins, 3, pen.style & PS_JOIN_MASK);
        a.iEndCap = join_or_cap(kCaps, 3, pen.style & PS_ENDCAP_MASK);
        a.elWidth.e = static_cast<FLOATL>(pen.width);
        // The built-in dashes grow with the pen; a user style is in device units already.
        const float unit = kind == PS_USERSTYLE || pen.width == 0 ? 1.0f : static_cast<float>(pen.width);
        for (LONG length : lengths) out.style.push_back(FLOAT_LONG{.e = static_cast<FLOATL>(length) * unit});
        a.elStyleState.e = 0.0f;
        const float reach = a.iJoin == JOIN_MITER ? std::max(miter_limit, 1.5f) : 1.5f;
        out.extent = static_cast<LONG>(std::ceil(static_cast<float>(pen.width) * reach / 2.0f)) + 1;
    }
    a.cstyle = static_cast<ULONG>(out.style.size());
    a.pstyle = out.style.empty() ? nullptr : out.style.data();
    return out;
}

bool brush_of(void* handle, LOGBRUSH* out, std::shared_ptr<const BitmapBits>* pattern = nullptr)
{
    return with<Brush>(handle, Kind::Brush, [&](Brush& b) {
        *out = b.logbrush;
        if (pattern)
            *pattern = b.pattern;
    });
}

// The BRUSHOBJ of a brush for the driver, kept in the DC's cache so that a brush used again
// keeps its realisation; NULL for a pattern that cannot be copied.
BRUSHOBJ* brush_object(CachedBrush& cache, void* handle, const LOGBRUSH& lb, const DcDrawing& s,
                       const DrawTarget& t)
{
    const HSURF surface = t.surface->hsurf;
    if (cache.brush && cache.handle == handle && cache.surface == surface && cache.background == s.background &&
        cache.background_mode == s.background_mode && cache.text == s.text_colour)
        return &cache.brush->obj;
    auto brush = std::make_unique<EngineBrush>();
    std::shared_ptr<const BitmapBits> pattern;
    LOGBRUSH held{};
    if (lb.lbStyle == BS_PATTERN || lb.lbStyle == BS_DIBPATTERNPT) {
        if (!brush_of(handle, &held, &pattern) || !pattern ||
            !brush_set_picture(*brush, *pattern, *t.colours, s.text_colour, s.background, t.surface, t.realize))
            return nullptr;
    } else if (lb.lbStyle == BS_HATCHED) {
        const ULONG hatch = static_cast<ULONG>(lb.lbHatch);
        brush_set_hatch(*brush, hatch, device_colour(*t.colours, s.background), device_colour(*t.colours, lb.lbColor),
                        static_cast<USHORT>(t.colours->mode), hatch < HS_DDI_MAX ? t.hatch_patterns[hatch] : nullptr,
                        t.surface, t.realize);
    } else {
        brush->obj.iSolidColor = device_colour(*t.colours, lb.lbColor);
    }
    cache.handle = handle;
    cache.surface = surface;
    cache.text = s.text_colour;
    cache.background = s.background;
    cache.background_mode = s.background_mode;
    cache.brush = std::move(brush);
    return &cache.brush->obj;
}

MIX mix_of(const DcDrawing& s, int rop2)
{
    // A transparent background leaves the gaps of hatches and dashes alone.
    const int background = s.background_mode == TRANSPARENT ? R2_NOP : rop2;
    return static_cast<MIX>(rop2 | (background << 8));
}

RECTL pixel_bounds(const RECTFX& b, LONG extent)
{
    return RECTL{(b.xLeft >> 4) - extent, (b.yTop >> 4) - extent, ((b.xRight + 15) >> 4) + 1 + extent,
                 ((b.yBottom + 15) >> 4) + 1 + extent};
}

}  // namespace

// The driver's answer as the call's: TRUE, or FALSE with the driver's error (or a general one).
BOOL driver_answer(BOOL driver)
{
    if (driver != FALSE && static_cast<ULONG>(driver) != DDI_ERROR)
        return TRUE;
    if (GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
}

BOOL not_hooked()
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void drawing_forget_realizations(DcDrawing& drawing)
{
    drawing.fill_brush = CachedBrush{};
    drawing.stroke_brush = CachedBrush{};
}

BOOL paint_figures(Dc& dc, std::vector<Figure> figures, int parts, FLONG flags)
{
    if (dc.memory)
        return memory_paint_figures(dc, figures, parts);
    DrawTarget t;
    if (!printer_draw_target(dc, &t))
        return FALSE;
    DcDrawing& s = *dc.drawing;
    PenAttributes pen = pen_attributes(s.pen, s.miter_limit);
    LOGBRUSH fill_brush{BS_NULL, 0, 0};
    brush_of(s.brush, &fill_brush);
    const bool stroke = (parts & kStroke) && pen.draws;
    const bool fill = (parts & kFill) && fill_brush.lbStyle != BS_NULL;
    if (!(t.caps & GCAPS_BEZIERS))
        figures = flatten_figures(figures);
    EnginePath path;
    path_set(path, std::move(figures), flags);
    if ((!stroke && !fill) || path.figures.empty())
        return TRUE;

    RECTFX fix_bounds;
    PATHOBJ_vGetBounds(&path.obj, &fix_bounds);
    EngineClip clip;
    if (!dc_clip_object(dc, pixel_bounds(fix_bounds, stroke ? pen.extent : 0), &clip))
        return TRUE;  // wholly clipped away

    EngineXform xform;
    POINTL origin = s.brush_origin;
    const MIX mix = mix_of(s, s.rop2);
    const FLONG options = s.fill_mode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    BRUSHOBJ* stroke_object = stroke ? brush_object(s.stroke_brush, s.pen, pen.brush, s, t) : nullptr;
    BRUSHOBJ* fill_object = fill ? brush_object(s.fill_brush, s.brush, fill_brush, s, t) : nullptr;
    if (fill && !fill_object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }

    const bool can_stroke = (t.hooks & HOOK_STROKEPATH) && t.stroke;
    const bool can_fill = (t.hooks & HOOK_FILLPATH) && t.fill;
    SetLastError(ERROR_SUCCESS);
    if (stroke && fill && (t.hooks & HOOK_STROKEANDFILLPATH) && t.stroke_and_fill)
        return driver_answer(t.stroke_and_fill(t.surface, &path.obj, &clip.obj, &xform.obj, stroke_object, &pen.attrs,
                                        fill_object, &origin, mix, options));
    // Without the combined call the fill goes first and the outline over it.
    if ((fill && !can_fill) || (stroke && !can_stroke))
        return not_hooked();
    if (fill && !driver_answer(t.fill(t.surface, &path.obj, &clip.obj, fill_object, &origin, mix, options)))
        return FALSE;
    if (stroke && !driver_answer(t.stroke(t.surface, &path.obj, &clip.obj, &xform.obj, stroke_object, &origin, &pen.attrs, mix)))
        return FALSE;
    return TRUE;
}

BRUSHOBJ* fill_brush_object(Dc& dc, const DrawTarget& t, void* brush)
{
    LOGBRUSH lb{BS_NULL, 0, 0};
    if (!brush_of(brush, &lb) || lb.lbStyle == BS_NULL)
        return nullptr;
    BRUSHOBJ* object = brush_object(dc.drawing->fill_brush, brush, lb, *dc.drawing, t);
    if (!object)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return object;
}

BOOL paint_rect(Dc& dc, const RECTL& rect, void* brush, BYTE rop3)
{
    if (rop3_uses_source(rop3)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dc.memory)
        return memory_paint_rect(dc, rect, brush, rop3);
    DrawTarget t;
    if (!printer_draw_target(dc, &t))
        return FALSE;
    DcDrawing& s = *dc.drawing;
    LOGBRUSH lb{BS_SOLID, 0, 0};
    if (rop3_uses_pattern(rop3) && (!brush_of(brush, &lb) || lb.lbStyle == BS_NULL))
        return TRUE;  // a pattern of no brush paints nothing
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return TRUE;
    EngineClip clip;
    if (!dc_clip_object(dc, rect, &clip))
        return TRUE;
    POINTL origin = s.brush_origin;
    RECTL target = rect;
    SetLastError(ERROR_SUCCESS);
    BRUSHOBJ* pattern = rop3_uses_pattern(rop3) ? brush_object(s.fill_brush, brush, lb, s, t) : nullptr;
    if (rop3_uses_pattern(rop3) && !pattern) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if ((t.hooks & HOOK_BITBLT) && t.bit_blt) {
        return driver_answer(t.bit_blt(t.surface, nullptr, nullptr, &clip.obj, nullptr, &target, nullptr, nullptr, pattern,
                                &origin, static_cast<ROP4>(rop3 | (rop3 << 8))));
    }
    // An unhooked blit of a pattern is a rectangle the driver fills with the same operation.
    if (!((t.hooks & HOOK_FILLPATH) && t.fill))
        return not_hooked();
    Figure box;
    box.start = POINTFIX{rect.left * 16, rect.top * 16};
    box.runs.push_back(PathRun{false, {{rect.right * 16, rect.top * 16}, {rect.right * 16, rect.bottom * 16},
                                       {rect.left * 16, rect.bottom * 16}}});
    box.closed = true;
    EnginePath path;
    path_set(path, {box}, 0);
    if (!pattern)
        pattern = brush_object(s.fill_brush, brush, lb, s, t);
    const int rop2 = rop2_of_rop3(rop3);
    return driver_answer(t.fill(t.surface, &path.obj, &clip.obj, pattern, &origin, mix_of(s, rop2), FP_ALTERNATEMODE));
}

}  // namespace gdi
