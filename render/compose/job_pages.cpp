// The page steps of the sequencer: the check before every mark, the page set-up with the job
// start at the document's first page, sheet sides begun and ended, pages ended, blank sides,
// back sides, and the engine job's start and end.
#include <cstring>

#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "render/compose/fax_send.h"
#include "render/compose/imposition.h"
#include "render/compose/job_blocks.h"
#include "render/compose/job_info_comment.h"
#include "render/compose/job_plan.h"
#include "render/compose/job_sequence.h"
#include "render/compose/job_sequence_steps.h"
#include "render/compose/job_versions.h"
#include "render/compose/overlay_queries.h"
#include "render/compose/page_marks.h"
#include "render/compose/page_replay.h"
#include "render/compose/page_start.h"
#include "render/compose/paper_decisions.h"
#include "render/compose/poster_layout.h"
#include "render/compose/recorded_replay.h"
#include "render/device/graphics_state.h"
#include "render/device/page_store.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

constexpr WORD kDefaultResolution = 600;
constexpr WORD kDefaultPatternResolution = 200;
constexpr BYTE kStartJobOption = 2;
constexpr WORD kRasterSmoothing = 2;
constexpr DWORD kStartKindSheetPage = 2;
constexpr DWORD kStartKindBlank = 0;
constexpr Transform kIdentity = {1, 0, 0, 1, 0, 0};
constexpr WORD kStoreGrowth = 80;
constexpr WORD kStoreOneSide = 1;
constexpr DWORD kFlagBookletSlotOrder = 1024;

bool storing_page(const PDEV* pdev)
{
    return (pdev->job.state.page_store & (STORE_OPEN | STORE_PAGE_OPEN)) == (STORE_OPEN | STORE_PAGE_OPEN);
}

bool store_open(const PDEV* pdev)
{
    return (pdev->job.state.page_store & STORE_OPEN) != 0;
}

// Starts storing sheet side `side` with `parts`, the store opened first when it is not (from
// this side on, growing by `growth`): pages of one store follow each other without a gap.
int begin_stored_side(PDEV* pdev, DWORD parts, WORD growth)
{
    JobState& state = pdev->job.state;
    const JobPlan& plan = pdev->job.plan;
    const WORD side = state.sheet_sides;
    if (!store_open(pdev) && job_OpenPageStore(pdev, side, growth) != 0)
        return -1;
    if (state.first_recorded_page + state.recorded_pages != side)
        return -1;
    if (job_BeginStoredPage(pdev, side, state.page_colour_kind, parts, plan.colour_analysis,
                            static_cast<WORD>(plan.colour_limit), static_cast<DWORD>(plan.analysis_option)) != 0)
        return -1;
    return job_PutPageSlot(pdev, side);
}

// The recorded parts of the sheet side about to begin by the plan, 0 when it goes straight to
// the engine; `growth` the store's growth step.
DWORD recorded_parts(const PDEV* pdev, WORD* growth)
{
    const JobPlan& plan = pdev->job.plan;
    const bool whole = plan.record_every_page != 0;
    *growth = whole ? kStoreGrowth : kStoreOneSide;
    if (plan.poster)
        return RECORD_POSTER_PAGE;
    if (plan.booklet) {
        *growth = kStoreGrowth;
        return RECORD_BOOKLET_PAGE;
    }
    if (plan.colour_mode == 0)
        return whole ? RECORD_DOCUMENT_PAGE : RECORD_COLOUR_PROBE;
    if (whole)
        return RECORD_DOCUMENT_PAGE;
    return 0;
}

int record_sheet_side(PDEV* pdev)
{
    if (storing_page(pdev))
        return 0;
    JobPlan& plan = pdev->job.plan;
    WORD growth = kStoreOneSide;
    const DWORD parts = recorded_parts(pdev, &growth);
    if (parts == 0)
        return 0;
    if ((plan.poster || plan.booklet) && plan.pages_per_sheet != 1)
        return -1;
    if (plan.booklet && !store_open(pdev)) {
        DWORD flags[3] = {};
        if (ddd_GetModelFlags(pdev->model, flags) != 1)
            return -1;
        plan.booklet_slot_order = (flags[0] & kFlagBookletSlotOrder) != 0 ? 1 : 0;
    }
    return begin_stored_side(pdev, parts, growth);
}

LONG number(const PDEV* pdev, WORD func_id)
{
    LONG value = 0;
    dm_ReadNumber(func_id, pdev->settings_image, pdev->settings_block, &value);
    return value;
}

GraphicsStateCache* cache_of(PDEV* pdev)
{
    return pdev->objects.graphics_state;
}

bool aborted(const PDEV* pdev)
{
    return (pdev->job.state.flags & JOB_ABORTED) != 0;
}

bool document_open(const PDEV* pdev)
{
    return (pdev->job.state.flags & JOB_DOCUMENT_OPEN) != 0;
}

// A failure while a page is set up, the job starts or a page ends ends the job.
int abort_on_failure(PDEV* pdev, int result)
{
    if (result != 0) {
        job_AbortDocument(pdev);
        return -1;
    }
    return 0;
}

// The colour class of a sheet page: the plan's fixed mode, or in automatic mode the page's kind.
int colour_class(const PDEV* pdev, BYTE* out)
{
    const LONG mode = pdev->job.plan.colour_mode;
    if (mode == 1 || mode == 2) {
        *out = static_cast<BYTE>(mode);
        return 0;
    }
    if (mode != 0) {
        *out = 3;
        return 0;
    }
    switch (pdev->job.state.page_colour_kind) {
    case 0:
    case 1: *out = 1; return 0;
    case 2: *out = 2; return 0;
    default: return -1;
    }
}

// Starts the engine page of a sheet side (or of a blank side) from `tray`.
int start_page(PDEV* pdev, BYTE colour, SHORT tray, DWORD start_kind)
{
    JobState& state = pdev->job.state;
    SheetPlacement& placement = pdev->job.placement;
    BYTE media = 0, kind = 0;
    float custom[2] = {};
    if (job_TrayMediaByte(pdev, tray, &media) != 0 || job_PaperKind(pdev, &placement.output_paper, &kind, custom) != 0)
        return -1;
    state.page_start_kind = start_kind;
    state.page_input_tray = tray;
    return job_StartPage(pdev, colour, media, kind, custom) == 0 ? 0 : -1;
}

int start_sheet_page(PDEV* pdev)
{
    BYTE colour = 0;
    if (colour_class(pdev, &colour) != 0)
        return -1;
    return start_page(pdev, colour, pdev->job.placement.input_tray, kStartKindSheetPage);
}

// Forgets what the cache sent when asked for (or at every page by setting 339), then resets its
// page state.
int reset_page_graphics(PDEV* pdev, bool force)
{
    GraphicsStateCache* cache = cache_of(pdev);
    int result = 0;
    const JobPlan& plan = pdev->job.plan;
    if (force || plan.reset_graphics_every_page) {
        const bool recorded = plan.poster || plan.booklet || plan.reverse_order || plan.manual_duplex;
        if (gs_Invalidate(cache) != 0 || gs_SetModes(cache, 1, recorded ? 1 : 0) != 0)
            result = -1;
    }
    if (gs_ResetPage(cache) != 0)
        result = -1;
    return result;
}

// A blank sheet side from `tray`: started, shown only in manual duplex, ended.
int emit_blank_page(PDEV* pdev, SHORT tray)
{
    JobState& state = pdev->job.state;
    state.flags |= JOB_SHEET_BEGUN;
    int result = start_page(pdev, pdev->job.plan.colour_mode ? 3 : 1, tray, kStartKindBlank);
    if (result == 0)
        result = job_SetAxis(pdev, &kIdentity);
    if (result == 0 && pdev->job.plan.manual_duplex)
        result = job_DeviceShowPage(pdev);
    if (result == 0)
        result = job_DeviceEndPage(pdev);
    state.flags &= ~JOB_SHEET_BEGUN;
    return result == 0 ? 0 : -1;
}

void count_sheet_side(JobState& state)
{
    ++state.sheet_sides;
    ++state.side;
    state.pages_on_side = 0;
    state.overlay_started_page = 0;
}

// The back side pending after a front: printed blank when it must be, then counted.
int complete_back_side(PDEV* pdev, int fill)
{
    JobState& state = pdev->job.state;
    if (state.side != 1)
        return 0;
    const JobPlan& plan = pdev->job.plan;
    int result = 0;
    const bool recorded = plan.record_every_page != 0 && store_open(pdev) && !storing_page(pdev);
    if (recorded && begin_stored_side(pdev, RECORD_DOCUMENT_PAGE, kStoreGrowth) != 0)
        result = -1;
    if (result == 0 && (plan.manual_duplex || plan.reverse_order || fill))
        result = emit_blank_page(pdev, pdev->job.placement.input_tray);
    if (recorded && job_EndStoredPageIfOpen(pdev) != 0)
        result = -1;
    count_sheet_side(state);
    return result;
}

// The engine job of destination `destination`: start-job, the job header, the pattern resolution.
int start_engine_job(PDEV* pdev, WORD destination)
{
    GraphicsStateCache* cache = cache_of(pdev);
    const BYTE option = number(pdev, FUNC_START_JOB_OPTION) ? kStartJobOption : 0;
    if (gs_StartJob(cache, 2, 1, option, kRasterSmoothing, 0) != 0)
        return -1;
    if (job_BuildJobBlock(pdev, JOB_BLOCK_HEADER, destination) != 0)
        return -1;
    if (pdev->job.plan.form_registration)
        return 0;
    LONG resolution = number(pdev, FUNC_PATTERN_FROM_RESOLUTION) == 1 ? number(pdev, FUNC_DM_RESOLUTION) & 0xFFFF
                                                                        : number(pdev, FUNC_PATTERN_RESOLUTION);
    if (resolution == 0)
        resolution = kDefaultPatternResolution;
    return gs_SetPatternResolution(cache, 1, static_cast<WORD>(resolution));
}

int finish_engine_job(PDEV* pdev)
{
    if (jic_FillJobValues(pdev) != 0)
        return -1;
    if (job_BuildJobBlock(pdev, JOB_BLOCK_TRAILER, 0) != 0)
        return -1;
    return job_DeviceEndJob(pdev) == 0 ? 0 : -1;
}

// The plan again at the job start, after the page-mark escapes' overrides, with the paper, tray
// and placement decisions of the document; the counters start from 0.
int refresh_plan(PDEV* pdev)
{
    JobComposition& job = pdev->job;
    void* image = pdev->settings_image;
    esc_OverrideSettings(image, pdev->settings_block, &pdev->escapes.page_marks);
    DWORD flags[3] = {};
    if (ddd_GetModelFlags(pdev->model, flags) != 1)
        return -1;
    const DWORD version = job_ProtocolVersion(image, pdev->settings_block);
    // While a caller's data block is held the plan is built as if setting 1339 said so.
    const bool held = pdev->escapes.shared_block.data != nullptr;
    LONG before = 0;
    if (held) {
        before = number(pdev, FUNC_SHARED_BLOCK_HELD);
        dm_WriteNumber(FUNC_SHARED_BLOCK_HELD, image, pdev->settings_block, 1);
    }
    int result = job_BuildPlan(&job.plan, version, image, pdev->settings_block, flags);
    if (held)
        dm_WriteNumber(FUNC_SHARED_BLOCK_HELD, image, pdev->settings_block, before);
    if (result != 0)
        return -1;
    SheetPlacement& placement = job.placement;
    LONG resolution = static_cast<SHORT>(number(pdev, FUNC_DM_PRINT_QUALITY));
    if (resolution < 1)
        resolution = kDefaultResolution;
    placement.x_resolution = placement.y_resolution = static_cast<WORD>(resolution);
    if (job_ComputePaperGeometry(pdev, image, &placement.document_paper, &placement.document_paper.landscape,
                                 &job.state.custom_paper) != 0 ||
        job_ComputeOutputPaper(pdev, image, &placement.output_paper) != 0 ||
        job_SelectInputTray(pdev, image, &placement.input_tray) != 0 ||
        job_BuildPlacement(&placement, &job.plan, image, flags) != 0)
        return -1;
    JobState& state = job.state;
    state.physical_sheets = state.sheet_sides = state.pages_sent = state.pages_on_side = state.side = 0;
    state.first_recorded_page = state.recorded_pages = 0;
    state.overlay_bracket = state.text_bracket = 0;
    state.overlay_started_page = 0;
    return 0;
}

// The engine job starts at the first page set-up of the document.
int begin_job(PDEV* pdev)
{
    JobComposition& job = pdev->job;
    job.state.flags |= JOB_STARTED;
    if (refresh_plan(pdev) != 0)
        return -1;
    std::memcpy(job.job_image, pdev->settings_image, sizeof job.job_image);
    if (reset_page_graphics(pdev, true) != 0)
        return -1;
    // A form registration is composed at the document's end, which records every page.
    if (job.plan.form_registration) {
        job.plan.record_every_page = 1;
        return 0;
    }
    FaxFields& fax = job.fax;
    // Each destination's job is composed at the document's end from the recorded pages, its
    // cover on the paper the document has now.
    if (fax.job_per_destination) {
        if (fax_ComputeCoverPaper(pdev) != 0)
            return -1;
        job.plan.record_every_page = 1;
        return 0;
    }
    const bool cover_alone = job_SendsCoverAlone(pdev);
    // A cover sent alone has nothing to send without its cover sheet.
    if (cover_alone && !fax.cover_sheet)
        return 0;
    // In manual duplex the job starts at the document's end, with the cover before the passes.
    if (job.plan.manual_duplex && !cover_alone)
        return 0;
    if (start_engine_job(pdev, 0) != 0)
        return -1;
    if (fax.fax_model && fax.cover_sheet) {
        if (fax_EmitCoverSheet(pdev, 0) != 0)
            return -1;
        if (cover_alone)
            ++job.state.pages_sent;
    }
    if (!cover_alone && job.plan.cover_mode == 2 && !job.plan.record_every_page &&
        emit_blank_page(pdev, job.plan.cover_tray) != 0)
        return -1;
    return 0;
}

// The job begins once, at the document's first page; a failure aborts the document.
int begin_job_once(PDEV* pdev)
{
    if (pdev->job.state.flags & JOB_STARTED)
        return 0;
    const int started = begin_job(pdev);
    if (aborted(pdev))
        return -1;
    return started != 0 ? abort_on_failure(pdev, started) : 0;
}

// A paper change since the last sheet side starts a new physical sheet.
int count_physical_sheet(PDEV* pdev, bool change)
{
    JobState& state = pdev->job.state;
    if (state.sheet_sides == 0)
        return 0;
    const WORD sides = static_cast<WORD>(pdev->job.plan.duplex_sides == 2 ? 2 : 1);
    if (change || state.side >= sides) {
        ++state.physical_sheets;
        if (state.side >= sides)
            state.side = 0;
    }
    return 0;
}

// The insert sheets due before the current physical sheet: each a blank side from the insert
// tray, and its back when the cover tray prints both sides.
int emit_insert_sheets(PDEV* pdev)
{
    JobPlan& plan = pdev->job.plan;
    JobState& state = pdev->job.state;
    int result = 0;
    for (SHORT& entry : plan.insert_sheet_numbers) {
        if (entry == 0 || entry != state.physical_sheets + 1)
            continue;
        if ((plan.colour_mode == 0 || plan.record_every_page) && record_sheet_side(pdev) != 0)
            result = -1;
        if (reset_page_graphics(pdev, false) != 0 || emit_blank_page(pdev, plan.insert_tray) != 0)
            result = -1;
        if (result == 0 && job_NeedsBackSide(pdev, 2) && emit_blank_page(pdev, plan.insert_tray) != 0)
            result = -1;
        entry = 0;
        state.flags |= JOB_SHEET_BEGUN;
    }
    return result;
}

int begin_sheet(PDEV* pdev)
{
    JobState& state = pdev->job.state;
    if (state.flags & (JOB_SHEET_BEGUN | JOB_PAGE_SET_UP))
        return -1;
    state.flags |= JOB_SHEET_BEGUN;
    const PageMarkState& marks = pdev->escapes.page_marks;
    state.page_colour_kind = marks.colour_override && marks.colour_kind >= 0 && marks.colour_kind <= 3
                                 ? static_cast<DWORD>(marks.colour_kind)
                                 : static_cast<DWORD>(pdev->job.plan.colour_mode);
    if (reset_page_graphics(pdev, false) != 0)
        return -1;
    int change = 0, paper_change = 0;
    if (job_TrackPageMedia(pdev, &change, &paper_change) != 0)
        return -1;
    if (change && pdev->job.plan.duplex_sides == 2 && complete_back_side(pdev, job_NeedsBackSide(pdev, 0)) != 0)
        return -1;
    if (count_physical_sheet(pdev, change != 0) != 0 || emit_insert_sheets(pdev) != 0)
        return -1;
    if (record_sheet_side(pdev) != 0)
        return -1;
    return start_sheet_page(pdev);
}

// The geometry of a page after a reset: the document paper from the new settings, and the output
// paper of a custom paper that follows it.
int refresh_page_geometry(PDEV* pdev)
{
    JobComposition& job = pdev->job;
    SheetPlacement& placement = job.placement;
    placement.previous_output_paper = placement.output_paper;
    if (!(job.state.flags & JOB_REFRESH_GEOMETRY))
        return 0;
    if (job_ComputePaperGeometry(pdev, pdev->settings_image, &placement.document_paper,
                                 &placement.document_paper.landscape, &job.state.custom_paper) != 0)
        return -1;
    if (job.state.custom_paper && job.plan.follow_document_paper &&
        job_ComputeOutputPaper(pdev, pdev->settings_image, &placement.output_paper) != 0)
        return -1;
    return 0;
}

// The page ready for its marks: its axis in its slot, the graphics modes.
int ready_page(PDEV* pdev)
{
    JobState& state = pdev->job.state;
    state.flags |= JOB_PAGE_SET_UP;
    if (job_GetOverlayMode(pdev) != 0)
        state.overlay_started_page = 1;
    // A page whose axis is recorded is drawn upright; the replay places it.
    Transform axis = kIdentity;
    if (!(state.page_store & STORE_AXIS) && job_PageTransform(pdev, &axis) != 0)
        return -1;
    if (job_SetAxis(pdev, &axis) != 0)
        return -1;
    return job_ApplyGraphicsMode(pdev);
}

// The stored sheet side ended: kept for the document's end, a booklet part or a poster's tiles
// replayed when complete, an automatic-colour probe replayed at once.
int end_stored_side(PDEV* pdev)
{
    const JobPlan& plan = pdev->job.plan;
    const WORD side = pdev->job.state.sheet_sides;
    if (plan.record_every_page)
        return job_EndStoredPageIfOpen(pdev);
    if (plan.booklet) {
        int result = job_EndStoredPageIfOpen(pdev);
        if (result == 0 && plan.booklet_division == 2)
            result = job_ReplayCompleteBookletPart(pdev);
        return result;
    }
    if (plan.poster) {
        int result = job_EndStoredPageIfOpen(pdev);
        if (result == 0)
            result = job_ReplayPosterPage(pdev, side);
        if (job_ClosePageStore(pdev) != 0)
            result = -1;
        return result;
    }
    if (plan.colour_mode != 0)
        return -1;
    return job_FlushColourProbe(pdev);
}

}  // namespace

bool job_PlanRecordsPages(const PDEV* pdev)
{
    const JobPlan& plan = pdev->job.plan;
    return plan.poster || plan.booklet || plan.reverse_order || plan.manual_duplex || plan.driver_collates ||
           plan.record_every_page || plan.form_registration || plan.colour_mode == 0 ||
           pdev->job.fax.job_per_destination;
}

int job_BeginMark(PDEV* pdev)
{
    if (!pdev)
        return -1;
    if (aborted(pdev))
        return -1;
    if (!document_open(pdev)) {
        pdev->flags |= FE_JOB_FAILED;
        return -1;
    }
    if (job_InOverlay(pdev))
        return 0;
    if ((!(pdev->job.state.flags & JOB_PAGE_SET_UP) && job_SetUpPage(pdev) != 0) || job_PageStorePerMark(pdev) != 0) {
        pdev->flags |= FE_JOB_FAILED;
        return -1;
    }
    return 0;
}

int job_SetUpPage(PDEV* pdev)
{
    if (!pdev || aborted(pdev) || !document_open(pdev) || (pdev->job.state.flags & JOB_PAGE_SET_UP))
        return -1;
    JobState& state = pdev->job.state;
    if (begin_job_once(pdev) != 0)
        return -1;
    // The pages of a cover sent alone are never drawn.
    if (job_SendsCoverAlone(pdev))
        return 0;
    int result = refresh_page_geometry(pdev);
    if (result == 0 && !(state.flags & JOB_SHEET_BEGUN))
        result = begin_sheet(pdev);
    if (result == 0)
        result = ready_page(pdev);
    return abort_on_failure(pdev, result);
}

int job_SendPage(PDEV* pdev)
{
    if (!pdev || aborted(pdev) || !document_open(pdev))
        return -1;
    JobState& state = pdev->job.state;
    // A cover sent alone goes at the first page; the document's pages are dropped.
    if (job_SendsCoverAlone(pdev))
        return begin_job_once(pdev);
    if (!(state.flags & JOB_PAGE_SET_UP)) {
        // A page no mark reached: dropped without trace when blank pages are skipped.
        if (pdev->job.plan.skip_blank_pages)
            return 0;
        if (job_BeginMark(pdev) != 0)
            return -1;
        if (!(state.flags & JOB_PAGE_SET_UP) && job_SetUpPage(pdev) != 0)
            return -1;
    }
    return job_EndPage(pdev);
}

int job_EndPage(PDEV* pdev)
{
    JobState& state = pdev->job.state;
    state.flags &= ~(JOB_PAGE_SET_UP | JOB_REFRESH_GEOMETRY);
    ++state.pages_sent;
    ++state.pages_on_side;
    int result = 0;
    if (state.pages_on_side >= pdev->job.plan.pages_per_sheet)
        result = job_EndSheet(pdev);
    return abort_on_failure(pdev, result);
}

int job_EndSheet(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    if (state.flags & JOB_PAGE_SET_UP)
        return -1;
    int result = 0;
    const JobPlan& plan = pdev->job.plan;
    if (plan.poster && plan.poster_marks) {
        Transform axis{};
        if (lay_OffsetPageTransform(pdev, &axis, 0, 0, pdev->job.placement.document_paper.landscape) != 0 ||
            job_SetAxisDirect(pdev, axis) != 0 || lay_DrawPosterMarks(pdev) != 0)
            result = -1;
    }
    if (number(pdev, FUNC_PAGE_FRAMES)) {
        Transform axis{};
        const int count = state.pages_on_side - (state.overlay_started_page ? 1 : 0);
        if (lay_UnitPageTransform(pdev, &axis) != 0 || job_SetAxisDirect(pdev, axis) != 0 ||
            job_DrawPageFrames(pdev, count) != 0)
            result = -1;
    }
    if (result == 0 && !pdev->job.plan.form_registration && job_DeviceShowPage(pdev) != 0)
        result = -1;
    if (result == 0 && job_DeviceEndPage(pdev) != 0)
        result = -1;
    if (result == 0 && storing_page(pdev) && end_stored_side(pdev) != 0)
        result = -1;
    count_sheet_side(state);
    state.flags &= ~JOB_SHEET_BEGUN;
    return result;
}

int job_CompleteBackSideAtEnd(PDEV* pdev)
{
    return job_NeedsBackSide(pdev, 1) ? complete_back_side(pdev, 1) : 0;
}

int job_FinishDocumentJob(PDEV* pdev)
{
    const JobPlan& plan = pdev->job.plan;
    int result = 0;
    if (plan.back_sheet && !job_SendsCoverAlone(pdev) &&
        (reset_page_graphics(pdev, false) != 0 || emit_blank_page(pdev, plan.back_sheet_tray) != 0))
        result = -1;
    if (finish_engine_job(pdev) != 0)
        result = -1;
    return result;
}

int job_SetOverlay(PDEV* pdev, int overlay_on, int text_on)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    if ((state.flags & (JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN)) !=
        (JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN))
        return -1;
    const JobPlan& plan = pdev->job.plan;
    if (overlay_on && !plan.overlay_first_kind && !plan.overlay_second_kind)
        return -1;
    state.overlay_bracket = overlay_on ? 1 : 0;
    state.text_bracket = text_on ? 1 : 0;
    return 0;
}

int job_EmitBlankPage(PDEV* pdev, SHORT tray)
{
    return emit_blank_page(pdev, tray);
}

int job_ResetPageGraphics(PDEV* pdev, bool force)
{
    return reset_page_graphics(pdev, force);
}

int job_StartEngineJob(PDEV* pdev, WORD destination)
{
    return start_engine_job(pdev, destination);
}

int job_FinishEngineJob(PDEV* pdev)
{
    return finish_engine_job(pdev);
}

int job_ApplyGraphicsMode(PDEV* pdev)
{
    GraphicsStateCache* cache = cache_of(pdev);
    const JobPlan& plan = pdev->job.plan;
    if (gs_SetGraphicsMode(cache, plan.graphics_mode[0], plan.graphics_mode[1]) != 0 ||
        gs_AdjustStroke(cache, 0) != 0)
        return -1;
    return 0;
}

bool job_SendsCoverAlone(const PDEV* pdev)
{
    return pdev && pdev->job.fax.fax_model && pdev->job.fax.cover_only;
}
