// Evaluating a paint at a device dot: hatch cells, mask and raster patterns repeat from
// their origin, scaled by the pattern resolution.
#include "outside/render_engine/raster/paint.h"

namespace hbre {

namespace {

// Floor division, so that dots left of or above the origin repeat the pattern too.
int floor_div(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

int wrap(int value, int period)
{
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// The pattern pixel that device dot `dot` falls in, counted from the origin.
int pattern_index(const PatternScale& scale, int device_resolution, int dot, int origin)
{
    const long long offset = static_cast<long long>(dot) - origin;
    if (scale.pattern <= 0 || device_resolution <= 0)
        return floor_div(offset, 1);
    return floor_div(offset * scale.pattern, device_resolution);
}

bool hatch_line(int hatch, int x, int y)
{
    const bool horizontal = y == 0;
    const bool vertical = x == 0;
    const bool forward = x == y;
    const bool backward = x + y == kHatchCell - 1;
    switch (hatch) {
    case kHatchHorizontal: return horizontal;
    case kHatchVertical: return vertical;
    case kHatchForwardDiagonal: return forward;
    case kHatchBackwardDiagonal: return backward;
    case kHatchCross: return horizontal || vertical;
    case kHatchDiagonalCross: return forward || backward;
    default: return true;  // an unknown hatch paints solid in its colour
    }
}

}  // namespace

bool paint_at(const Paint& paint, const PatternScale& scale, int x, int y, Rgb* out)
{
    if (paint.kind == PaintKind::solid) {
        *out = paint.colour;
        return true;
    }
    const int px = pattern_index(scale, scale.device_x, x, paint.origin_x);
    const int py = pattern_index(scale, scale.device_y, y, paint.origin_y);
    bool foreground = true;
    if (paint.kind == PaintKind::hatch) {
        foreground = hatch_line(paint.hatch, wrap(px, kHatchCell), wrap(py, kHatchCell));
    } else if (paint.kind == PaintKind::mask) {
        const int mx = wrap(px, paint.width), my = wrap(py, paint.height);
        const int row_bytes = (paint.width + 7) / 8;
        foreground = !(paint.bits[static_cast<size_t>(my) * row_bytes + mx / 8] & (0x80 >> (mx % 8)));
    } else {
        *out = paint.pixels[static_cast<size_t>(wrap(py, paint.height)) * paint.width + wrap(px, paint.width)];
        return true;
    }
    *out = foreground ? paint.colour : paint.background;
    return foreground || paint.opaque;
}

}  // namespace hbre
