// The page escapes of the private protocol: the page frame the user-interface module asks for
// before it draws its marks, the origin it moves them to, and the paper region it sets.
#include <cstring>
#include <utility>

#include "driver_core/base/private_escape.h"
#include "driver_core/base/runtime_locale.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/dm_settings.h"
#include "render/base/module_helpers.h"
#include "render/base/units.h"
#include "render/compose/imposition.h"
#include "render/compose/job_plan.h"
#include "render/compose/job_sequence.h"
#include "render/compose/page_start.h"
#include "render/device/graphics_state.h"
#include "render/frontend/escapes.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/paper_frames.h"
#include "render/setting_ids.h"

namespace {

constexpr LONG kDone = PRVESC_DONE;
constexpr LONG kRefused = PRVESC_REFUSED;
constexpr WORD kInfoRegionFlags = 26;
constexpr DWORD kRegionFromLocale = 0x400000;
constexpr int kPaperRecordKind = 10;

LONG number(const PDEV* pdev, WORD id)
{
    LONG value = 0;
    dm_ReadNumber(id, pdev->settings_image, pdev->settings_block, &value);
    return value;
}

void frame_pixels(const PaperFrame& frame, LONG dpi, float out[4])
{
    out[0] = static_cast<float>(UnitsToPixels(frame.left, dpi));
    out[1] = static_cast<float>(UnitsToPixels(frame.top, dpi));
    out[2] = static_cast<float>(UnitsToPixels(frame.right, dpi));
    out[3] = static_cast<float>(UnitsToPixels(frame.bottom, dpi));
}

// The imageable area moved inward by the page's margins in its cell (tenths of a millimetre
// from the record's base pair); a page placed turned takes them a quarter round.
PaperFrame inside_margins(const PaperFrame& frame, const DocumentPaperRecord& paper)
{
    const auto units = [&](SHORT margin, SHORT base) { return MicronsToUnits((margin - base) * 100); };
    const SHORT bx = paper.zero[0], by = paper.zero[1];
    const SHORT x1 = paper.imposition_left, x2 = paper.imposition_right;
    const SHORT y1 = paper.imposition_top, y2 = paper.imposition_bottom;
    PaperFrame moved = frame;
    if (paper.landscape) {
        moved.left += units(y2, by);
        moved.top += units(x1, bx);
        moved.right -= units(y1, by);
        moved.bottom -= units(x2, bx);
    } else {
        moved.left += units(x1, bx);
        moved.top += units(y1, by);
        moved.right -= units(x2, bx);
        moved.bottom -= units(y2, by);
    }
    return moved;
}

}  // namespace

// Whether the marks of the user-interface module are due on this page (or the next) and where the
// page lies: outside a page of an open sheet side everything is zero.
LONG esc_GetPageFrame(PDEV* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    if (!pvOut || cjOut != sizeof(PrvPageFrame))
        return kRefused;
    PrvPageFrame frame{};
    DWORD which = kPrvThisPage;
    if (pvIn && cjIn == sizeof(DWORD))
        std::memcpy(&which, pvIn, sizeof which);
    const JobState& state = pdev->job.state;
    // A page nothing is drawn on is printed all the same unless blank pages are skipped: it is
    // set up now, as its end would set it up, so that it gets its marks, in its own place.
    if (which == kPrvThisPage && (pdev->flags & FE_PAGE_OPEN) && (state.flags & JOB_DOCUMENT_OPEN) &&
        !(state.flags & JOB_PAGE_SET_UP) && !pdev->job.plan.skip_blank_pages)
        job_BeginMark(pdev);
    constexpr DWORD kOpen = JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN;
    if ((state.flags & kOpen) != kOpen) {
        std::memcpy(pvOut, &frame, sizeof frame);
        return kDone;
    }
    const DWORD n = pdev->job.plan.pages_per_sheet;
    if (n == 0)
        return kRefused;
    const DWORD k = state.pages_sent;
    const bool set_up = (state.flags & JOB_PAGE_SET_UP) != 0;
    const bool printed = !pdev->job.plan.skip_blank_pages || set_up;
    const DWORD page = k + 1;
    DWORD sheet = state.sheet_sides;
    DWORD a = 0, b = 0;
    if (which == kPrvThisPage) {
        if (page % n == 0) {
            sheet += 1;
            a = printed ? 1 : 0;
        }
        b = 1;
    } else if (k % n != 0) {
        sheet += 1;
        a = 1;
    } else {
        a = printed ? 0 : 1;
    }
    const bool configured = job_StampIsSet(pdev->settings_image, pdev->settings_block);
    const LONG repeated = number(pdev, FUNC_STAMP_REPEAT);
    const bool first_only = number(pdev, FUNC_STAMP_SWITCH) != 0;
    if (!(configured && repeated == 0) || (first_only && page != 1))
        b = 0;
    if (a) {
        frame.textMarks = static_cast<DWORD>(pdev->job.plan.header_footer_texts);
        if (!(configured && repeated != 0) || (first_only && sheet != 1))
            a = 0;
    }
    frame.addedPageOverlay = a;
    frame.pageOverlay = b;
    const LONG dpi = static_cast<SHORT>(number(pdev, FUNC_DM_PRINT_QUALITY));
    frame_pixels(b ? inside_margins(pdev->frame_a, pdev->job.placement.document_paper) : pdev->frame_a, dpi,
                 frame.frameA);
    frame_pixels(pdev->frame_b, dpi, frame.frameB);
    if (job_IsFlippedSide(pdev)) {
        std::swap(frame.frameB[0], frame.frameB[1]);
        std::swap(frame.frameB[2], frame.frameB[3]);
    }
    std::memcpy(pvOut, &frame, sizeof frame);
    return kDone;
}

// The marks that follow move by (x, y): the page is set up for them first, queued images drawn.
LONG esc_SetMarkOrigin(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn != 2 * sizeof(LONG))
        return kDone;
    LONG offset[2] = {};
    std::memcpy(offset, pvIn, sizeof offset);
    if (!(pdev->job.state.flags & JOB_PAGE_SET_UP) && job_SetUpPage(pdev) != 0)
        return kRefused;
    if (pdev->objects.image_queue && img_FlushQueue(pdev, 1) != 0)
        return kRefused;
    Transform axis{};
    if (lay_SetMarkOrigin(pdev, &axis, offset[0], offset[1], static_cast<DWORD>(job_IsFlippedSide(pdev))) != 0 ||
        job_SetAxis(pdev, &axis) != 0 || gs_InitClip(pdev->objects.graphics_state) != 0)
        return kRefused;
    return kDone;
}

// The region of the user's papers: frame B, when it came from the model's default paper, follows
// a change of region.
LONG esc_SetPaperRegion(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn < sizeof(WORD))
        return kRefused;
    const BYTE region = *static_cast<const BYTE*>(pvIn);
    const DWORD flags = ddd_GetInfoValue(pdev->model_primary, kInfoRegionFlags, 4, 0);
    const WORD before = IsLetterRegion((flags & kRegionFromLocale) != 0 ? 1 : 0);
    rt_SetPaperRegion(region);
    const WORD after = IsLetterRegion((flags & kRegionFromLocale) != 0 ? 1 : 0);
    if (!pdev->frame_b.default_paper || before == after)
        return kDone;
    DddRecord* paper = pf_DefaultPaper(pdev);
    PaperFrame b{};
    if (!paper || !pf_FrameFromPaper(paper, &b, number(pdev, FUNC_NO_MARGINS) == 1 ? 1 : 0)) {
        if (paper)
            ddd_FreeRecordByKind(&paper, kPaperRecordKind);
        return kRefused;
    }
    b.default_paper = 1;
    if (pdev->frame_b.paper)
        ddd_FreeRecordByKind(&pdev->frame_b.paper, kPaperRecordKind);
    pdev->frame_b = b;
    return kDone;
}
