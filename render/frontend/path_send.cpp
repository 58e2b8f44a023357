// Paths sent to the engine, from a GDI path or a path copy, run by run: long runs are cut so
// that every call's count fits the 16-bit count of the recorded stream.
#include <algorithm>

#include "platform/win32/last_error.h"
#include "render/device/graphics_state.h"
#include "render/frontend/clip_state.h"

namespace {

// A WORD holds at most 65535, so a run up to this many curves goes out in one call and a longer
// one is first cut into pieces of kBezierRunCurves.
constexpr DWORD kMostCurvesInOneCall = 65535;

// A POINTFIX is two LONGs, x then y, so an array of points can be read as a flat list of
// coordinates.
const LONG* coordinates(const POINTFIX* points)
{
    return reinterpret_cast<const LONG*>(points);
}

// An empty run sends nothing and succeeds. After a failed piece, the pieces before it have already
// gone out.
bool send_lines(GraphicsStateCache* cache, const POINTFIX* points, DWORD count)
{
    while (count) {
        const DWORD piece = std::min(count, kLineRunPoints);
        if (gs_AddLinePath(cache, static_cast<WORD>(piece), coordinates(points)) != 0)
            return false;
        points += piece;
        count -= piece;
    }
    return true;
}

// Three points make a curve, and a remainder would be dropped by the division, so send_run refuses
// such counts first. Each cut falls between whole curves, where the next one goes on from the last
// end point.
bool send_curves(GraphicsStateCache* cache, const POINTFIX* points, DWORD count)
{
    DWORD curves = count / 3;
    while (curves > kMostCurvesInOneCall) {
        if (gs_AddBezierPath(cache, static_cast<WORD>(kBezierRunCurves), coordinates(points)) != 0)
            return false;
        points += 3 * kBezierRunCurves;
        curves -= kBezierRunCurves;
    }
    return curves == 0 || gs_AddBezierPath(cache, static_cast<WORD>(curves), coordinates(points)) == 0;
}

// One enumerated run: its begin point, its lines or curves, its closing.
bool send_run(GraphicsStateCache* cache, FLONG flags, const POINTFIX* points, DWORD count)
{
    // The first point of a new subpath is only its start and belongs to no curve: 7 Bezier points
    // become one move and 6 points, two curves. A run without the flag continues from the current
    // point and keeps its full count.
    if ((flags & PD_BEGINSUBPATH) && count) {
        if (gs_MovePoint(cache, points->x, points->y) != 0)
            return false;
        ++points;
        --count;
    }
    if (flags & PD_BEZIERS) {
        if (count % 3 != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (!send_curves(cache, points, count))
            return false;
    } else if (!send_lines(cache, points, count)) {
        return false;
    }
    // Both flags are needed: a subpath that ends without PD_CLOSEFIGURE stays open and gets no
    // closing call.
    if ((flags & PD_ENDSUBPATH) && (flags & PD_CLOSEFIGURE))
        return gs_ClosePath(cache) == 0;
    return true;
}

}  // namespace

// Answers 1 or 0. The path is started before the arguments are checked, and a GDI path takes
// precedence over the copy.
int path_Send(GraphicsStateCache* cache, PATHOBJ* path, const BYTE* copy, DWORD subpaths)
{
    if (gs_InitPath(cache) != 0)
        return 0;
    if (!path && (!copy || subpaths == 0))
        return 0;
    if (path) {
        const bool sent = path_EachRun(path, [cache](FLONG flags, const POINTFIX* points, ULONG count) {
            return send_run(cache, flags, points, count);
        });
        return sent ? 1 : 0;
    }
    const auto* headers = reinterpret_cast<const PathCopyHeader*>(copy);
    for (DWORD i = 0; i < subpaths; ++i)
        if (!send_run(cache, headers[i].flags, headers[i].first, headers[i].points))
            return 0;
    return 1;
}
