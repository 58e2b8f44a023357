// The frames round the pages of a sheet side (setting 1337): a thin black line drawn just inside
// each page slot, in a fixed style, after the pages' own marks.
#include "render/compose/imposition.h"
#include "render/compose/job_sequence.h"
#include "render/compose/mark_lines.h"
#include "render/device/graphics_state.h"
#include "render/pdev.h"

namespace {

constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};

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
    const float wx = lay_MarkLineWidth(placement.x_resolution), wy = lay_MarkLineWidth(placement.y_resolution);
    const auto inset_x = static_cast<LONG>((wx + 1.999f) / 2), inset_y = static_cast<LONG>((wy + 1.999f) / 2);
    if (result == 0 && lay_SetMarkLineStyle(cache, static_cast<LONG>(wx), static_cast<LONG>(wy), 0) != 0)
        result = -1;
    for (int slot = 0; result == 0 && slot < count; ++slot) {
        CellRectangle cell{};
        if (job_SlotRectangle(pdev, &cell, slot) != 0) {
            result = -1;
            break;
        }
        const LONG left = cell.left + inset_x, right = cell.right - inset_x;
        const LONG top = cell.top + inset_y, bottom = cell.bottom - inset_y;
        if (lay_DrawMarkLine(cache, left, top, left, bottom) != 0 || lay_DrawMarkLine(cache, left, bottom, right, bottom) != 0 ||
            lay_DrawMarkLine(cache, right, bottom, right, top) != 0 || lay_DrawMarkLine(cache, right, top, left, top) != 0)
            result = -1;
    }
    if (gs_SetAxis(cache, kIdentity) != 0)
        result = -1;
    gs_SetStateWord(cache, saved);
    if (gs_ResetPage(cache) != 0)
        result = -1;
    return result;
}
