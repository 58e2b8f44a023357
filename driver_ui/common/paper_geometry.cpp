// Paper sizes, printable areas and margins, and the zoom between two papers.
#include "driver_ui/common/paper_geometry.h"

#include <algorithm>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/ddd_types.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"

namespace {

// The settings of the zoom.
constexpr WORD FUNC_ZOOM_WHOLE_PAPERS = 383;  // 1: whole papers are measured, else printable areas
constexpr WORD FUNC_BINDING = 1283;           // the binding gutter is on
constexpr WORD FUNC_BINDING_EDGE = FUNC_LAYOUT_KIND;
constexpr WORD FUNC_GUTTER = FUNC_SHIFT_HORIZONTAL;

constexpr LONG kPosterLayout = 1;
constexpr LONG kPosterTwoPagesAcross = 0x0102;
// Papers from this id on are looked up in the model's form list if it has one, and otherwise in
// the paper records.
constexpr WORD kFirstFormCode = 512;

// The two points hold margin widths, not coordinates; less_gutter subtracts them from the size.
struct Geometry {
    SIZEL size{};
    SIZEL printable{};
    POINTL left_bottom{};
    POINTL right_top{};
};

bool read(const void* devmode, const void* settings, WORD func_id, LONG* value)
{
    return dm_ReadNumber(func_id, devmode, settings, value);
}

// The target's extent less the binding gutter along the bound edge.
void less_gutter(const Geometry& target, bool whole, LONG edge, LONG gutter, SIZEL* extent)
{
    // When whole papers are measured the margins count as 0, so any positive gutter shortens the
    // extent.
    const LONG first_x = whole ? 0 : target.left_bottom.x, second_x = whole ? 0 : target.right_top.x;
    const LONG first_y = whole ? 0 : target.left_bottom.y, second_y = whole ? 0 : target.right_top.y;
    switch (edge) {
    case 1: case 3:
        // The gutter replaces the margin on the bound edge only when it is wider. With a width of
        // 2100, margins of 50 and a gutter of 100 the extent is 2100 - 50 - 100 = 1950; a gutter
        // of 40 leaves it as it was.
        if (first_x < gutter)
            extent->cx = target.size.cx - second_x - gutter;
        break;
    case 2: case 7:
        if (second_x < gutter)
            extent->cx = target.size.cx - first_x - gutter;
        break;
    case 4: case 8:
        if (first_y < gutter)
            extent->cy = target.size.cy - second_y - gutter;
        break;
    case 5: case 6:
        if (second_y < gutter)
            extent->cy = target.size.cy - first_y - gutter;
        break;
    default:
        break;
    }
}

LONG rounded_percent(LONG target, LONG source)
{
    // Multiplied in 64 bits so the product cannot overflow, cut to thousandths, then rounded to
    // whole percent: 2100 over 2970 gives 707, and 712 / 10 is 71. The source must not be 0, which
    // the caller checks.
    return (static_cast<LONG>(static_cast<LONGLONG>(target) * 1000 / source) + 5) / 10;
}

}  // namespace

int GetPrintableArea(const void* devmode, const void* settings, const DddPaperRecord* record, WORD paper,
                     LONG* width, LONG* height)
{
    // A user-defined paper's size is its settings'; other papers are read from the record alone.
    const RuleContext rules{nullptr, const_cast<void*>(devmode), const_cast<void*>(settings)};
    return rule_GetPrintableArea(&rules, record, paper, width, height) ? 1 : 0;
}

// Each output pointer may be null, and none is written unless the whole geometry was found.
int GetPaperGeometry(DddContext* model, const void* devmode, const void* settings, WORD paper, SIZEL* size,
                     SIZEL* printable, POINTL* left_bottom, POINTL* right_top)
{
    if (model == nullptr || devmode == nullptr || settings == nullptr)
        return 0;
    Geometry g;
    if (paper >= kFirstFormCode && dme_HasFormList(model)) {
        if (!dme_GetFormGeometry(model, paper, &g.size, &g.printable, &g.left_bottom, &g.right_top))
            return 0;
    } else {
        DddRecord* record = nullptr;
        if (ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, 10, paper, 0, &record) != DDD_OK ||
            record == nullptr)
            return 0;
        const auto* p = reinterpret_cast<const DddPaperRecord*>(record);
        const RuleContext rules{model, const_cast<void*>(devmode), const_cast<void*>(settings)};
        LONG width = p->pair_a.width, length = p->pair_a.height;
        // A user-defined paper takes its size from the settings in place of the record's. A
        // failure is only noted in `good`, because the record must be freed before returning.
        bool good = !dm_IsUserPaper(paper) || rule_GetPaperSize(&rules, paper, &width, &length) == 1;
        LONG printable_width = 0, printable_length = 0;
        good = good && rule_GetPrintableArea(&rules, p, paper, &printable_width, &printable_length);
        g.size = {width, length};
        g.printable = {printable_width, printable_length};
        g.left_bottom = {p->margin_lb.width, p->margin_lb.height};
        g.right_top = {p->margin_rt.width, p->margin_rt.height};
        // `p` points into the record, so everything needed from it has been copied to `g` by now.
        ddd_FreeRecordByKind(&record, 10);
        if (!good)
            return 0;
    }
    if (size != nullptr)
        *size = g.size;
    if (printable != nullptr)
        *printable = g.printable;
    if (left_bottom != nullptr)
        *left_bottom = g.left_bottom;
    if (right_top != nullptr)
        *right_top = g.right_top;
    return 1;
}

// Gives the largest whole percentage suggested by both directions, after the target has been
// reduced by the gutter and enlarged for a poster. From 2100 x 2970 to 1480 x 2100, whole papers
// and no binding, the width gives 70 and the height 71, so the result is 70. On failure *percent
// is not touched.
int FitZoomPercent(DddContext* model, const void* devmode, const void* settings, WORD source, WORD target,
                   LONG* percent)
{
    if (percent == nullptr)
        return 0;
    LONG whole_papers = 0, binding = 0, edge = 0, gutter = 0, layout = 0, poster = 0;
    Geometry from, to;
    // The source's margins are not asked for, since the gutter is taken from the target only.
    if (!read(devmode, settings, FUNC_ZOOM_WHOLE_PAPERS, &whole_papers) ||
        !GetPaperGeometry(model, devmode, settings, source, &from.size, &from.printable, nullptr, nullptr) ||
        !GetPaperGeometry(model, devmode, settings, target, &to.size, &to.printable, &to.left_bottom, &to.right_top) ||
        !read(devmode, settings, FUNC_BINDING, &binding) || !read(devmode, settings, FUNC_SPECIAL_LAYOUT, &layout))
        return 0;
    const bool whole = whole_papers == 1;
    const SIZEL source_extent = whole ? from.size : from.printable;
    SIZEL extent = whole ? to.size : to.printable;
    if (binding != 0) {
        // Edge and gutter are read only with binding on, so a failure to read them cannot stop an
        // unbound zoom.
        if (!read(devmode, settings, FUNC_BINDING_EDGE, &edge) || !read(devmode, settings, FUNC_GUTTER, &gutter))
            return 0;
        if (edge != 0)
            less_gutter(to, whole, edge, gutter, &extent);
    }
    // This comes after the gutter, so the gutter is multiplied along with each sheet of the
    // poster.
    if (layout == kPosterLayout) {
        if (!read(devmode, settings, FUNC_POSTER_SIZE, &poster))
            return 0;
        // The sheets lie turned side by side here: 1950 x 2800 becomes 2800 x 3900. Otherwise the
        // high byte multiplies the width and the low byte the height, so 0x0202 doubles both.
        if (poster == kPosterTwoPagesAcross)
            extent = {extent.cy, 2 * extent.cx};
        else
            extent = {extent.cx * ((poster >> 8) & 0xFF), extent.cy * (poster & 0xFF)};
    }
    // Both source extents divide below. The smaller percentage is then taken, as the larger would
    // overrun the other direction.
    if (source_extent.cx <= 0 || source_extent.cy <= 0)
        return 0;
    *percent = std::min(rounded_percent(extent.cx, source_extent.cx), rounded_percent(extent.cy, source_extent.cy));
    return 1;
}
