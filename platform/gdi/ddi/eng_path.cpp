// Paths of the driver interface: figures of line and Bézier runs, enumerated run by run in
// chunks, and their bounds.
#include <algorithm>
#include <atomic>

#include "platform/gdi/ddi/ddi_objects.h"

namespace gdi {
namespace {

// Stores a driver path as figures made of runs and hands it out piece by piece. Setting a path
// counts its curves and rewinds a cursor of figure, run and point kept in the path itself; each
// enumeration call copies one chunk from that cursor and moves it on. The cursor is shared by
// whoever enumerates the path, so a second pass has to rewind it first. Two tags tell engine paths
// from those a driver may delete.
std::atomic<ULONG> g_chunk_points{0};

// Paths a driver got from CLIPOBJ_ppoGetPath, which EngDeletePath frees.
constexpr ULONG kDriverPathTag = 0x48544150 ^ 0x00440000;

}  // namespace

// Applies to paths whose own chunk_points is 0; a 0 here as well means no limit, so each run comes
// out as one chunk.
void set_path_chunk_points(ULONG points) { g_chunk_points = points; }

void path_set(EnginePath& path, std::vector<Figure> figures, FLONG flags)
{
    // Enumeration indexes runs[run_at] without a check, so a figure without runs must not get in.
    figures.erase(std::remove_if(figures.begin(), figures.end(), [](const Figure& f) { return f.runs.empty(); }),
                  figures.end());
    path.figures = std::move(figures);
    path.obj.fl = flags;
    path.obj.cCurves = 0;
    for (const Figure& f : path.figures) {
        for (const PathRun& run : f.runs) {
            // A Bézier curve takes three points after the current one, a line takes one. A closed
            // figure with a line run of 2 points and a Bézier run of 6 counts 2 + 2 + 1 = 5.
            path.obj.cCurves += static_cast<ULONG>(run.bezier ? run.points.size() / 3 : run.points.size());
            if (run.bezier)
                path.obj.fl |= PO_BEZIERS;
        }
        if (f.closed)
            ++path.obj.cCurves;  // the closing line
    }
    path.figure_at = path.run_at = path.point_at = 0;
}

EnginePath* engine_path(PATHOBJ* ppo)
{
    EnginePath* path = engine_of<EnginePath>(ppo, kPathTag);
    return path ? path : engine_of<EnginePath>(ppo, kDriverPathTag);
}

// The caller owns the result, and its tag is what lets EngDeletePath free it.
EnginePath* new_driver_path()
{
    auto* path = new EnginePath;
    path->tag = kDriverPathTag;
    return path;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

void PATHOBJ_vEnumStart(PATHOBJ* ppo)
{
    if (EnginePath* path = engine_path(ppo))
        path->figure_at = path->run_at = path->point_at = 0;
}

// Returns whether more follows, not whether this call gave data: the last chunk comes with FALSE
// and a count above 0. The points live in the path's own buffer, which the next call overwrites.
BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd)
{
    EnginePath* path = engine_path(ppo);
    if (!ppd)
        return FALSE;
    *ppd = PATHDATA{0, 0, nullptr};
    if (!path || path->figure_at >= path->figures.size())
        return FALSE;
    const Figure& figure = path->figures[path->figure_at];
    const PathRun& run = figure.runs[path->run_at];
    path->chunk.clear();
    FLONG flags = run.bezier ? PD_BEZIERS : 0;
    if (path->run_at == 0 && path->point_at == 0) {
        flags |= PD_BEGINSUBPATH;
        path->chunk.push_back(figure.start);
    }
    const std::size_t remaining = run.points.size() - path->point_at;
    std::size_t take = remaining;
    // With a limit of 4 the first Bézier chunk holds the start and 3 points. With a limit of 3 the
    // room of 2 rounds down to 0 curves, so one whole curve is taken anyway and the chunk has 4
    // points.
    if (const ULONG limit = path->chunk_points != 0 ? path->chunk_points : g_chunk_points.load(); limit != 0) {
        const std::size_t room = limit > path->chunk.size() ? limit - path->chunk.size() : 0;
        // A Bézier chunk holds whole curves, at least one; a line chunk at least one point.
        take = run.bezier ? std::max<std::size_t>(3, room / 3 * 3) : std::max<std::size_t>(1, room);
        take = std::min(take, remaining);
    }
    path->chunk.insert(path->chunk.end(), run.points.begin() + static_cast<long>(path->point_at),
                       run.points.begin() + static_cast<long>(path->point_at + take));
    path->point_at += take;
    // A chunk stops at the end of its run because the Bézier flag covers the whole chunk. Both
    // indexes must return to 0 at a figure's end, as that is how the next call knows to begin a
    // subpath.
    if (path->point_at == run.points.size()) {
        path->point_at = 0;
        if (++path->run_at == figure.runs.size()) {
            flags |= PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0);
            path->run_at = 0;
            ++path->figure_at;
        }
    }
    ppd->flags = flags;
    ppd->count = static_cast<ULONG>(path->chunk.size());
    ppd->pptfx = path->chunk.data();
    return path->figure_at < path->figures.size() ? TRUE : FALSE;
}

// Bézier control points count too, so the box may be larger than the curve. A path without figures
// gives all zeros.
void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx)
{
    EnginePath* path = engine_path(ppo);
    if (!prectfx)
        return;
    *prectfx = RECTFX{0, 0, 0, 0};
    bool first = true;
    auto take = [&](const POINTFIX& p) {
        // The first point replaces the zero rectangle; merged with it, points from 5 to 9 would
        // give bounds from 0 to 9.
        if (first) {
            *prectfx = RECTFX{p.x, p.y, p.x, p.y};
            first = false;
            return;
        }
        prectfx->xLeft = std::min(prectfx->xLeft, p.x);
        prectfx->yTop = std::min(prectfx->yTop, p.y);
        prectfx->xRight = std::max(prectfx->xRight, p.x);
        prectfx->yBottom = std::max(prectfx->yBottom, p.y);
    };
    if (!path)
        return;
    for (const Figure& f : path->figures) {
        take(f.start);
        for (const PathRun& run : f.runs)
            for (const POINTFIX& p : run.points) take(p);
    }
}

void EngDeletePath(PATHOBJ* ppo)
{
    if (EnginePath* path = engine_of<EnginePath>(ppo, kDriverPathTag)) {
        path->tag = 0;
        delete path;
    }
}

}  // extern "C"
