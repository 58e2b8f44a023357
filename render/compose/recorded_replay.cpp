// The end-of-document and end-of-side replays of recorded pages.
#include "render/compose/recorded_replay.h"

#include "platform/win32/heap.h"
#include "render/compose/booklet_layout.h"
#include "render/compose/form_file.h"
#include "render/compose/imposition.h"
#include "render/compose/job_sequence_steps.h"
#include "render/compose/page_replay.h"
#include "render/compose/paper_decisions.h"
#include "render/compose/poster_layout.h"
#include "render/device/cell_grid.h"
#include "render/device/graphics_state.h"
#include "render/device/page_store.h"
#include "render/pdev.h"

namespace {

// Replays stored pages in the order the finished document needs. job_ReplayRecordedPages runs the
// passes and copies and hands the page range to job_ReplayInOrder or job_RunBooklet; the latter
// cuts it into parts for job_ReplayBookletSheets, which pairs two pages on a sheet side. The pass
// bits in the job state choose which half of a manual duplex job is sent, and the counting bit
// lets job_CountSide2Start walk the same path without replaying a page. The page store must be
// open for the document and booklet runs.
constexpr int kAxisX = 1, kAxisY = 0;
constexpr int kManualDivision = 2, kAutomaticDivision = 1;
constexpr int kMostBookletParts = 0x4000;

int fixed_colour(const PDEV* pdev)
{
    return pdev->job.plan.colour_mode != 0 ? 1 : 0;
}

bool counting(const PDEV* pdev)
{
    return (pdev->job.state.replay_passes & REPLAY_PASS_COUNTING) != 0;
}

bool first_pass(const PDEV* pdev)
{
    return (pdev->job.state.replay_passes & REPLAY_PASS_FIRST) != 0;
}

bool recording(const PDEV* pdev)
{
    return (pdev->job.state.page_store & STORE_OPEN) != 0;
}

WORD last_recorded(const PDEV* pdev)
{
    const JobState& state = pdev->job.state;
    return static_cast<WORD>(state.first_recorded_page + state.recorded_pages - 1);
}

int replay_sheet_side(PDEV* pdev, WORD page)
{
    if (pdev->job.plan.poster)
        return job_ReplayPosterPage(pdev, page);
    return job_ReplayStoredPages(pdev, page, REPLAY_PAGE_START, nullptr, kNoStoredPage, fixed_colour(pdev),
                                 kNoMediaOverride);
}

// The transform of booklet page `page` in slot `slot` of its sheet side.
int booklet_slot_axis(PDEV* pdev, WORD page, int slot, Transform* axis)
{
    // The page's own paper is read into a copy, so the live placement stays as it is for the pages
    // that follow; the binding still comes from the live one.
    SheetPlacement copy = pdev->job.placement;
    if (job_GetPageSlot(pdev, page, &copy) != 0)
        return -1;
    BookletSlotParams params{};
    if (job_BookletSlotParameters(&params, &pdev->job.plan, &copy, slot == 1 ? 1 : 0,
                                  pdev->job.placement.binding == 2 ? 1 : 0, page) != 0)
        return -1;
    return lay_BookletSlotTransform(&params, axis);
}

// The tray of a blank booklet side: the document's first tray, the current one while that is
// not known.
SHORT blank_side_tray(const PDEV* pdev)
{
    const SHORT tray = pdev->job.plan.first_tray;
    return tray > 0 ? tray : pdev->job.placement.input_tray;
}

// Prints one side from its two slots: both blank, one page that opens and closes the side by
// itself, or two pages that share it. The transforms are worked out before a page is replayed, so
// a failure there leaves no side half sent.
int replay_booklet_side(PDEV* pdev, WORD first, WORD last, WORD side, int order, SHORT media)
{
    const JobPlan& plan = pdev->job.plan;
    const DWORD binding = pdev->job.placement.binding;
    const int p0 = lay_BookletSlotPage(first, last, side, binding, 0, order, plan.short_first_part);
    const int p1 = lay_BookletSlotPage(first, last, side, binding, 1, order, plan.short_first_part);
    if (p0 == -1 || p1 == -1)
        return -1;
    // An entirely blank side is printed only in order 0; in order 1 it is dropped and counts as
    // success.
    if (p0 == kBookletBlankSlot && p1 == kBookletBlankSlot)
        return order == 0 ? job_EmitBlankPage(pdev, blank_side_tray(pdev)) : 0;
    const int colour = fixed_colour(pdev);
    if (p0 == kBookletBlankSlot || p1 == kBookletBlankSlot) {
        const int slot = p0 == kBookletBlankSlot ? 1 : 0;
        const WORD page = static_cast<WORD>(slot ? p1 : p0);
        Transform axis{};
        if (booklet_slot_axis(pdev, page, slot, &axis) != 0)
            return -1;
        return job_ReplayStoredPages(pdev, page, REPLAY_PAGE_START | REPLAY_SHOW_PAGE | REPLAY_END_PAGE | REPLAY_TRANSFORM,
                                     &axis, kNoStoredPage, colour, media);
    }
    // The higher page starts the side, the lower one shows and ends it.
    const int high_slot = p0 > p1 ? 0 : 1;
    const WORD high = static_cast<WORD>(p0 > p1 ? p0 : p1), low = static_cast<WORD>(p0 > p1 ? p1 : p0);
    Transform high_axis{}, low_axis{};
    if (booklet_slot_axis(pdev, high, high_slot, &high_axis) != 0 ||
        booklet_slot_axis(pdev, low, 1 - high_slot, &low_axis) != 0)
        return -1;
    int result = job_ReplayStoredPages(pdev, high, REPLAY_PAGE_START | REPLAY_TRANSFORM, &high_axis, low, colour, media);
    // Replayed even when the first page failed, because this call carries the flags that show and
    // end the side.
    result |= job_ReplayStoredPages(pdev, low, REPLAY_SHOW_PAGE | REPLAY_END_PAGE | REPLAY_TRANSFORM, &low_axis, high,
                                    colour, media);
    return result ? -1 : 0;
}

float x_dots(const SheetPlacement* p, LONG tenths)
{
    return lay_ToDotsF(p, tenths, kAxisX);
}

float y_dots(const SheetPlacement* p, LONG tenths)
{
    return lay_ToDotsF(p, tenths, kAxisY);
}

// Swaps an alignment code for its mirror image: 0 with 3 and 1 with 2 under nup_landscape,
// otherwise 0 with 1 and 2 with 3, while 4 stays. The code indexes the tables directly, so it must
// not exceed 4.
DWORD mirrored_alignment(DWORD code, bool nup_landscape)
{
    static const DWORD kAcross[5] = {3, 2, 1, 0, 4};
    static const DWORD kAlong[5] = {1, 0, 3, 2, 4};
    return nup_landscape ? kAcross[code] : kAlong[code];
}

}  // namespace

int job_ReplayPosterPage(PDEV* pdev, WORD page)
{
    if (!pdev)
        return -1;
    SheetPlacement copy = pdev->job.placement;
    CellGrid tiles{};
    if (job_GetPageSlot(pdev, page, &copy) != 0 || lay_PosterTiles(&copy, &tiles, pdev) != 0)
        return -1;
    const int count = tiles.columns * tiles.rows;
    const bool reverse = pdev->job.plan.reverse_order != 0;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        // A grid of 2 by 3 tiles runs from 0 to 5, or from 5 to 0 in reverse order. A tile that
        // fails is noted and the others are still replayed.
        const WORD tile = static_cast<WORD>(reverse ? count - 1 - i : i);
        Transform axis{};
        if (geo_PlaceCell(axis.m, &tiles, tile) != 0 ||
            job_ReplayStoredPages(pdev, page, REPLAY_PAGE_START | REPLAY_TRANSFORM, &axis, kNoStoredPage,
                                  fixed_colour(pdev), kNoMediaOverride) != 0)
            result = -1;
    }
    if (gs_ResetPage(pdev->objects.graphics_state) != 0)
        return -1;
    return result;
}

// Pages 1 to 6 go out as 6, 4, 2 in the first pass and 1, 3, 5 in the second. The counting pass
// just adds 6 to the counter, which job_CountSide2Start halves later.
int job_ManualDuplexOrder(PDEV* pdev, WORD first, WORD last)
{
    if (!pdev || last < first)
        return -1;
    JobState& state = pdev->job.state;
    const int n = last - first + 1, half = n / 2;
    if (counting(pdev)) {
        state.side2_start_counter = static_cast<SHORT>(state.side2_start_counter + n);
        return 0;
    }
    int result = 0;
    for (int k = 0; k < half; ++k) {
        const int position = first_pass(pdev) ? last - 2 * k : first + 2 * k;
        if (replay_sheet_side(pdev, static_cast<WORD>(position)) != 0)
            result = -1;
    }
    return result;
}

int job_ReplayInOrder(PDEV* pdev, WORD first, WORD last)
{
    if (!pdev || last < first)
        return -1;
    const JobPlan& plan = pdev->job.plan;
    if (plan.manual_duplex)
        return job_ManualDuplexOrder(pdev, first, last);
    int result = 0;
    // The int counter can pass a last page of 65535, where a WORD would wrap to 0 and the loop
    // would not end.
    for (int i = first; i <= last; ++i) {
        const WORD page = static_cast<WORD>(plan.reverse_order ? last - (i - first) : i);
        if (replay_sheet_side(pdev, page) != 0)
            result = -1;
    }
    return result;
}

// Converts tenths of a millimetre to dots and turns margins and sizes into edges: a left margin of
// 50 and a printable width of 2000 put the right edge at 2050 tenths. The placement passed in must
// already hold this page's paper, as booklet_slot_axis arranges.
int job_BookletSlotParameters(BookletSlotParams* out, const JobPlan* plan, const SheetPlacement* p, DWORD slot,
                              DWORD turn, WORD page)
{
    if (!out || !plan || !p)
        return -1;
    BookletSlotParams s{};
    const DocumentPaperRecord& doc = p->document_paper;
    const OutputPaperRecord& sheet = p->output_paper;
    s.page_width = x_dots(p, doc.width);
    s.page_height = y_dots(p, doc.height);
    s.page_left = x_dots(p, doc.left_margin);
    s.page_right = x_dots(p, doc.left_margin + doc.printable_width);
    s.page_bottom = y_dots(p, doc.top_margin);
    s.page_top = y_dots(p, doc.top_margin + doc.printable_height);
    s.landscape = doc.landscape;
    s.sheet_width = x_dots(p, sheet.width);
    s.sheet_height = y_dots(p, sheet.height);
    s.sheet_left = x_dots(p, sheet.left_margin);
    s.sheet_right = x_dots(p, sheet.left_margin + sheet.printable_width);
    s.sheet_bottom = y_dots(p, sheet.top_margin);
    s.sheet_top = y_dots(p, sheet.top_margin + sheet.printable_height);
    s.scaling = 0;
    s.nup_landscape = p->nup_landscape;
    // On a landscape page the imposition margins swap conversion axes, left and right using the
    // vertical one; this shows only where the two resolutions differ.
    if (!doc.landscape) {
        s.margin_left = x_dots(p, doc.imposition_left);
        s.margin_right = x_dots(p, doc.imposition_right);
        s.margin_top = y_dots(p, doc.imposition_top);
        s.margin_bottom = y_dots(p, doc.imposition_bottom);
    } else {
        s.margin_left = y_dots(p, doc.imposition_left);
        s.margin_right = y_dots(p, doc.imposition_right);
        s.margin_top = x_dots(p, doc.imposition_top);
        s.margin_bottom = x_dots(p, doc.imposition_bottom);
    }
    // Clamped before the mirroring below, which uses the value as a table index. On an odd page
    // code 0 then becomes 1, or 3 under nup_landscape.
    s.alignment = p->class_d <= 4 ? p->class_d : 4;
    if (page & 1)
        s.alignment = mirrored_alignment(s.alignment, p->nup_landscape != 0);
    s.x_resolution = p->x_resolution;
    s.y_resolution = p->y_resolution;
    s.option_value = x_dots(p, p->booklet_option_value);
    s.slot = slot;
    s.turn = turn;
    s.class_a = p->class_a;
    s.option_flag = p->booklet_option_flag;
    s.class_e = p->class_e;
    s.class_e_values[0] = x_dots(p, p->class_e_values[0]);
    s.class_e_values[1] = x_dots(p, p->class_e_values[1]);
    *out = s;
    return 0;
}

int job_ReplayBookletSheets(PDEV* pdev, WORD first, WORD last)
{
    if (!pdev || !(pdev->job.state.flags & JOB_STARTED) || last < first)
        return -1;
    JobState& state = pdev->job.state;
    const JobPlan& plan = pdev->job.plan;
    if (state.recorded_pages == 0)
        return 0;
    const int sides = lay_BookletSideCount(first, last, plan.short_first_part);
    if (sides < 1)
        return -1;
    if (plan.manual_duplex) {
        // Added rather than set, because job_RunBooklet may come here once for each part. The
        // counting pass ends here, before a page is replayed.
        state.side2_start_counter = static_cast<SHORT>(state.side2_start_counter + sides);
        if (counting(pdev))
            return 0;
    }
    // Each of the two settings flips the order, so both set gives 1, the same as neither.
    const int order = (plan.booklet_slot_order ? 0 : 1) ^ (plan.reverse_order ? 1 : 0);
    int result = 0;
    for (int e = 0; e < sides && result == 0; ++e) {
        int visit = e;
        if (plan.manual_duplex) {
            // With 4 sides the visits are 3, 1, 0, 2. The first pass takes the odd ones from the
            // end, the second the even ones from the start, and the parity test drops the other
            // half.
            visit = e < sides / 2 ? sides - 2 * e - 1 : (e - sides / 2) * 2;
            const bool odd = (visit & 1) != 0;
            if (odd != first_pass(pdev))
                continue;
        }
        state.side = static_cast<WORD>(visit & 1);
        // Set afresh for each side so that the cover's medium does not reach the inner ones. The
        // cover medium goes to the side holding the first page of this range and, unless the plan
        // has a short first part, to the one holding the second; a divided booklet thus gets a
        // cover for each part.
        SHORT media = kNoMediaOverride;
        if (plan.cover_mode == 1) {
            const WORD cover_page = static_cast<WORD>(first);
            for (int slot = 0; slot < 2; ++slot) {
                const int page = lay_BookletSlotPage(first, last, static_cast<WORD>(visit), pdev->job.placement.binding,
                                                     slot, order, plan.short_first_part);
                if (page == cover_page || (!plan.short_first_part && page == cover_page + 1)) {
                    BYTE byte = 0;
                    if (job_TrayMediaByte(pdev, plan.cover_tray, &byte) != 0)
                        return -1;
                    media = byte;
                }
            }
        }
        if (replay_booklet_side(pdev, first, last, static_cast<WORD>(visit), order, media) != 0)
            result = -1;
    }
    if (gs_ResetPage(pdev->objects.graphics_state) != 0)
        result = -1;
    return result;
}

// Manual division needs record_every_page, and either kind of division needs a size above 0;
// otherwise all recorded pages form one booklet.
int job_RunBooklet(PDEV* pdev)
{
    if (!pdev || !recording(pdev) || !(pdev->job.state.flags & JOB_STARTED))
        return -1;
    const JobState& state = pdev->job.state;
    const JobPlan& plan = pdev->job.plan;
    const int n = state.recorded_pages;
    if (n == 0)
        return 0;
    const WORD first = state.first_recorded_page, last = last_recorded(pdev);
    // The first manual duplex pass sends its sides from the end, so the parts have to run
    // backwards too.
    const bool backwards = plan.reverse_order || first_pass(pdev);
    if (plan.record_every_page && plan.booklet_division == kManualDivision && plan.division_size > 0) {
        const int b = 4 * plan.division_size;
        const bool short_first = plan.short_first_part != 0;
        // A short first part moves every later part two pages earlier: the parts end at the last page.
        const int parts = short_first ? (n + 2 + b - 1) / b : (n + b - 1) / b;
        int result = 0;
        for (int k = 0; k < parts; ++k) {
            const int i = backwards ? parts - 1 - k : k;
            // A folded sheet holds four pages, so a division size of 2 makes b 8. With 14 pages
            // and a short first part there are (14 + 2 + 7) / 8 = 2 parts, at page offsets 0 to 5
            // and 6 to 13.
            const int start = first + i * b - (i > 0 && short_first ? 2 : 0);
            int end = i == 0 && short_first ? first + b - 3 : start + b - 1;
            if (i == parts - 1 || end > last)
                end = last;
            if (end < start)
                return -1;
            if (job_ReplayBookletSheets(pdev, static_cast<WORD>(start), static_cast<WORD>(end)) != 0)
                result = -1;
        }
        return result;
    }
    if (plan.booklet_division == kAutomaticDivision && plan.division_size > 0) {
        // Called without a buffer first to learn the number of parts, then again to fill the
        // ranges. The direction goes into the split, so the loop below runs forward either way.
        const int parts = lay_SplitBooklet(static_cast<WORD>(n), backwards ? 1 : 0, static_cast<WORD>(plan.division_size),
                                           nullptr);
        if (parts < 1 || parts > kMostBookletParts)
            return -1;
        BookletRange* ranges = static_cast<BookletRange*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(BookletRange) * parts));
        if (!ranges)
            return -1;
        int result = lay_SplitBooklet(static_cast<WORD>(n), backwards ? 1 : 0, static_cast<WORD>(plan.division_size),
                                      ranges);
        // The ranges are offsets from the first recorded page. A failure stops the loop, but the
        // heap block is still freed after it.
        for (int i = 0; result == 0 && i < parts; ++i)
            if (job_ReplayBookletSheets(pdev, static_cast<WORD>(first + ranges[i].first),
                                        static_cast<WORD>(first + ranges[i].last)) != 0)
                result = -1;
        HeapFree(pdev->heap, 0, ranges);
        return result;
    }
    return job_ReplayBookletSheets(pdev, first, last);
}

int job_ReplayCompleteBookletPart(PDEV* pdev)
{
    if (!pdev)
        return -1;
    const JobState& state = pdev->job.state;
    const JobPlan& plan = pdev->job.plan;
    if (state.recorded_pages == 0 ||
        lay_BookletPartComplete(state.first_recorded_page, last_recorded(pdev), static_cast<WORD>(plan.division_size),
                                plan.short_first_part) != BOOKLET_PART_COMPLETE)
        return 0;
    // The replay needs the stored pages, so the store is closed only afterwards, and also when the
    // replay failed.
    int result = job_ReplayBookletSheets(pdev, state.first_recorded_page, last_recorded(pdev));
    if (job_ClosePageStore(pdev) != 0)
        result = -1;
    return result;
}

// Passes enclose copies: with two copies in manual duplex, the first pass of both goes out before
// the second pass of either. A failed step is noted in the result and the remaining steps still
// run.
int job_ReplayRecordedPages(PDEV* pdev)
{
    if (!pdev || !recording(pdev))
        return -1;
    JobState& state = pdev->job.state;
    const JobPlan& plan = pdev->job.plan;
    const int copies = plan.driver_collates && plan.copies > 1 ? plan.copies : 1;
    const int passes = plan.manual_duplex ? 2 : 1;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    const LONG saved = gs_SetStateWord(cache, 0);
    gs_SetStateWord(cache, saved);  // kept as it was; put back after the replays, which change it
    const DWORD kept = state.replay_passes & ~(REPLAY_PASS_FIRST | REPLAY_PASS_SECOND);
    int result = 0;
    for (int pass = 0; pass < passes; ++pass) {
        state.replay_passes = kept | (passes == 2 ? (pass == 0 ? REPLAY_PASS_FIRST : REPLAY_PASS_SECOND) : 0);
        for (int copy = 0; copy < copies; ++copy) {
            // In reverse order the back sheet leads each copy and the cover ends it; forward it is
            // the other way round. Cover mode 2 is a separate blank page here, while mode 1 only
            // changes the medium inside job_ReplayBookletSheets.
            if (plan.reverse_order && plan.back_sheet &&
                (job_ResetPageGraphics(pdev, false) != 0 || job_EmitBlankPage(pdev, plan.back_sheet_tray) != 0))
                result = -1;
            if (!plan.reverse_order && plan.cover_mode == 2 && job_EmitBlankPage(pdev, plan.cover_tray) != 0)
                result = -1;
            const int pages = plan.booklet ? job_RunBooklet(pdev)
                                           : job_ReplayInOrder(pdev, state.first_recorded_page, last_recorded(pdev));
            if (pages != 0)
                result = -1;
            if (plan.reverse_order && plan.cover_mode == 2 && job_EmitBlankPage(pdev, plan.cover_tray) != 0)
                result = -1;
            if (!plan.reverse_order && plan.back_sheet &&
                (job_ResetPageGraphics(pdev, false) != 0 || job_EmitBlankPage(pdev, plan.back_sheet_tray) != 0))
                result = -1;
        }
    }
    state.replay_passes = kept;
    gs_SetStateWord(cache, saved);
    return result;
}

// Runs the normal replay path with the counting bit set, then puts the pass bits back. Two sides
// make a sheet, so 6 pages in 2 copies collated by the driver give 2 * (6 / 2) = 6. Without manual
// duplex the answer is 0.
int job_CountSide2Start(PDEV* pdev)
{
    if (!pdev || !pdev->job.plan.manual_duplex)
        return 0;
    JobState& state = pdev->job.state;
    const JobPlan& plan = pdev->job.plan;
    const DWORD kept = state.replay_passes;
    state.replay_passes |= REPLAY_PASS_COUNTING;
    state.side2_start_counter = 0;
    if (state.recorded_pages > 0) {
        if (plan.booklet)
            job_RunBooklet(pdev);
        else
            job_ReplayInOrder(pdev, state.first_recorded_page, last_recorded(pdev));
    }
    state.replay_passes = kept;
    state.paper_snapshot = OutputPaperRecord{};
    const int copies = plan.driver_collates && plan.copies > 1 ? plan.copies : 1;
    return copies * (state.side2_start_counter / 2);
}

// The form file is opened before the engine job starts, so a file that cannot be opened ends the
// call with no job begun. A failed start skips the page but still runs job_FinishEngineJob, and
// the file is ended only if opening it returned 1.
int job_FinishFormRegistration(PDEV* pdev)
{
    if (!pdev)
        return -1;
    const JobState& state = pdev->job.state;
    const bool with_file = !pdev->job.plan.form_file_suppressed;
    int result = job_EndStoredPageIfOpen(pdev);
    int opened = 1;
    if (with_file) {
        opened = job_OpenFormFile(pdev);
        if (opened < 0)
            return -1;
    }
    if (job_StartEngineJob(pdev, 0) != 0)
        result = -1;
    if (result == 0 && state.recorded_pages > 0 &&
        job_ReplayStoredPages(pdev, state.first_recorded_page, REPLAY_PAGE_START, nullptr, kNoStoredPage,
                              fixed_colour(pdev), kNoMediaOverride) != 0)
        result = -1;
    if (job_FinishEngineJob(pdev) != 0)
        result = -1;
    if (with_file && opened == 1 && job_EndFormFile(pdev) != 0)
        result = -1;
    return result;
}
