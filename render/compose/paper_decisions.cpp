// Paper, tray and duplex decisions: the two paper records from the PDEV's frames, the tray of
// each sheet side, the tracking of tray and paper changes, the duplex permission of tray, paper
// and media type, and the media byte and paper kind of a page start.
#include "render/compose/paper_decisions.h"

#include <cstddef>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "render/base/model_records.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

constexpr DWORD kFlagDefaultSourceFirst = 0x10;  // dmDefaultSource before setting 265
constexpr LONG kSourceLinkOff = 2;               // setting 457: setting 265 alone decides
constexpr WORD kCustomPaperCode = 255;
// Any range mode other than these two allows duplex without a size check.
constexpr BYTE kRangeNoDuplex = 0;
constexpr BYTE kRangeDuplexWithinSizes = 2;
constexpr SHORT kA4Width = 2100, kA4Height = 2970;
constexpr BYTE kPaperKindA4 = 2;
constexpr DWORD kReplayPaperChanged = 0x100;

// The paper records' common head: a paper's first 32 bytes are the same in both records, so
// a document paper becomes the output paper by copying them.
constexpr size_t kPaperHeadBytes = 32;
// Both fields sit in the last four bytes of the copied head, so the document paper's 1 becomes the
// output paper's duplex permission.
static_assert(offsetof(DocumentPaperRecord, one) == 28 && offsetof(OutputPaperRecord, duplex_allowed) == 28);
// Keeps the imposition margins at the same place as the output paper's margins, so the head copy
// carries them over.
static_assert(offsetof(DocumentPaperRecord, imposition_left) == offsetof(OutputPaperRecord, left));

// 1/18432 inch to tenths of a millimetre, in single precision, truncated.
SHORT units_to_tenths(LONG units)
{
    // 9216 is half of 18432, so the truncating cast rounds to nearest for sizes of zero or more:
    // 18432 units, one inch, give 254.
    return static_cast<SHORT>((static_cast<float>(units) * 254.0f + 9216.0f) / 18432.0f);
}

// Only a record of kind 10 has the paper layout, so the cast depends on this test; null covers
// both a missing record and one of another kind.
const DddPaperRecord* model_paper(const PaperFrame& frame)
{
    return frame.paper && frame.paper->kind == 10 ? reinterpret_cast<const DddPaperRecord*>(frame.paper) : nullptr;
}

LONG number(const PDEV* pdev, const void* devmode, WORD id)
{
    return dm_NumberOf(id, devmode, pdev->settings_block);
}

// Clears the flags before reading, so a caller that goes on after a failure does not test
// uninitialised words.
bool read_flags(PDEV* pdev, DWORD flags[3])
{
    flags[0] = flags[1] = flags[2] = 0;
    return ddd_GetModelFlags(pdev->model, flags) == 1;
}

// Whether the model record a pseudo item gives for a value allows duplex: its flag byte, or
// yes when the record cannot be found or read.
bool record_allows_duplex(PDEV* pdev, WORD pseudo_item, WORD value)
{
    if (!pdev->model)
        return true;
    DddRecord* record = nullptr;
    if (ddd_GetSettingValueRecord(DDD_FULL, &pdev->model->primary, &pdev->model->base, pseudo_item, &value, nullptr,
                                  &record, nullptr) != DDD_OK)
        return true;
    BYTE flag = 0;
    const bool allows = ddd_GetKind5Flag(record, &flag) != DDD_GET_DONE || flag != 0;
    // The answer is already held in allows, so the record can be released whether or not its flag
    // was readable.
    ddd_FreeRecordByKind(&record, -1);
    return allows;
}

// Centres the printable area; the added 1 gives an odd remainder to the left and top. Width 2100
// with 2015 printable leaves 85, so left is 43.
void set_margins(SHORT width, SHORT height, SHORT printable_width, SHORT printable_height, SHORT* left, SHORT* top)
{
    *left = static_cast<SHORT>((width - printable_width + 1) / 2);
    *top = static_cast<SHORT>((height - printable_height + 1) / 2);
}

}  // namespace

// The record is built locally and reaches out only on success. An orientation other than 1 or 2
// returns -1 with out and landscape untouched, though custom has been set by then.
int job_ComputePaperGeometry(PDEV* pdev, const void* devmode, DocumentPaperRecord* out, DWORD* landscape,
                             DWORD* custom)
{
    if (!pdev || !devmode || !out || !landscape || !custom)
        return -1;
    const JobPlan& plan = pdev->job.plan;
    const PaperFrame& form = pdev->frame_a;
    const PageFrameMargins& frame = pdev->job.placement.page_frame;
    DocumentPaperRecord r{};
    r.paper_code = frame.paper_code;
    r.width = units_to_tenths(form.width);
    r.height = units_to_tenths(form.height);
    r.printable_width = units_to_tenths(form.right - form.left);
    r.printable_height = units_to_tenths(form.bottom - form.top);
    // A landscape frame is turned back to portrait, 2970 x 2100 becoming 2100 x 2970. This has to
    // precede set_margins, which pairs each size with its printable size.
    if (form.landscape) {
        std::swap(r.width, r.height);
        std::swap(r.printable_width, r.printable_height);
    }
    set_margins(r.width, r.height, r.printable_width, r.printable_height, &r.left_margin, &r.top_margin);
    r.one = 1;
    const DddPaperRecord* paper = model_paper(form);
    *custom = paper && paper->head.id == kCustomPaperCode ? 1 : 0;
    switch (number(pdev, devmode, FUNC_DM_ORIENTATION)) {
    case 1: r.landscape = 0; break;
    case 2: r.landscape = 1; break;
    default: return -1;
    }
    *landscape = r.landscape;
    // Comes before the imposition margins are derived, so that they become 0 as well.
    if (plan.no_margins) {
        r.printable_width = r.width;
        r.printable_height = r.height;
        r.left_margin = r.top_margin = 0;
    }
    r.imposition_left = r.left_margin;
    // The right margin is what remains, so the three parts add up to the width exactly: 2100 -
    // 2015 - 43 = 42.
    r.imposition_right = static_cast<SHORT>(r.width - r.printable_width - r.left_margin);
    r.imposition_top = r.top_margin;
    r.imposition_bottom = static_cast<SHORT>(r.height - r.top_margin - r.printable_height);
    // A page frame whose margins leave no paper between them is not taken.
    if (plan.margins_from_page_frame && frame.left + frame.right < r.width && frame.top + frame.bottom < r.height) {
        // The four margins are taken together or not at all; on a 2100 wide paper left and right
        // may add up to 2099 at most.
        r.imposition_left = frame.left;
        r.imposition_right = frame.right;
        r.imposition_top = frame.top;
        r.imposition_bottom = frame.bottom;
    }
    *out = r;
    return 0;
}

// Writes straight into out. duplex_allowed is set only when the model paper's range can be read,
// so otherwise the value the caller put there stands.
int job_ComputeOutputPaper(PDEV* pdev, const void* devmode, OutputPaperRecord* out)
{
    if (!pdev || !devmode || !out)
        return -1;
    const PaperFrame& form = pdev->frame_b;
    const DddPaperRecord* paper = model_paper(form);
    OutputPaperRecord& r = *out;
    r.paper_code = static_cast<SHORT>(number(pdev, devmode, FUNC_OUTPUT_PAPER));
    // The model paper's own code replaces the "of document" setting. Without a model paper that
    // code remains, and job_FillEnginePageRecord then uses the document paper's sizes.
    if (r.paper_code == kOutputPaperOfDocument && paper)
        r.paper_code = static_cast<SHORT>(paper->head.id);
    r.width = units_to_tenths(form.width);
    r.height = units_to_tenths(form.height);
    r.printable_width = units_to_tenths(form.right - form.left);
    r.printable_height = units_to_tenths(form.bottom - form.top);
    set_margins(r.width, r.height, r.printable_width, r.printable_height, &r.left_margin, &r.top_margin);
    r.zero[0] = r.zero[1] = 0;
    BYTE mode = 0;
    const DddPair* largest = nullptr;
    const DddPair* smallest = nullptr;
    // The limits are inclusive and both dimensions must fit: with limits of 1000 x 1480 and 2970 x
    // 4200, a 2100 x 2970 paper may be duplexed and a 3000 wide one may not.
    if (paper && ddd_GetKind10Range(&paper->head, &mode, &largest, &smallest) == DDD_GET_DONE) {
        if (mode == kRangeNoDuplex)
            r.duplex_allowed = 0;
        else if (mode == kRangeDuplexWithinSizes)
            r.duplex_allowed = r.width >= smallest->width && r.width <= largest->width &&
                               r.height >= smallest->height && r.height <= largest->height;
        else
            r.duplex_allowed = 1;
    }
    if (pdev->job.plan.no_margins) {
        r.printable_width = r.width;
        r.printable_height = r.height;
        r.left_margin = r.top_margin = 0;
    }
    // Right and bottom repeat left and top, even when centring left an odd remainder, unlike the
    // document paper's imposition margins.
    r.left = r.right = r.left_margin;
    r.top = r.bottom = r.top_margin;
    return 0;
}

// Besides choosing a tray it updates the plan's cover mode, first tray and short first part, and
// later sides build on what side 0 left there. A failed flag read returns -1 but still selects a
// tray, as if the flag were clear.
int job_SelectInputTray(PDEV* pdev, const void* devmode, SHORT* tray)
{
    if (!tray)
        return -1;
    *tray = kTrayAutomatic;
    if (!pdev || !devmode)
        return -1;
    JobPlan& plan = pdev->job.plan;
    const JobState& state = pdev->job.state;
    DWORD flags[3];
    const int result = read_flags(pdev, flags) ? 0 : -1;
    SHORT b;
    if (ddd_TestModelFlag(flags, kFlagDefaultSourceFirst) &&
        number(pdev, devmode, FUNC_SOURCE_LINK) != kSourceLinkOff) {
        b = static_cast<SHORT>(number(pdev, devmode, FUNC_DM_DEFAULT_SOURCE));
        // Here the DEVMODE's source defers to the paper source setting, and a cover tray stays in
        // force.
        if (b == kTrayFromFormSource)
            b = static_cast<SHORT>(number(pdev, devmode, FUNC_PAPER_SOURCE));
        else if (plan.cover_mode == 1)
            plan.cover_mode = 0;  // the DEVMODE's own tray overrules the cover tray
    } else {
        b = static_cast<SHORT>(number(pdev, devmode, FUNC_PAPER_SOURCE));
        // The mirrored case: the paper source defers to the DEVMODE's source, which ends cover
        // mode. Only one such step is followed, so the two settings cannot send each other round
        // in a loop.
        if (b == kTrayFromDefaultSource) {
            b = static_cast<SHORT>(number(pdev, devmode, FUNC_DM_DEFAULT_SOURCE));
            if (plan.cover_mode == 1)
                plan.cover_mode = 0;
        }
    }
    const WORD side = state.sheet_sides;
    // Side 0 fixes the tray that booklets and sheets of several pages keep using, so it must be
    // selected before any later side.
    if (side == 0) {
        plan.first_tray = b;
        if (plan.cover_mode == 1)
            plan.short_first_part =
                !job_DuplexAllowed(pdev, &pdev->job.placement.output_paper, plan.cover_tray) ? 1 : 0;
    }
    // A booklet stays on its first tray and returns ahead of the cover handling.
    if (plan.booklet) {
        *tray = plan.first_tray;
        return result;
    }
    // Only sets the starting choice; the cover tray below can still replace it.
    if (pdev->job.placement.pages_per_sheet > 1)
        b = plan.first_tray;
    if (plan.cover_mode == 1) {
        // On one-sided output the cover is side 0 alone. Side 1 clears the cover mode and takes
        // the normal tray, so later calls skip this block.
        if (plan.duplex_sides < 2) {
            if (side == 0)
                b = plan.cover_tray;
            else
                plan.cover_mode = 0;
        } else if (side == 0 || (side == 1 && !plan.short_first_part)) {
            // A two-sided cover takes sides 0 and 1, and side 2 ends it. When the cover tray does
            // not allow duplex, short_first_part is 1 and side 1 already ends it.
            b = plan.cover_tray;
        } else {
            plan.cover_mode = 0;
        }
    }
    *tray = b;
    return result;
}

// Both outputs are only ever raised to 1, so the caller must clear them first.
int job_TrackPageMedia(PDEV* pdev, int* change, int* paper_change)
{
    if (!pdev || !change || !paper_change)
        return -1;
    JobPlan& plan = pdev->job.plan;
    JobState& state = pdev->job.state;
    SheetPlacement& placement = pdev->job.placement;
    const void* devmode = pdev->settings_image;
    int result = 0;
    if (plan.tray_per_page || plan.cover_mode == 1) {
        SHORT t = kTrayAutomatic;
        result = job_SelectInputTray(pdev, devmode, &t);
        // After a failed selection the automatic tray is used, even though job_SelectInputTray may
        // have returned a choice; tracking continues and -1 is reported at the end.
        if (result < 0)
            t = kTrayAutomatic;
        if (t != placement.input_tray) {
            placement.input_tray = t;
            *change = 1;
        }
    }
    if (plan.follow_document_paper) {
        // A custom paper is compared with the previous output paper, any other with the document
        // paper it should follow.
        const bool same = state.custom_paper
                              ? job_SamePaper(&placement.output_paper, &placement.previous_output_paper)
                              : job_SamePaper(&placement.document_paper, &placement.output_paper);
        if (!same) {
            // After this copy the two records compare equal, so the same change is not reported
            // again for the next page.
            if (!state.custom_paper)
                std::memcpy(&placement.output_paper, &placement.document_paper, kPaperHeadBytes);
            // One finished side under a two-sided cover means this is the cover's back. A paper
            // change there returns the tray to automatic if that is what the paper source setting
            // says.
            if (plan.cover_mode == 1 && plan.duplex_sides == 2 && state.sheet_sides == 1) {
                DWORD flags[3];
                if (!read_flags(pdev, flags))
                    result = -1;
                const WORD type = ddd_TestModelFlag(flags, kFlagDefaultSourceFirst) ? VALUE_UINT16 : VALUE_INT16;
                const auto source =
                    static_cast<SHORT>(dm_GetValueOfType(devmode, pdev->settings_block, FUNC_PAPER_SOURCE, type));
                if (source == kTrayAutomatic)
                    placement.input_tray = kTrayAutomatic;
            }
            *change = 1;
            *paper_change = 1;
        }
    }
    if (plan.manual_duplex) {
        OutputPaperRecord& snapshot = state.paper_snapshot;
        // A zero width and height mean no snapshot yet, so the first paper seen becomes the
        // reference for the later ones.
        if (snapshot.width == 0 && snapshot.height == 0) {
            snapshot = placement.output_paper;
        } else if (!job_SamePaper(&placement.output_paper, &snapshot)) {
            // A different paper ends manual duplex; with the plan field cleared, this check does
            // not run again.
            state.replay_passes |= kReplayPaperChanged;
            plan.manual_duplex = 0;
        }
    }
    return result;
}

// Takes either record type because they share their head. Only the first three SHORTs count, so a
// different duplex permission alone is no change; a null on either side is never the same.
int job_SamePaper(const void* a, const void* b)
{
    if (!a || !b)
        return 0;
    SHORT head_a[3], head_b[3];
    std::memcpy(head_a, a, sizeof head_a);
    std::memcpy(head_b, b, sizeof head_b);
    return head_a[0] == head_b[0] && head_a[1] == head_b[1] && head_a[2] == head_b[2];
}

int job_DuplexAllowed(PDEV* pdev, const OutputPaperRecord* paper, SHORT tray)
{
    if (!pdev)
        return 0;
    // The automatic tray is judged by the paper's permission alone, and a missing paper raises no
    // objection.
    if (tray == kTrayAutomatic) {
        if (paper && !paper->duplex_allowed)
            return 0;
    } else if (tray != 0) {
        // For a named tray the tray's own record decides, and the paper's permission is consulted
        // only for the manual tray, which must also pass its media type.
        if (!record_allows_duplex(pdev, FUNC_SOURCE_CLASSES, static_cast<WORD>(tray)))
            return 0;
        if (tray == kTrayManual) {
            if (paper && !paper->duplex_allowed)
                return 0;
            const auto media = static_cast<WORD>(number(pdev, pdev->settings_image, FUNC_SOURCE_MEDIA_TYPE));
            if (!record_allows_duplex(pdev, FUNC_MEDIA_CHOICES, media))
                return 0;
        }
    }
    // Applies to every tray, including 0, which skipped the checks above; media type 0 has no
    // record to ask.
    const auto media_type = static_cast<WORD>(number(pdev, pdev->settings_image, FUNC_OUTPUT_TRAY));
    if (media_type != 0 && !record_allows_duplex(pdev, FUNC_OUTPUT_CLASSES, media_type))
        return 0;
    return 1;
}

int job_NeedsBackSide(PDEV* pdev, int kind)
{
    if (!pdev)
        return 0;
    const JobPlan& plan = pdev->job.plan;
    const SheetPlacement& placement = pdev->job.placement;
    if (plan.duplex_sides != 2)
        return 0;
    // For kind 2 only the cover tray's permission matters; the side, booklet and order are not
    // looked at.
    if (kind == 2)
        return job_DuplexAllowed(pdev, &placement.output_paper, plan.cover_tray);
    // All of these must hold: side 1, a tray and paper that allow duplex, no booklet, and either
    // reverse order or manual duplex.
    return pdev->job.state.side == 1 && job_DuplexAllowed(pdev, &placement.output_paper, placement.input_tray) &&
           !plan.booklet && (plan.reverse_order || plan.manual_duplex);
}

int job_TrayMediaByte(PDEV* pdev, SHORT tray, BYTE* media)
{
    if (!pdev || !media || !pdev->model)
        return -1;
    // Noted before the lookup, so the tray stays in the job state for the stored page start even
    // when no media byte is found.
    pdev->job.state.page_input_tray = tray;
    const WORD value = static_cast<WORD>(tray);
    DddRecord* record = nullptr;
    if (ddd_GetSettingValueRecord(DDD_FULL, &pdev->model->primary, &pdev->model->base, FUNC_SOURCE_CLASSES, &value,
                                  nullptr, &record, nullptr) != DDD_OK)
        return -1;
    WORD code = 0;
    const WORD read = ddd_GetKind5Code(record, &code);
    // Released before the result is tested, so the failing return does not leak the record; the
    // code has already been copied out.
    ddd_FreeRecordByKind(&record, -1);
    if (read != DDD_GET_DONE)
        return -1;
    *media = static_cast<BYTE>(code & 0xFF);
    return 0;
}

int job_PaperKind(PDEV* pdev, const OutputPaperRecord* paper, BYTE* kind, float custom_size[2])
{
    if (!pdev || !paper || !kind || !custom_size)
        return -1;
    const DddPaperRecord* model = model_paper(pdev->frame_b);
    // Without a model paper the size is treated as custom and passed on as it stands.
    WORD code = model ? model->head.id : kCustomPaperCode;
    SHORT width = paper->width, height = paper->height;
    if (model) {
        // Two differing pairs mean a paper with a size range. Only the custom code may have one;
        // with another code the call fails before writing any output.
        const bool range = model->pair_a.width != model->pair_b.width || model->pair_a.height != model->pair_b.height;
        if (range) {
            if (code != kCustomPaperCode)
                return -1;
            // A custom paper of exactly 210 x 297 mm goes out as the standard kind, with size 0
            // like the other fixed papers.
            if (width == kA4Width && height == kA4Height) {
                code = kPaperKindA4;
                width = height = 0;
            }
        } else if (code != kCustomPaperCode) {
            width = height = 0;
        }
    }
    *kind = static_cast<BYTE>(code);
    // Tenths become millimetres, 2159 giving 215.9; the page start's tenths_of rounds this back to
    // 2159.
    custom_size[0] = static_cast<float>(width) / 10.0f;
    custom_size[1] = static_cast<float>(height) / 10.0f;
    return 0;
}
