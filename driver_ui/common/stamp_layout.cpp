// Stamp placement: the turned box's bounding rectangle, its alignment or its repetition grid,
// and the frame's outline.
#include "driver_ui/common/stamp_layout.h"

#include <cmath>

namespace {

// Turns a stamp's box by its angle, places it in an area and gives the points to draw it by.
// ComputeStampLayout works out a rotation, an offset and, for a repeated stamp, a grid;
// MapStampPoint applies these to one point of one placement, and ComputeStampFramePoints sends the
// frame's points through MapStampPoint. The caller's StampLayout carries everything from one step
// to the next, so it must be filled before the other two read it. Nothing is kept between calls.
constexpr double kPi = 3.1415926536;
constexpr double kMaxTiles = 65535.0;

// How many tiles of `tile` cover `length`: the whole tiles, clamped to 16 bits before the cut,
// and one more for a part left over.
WORD tiles_over(float length, float tile)
{
    double whole = static_cast<double>(length) / static_cast<double>(tile);
    if (!(whole > 0.0))
        whole = 0.0;  // also NaN
    // The clamp comes before the cast because converting a double outside the WORD range is
    // undefined. A tile of 0 under a positive length gives infinity and ends here at 65535.
    if (whole > kMaxTiles)
        whole = kMaxTiles;
    WORD n = static_cast<WORD>(whole);
    // Length 100 with tile 30 cuts 3.33 to 3, and 100 > 90 adds a fourth; length 90 stays at 3.
    // The first test keeps 65535 from wrapping to 0.
    if (n < kMaxTiles && length > static_cast<float>(n) * tile)
        ++n;
    return n;
}

// One non-zero count is enough, so a grid with an empty side counts as repeated and MapStampPoint
// then finds no placement in it.
bool repeated(const StampLayout& l) { return l.columns != 0 || l.rows != 0; }

FloatPair mapped(const StampLayout& l, FloatPair p, DWORD column, DWORD row)
{
    return FloatPair{p.x * l.m11 + p.y * l.m12 + l.offsetX + l.tileWidth * static_cast<float>(column),
                     p.x * l.m21 + p.y * l.m22 + l.offsetY + l.tileHeight * static_cast<float>(row)};
}

}  // namespace

int ComputeStampLayout(const FloatPair* area, const FloatPair* box, SHORT angle, WORD mode, WORD position,
                       StampLayout* layout)
{
    if (!area || !box || !layout)
        return -1;
    const float a = static_cast<float>(angle * kPi / 180.0);
    const float s = std::sin(a), c = std::cos(a);
    const float w = box->x, h = box->y;
    float width, height;
    StampLayout& l = *layout;
    l = StampLayout{};
    if (mode == kStampCircle) {
        width = w;
        height = h;
        // These offsets map the centre (w/2, h/2) onto itself, so the box turns in place and its
        // extent stays w x h.
        l.offsetX = w / 2 - (w / 2 * c + h / 2 * s);
        l.offsetY = h / 2 - (-w / 2 * s + h / 2 * c);
    } else if (angle >= 0) {
        // With y growing downwards a positive angle lifts the box's right end by w sin a, and
        // offsetY brings that corner back to 0. A 100 x 20 box at 30 degrees takes about 96.6 x
        // 67.3 with offsetY 50.
        width = w * c + h * s;
        height = w * s + h * c;
        l.offsetY = w * s;
    } else {
        // A negative angle swings the lower left corner out to x = -h sin|a|, so here the shift is
        // horizontal: 10 for the same box at -30 degrees.
        const float s2 = std::sin(-a), c2 = std::cos(-a);
        width = w * c2 + h * s2;
        height = w * s2 + h * c2;
        l.offsetX = h * s2;
    }
    int result = 1;
    if (position == kStampRepeat) {
        l.tileWidth = width;
        l.tileHeight = height;
        l.columns = tiles_over(area->x, width);
        l.rows = tiles_over(area->y, height);
        // 65535 x 65535 does not fit 32 bits, hence the wide product and the cap before the cast
        // to int. An empty area gives 0 placements.
        const unsigned long long count = static_cast<unsigned long long>(l.columns) * l.rows;
        result = static_cast<int>(count > kStampMaxPlacements ? kStampMaxPlacements : count);
    } else {
        // Alignment adds to the offset the turn already needs. Code 0x203 is centred and at the
        // bottom; codes without a branch stay at the left or top.
        const WORD horizontal = position & 0xF00, vertical = position & 0xF;
        if (horizontal == kStampAlignCentre)
            l.offsetX += area->x / 2 - width / 2;
        else if (horizontal == kStampAlignRight)
            l.offsetX += area->x - width;
        if (vertical == kStampAlignMiddle)
            l.offsetY += area->y / 2 - height / 2;
        else if (vertical == kStampAlignBottom)
            l.offsetY += area->y - height;
    }
    l.m11 = c;
    l.m12 = s;
    l.m21 = -s;
    l.m22 = c;
    return result;
}

int MapStampPoint(const StampLayout* layout, const FloatPair* point, DWORD index, FloatPair* result)
{
    if (!layout || !point || !result)
        return -1;
    DWORD column = 0, row = 0;
    if (repeated(*layout)) {
        const unsigned long long count = static_cast<unsigned long long>(layout->columns) * layout->rows;
        // Widening the index first keeps 0xFFFFFFFF + 1 from wrapping to 0. With 4 columns and 3
        // rows, index 6 is column 2 of row 1, 11 is the last and 12 is refused.
        if (layout->columns == 0 || static_cast<unsigned long long>(index) + 1 > count)
            return -1;
        column = index % layout->columns;
        row = index / layout->columns;
    }
    *result = mapped(*layout, *point, column, row);
    return 0;
}

int ComputeStampFramePoints(const StampLayout* layout, WORD kind, const FloatPair* origin, const FloatPair* frame_size,
                            const LOGPEN* pen, DWORD index, LONG points[8])
{
    if (!layout || !origin || !frame_size || !pen || !points)
        return 0;
    const LONG pen_width = pen->lopnWidth.x;
    // The halving is in whole pixels: a pen of 5 insets by 2.
    const float half = static_cast<float>(pen_width / 2);
    const float w = frame_size->x, h = frame_size->y;
    FloatPair out{};
    if (kind == kStampCircle) {
        // Only the centre is mapped, since turning leaves a circle's outline unchanged; the
        // upright rectangle is rebuilt around it.
        const FloatPair centre{origin->x + w / 2, origin->y + h / 2};
        if (MapStampPoint(layout, &centre, index, &out) != 0)
            return 0;
        points[0] = static_cast<LONG>(out.x - w / 2 + half);
        points[1] = static_cast<LONG>(out.y - h / 2 + half);
        points[2] = static_cast<LONG>(out.x + w / 2 - half);
        points[3] = static_cast<LONG>(out.y + h / 2 - half);
        return 1;
    }
    if (kind != kStampRectangle)
        return 0;
    FloatPair p{origin->x + half, origin->y + half};
    const float inner_w = w - static_cast<float>(pen_width), inner_h = h - static_cast<float>(pen_width);
    // The steps add up, going from top left to top right, bottom right and bottom left before the
    // turn.
    const float steps[4][2] = {{0, 0}, {inner_w, 0}, {0, inner_h}, {-inner_w, 0}};
    for (int corner = 0; corner < 4; ++corner) {
        p.x += steps[corner][0];
        p.y += steps[corner][1];
        if (MapStampPoint(layout, &p, index, &out) != 0)
            return 0;
        points[2 * corner] = static_cast<LONG>(out.x);
        points[2 * corner + 1] = static_cast<LONG>(out.y);
    }
    return 1;
}

int GetStampAreaSize(HDC, const PrvPageFrame* frame, WORD area_choice, FloatPair* size)
{
    if (!frame || !size)
        return 1;
    // The absolute differences give a positive size whichever way round the frame's edges are
    // stored.
    const float* r = area_choice != 0 ? frame->frameA : frame->frameB;
    *size = FloatPair{std::fabs(r[2] - r[0]), std::fabs(r[3] - r[1])};
    return 1;
}
