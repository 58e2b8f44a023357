// The path core: the checks and flush every path mark starts with, its clip, its attributes and
// brushes, and the three ways of drawing it (an ellipse, an axis rectangle, a general path).
#include "render/frontend/path_core.h"

#include <algorithm>

#include "render/compose/job_sequence.h"
#include "render/compose/overlay_queries.h"
#include "render/compose/page_start.h"
#include "render/device/graphics_state.h"
#include "render/frontend/brush_select.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/path_figure.h"
#include "render/frontend/pdev_access.h"
#include "render/frontend/rop_tables.h"
#include "render/pdev.h"

namespace {

constexpr LONG kFillAlternate = 1;
constexpr LONG kFillWinding = 2;
constexpr LONG kFixOne = 16;  // one device pixel in 28.4

const BOOL kDdiError = static_cast<BOOL>(DDI_ERROR);

bool inside(const RECTL& r, const RECTL& clip)
{
    return r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom;
}

// Ellipse: its bounds, or the bounds themselves when it has no width or height.
BOOL draw_ellipse(GraphicsStateCache* cache, PATHOBJ* path, int kind)
{
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    const float left = static_cast<float>(b.xLeft) / kFixOne, top = static_cast<float>(b.yTop) / kFixOne;
    const float hw = (static_cast<float>(b.xRight) / kFixOne - left) / 2;
    const float hh = (static_cast<float>(b.yBottom) / kFixOne - top) / 2;
    if (gs_SetDrawMode(cache, kind) != 0)
        return FALSE;
    if (hw > 0 && hh > 0)
        return gs_DrawEllipseArc(cache, left + hw, top + hh, hw, hh, 0, 360) == 0;
    return gs_DrawRectangle(cache, b.xLeft, b.yTop, b.xRight, b.yBottom) == 0;
}

// Axis rectangle: one shape, a filled one cut to a rectangular clip here rather than clipped.
BOOL draw_rectangle(GraphicsStateCache* cache, PATHOBJ* path, CLIPOBJ* clip, int kind)
{
    const PathFigure f = path_FirstFigure(path);
    if (!f.axis_rectangle || f.more)
        return FALSE;
    LONG left = std::min(f.points[3].x, f.points[1].x), right = std::max(f.points[3].x, f.points[1].x);
    LONG top = std::min(f.points[1].y, f.points[3].y), bottom = std::max(f.points[1].y, f.points[3].y);
    if (left == right && top == bottom) {
        ++right;
        ++bottom;
    }
    if (kind == PATH_FILL && path_CanClipByRect(path, clip, path_PixelBounds(path))) {
        const RECTL& c = clip->rclBounds;
        left = std::max(left, c.left * kFixOne);
        top = std::max(top, c.top * kFixOne);
        right = std::min(right, c.right * kFixOne);
        bottom = std::min(bottom, c.bottom * kFixOne);
        // Nothing of it lies inside the clip.
        if (left >= right || top >= bottom)
            return TRUE;
    }
    return gs_SetDrawMode(cache, kind) == 0 && gs_DrawRectangle(cache, left, top, right, bottom) == 0;
}

// The world-by-axis product a geometric pen strokes under, in row-vector form.
Transform world_by_axis(const XFORML& x, const float a[6])
{
    return Transform{{x.eM11 * a[0] + x.eM12 * a[2], x.eM11 * a[1] + x.eM12 * a[3], x.eM21 * a[0] + x.eM22 * a[2],
                      x.eM21 * a[1] + x.eM22 * a[3], x.eDx * a[0] + x.eDy * a[2] + a[4],
                      x.eDx * a[1] + x.eDy * a[3] + a[5]}};
}

// General path: sent point by point; a geometric pen strokes it with its width and dashes in
// world units, the axis turned by the world transform while it is drawn.
BOOL draw_general(PDEV* pdev, PATHOBJ* path, XFORMOBJ* transform, const LINEATTRS* attributes, int kind)
{
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    if (!path_Send(cache, path, nullptr, 0))
        return FALSE;
    if (kind == PATH_FILL) {
        if (gs_SetDrawMode(cache, kind) == 0)
            gs_DrawPath(cache);
        return TRUE;
    }
    Transform saved{};
    bool turned = false;
    if (attributes && (attributes->fl & LA_GEOMETRIC) && transform) {
        XFORML x{};
        const ULONG complexity = XFORMOBJ_iGetXform(transform, &x);
        if (complexity == GX_SCALE)
            x = XFORML{x.eM11, 0, 0, x.eM22, 0, 0};
        if (complexity != GX_IDENTITY && complexity != DDI_ERROR && gs_GetAxis(cache, saved.m) == 0) {
            const Transform product = world_by_axis(x, saved.m);
            turned = job_SetAxis(pdev, &product) == 0;
            if (!turned)
                return FALSE;
        }
    }
    const bool drawn = gs_SetDrawMode(cache, kind) == 0 && gs_DrawPath(cache) == 0;
    if (turned && job_SetAxis(pdev, &saved) != 0)
        return FALSE;
    return drawn ? TRUE : FALSE;
}

}  // namespace

PathFigure path_FirstFigure(PATHOBJ* path)
{
    PathFigure f{};
    bool ended = false;
    path_EachRun(path, [&](FLONG flags, const POINTFIX* points, ULONG count) {
        if (ended) {
            f.more = true;
            return false;
        }
        for (ULONG i = 0; i < count && f.count + i < 4; ++i)
            f.points[f.count + i] = points[i];
        f.count += count;
        f.flags |= flags;
        ended = (flags & PD_ENDSUBPATH) != 0;
        return true;
    });
    const POINTFIX* p = f.points;
    f.axis_rectangle = f.count == 4 && !(f.flags & PD_BEZIERS) && (f.flags & PD_CLOSEFIGURE) && p[1].y == p[0].y &&
                       p[2].x == p[1].x && p[3].y == p[2].y && p[0].x == p[3].x;
    return f;
}

RECTL path_PixelBounds(PATHOBJ* path)
{
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    return RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight + kFixOne) >> 4, (b.yBottom + kFixOne) >> 4};
}

bool path_CanClipByRect(PATHOBJ* path, const CLIPOBJ* clip, const RECTL& bounds)
{
    if (!clip || clip->iDComplexity != DC_RECT || inside(bounds, clip->rclBounds))
        return false;
    if (!path)
        return true;
    const PathFigure f = path_FirstFigure(path);
    return f.axis_rectangle && !f.more;
}

int path_SetClipForBounds(PDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind)
{
    const RECTL bounds = path_PixelBounds(path);
    // Overlays are drawn under the clip the page already has.
    if (job_GetOverlayMode(pdev) != 0)
        return 1;
    if (kind == PATH_FILL && path_CanClipByRect(path, clip, bounds))
        clip = nullptr;
    return path_SetClip(pdev, clip, nullptr, &bounds, nullptr);
}

BOOL ddi_PathCore(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke_brush,
                  LINEATTRS* attributes, BRUSHOBJ* fill_brush, POINTL* brush_origin, MIX mix, FLONG fill_options,
                  int kind)
{
    PDEV* pdev = pdev_OfSurface(surface);
    if (!pdev || (pdev->flags & FE_JOB_FAILED) || img_FlushQueue(pdev, 1) != 0)
        return kDdiError;
    if (job_BeginMark(pdev) == -1)
        return kDdiError;
    // A fax that sends its cover sheet alone draws nothing of the document.
    if (job_SendsCoverAlone(pdev))
        return TRUE;
    if (!path_SetClipForBounds(pdev, path, clip, kind))
        return FALSE;
    const int path_class = path_Classify(path, attributes, transform, kind);
    // A stroked rectangle collapsed to a point is a round dot.
    LINEATTRS round_dot{};
    if (path_class == PATH_CLASS_RECTANGLE && kind != PATH_FILL && attributes) {
        const PathFigure f = path_FirstFigure(path);
        if (f.points[1].x == f.points[3].x && f.points[1].y == f.points[3].y) {
            round_dot = *attributes;
            round_dot.iJoin = JOIN_ROUND;
            attributes = &round_dot;
        }
    }
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    if (kind != PATH_FILL && (!attributes || !path_SetLineAttrs(pdev, attributes)))
        return FALSE;
    const ROP4 rop4 = rop_MixToRop4(mix);
    if (kind != PATH_FILL && !brush_Select(pdev, BRUSH_PEN, brush_origin, stroke_brush, &rop4))
        return FALSE;
    if (kind != PATH_STROKE) {
        if (!brush_Select(pdev, BRUSH_FILL, brush_origin, fill_brush, &rop4))
            return FALSE;
        const LONG rule = fill_options == FP_ALTERNATEMODE ? kFillAlternate
                          : fill_options == FP_WINDINGMODE ? kFillWinding
                                                           : 0;
        if (rule == 0 || gs_SetFillMode(cache, rule) != 0)
            return FALSE;
    }
    switch (path_class) {
    case PATH_CLASS_ELLIPSE: return draw_ellipse(cache, path, kind);
    case PATH_CLASS_RECTANGLE: return draw_rectangle(cache, path, clip, kind);
    default: return draw_general(pdev, path, transform, attributes, kind);
    }
}
