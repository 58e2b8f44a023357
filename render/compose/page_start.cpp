// Page start and device page steps: the engine's page records, the stored page-start block, and
// the axis, show, end and end-job steps, stored or sent by the page store's state.
#include "render/compose/page_start.h"

#include <cstring>

#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/byte_order.h"
#include "render/compose/imposition.h"
#include "render/compose/job_info_comment.h"
#include "render/compose/paper_decisions.h"
#include "render/device/device_channel.h"
#include "render/device/engine_binding.h"
#include "render/device/graphics_state.h"
#include "render/device/page_store.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

// All three bits are needed before job_SetAxis does anything, whereas page start, show page and
// end page ask for JOB_STARTED alone.
constexpr DWORD kJobOpen = JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN;
// Page-store states under which a step is stored instead of sent.
constexpr DWORD kStoringPageStart = STORE_OPEN | STORE_PAGE_OPEN | STORE_PAGE_START;
// Each mask joins the open store and open page with the bit of one step, so clearing that step's
// bit sends the step directly while the others go on being stored.
constexpr DWORD kStoringShowPage = STORE_OPEN | STORE_PAGE_OPEN | STORE_SHOW_PAGE;
constexpr DWORD kStoringEndPage = STORE_OPEN | STORE_PAGE_OPEN | STORE_END_PAGE;
constexpr DWORD kStoringAxis = STORE_OPEN | STORE_PAGE_OPEN | STORE_AXIS;
constexpr DWORD kFlagTurnedFeed = 0xFFFF0000u + 61;
constexpr WORD kColourKindByte = 54;  // of the engine's colour block: 4 for a monochrome page
constexpr SHORT kTurnUpright = 1, kTurnAcross = 3;

// True only when every bit asked for is set; a partly matching store state counts as not storing.
bool has(DWORD state, DWORD bits)
{
    return (state & bits) == bits;
}

bool job_started(const PDEV* pdev)
{
    return (pdev->job.state.flags & JOB_STARTED) != 0;
}

// Float of a millimetre size in tenths, rounded.
LONG tenths_of(float millimetres)
{
    // The added half makes the truncating cast round to nearest, for sizes of zero or more: 215.9
    // mm gives 2159.
    return static_cast<LONG>(millimetres * 10.0f + 0.5f);
}

float to_dots(LONG tenths, LONG resolution)
{
    // An inch has 254 tenths of a millimetre, so 2100 tenths at 600 dpi give about 4960.6 dots;
    // the fraction is kept.
    return static_cast<float>(tenths) * static_cast<float>(resolution) / 254.0f;
}

// The extension's turn value: 3 where a model of flag 61 gets the paper turned against the page.
SHORT page_turn(PDEV* pdev, int feed)
{
    // Without the model flag the answer is upright, whatever the feed, booklet or slot rotation.
    if (!ddd_HasModelFlag(pdev->model, kFlagTurnedFeed))
        return kTurnUpright;
    const SheetPlacement& s = pdev->job.placement;
    const bool booklet = pdev->job.plan.booklet != 0;
    // The orientation setting counts from 1 and the feed flag from 0, so feed 0 agrees with
    // orientation 1, and q is true when they disagree.
    const bool q = dm_NumberOf(FUNC_DM_ORIENTATION, pdev->settings_image, pdev->settings_block) != feed + 1;
    // With one page per sheet q decides and a booklet inverts it: orientation 2 on feed 0 gives 3,
    // but 1 in a booklet. With several pages the feed is compared with the slot rotation instead,
    // and q matters only for a booklet.
    const bool across = s.pages_per_sheet == 1 ? (booklet ? !q : q)
                                               : (feed != static_cast<int>(s.rotate_slots)) || (booklet && !q);
    return across ? kTurnAcross : kTurnUpright;
}

// Narrows the channel's result to 0 or -1, so that job_StartPage can OR it with another result.
int store_block(PDEV* pdev, WORD kind, WORD length, const void* payload)
{
    return chan_WriteBlock(pdev->channel, kind, length, payload) < 0 ? -1 : 0;
}

// Show page or end page: a block without payload while the step is a recorded part of the page
// being stored, else sent.
int device_step(PDEV* pdev, DWORD storing, WORD block, int (*send)(GraphicsStateCache*))
{
    // Checked ahead of the store state, so before the job start the step is neither stored nor
    // sent.
    if (!pdev || !job_started(pdev))
        return -1;
    if (has(pdev->job.state.page_store, storing))
        return store_block(pdev, block, 0, nullptr);
    return send(pdev->objects.graphics_state) == 0 ? 0 : -1;
}

}  // namespace

// The offsets written here must match those job_DecodePageStart reads; change both together.
void job_EncodePageStart(const PageStartValues& v, BYTE payload[kPageStartPayloadBytes])
{
    // Bytes 3, 38-39, 46-47 and 54-55 are not written below, so this clearing is what gives them a
    // defined value.
    std::memset(payload, 0, kPageStartPayloadBytes);
    payload[0] = v.colour_class;
    payload[1] = v.media;
    payload[2] = v.paper_kind;
    DWORD bits = 0;
    for (int i = 0; i < 2; ++i) {
        // Copies the float's bit pattern, where a cast would turn 215.9 into 215; store32 then
        // fixes the byte order.
        std::memcpy(&bits, &v.custom_size[i], 4);
        store32(payload + 4 + 4 * i, bits);
    }
    const OutputPaperRecord& r = v.output_paper;
    // The order in this list is the layout: entry i lands at byte 12 + 2 * i, so left, entry 9, is
    // at 30. Moving an entry shifts what the decoder reads.
    const SHORT fields[] = {r.paper_code,  r.width, r.height, r.printable_width, r.printable_height, r.left_margin,
                            r.top_margin,  r.zero[0], r.zero[1], r.left, r.right, r.top, r.bottom};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        store16(payload + 12 + 2 * i, static_cast<WORD>(fields[i]));
    store32(payload + 12 + 28, r.duplex_allowed);
    store16(payload + 44, static_cast<WORD>(v.input_tray));
    store32(payload + 48, v.start_kind);
    store16(payload + 52, v.side);
}

// Reads all 56 bytes without a length to check, so the caller must hold a whole payload.
void job_DecodePageStart(const BYTE payload[kPageStartPayloadBytes], PageStartValues* v)
{
    *v = PageStartValues{};
    v->colour_class = payload[0];
    v->media = payload[1];
    v->paper_kind = payload[2];
    for (int i = 0; i < 2; ++i) {
        const DWORD bits = load32(payload + 4 + 4 * i);
        std::memcpy(&v->custom_size[i], &bits, 4);
    }
    OutputPaperRecord& r = v->output_paper;
    // Same order as the list in job_EncodePageStart, as pointers so that each value is written
    // back to its field.
    SHORT* fields[] = {&r.paper_code, &r.width, &r.height, &r.printable_width, &r.printable_height, &r.left_margin,
                       &r.top_margin, &r.zero[0], &r.zero[1], &r.left, &r.right, &r.top, &r.bottom};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        *fields[i] = static_cast<SHORT>(load16(payload + 12 + 2 * i));
    r.duplex_allowed = load32(payload + 12 + 28);
    v->input_tray = static_cast<SHORT>(load16(payload + 44));
    v->start_kind = load32(payload + 48);
    v->side = load16(payload + 52);
}

// Both records are built in locals and copied to the engine state at the end; with a missing
// argument or engine state it returns before touching anything.
int job_FillEnginePageRecord(PDEV* pdev, BYTE colour_class, BYTE media, BYTE paper_kind, const float custom_size[2],
                             DWORD start_kind)
{
    HbEngineState* engine = pdev && pdev->channel ? pdev->channel->engine : nullptr;
    if (!engine || !engine->job_info || !custom_size)
        return -1;
    const SheetPlacement& s = pdev->job.placement;
    const JobPlan& plan = pdev->job.plan;
    // The document's paper while the output paper is the document's.
    const bool of_document = s.output_paper.paper_code == kOutputPaperOfDocument;
    const SHORT width = of_document ? s.document_paper.width : s.output_paper.width;
    const SHORT height = of_document ? s.document_paper.height : s.output_paper.height;
    const SHORT printable_width = of_document ? s.document_paper.printable_width : s.output_paper.printable_width;
    const SHORT printable_height = of_document ? s.document_paper.printable_height : s.output_paper.printable_height;
    const SHORT left = of_document ? s.document_paper.left_margin : s.output_paper.left_margin;
    const SHORT top = of_document ? s.document_paper.top_margin : s.output_paper.top_margin;
    const LONG x_dpi = engine->job_info->x_resolution, y_dpi = engine->job_info->y_resolution;

    // Zeroed first, so fields set only under a condition, such as the custom size and the duplex
    // side, read 0 otherwise.
    HbPageRecord r{};
    r.size = sizeof r;
    const int feed = lay_PaperFeedFlag(pdev, &s);
    r.paper_feed = static_cast<SHORT>(feed);
    r.paper_kind = paper_kind;
    r.left_margin = to_dots(left, x_dpi);
    r.top_margin = to_dots(top, y_dpi);
    if (paper_kind == kPaperKindCustom) {
        r.custom_width = static_cast<DWORD>(tenths_of(custom_size[0]));
        r.custom_height = static_cast<DWORD>(tenths_of(custom_size[1]));
        r.custom = 2;
    }
    r.media = media;
    r.media_type = static_cast<SHORT>(dm_GetEffectiveValue(pdev->settings_image, pdev->settings_block, FUNC_OUTPUT_TRAY, 0));
    r.blank_side = start_kind == 0 ? 1 : 0;
    // An odd side number is side 2 of the sheet and an even one side 1; without duplex or booklet
    // the field stays 0.
    if (s.duplex_kind == 1 || s.duplex_kind == 2 || plan.booklet)
        r.duplex_side = (pdev->job.state.side & 1) ? 2 : 1;
    r.printable_width = to_dots(printable_width, x_dpi);
    r.printable_height = to_dots(printable_height, y_dpi);

    HbPageExtension x{};
    x.size = sizeof x;
    // The colour mode setting is asked first, so a value of 1 makes the page monochrome even when
    // its colour class says otherwise.
    if (dm_NumberOf(FUNC_COLOR_MODE, pdev->settings_image, pdev->settings_block) == 1) {
        x.colour = HB_PAGE_MONOCHROME;
    } else if (colour_class == 1) {
        x.colour = HB_PAGE_MONOCHROME;
        if (engine->color_block)
            reinterpret_cast<BYTE*>(engine->color_block)[kColourKindByte] = 4;
    } else {
        x.colour = HB_PAGE_COLOUR;
    }
    x.paper_width = static_cast<SHORT>(hbl_ScaleRoundF(width, x_dpi, 254, &x.paper_width_dots));
    x.paper_height = static_cast<SHORT>(hbl_ScaleRoundF(height, y_dpi, 254, &x.paper_height_dots));
    x.turn = page_turn(pdev, feed);

    engine->page_record = r;
    engine->page_extension = x;
    // The engine state takes these margins in tenths of a millimetre, while the page record above
    // holds them in dots.
    engine->left_margin = left;
    engine->top_margin = top;
    return 0;
}

int job_StartEnginePage(PDEV* pdev, BYTE colour_class, BYTE media, BYTE paper_kind, const float custom_size[2])
{
    if (!pdev || !custom_size)
        return -1;
    int result = gs_StartPage(pdev->objects.graphics_state, colour_class, media, paper_kind,
                              tenths_of(custom_size[0]), tenths_of(custom_size[1])) != 0
                     ? -1
                     : 0;
    // Runs even when the engine page failed to start; a -1 already in the result has all bits set,
    // so the OR cannot lose it.
    result |= jic_AddPage(pdev, paper_kind == kPaperKindCustom);
    return result;
}

int job_StartPage(PDEV* pdev, BYTE colour_class, BYTE media, BYTE paper_kind, const float custom_size[2])
{
    if (!pdev || !custom_size || !job_started(pdev))
        return -1;
    const JobState& state = pdev->job.state;
    // The engine's records are filled whether the page start is then stored or sent. A failure
    // here does not stop that step but keeps the result at -1.
    int result = job_FillEnginePageRecord(pdev, colour_class, media, paper_kind, custom_size, state.page_start_kind);
    if (has(state.page_store, kStoringPageStart)) {
        // Tray, start kind and side are captured from the job state now, so the block carries them
        // itself. job_TrayMediaByte sets that tray and therefore has to run before the page start.
        const PageStartValues values{colour_class,   media, paper_kind, {custom_size[0], custom_size[1]},
                                     pdev->job.placement.output_paper, state.page_input_tray, state.page_start_kind,
                                     state.side};
        BYTE payload[kPageStartPayloadBytes];
        job_EncodePageStart(values, payload);
        return result | store_block(pdev, BLOCK_PAGE_START, kPageStartPayloadBytes, payload);
    }
    return result | job_StartEnginePage(pdev, colour_class, media, paper_kind, custom_size);
}

int job_SetAxis(PDEV* pdev, const Transform* axis)
{
    if (!pdev)
        return -1;
    // Returns success although nothing was stored or sent, so a caller cannot tell this case from
    // a delivered axis.
    if (!has(pdev->job.state.flags, kJobOpen) || !axis)
        return 0;
    if (has(pdev->job.state.page_store, kStoringAxis)) {
        // The payload is the matrix as it lies in memory, without the byte-order step of the page
        // start; the size is right because m is an array member.
        store_block(pdev, BLOCK_AXIS, sizeof axis->m, axis->m);
        gs_NoteAxis(pdev->objects.graphics_state, axis->m);
    } else {
        gs_SetAxis(pdev->objects.graphics_state, axis->m);
    }
    return 0;
}

// Looks at neither the job flags nor the page store and, unlike job_SetAxis, reports a failed
// send.
int job_SetAxisDirect(PDEV* pdev, const Transform& axis)
{
    return pdev && gs_SetAxis(pdev->objects.graphics_state, axis.m) == 0 ? 0 : -1;
}

int job_DeviceShowPage(PDEV* pdev)
{
    return device_step(pdev, kStoringShowPage, BLOCK_SHOW_PAGE, gs_ShowPage);
}

int job_DeviceEndPage(PDEV* pdev)
{
    return device_step(pdev, kStoringEndPage, BLOCK_END_PAGE, gs_EndPage);
}

// Has no stored form: it goes to the cache at once, whatever the page store's state.
int job_DeviceEndJob(PDEV* pdev)
{
    return pdev && gs_EndJob(pdev->objects.graphics_state) == 0 ? 0 : -1;
}
