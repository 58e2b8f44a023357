// The style and the lines of the composition's own marks.
#include "render/compose/mark_lines.h"

#include "render/device/graphics_state.h"

namespace {

// Draws the composition's own lines through the graphics-state cache. The style is set first and
// stays in the cache; each line is then stroked as a path of its own.
constexpr float kQuarterPointInches = 0.25f / 72;
constexpr WORD kDefaultResolution = 600;
constexpr LONG kJoinRound = 2;
constexpr LONG kCapRound = 2;
constexpr BYTE kLineSolid = 1;
constexpr BYTE kLineDashed = 6;
constexpr LONG kDrawStroke = 1;
constexpr LONG kRopBinary = 1;
constexpr DWORD kRopCopyPen = 13;
constexpr BYTE kTargetPen = 1;
constexpr BYTE kKindColour = 4;

}  // namespace

float lay_MarkLineWidth(WORD resolution)
{
    // At 600 dpi this is 600 * 0.25 / 72, about 2.08 dots.
    return (resolution ? resolution : kDefaultResolution) * kQuarterPointInches;
}

int lay_SetMarkLineStyle(GraphicsStateCache* cache, LONG a, LONG b, WORD dash_resolution)
{
    const BYTE black[3] = {0, 0, 0};
    const float dashes[2] = {dash_resolution * 40.0f / 600, dash_resolution * 10.0f / 600};
    const int line = dash_resolution ? gs_SetLineType(cache, kLineDashed, 0, 2, dashes)
                                     : gs_SetLineType(cache, kLineSolid, 0, 0, nullptr);
    // The width is halved in integers: a = b = 2 gives 5 / 2 = 2 dots. The chain stops at the
    // first failure, so the attributes set before it stay changed.
    if (gs_SetLineWidth(cache, static_cast<float>((a + b + 1) / 2)) != 0 || gs_SetLineJoin(cache, kJoinRound) != 0 ||
        gs_SetLineCap(cache, kCapRound) != 0 || line != 0 || gs_SetDrawMode(cache, kDrawStroke) != 0 ||
        gs_SetRopMode(cache, kRopBinary, kRopCopyPen) != 0 || gs_SetSolidColor(cache, kTargetPen, kKindColour, black) != 0)
        return -1;
    return 0;
}

int lay_DrawMarkLine(GraphicsStateCache* cache, LONG x0, LONG y0, LONG x1, LONG y1)
{
    // Path coordinates are sixteenths of a dot: dot 100 is passed as 1600.
    const LONG to[2] = {x1 * 16, y1 * 16};
    if (gs_InitPath(cache) != 0 || gs_MovePoint(cache, x0 * 16, y0 * 16) != 0 || gs_AddLinePath(cache, 1, to) != 0)
        return -1;
    return gs_DrawPath(cache);
}
