// Bézier curves as lines, for drivers that draw no curves (no GCAPS_BEZIERS).
#include <cmath>

#include "platform/gdi/draw/paint.h"

namespace gdi {
namespace {

// A curve is drawn as its chord once its control points lie this close to it (1/4 pixel).
constexpr double kFlatness = 4.0;
constexpr int kMaxDepth = 12;

struct Point {
    double x;
    double y;
};

double distance_to_chord(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

POINTFIX fix_of(Point p)
{
    return POINTFIX{static_cast<FIX>(std::lround(p.x)), static_cast<FIX>(std::lround(p.y))};
}

// Adds the points of one curve after its start.
void flatten(Point p0, Point p1, Point p2, Point p3, int depth, std::vector<POINTFIX>& out)
{
    if (depth >= kMaxDepth || (distance_to_chord(p1, p0, p3) <= kFlatness && distance_to_chord(p2, p0, p3) <= kFlatness)) {
        out.push_back(fix_of(p3));
        return;
    }
    auto mid = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const Point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const Point d = mid(a, b), e = mid(b, c), m = mid(d, e);
    flatten(p0, a, d, m, depth + 1, out);
    flatten(m, e, c, p3, depth + 1, out);
}

Point point_of(POINTFIX p) { return Point{static_cast<double>(p.x), static_cast<double>(p.y)}; }

}  // namespace

std::vector<Figure> flatten_figures(const std::vector<Figure>& figures)
{
    std::vector<Figure> out;
    for (const Figure& f : figures) {
        Figure flat;
        flat.start = f.start;
        flat.closed = f.closed;
        POINTFIX at = f.start;
        for (const PathRun& run : f.runs) {
            if (flat.runs.empty() || flat.runs.back().bezier)
                flat.runs.push_back(PathRun{});
            std::vector<POINTFIX>& lines = flat.runs.back().points;
            if (!run.bezier) {
                lines.insert(lines.end(), run.points.begin(), run.points.end());
            } else {
                for (std::size_t i = 0; i + 2 < run.points.size(); i += 3) {
                    flatten(point_of(i == 0 ? at : run.points[i - 1]), point_of(run.points[i]),
                            point_of(run.points[i + 1]), point_of(run.points[i + 2]), 0, lines);
                    lines.back() = run.points[i + 2];  // each curve ends exactly where it was asked to
                }
            }
            if (!run.points.empty())
                at = run.points.back();
        }
        out.push_back(std::move(flat));
    }
    return out;
}

}  // namespace gdi
