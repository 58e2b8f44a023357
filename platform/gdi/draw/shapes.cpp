// Lines and shapes in device units: each becomes figures, drawn at once or, inside a path
// bracket, added to the DC's path.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdi/draw/paint.h"
#include "platform/gdi/draw/shapes.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// How far along a quarter ellipse's radius its Bézier control points lie.
constexpr double kQuarterArc = 0.5522847498307936;

// Coordinates hold 27 bits, in logical and in device space, as Windows GDI's do, so that a
// point and its 28.4 fixed form fit 32 bits; a shape with a point beyond fails.
constexpr std::int64_t kMostCoordinate = (std::int64_t{1} << 27) - 1;

struct Delta {
    std::int64_t x, y;
};

// What the DC's origins add to a logical point, which may itself take more than 32 bits.
Delta device_delta(const DcDrawing& s)
{
    return Delta{std::int64_t{s.viewport_origin.x} - s.window_origin.x,
                 std::int64_t{s.viewport_origin.y} - s.window_origin.y};
}

bool fits(const DcDrawing& s, const POINT& p)
{
    const Delta delta = device_delta(s);
    auto in_range = [](std::int64_t v) { return v >= -kMostCoordinate && v <= kMostCoordinate; };
    return in_range(p.x) && in_range(p.y) && in_range(p.x + delta.x) && in_range(p.y + delta.y);
}

// True unless a point lies beyond; a DC that is none is the drawing call's to refuse.
bool all_fit(HDC dc, const POINT* points, std::size_t count)
{
    const Dc* d = find_dc(dc);
    if (!d)
        return true;
    for (std::size_t i = 0; i < count; ++i)
        if (!fits(*d->drawing, points[i]))
            return false;
    return true;
}

POINTFIX fix_of(const POINT& p) { return POINTFIX{p.x * 16, p.y * 16}; }

std::vector<POINTFIX> fixes_of(const POINT* points, std::size_t count)
{
    std::vector<POINTFIX> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(fix_of(points[i]));
    return out;
}

Figure figure_of(const POINT* points, std::size_t count, bool bezier, bool closed)
{
    Figure f;
    f.start = fix_of(points[0]);
    f.runs.push_back(PathRun{bezier, fixes_of(points + 1, count - 1)});
    f.closed = closed;
    return f;
}

BOOL invalid()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Logical points made device points: every point moved by the DC's origins.
void to_device(const DcDrawing& s, std::vector<Figure>& figures)
{
    const Delta delta = device_delta(s);
    if (delta.x == 0 && delta.y == 0)
        return;
    auto move = [&](POINTFIX& p) {
        p.x = static_cast<FIX>(p.x + delta.x * 16);
        p.y = static_cast<FIX>(p.y + delta.y * 16);
    };
    for (Figure& f : figures) {
        move(f.start);
        for (PathRun& run : f.runs)
            for (POINTFIX& p : run.points) move(p);
    }
}

}  // namespace

BOOL draw_figures(HDC dc, std::vector<Figure> figures, int parts, FLONG flags)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DcDrawing& s = *d->drawing;
    to_device(s, figures);
    if (s.path_open) {
        for (Figure& f : figures) s.path.push_back(std::move(f));
        s.figure_open = false;
        return TRUE;
    }
    return paint_figures(*d, std::move(figures), parts, flags);
}

BOOL draw_from_position(HDC dc, const POINT* points, std::size_t count, bool bezier)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DcDrawing& s = *d->drawing;
    const POINT from = s.position;
    if (!fits(s, from) || !all_fit(dc, points, count))
        return invalid();
    s.position = points[count - 1];
    const Delta delta = device_delta(s);
    std::vector<POINTFIX> added = fixes_of(points, count);
    for (POINTFIX& p : added)
        p.x = static_cast<FIX>(p.x + delta.x * 16), p.y = static_cast<FIX>(p.y + delta.y * 16);
    const POINTFIX start{static_cast<FIX>((from.x + delta.x) * 16), static_cast<FIX>((from.y + delta.y) * 16)};
    if (!s.path_open) {
        Figure f;
        f.start = start;
        f.runs.push_back(PathRun{bezier, added});
        return paint_figures(*d, {f}, kStroke, 0);
    }
    // In a path the lines go on the figure still open, else on a new one from the position.
    if (!s.figure_open || s.path.empty()) {
        Figure f;
        f.start = start;
        s.path.push_back(std::move(f));
        s.figure_open = true;
    }
    std::vector<PathRun>& runs = s.path.back().runs;
    if (runs.empty() || runs.back().bezier != bezier)
        runs.push_back(PathRun{bezier, {}});
    runs.back().points.insert(runs.back().points.end(), added.begin(), added.end());
    return TRUE;
}

Figure rectangle_figure(LONG left, LONG top, LONG right, LONG bottom)
{
    Figure f;
    f.start = POINTFIX{left * 16, top * 16};
    f.runs.push_back(PathRun{false, {{right * 16, top * 16}, {right * 16, bottom * 16}, {left * 16, bottom * 16}}});
    f.closed = true;
    return f;
}

Figure ellipse_figure(LONG left, LONG top, LONG right, LONG bottom)
{
    // The box's corners are multiples of 16, so its centre and radii are whole FIX values.
    const FIX cx = (left + right) * 8, cy = (top + bottom) * 8;
    const FIX rx = (right - left) * 8, ry = (bottom - top) * 8;
    const FIX kx = static_cast<FIX>(std::lround(rx * kQuarterArc)), ky = static_cast<FIX>(std::lround(ry * kQuarterArc));
    Figure f;
    f.start = POINTFIX{cx + rx, cy};
    f.runs.push_back(PathRun{true,
                             {{cx + rx, cy - ky}, {cx + kx, cy - ry}, {cx, cy - ry},
                              {cx - kx, cy - ry}, {cx - rx, cy - ky}, {cx - rx, cy},
                              {cx - rx, cy + ky}, {cx - kx, cy + ry}, {cx, cy + ry},
                              {cx + kx, cy + ry}, {cx + rx, cy + ky}, {cx + rx, cy}}});
    f.closed = true;
    return f;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (previous)
        *previous = d->drawing->position;
    d->drawing->position = POINT{x, y};
    d->drawing->figure_open = false;
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position)
{
    Dc* d = find_dc(dc);
    if (!d || !position) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *position = d->drawing->position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    const POINT to{x, y};
    return draw_from_position(dc, &to, 1, false);
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count)
{
    if (!points || count == 0)
        return invalid();
    return draw_from_position(dc, points, count, false);
}

BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count)
{
    if (!points || count == 0 || count % 3 != 0)
        return invalid();
    return draw_from_position(dc, points, count, true);
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2 || !all_fit(dc, points, static_cast<std::size_t>(count)))
        return invalid();
    return draw_figures(dc, {figure_of(points, static_cast<std::size_t>(count), false, false)}, kStroke, 0);
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0 || !all_fit(dc, points, count))
        return invalid();
    return draw_figures(dc, {figure_of(points, count, true, false)}, kStroke, 0);
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2 || !all_fit(dc, points, static_cast<std::size_t>(count)))
        return invalid();
    return draw_figures(dc, {figure_of(points, static_cast<std::size_t>(count), false, true)}, kStroke | kFill, 0);
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons)
{
    if (!points || !counts || polygons < 1)
        return invalid();
    std::vector<Figure> figures;
    const POINT* at = points;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2 || !all_fit(dc, at, static_cast<std::size_t>(counts[i])))
            return invalid();
        figures.push_back(figure_of(at, static_cast<std::size_t>(counts[i]), false, true));
        at += counts[i];
    }
    return draw_figures(dc, std::move(figures), kStroke | kFill, 0);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    // The shape lies inside left..right-1 and top..bottom-1; an empty box draws nothing.
    const std::int64_t l = std::min(left, right), r = std::int64_t{std::max(left, right)} - 1;
    const std::int64_t t = std::min(top, bottom), b = std::int64_t{std::max(top, bottom)} - 1;
    if (r < l || b < t)
        return find_dc(dc) ? TRUE : invalid();
    const POINT corners[2] = {{static_cast<LONG>(l), static_cast<LONG>(t)},
                              {static_cast<LONG>(r), static_cast<LONG>(b)}};
    if (!all_fit(dc, corners, 2))
        return invalid();
    return draw_figures(dc, {rectangle_figure(corners[0].x, corners[0].y, corners[1].x, corners[1].y)},
                        kStroke | kFill, 0);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    const std::int64_t l = std::min(left, right), r = std::int64_t{std::max(left, right)} - 1;
    const std::int64_t t = std::min(top, bottom), b = std::int64_t{std::max(top, bottom)} - 1;
    if (r < l || b < t)
        return find_dc(dc) ? TRUE : invalid();
    const POINT corners[2] = {{static_cast<LONG>(l), static_cast<LONG>(t)},
                              {static_cast<LONG>(r), static_cast<LONG>(b)}};
    if (!all_fit(dc, corners, 2))
        return invalid();
    Dc* d = find_dc(dc);
    // In a path the ellipse is a figure like any other; drawn at once the driver knows it.
    const FLONG flags = d && d->drawing->path_open ? 0 : PO_ELLIPSE;
    return draw_figures(dc, {ellipse_figure(corners[0].x, corners[0].y, corners[1].x, corners[1].y)}, kStroke | kFill,
                        flags);
}

}  // extern "C"
