// The frames round the pages of a sheet side (setting 1337): a thin black line drawn just inside
// each page slot, in a fixed style, after the pages' own marks.
#include "render/graphics_steps.h"
#include "render/job/imposition.h"
#include "render/job/job_sequence.h"
#include "render/pdev.h"

namespace {

constexpr float kFrameWidthInches = 0.25f / 72;  // a quarter point
constexpr WORD kDefaultResolution = 600;
constexpr LONG kJoinRound = 2;
constexpr LONG kCapRound = 2;
constexpr BYTE kLineSolid = 1;
constexpr LONG kDrawStroke = 1;
constexpr LONG kRopBinary = 1;
constexpr DWORD kRopCopyPen = 13;
constexpr BYTE kTargetPen = 1;
constexpr BYTE kKindColour = 4;
constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};

float frame_width(WORD resolution)
{
    return (resolution ? resolution : kDefaultResolution) * kFrameWidthInches;
}

// One line of a frame as its own path, in 28.4 fixed point.
int draw_line(GraphicsStateCache* cache, LONG x0, LONG y0, LONG x1, LONG y1)
{
    const LONG to[2] = {x1 * 16, y1 * 16};
    if (gs_InitPath(cache) != 0 || gs_MovePoint(cache, x0 * 16, y0 * 16) != 0 || gs_AddLinePath(cache, 1, to) != 0)
        return -1;
    return gs_DrawPath(cache);
}

}  // namespace

int job_DrawPageFrames(PDEV* pdev, int count)
{
    if (!pdev || !pdev->objects.graphics_state)
        return -1;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    const SheetPlacement& placement = pdev->job.placement;
    // Everything goes out while the frames are drawn; the page's own state comes back after.
    const LONG saved = gs_SetStateWord(cache, 0);
    int result = gs_InitClip(cache);
    const float wx = frame_width(placement.x_resolution), wy = frame_width(placement.y_resolution);
    const auto inset_x = static_cast<LONG>((wx + 1.999f) / 2), inset_y = static_cast<LONG>((wy + 1.999f) / 2);
    const LONG width = (static_cast<LONG>(wx) + static_cast<LONG>(wy) + 1) / 2;
    const BYTE black[3] = {0, 0, 0};
    if (result == 0 &&
        (gs_SetLineWidth(cache, static_cast<float>(width)) != 0 || gs_SetLineJoin(cache, kJoinRound) != 0 ||
         gs_SetLineCap(cache, kCapRound) != 0 || gs_SetLineType(cache, kLineSolid, 0, 0, nullptr) != 0 ||
         gs_SetDrawMode(cache, kDrawStroke) != 0 || gs_SetRopMode(cache, kRopBinary, kRopCopyPen) != 0 ||
         gs_SetSolidColor(cache, kTargetPen, kKindColour, black) != 0))
        result = -1;
    for (int slot = 0; result == 0 && slot < count; ++slot) {
        CellRectangle cell{};
        if (job_SlotRectangle(pdev, &cell, slot) != 0) {
            result = -1;
            break;
        }
        const LONG left = cell.left + inset_x, right = cell.right - inset_x;
        const LONG top = cell.top + inset_y, bottom = cell.bottom - inset_y;
        if (draw_line(cache, left, top, left, bottom) != 0 || draw_line(cache, left, bottom, right, bottom) != 0 ||
            draw_line(cache, right, bottom, right, top) != 0 || draw_line(cache, right, top, left, top) != 0)
            result = -1;
    }
    if (gs_SetAxis(cache, kIdentity) != 0)
        result = -1;
    gs_SetStateWord(cache, saved);
    if (gs_ResetPage(cache) != 0)
        result = -1;
    return result;
}
