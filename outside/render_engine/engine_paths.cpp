// Clip, paths and shapes: built in the canvas under the current axis, rasterised by cairo
// and painted onto the sheet with the pen or the brush.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "outside/render_engine/engine_call.h"
#include "outside/render_engine/hb_engine.h"

using namespace hbre;

namespace {

// An arc stays open, a chord joins the arc's two ends, a pie joins them through the centre.
enum class ArcKind { arc, chord, pie };

// The radii of the arcs a call adds, in its own units; none for a call without arcs.
struct Radii {
    double x = 0, y = 0;
};

// Longer radii on the sheet are refused: no sheet is within a thousandth of them, and cairo
// takes seconds to minutes to flatten arcs of 10^20 dots.
constexpr double kLongestRadius = 2147483648.0;

bool radii_fit(cairo_t* cr, Radii radii)
{
    // Each half axis goes through the current matrix as a distance, so shifts do not count but
    // scaling and rotation do: a radius of 1000 under an axis that doubles lengths measures 2000
    // dots.
    double ax = radii.x, ay = 0, bx = 0, by = radii.y;
    cairo_user_to_device_distance(cr, &ax, &ay);
    cairo_user_to_device_distance(cr, &bx, &by);
    // An overflow to infinity or a NaN fails these comparisons and is refused.
    return std::hypot(ax, ay) <= kLongestRadius && std::hypot(bx, by) <= kLongestRadius;
}

bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool finite_points(const float* points, int count)
{
    // A point is two floats, so a count of 3 reads 6; a count of 0 reads none and passes.
    for (int i = 0; i < 2 * count; ++i)
        if (!std::isfinite(points[i]))
            return false;
    return true;
}

std::string points_text(const float* points, int count)
{
    if (!points)
        return "null";
    // The log shows the first points only.
    constexpr int kShown = 64;
    std::string text;
    // The limit counts single coordinates: 64 of them are 32 points, and a longer list ends in
    // dots.
    for (int i = 0; i < 2 * count && i < kShown; ++i)
        text += (i ? "," : "") + fl(points[i]);
    return 2 * count > kShown ? text + ",..." : text;
}

// Adds an elliptical arc of `sweep` degrees from `start`, counter-clockwise on the sheet;
// false when a radius is not above 0 (nothing is added).
bool add_ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double start, double sweep, ArcKind kind)
{
    // Written as a negation so that NaN is refused too. A scale of 0 would give cairo a matrix
    // without an inverse and put its context into an error state.
    if (!(rx > 0 && ry > 0))
        return false;
    // One full turn is the most: a sweep of 720 draws the same as 360.
    sweep = std::clamp(sweep, -360.0, 360.0);
    // Cairo's angles grow from the x towards the y axis, clockwise where y points down, hence the
    // minus signs. Start 0 and sweep 90 run from 0 to -pi/2, that is from (cx + rx, cy) to (cx, cy
    // - ry).
    const double from = -start * std::numbers::pi / 180, to = -(start + sweep) * std::numbers::pi / 180;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Cairo joins an arc to the current point with a line. The pie uses this for its first side;
    // the others start a sub-path without a point, so no line leads to them from the path so far.
    if (kind == ArcKind::pie)
        cairo_move_to(cr, 0, 0);
    else
        cairo_new_sub_path(cr);
    // The direction must match the sign of the sweep: cairo_arc would raise an end angle of -90
    // degrees to 270 and draw the other three quarters.
    if (sweep >= 0)
        cairo_arc_negative(cr, 0, 0, 1, from, to);
    else
        cairo_arc(cr, 0, 0, 1, from, to);
    if (kind != ArcKind::arc)
        cairo_close_path(cr);
    // The matrix goes back, but the path is not part of cairo's saved state and keeps the arc. A
    // later stroke is thus not stretched by the radii.
    cairo_restore(cr);
    return true;
}

// The radii of a round rectangle's corners: half their width and height, at most half its sides.
Radii corner_radii(double left, double top, double right, double bottom, double width, double height)
{
    // Corners 40 wide on a side of 30 get a radius of 15, so two of them just meet. The signs of
    // the sizes and the order of the edges do not matter.
    return {std::min(std::fabs(width), std::fabs(right - left)) / 2,
            std::min(std::fabs(height), std::fabs(bottom - top)) / 2};
}

// A rectangle with elliptical corners of the given full width and height; always added.
bool add_round_rectangle(cairo_t* cr, double left, double top, double right, double bottom, double width,
                         double height)
{
    const auto [rx, ry] = corner_radii(left, top, right, bottom, width, height);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // A missing corner size leaves a plain rectangle; a scale by 0 would break the cairo context.
    if (!(rx > 0 && ry > 0)) {
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        return true;
    }
    struct Corner { double x, y, from; };
    // Quarter turns from the top right corner round to the top left. For a rectangle from (0, 0)
    // to (100, 50) with corners 20 by 10, the first arc has its centre at (90, 5) and runs from
    // (90, 0) to (100, 5).
    const Corner corners[] = {{right - rx, top + ry, -90}, {right - rx, bottom - ry, 0},
                              {left + rx, bottom - ry, 90}, {left + rx, top + ry, 180}};
    cairo_new_sub_path(cr);
    // Cairo draws the straight sides itself, as each arc starts with a line from the end of the
    // last; closing the path adds the top side.
    for (const Corner& corner : corners) {
        cairo_save(cr);
        cairo_translate(cr, corner.x, corner.y);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, corner.from * std::numbers::pi / 180, (corner.from + 90) * std::numbers::pi / 180);
        cairo_restore(cr);
    }
    cairo_close_path(cr);
    return true;
}

// `count` Bézier curves of three points each from the current point.
bool add_beziers(cairo_t* cr, int count, const float* points)
{
    // Six floats make one curve: two control points and the end, where the next curve starts.
    // Without a current point cairo begins at the first control point.
    for (int i = 0; i < count; ++i) {
        const float* p = points + 6 * i;
        cairo_curve_to(cr, p[0], p[1], p[2], p[3], p[4], p[5]);
    }
    return true;
}

// Paints the current path by `mode`: the fill with the brush, then the stroke with the pen.
int paint_path(Engine& engine, Page& page, WORD mode)
{
    Canvas& canvas = page.canvas;
    const PatternScale scale = engine_pattern_scale(engine);
    const RopPlan rop = rop_resolve(engine.rop, false);
    const bool fill = mode == kDrawFill || mode == kDrawFillStroke;
    const bool stroke = mode == kDrawStroke || mode == kDrawFillStroke;
    // The fill comes first so that the inner half of the pen's line lies over it. The last
    // argument of canvas_cover_fill is true only when a stroke of the same path still follows.
    if (fill) {
        const Box box = canvas_cover_fill(canvas, engine.fill_rule, stroke);
        sheet_paint_coverage(page.sheet, canvas_cover_data(canvas), canvas_cover_stride(canvas), box, engine.brush,
                             scale, rop.foreground);
        // Fill, stroke and later shapes share the canvas's coverage, so what was painted is wiped
        // before the next use.
        canvas_clear(canvas, box);
    }
    if (stroke) {
        const Box box = canvas_cover_stroke(canvas, engine.stroke, false);
        sheet_paint_coverage(page.sheet, canvas_cover_data(canvas), canvas_cover_stride(canvas), box, engine.pen,
                             scale, rop.foreground);
        canvas_clear(canvas, box);
    }
    // The path is used up whatever the mode, so HB_DrawPath leaves an empty one behind.
    cairo_new_path(canvas.cr);
    // A cairo context keeps its first error and ignores later drawing calls, so this one check
    // also covers errors from building the path.
    return cairo_status(canvas.cr) == CAIRO_STATUS_SUCCESS ? kOk : refuse("cairo failed");
}

// Runs `body` on the open page once the arguments were found `valid` and the `radii` of its
// arcs fit on the sheet.
template <typename Body>
int page_call(const char* name, const std::string& arguments, void* h, bool valid, Body body, Radii radii = {})
{
    return engine_call(name, arguments, h, [&](Engine& engine) {
        // The order of the checks matters: the radii are measured with the page's own matrix, so a
        // page must be open, and they must be known to be finite.
        Page* page = open_page(engine);
        if (!page)
            return kFailed;
        if (!valid)
            return refuse("a coordinate is not finite or a list is missing");
        if (!radii_fit(page->canvas.cr, radii))
            return refuse("a radius is longer than 2^31 dots on the sheet");
        return body(engine, *page);
    });
}

// Runs `build` on a path of its own and paints it by the draw mode, or strokes it; the
// current path stays.
template <typename Build>
int draw_shape(const char* name, const std::string& arguments, void* h, bool valid, Build build, bool by_draw_mode = true,
               Radii radii = {})
{
    const auto paint = [&](Engine& engine, Page& page) {
        // The current path is taken out first, since paint_path paints the whole path there is and
        // then empties it. No return may come between here and the restore, or the current path is
        // lost.
        cairo_path_t* kept = canvas_take_path(page.canvas);
        int result = kOk;
        // A shape without extent, such as an ellipse with a radius of 0, is logged and still
        // counts as success.
        if (build(page.canvas.cr))
            result = paint_path(engine, page, by_draw_mode ? engine.draw_mode : kDrawStroke);
        else
            log_note("nothing to draw");
        canvas_restore_path(page.canvas, kept);
        return result;
    };
    return page_call(name, arguments, h, valid, paint, radii);
}

// Runs `build` on the current path.
template <typename Build>
int path_call(const char* name, const std::string& arguments, void* h, bool valid, Build build, Radii radii = {})
{
    // A false from `build` gives a failure without a message, so the builder has to log its own
    // reason.
    const auto add = [&](Engine&, Page& page) { return build(page.canvas.cr) ? kOk : kFailed; };
    return page_call(name, arguments, h, valid, add, radii);
}

std::string six(float a, float b, float c, float d, float e, float f)
{
    return args({fl(a), fl(b), fl(c), fl(d), fl(e), fl(f)});
}

// An elliptical piece added to the current path.
int ellipse_path(const char* name, void* h, float cx, float cy, float rx, float ry, float start, float sweep,
                 ArcKind kind)
{
    return path_call(name, six(cx, cy, rx, ry, start, sweep), h, finite({cx, cy, rx, ry, start, sweep}),
                     [&](cairo_t* cr) {
                         // The result is left out: a radius of 0 adds nothing to the path, yet the
                         // call succeeds.
                         add_ellipse(cr, cx, cy, rx, ry, start, sweep, kind);
                         return true;
                     },
                     Radii{rx, ry});
}

// An elliptical piece drawn by the draw mode; `arguments` as the entry point was called.
int ellipse_shape(const char* name, const std::string& arguments, void* h, float cx, float cy, float rx, float ry,
                  float start, float sweep, ArcKind kind)
{
    return draw_shape(name, arguments, h, finite({cx, cy, rx, ry, start, sweep}),
                      [&](cairo_t* cr) { return add_ellipse(cr, cx, cy, rx, ry, start, sweep, kind); }, true,
                      Radii{rx, ry});
}

}  // namespace

// ---- Clip ------------------------------------------------------------------------------------

HB_EXPORT int HB_InitClip(void* h)
{
    return engine_call("HB_InitClip", "", h, [](Engine& engine) {
        Page* page = open_page(engine);
        if (!page)
            return kFailed;
        canvas_reset_clip(page->canvas);
        return kOk;
    });
}

HB_EXPORT int HB_SetRectangleClip(void* h, WORD count, const LONG* left_top, const LONG* right_bottom)
{
    const std::string arguments = left_top && right_bottom
                                      ? args({num(count), num(left_top[0]), num(left_top[1]), num(right_bottom[0]),
                                              num(right_bottom[1])})
                                      : num(count) + ",null";
    return engine_call("HB_SetRectangleClip", arguments, h, [&](Engine& engine) {
        Page* page = open_page(engine);
        if (!page)
            return kFailed;
        if (count != 1 || !left_top || !right_bottom)
            return refuse("one rectangle of two corners");
        // The clip is built from the rectangle alone; the current path is set aside and put back
        // afterwards.
        cairo_path_t* kept = canvas_take_path(page->canvas);
        // Corners may come in either order: (50, 80) and (10, 20) give left 10, top 20, width 40
        // and height 60.
        const double left = std::min(left_top[0], right_bottom[0]), right = std::max(left_top[0], right_bottom[0]);
        const double top = std::min(left_top[1], right_bottom[1]), bottom = std::max(left_top[1], right_bottom[1]);
        cairo_rectangle(page->canvas.cr, left, top, right - left, bottom - top);
        canvas_clip_path(page->canvas, CAIRO_FILL_RULE_WINDING);
        canvas_restore_path(page->canvas, kept);
        return kOk;
    });
}

HB_EXPORT int HB_ClipPath(void* h, WORD mode)
{
    return engine_call("HB_ClipPath", num(mode), h, [&](Engine& engine) {
        Page* page = open_page(engine);
        if (!page)
            return kFailed;
        // The rule comes from the engine's fill rule; `mode` is only logged.
        canvas_clip_path(page->canvas, engine.fill_rule);
        return kOk;
    });
}

// ---- Paths -----------------------------------------------------------------------------------

HB_EXPORT int HB_InitPath(void* h)
{
    return path_call("HB_InitPath", "", h, true, [](cairo_t* cr) {
        cairo_new_path(cr);
        return true;
    });
}

HB_EXPORT int HB_MovePoint(void* h, float x, float y)
{
    return path_call("HB_MovePoint", args({fl(x), fl(y)}), h, finite({x, y}), [&](cairo_t* cr) {
        cairo_move_to(cr, x, y);
        return true;
    });
}

HB_EXPORT int HB_AddLinePath(void* h, WORD count, const float* points)
{
    const bool valid = points && finite_points(points, count);
    return path_call("HB_AddLinePath", num(count) + ":" + points_text(points, count), h, valid, [&](cairo_t* cr) {
        // Without a current point cairo takes the first of these points as the start, so no line
        // leads to it.
        for (int i = 0; i < count; ++i)
            cairo_line_to(cr, points[2 * i], points[2 * i + 1]);
        return true;
    });
}

HB_EXPORT int HB_AddRectanglePath(void* h, float x, float y)
{
    return path_call("HB_AddRectanglePath", args({fl(x), fl(y)}), h, finite({x, y}), [&](cairo_t* cr) {
        if (!cairo_has_current_point(cr)) {
            log_note("a rectangle path starts at the current point");
            return false;
        }
        double cx, cy;
        cairo_get_current_point(cr, &cx, &cy);
        // The given point is the opposite corner and may lie on either side: from (10, 20) to
        // (110, 70) is 100 by 50. Cairo leaves the current point at the starting corner.
        cairo_rectangle(cr, cx, cy, x - cx, y - cy);
        return true;
    });
}

HB_EXPORT int HB_AddBezierPath(void* h, WORD count, const float* points)
{
    // Each curve takes three points, so a count of 2 reads 6 points or 12 floats.
    const bool valid = points && finite_points(points, 3 * count);
    return path_call("HB_AddBezierPath", num(count) + ":" + points_text(points, 3 * count), h, valid,
                     [&](cairo_t* cr) { return add_beziers(cr, count, points); });
}

HB_EXPORT int HB_AddEllipseArcPath(void* h, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return ellipse_path("HB_AddEllipseArcPath", h, cx, cy, rx, ry, start, sweep, ArcKind::arc);
}

HB_EXPORT int HB_AddEllipseChordPath(void* h, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return ellipse_path("HB_AddEllipseChordPath", h, cx, cy, rx, ry, start, sweep, ArcKind::chord);
}

HB_EXPORT int HB_AddEllipsePiePath(void* h, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return ellipse_path("HB_AddEllipsePiePath", h, cx, cy, rx, ry, start, sweep, ArcKind::pie);
}

HB_EXPORT int HB_AddRoundRectanglePath(void* h, float left, float top, float right, float bottom, float width,
                                       float height)
{
    // The radii checked here are the ones drawn, already limited by the sides, so a huge corner
    // size on a small rectangle passes.
    return path_call("HB_AddRoundRectanglePath", six(left, top, right, bottom, width, height), h,
                     finite({left, top, right, bottom, width, height}),
                     [&](cairo_t* cr) { return add_round_rectangle(cr, left, top, right, bottom, width, height); },
                     corner_radii(left, top, right, bottom, width, height));
}

HB_EXPORT int HB_ClosePath(void* h)
{
    return path_call("HB_ClosePath", "", h, true, [](cairo_t* cr) {
        cairo_close_path(cr);
        return true;
    });
}

HB_EXPORT int HB_DrawPath(void* h)
{
    return engine_call("HB_DrawPath", "", h, [](Engine& engine) {
        Page* page = open_page(engine);
        return page ? paint_path(engine, *page, engine.draw_mode) : kFailed;
    });
}

// ---- Shapes ----------------------------------------------------------------------------------

HB_EXPORT int HB_DrawLine(void* h, WORD count, const float* points)
{
    // `count` is the number of segments, one less than the points: 1 reads two points, 0 only the
    // starting point.
    const bool valid = points && finite_points(points, count + 1);
    // The false at the end makes this a stroke with the pen whatever the draw mode.
    return draw_shape(
        "HB_DrawLine", num(count) + ":" + points_text(points, count + 1), h, valid,
        [&](cairo_t* cr) {
            cairo_move_to(cr, points[0], points[1]);
            for (int i = 1; i <= count; ++i)
                cairo_line_to(cr, points[2 * i], points[2 * i + 1]);
            return true;
        },
        false);
}

HB_EXPORT int HB_DrawRectangle(void* h, float x0, float y0, float x1, float y1, WORD one)
{
    return draw_shape("HB_DrawRectangle", args({fl(x0), fl(y0), fl(x1), fl(y1), num(one)}), h,
                      finite({x0, y0, x1, y1}), [&](cairo_t* cr) {
                          cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
                          return true;
                      });
}

HB_EXPORT int HB_DrawCircleArc(void* h, float cx, float cy, float r, float start, float sweep)
{
    return ellipse_shape("HB_DrawCircleArc", args({fl(cx), fl(cy), fl(r), fl(start), fl(sweep)}), h, cx, cy, r, r,
                         start, sweep, ArcKind::arc);
}

HB_EXPORT int HB_DrawCirclePie(void* h, float cx, float cy, float r, float start, float sweep)
{
    return ellipse_shape("HB_DrawCirclePie", args({fl(cx), fl(cy), fl(r), fl(start), fl(sweep)}), h, cx, cy, r, r,
                         start, sweep, ArcKind::pie);
}

HB_EXPORT int HB_DrawEllipseArc(void* h, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return ellipse_shape("HB_DrawEllipseArc", six(cx, cy, rx, ry, start, sweep), h, cx, cy, rx, ry, start, sweep,
                         ArcKind::arc);
}

HB_EXPORT int HB_DrawEllipseChord(void* h, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return ellipse_shape("HB_DrawEllipseChord", six(cx, cy, rx, ry, start, sweep), h, cx, cy, rx, ry, start, sweep,
                         ArcKind::chord);
}

HB_EXPORT int HB_DrawEllipsePie(void* h, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return ellipse_shape("HB_DrawEllipsePie", six(cx, cy, rx, ry, start, sweep), h, cx, cy, rx, ry, start, sweep,
                         ArcKind::pie);
}

HB_EXPORT int HB_DrawRoundRectangle(void* h, float left, float top, float right, float bottom, float width,
                                    float height)
{
    return draw_shape("HB_DrawRoundRectangle", six(left, top, right, bottom, width, height), h,
                      finite({left, top, right, bottom, width, height}),
                      [&](cairo_t* cr) { return add_round_rectangle(cr, left, top, right, bottom, width, height); },
                      true, corner_radii(left, top, right, bottom, width, height));
}

HB_EXPORT int HB_DrawBezier(void* h, WORD count, float x, float y, const float* points)
{
    const bool valid = points && finite({x, y}) && finite_points(points, 3 * count);
    return draw_shape("HB_DrawBezier", args({num(count), fl(x), fl(y)}) + ":" + points_text(points, 3 * count), h,
                      valid, [&](cairo_t* cr) {
                          // draw_shape has taken the current path away, so this move is what gives
                          // the first curve its start.
                          cairo_move_to(cr, x, y);
                          return add_beziers(cr, count, points);
                      });
}
