// Page events: the page frame at STARTPAGE; the overlay and the header and footer texts at
// ENDPAGE and ENDDOC inside their brackets.
#include "driver_ui/module/page_marks.h"

#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/common/stamp_layout.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/escape_calls.h"
#include "driver_ui/module/job_settings.h"
#include "platform/win32/resource.h"
#include "platform/win32/wsprintf.h"
#include "settings_items/item_types.h"

namespace {

// Sends the rendering module the paper and margins of a page, and draws overlays and header and
// footer texts on it. SendPageFrame works out the frame and remembers it in the printer's record.
// DrawPageMarks asks the rendering module which marks are due, reads the DEVMODE back from the DC
// and calls the two drawing functions, which work between an opening and a closing escape. At the
// end of the document it starts a page for added marks and ends it afterwards.
constexpr UINT kStrPageSuffix = 5145;
constexpr int kMaxSuffixChars = 9;
constexpr WORD kNoPaper = 256;  // the frame of a page whose form is no model paper
constexpr WORD kAreaFrameA = 1;
constexpr WORD kAreaFrameB = 0;

// A font record of the DEVMODE (92 bytes); false when it cannot be read.
bool font_of(WORD func_id, const BYTE* devmode, LOGFONTW* font)
{
    WORD type = 0;
    LONG length = 0;
    alignas(8) BYTE cell[16] = {};
    if (dm_GetValue(func_id, devmode, nullptr, &type, &length, cell) != ITEM_DONE || type != VALUE_LOGFONT ||
        length != static_cast<LONG>(sizeof(LOGFONTW)))
        return false;
    // For a font the cell holds a pointer to the record, not the record itself, hence the two
    // copies. On failure *font is untouched, so the callers zero theirs first.
    const BYTE* field = nullptr;
    std::memcpy(&field, cell, sizeof field);
    std::memcpy(font, field, sizeof *font);
    return true;
}

// Opens a bracket (PRVESC_OVERLAY or PRVESC_TEXTMARK) and closes it whatever the drawing gives.
template <typename Draw>
int in_bracket(HDC dc, int code, Draw draw)
{
    DWORD open = 1, state = 0;
    // When the opening fails, nothing is drawn and no closing escape is sent. Otherwise the answer
    // is that of the drawing; the answer to the closing escape is not looked at.
    if (!EscapeDone(SendPrivateEscape(dc, code, &open, sizeof open, &state, sizeof state)))
        return -1;
    const int drawn = draw();
    DWORD close = 0;
    SendPrivateEscape(dc, code, &close, sizeof close, &state, sizeof state);
    return drawn;
}

// A text field of the rendering module's record: the record crosses the module boundary, so
// a field may be filled to its width without a terminator.
template <std::size_t Width>
std::u16string field_text(const WCHAR (&field)[Width])
{
    std::size_t n = 0;
    while (n < Width && field[n] != 0)
        ++n;
    return std::u16string(field, n);
}

std::u16string page_suffix()
{
    WCHAR text[kMaxSuffixChars + 1] = {};
    // Without the resource module or the string the suffix is empty, and the page number stands
    // alone.
    if (HINSTANCE resources = GetResourceInstance())
        LoadStringW(resources, kStrPageSuffix, text, kMaxSuffixChars + 1);
    return text;
}

}  // namespace

int SendPageFrame(HANDLE printer, HDC dc)
{
    std::vector<BYTE> devmode(kPrvDevmodeBytes, 0);
    if (!dc || !GetDcDevmode(dc, devmode.data()))
        return -1;
    // The frame sent when there is no record or model, or when the form or its margins cannot be
    // resolved: no paper, and 46 tenths of a millimetre on each side.
    PrvPageFrameRequest frame{kNoPaper, {46, 46, 46, 46}};
    DocEventRecord* r = FindDocEventRecord(printer);
    const LONG form = dm_NumberOf(FUNC_DM_PAPER_SIZE, devmode.data(), nullptr);
    const LONG per_user = dm_NumberOf(FUNC_MARGINS_PER_USER, devmode.data(), nullptr);
    // Form and margin choice are the whole key of the remembered frame. Anything else that comes
    // to influence the frame must be compared here too, or a stale one is sent.
    if (r && r->frameKnown && r->frameForm == form && r->framePerUser == per_user) {
        frame = r->frame;
    } else {
        WORD paper = 0;
        // Filled apart from the frame, so that a failed lookup leaves the default margins whole.
        WORD margins[4];
        if (r && r->model && MapFormToPaper(printer, r->model, static_cast<int>(form), &paper) == 1 &&
            GetPaperMargins(printer, r->model, paper, per_user != 0, margins) == 0) {
            frame.paper = paper;
            std::memcpy(frame.margins, margins, sizeof margins);
        }
        // The default frame is remembered as well, so a form that could not be resolved is not
        // looked up again until the form or the margin choice changes.
        if (r) {
            r->frameKnown = true;
            r->frameForm = form;
            r->framePerUser = per_user;
            r->frame = frame;
        }
    }
    return EscapeDone(SendPrivateEscape(dc, PRVESC_SET_PAGE_FRAME, &frame, sizeof frame)) ? 1 : -1;
}

int DrawPageOverlay(HDC dc, const BYTE* devmode, const PrvPageFrame* frame)
{
    const std::u16string text = dm_TextOf(FUNC_STAMP_TEXT, devmode, nullptr);
    const std::u16string picture = dm_TextOf(FUNC_STAMP_BITMAP_FILE, devmode, nullptr);
    // Neither text nor picture is a success with nothing to do, and no bracket is opened.
    if (text.empty() && picture.empty())
        return 1;
    return in_bracket(dc, PRVESC_OVERLAY, [&] {
        const WORD dpi = static_cast<WORD>(dm_NumberOf(FUNC_DM_PRINT_QUALITY, devmode, nullptr));
        const bool repeat = dm_NumberOf(FUNC_STAMP_REPEAT, devmode, nullptr) != 0;
        // Repeating overrides the stored position and also selects the other area.
        const WORD position = repeat ? kStampRepeat : static_cast<WORD>(dm_NumberOf(FUNC_STAMP_POSITION, devmode, nullptr));
        const WORD area = repeat ? kAreaFrameB : kAreaFrameA;
        // The picture is drawn only when there is no text; if both are set, the text wins.
        if (text.empty())
            return DrawBitmapStamp(dc, frame, dpi, position, picture.c_str(),
                                   dm_NumberOf(FUNC_STAMP_OVERLAY, devmode, nullptr) != 0 ? 1 : 0,
                                   dm_NumberOf(FUNC_STAMP_BITMAP_SCALE, devmode, nullptr) & 0xFFFF, area);
        LOGFONTW font{};
        font_of(FUNC_STAMP_FONT, devmode, &font);
        return DrawTextStamp(dc, frame, dpi, position, &font, text.c_str(),
                             static_cast<COLORREF>(dm_NumberOf(FUNC_STAMP_COLOR, devmode, nullptr)),
                             static_cast<WORD>(dm_NumberOf(FUNC_STAMP_FRAME, devmode, nullptr)), area);
    });
}

int DrawHeaderFooterTexts(HDC dc, const BYTE* devmode, const PrvPageFrame* frame)
{
    JobTexts texts{};
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_GET_JOB_TEXTS, nullptr, 0, &texts, sizeof texts)))
        return -1;
    if (texts.present == 0)
        return 1;
    return in_bracket(dc, PRVESC_TEXTMARK, [&] {
        const COLORREF colour = static_cast<COLORREF>(dm_NumberOf(FUNC_ITEM_COLOR, devmode, nullptr));
        const WORD dpi = static_cast<WORD>(dm_NumberOf(FUNC_DM_PRINT_QUALITY, devmode, nullptr));
        LOGFONTW font{};
        font_of(FUNC_ITEM_FONT, devmode, &font);
        // Room enough: a number takes at most 11 characters with its sign and the suffix at most
        // 9, so 21 with the terminator.
        WCHAR page[32];
        wsprintfW(page, u"%d%s", texts.pageNumber, page_suffix().c_str());
        const std::u16string items[kPrvJobTextItems] = {
            field_text(texts.user), field_text(texts.userHost), field_text(texts.document), page,
            field_text(texts.date), field_text(texts.time),
        };
        constexpr int kUserHost = 1;
        WORD positions[kPrvJobTextItems];
        // A copy, because the loop below strikes out the items it has merged into an earlier line.
        std::memcpy(positions, texts.positions, sizeof positions);
        for (int i = 0; i < kPrvJobTextItems; ++i) {
            if (positions[i] == kPrvTextNotPrinted)
                continue;
            // Items at the same position share one line.
            std::u16string line = items[i];
            // If user, document and time share a position, the pass for user draws "user :
            // document : time" and strikes out the other two, so the outer loop skips them. Texts
            // follow the order of the items array. Apart from user and host, an empty text still
            // adds its " : ".
            for (int j = i + 1; j < kPrvJobTextItems; ++j) {
                if (positions[j] != positions[i])
                    continue;
                // An empty user-and-host text adds nothing to the line, nor a line of its own.
                if (!(j == kUserHost && items[j].empty()))
                    line += u" : " + items[j];
                positions[j] = kPrvTextNotPrinted;
            }
            // The first line that fails ends the drawing; in_bracket still sends the closing
            // escape.
            if (DrawTextStamp(dc, frame, dpi, positions[i], &font, line.c_str(), colour, kStampNoFrame, kAreaFrameB) !=
                1)
                return -1;
        }
        return 1;
    });
}

int DrawPageMarks(HDC dc, DWORD at_end)
{
    PrvPageFrame frame{};
    // A frame that cannot be read is answered like a page without marks: 1, with nothing drawn.
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_GET_PAGE_FRAME, &at_end, sizeof at_end, &frame, sizeof frame)) ||
        (!frame.addedPageOverlay && !frame.pageOverlay && !frame.textMarks))
        return 1;
    std::vector<BYTE> devmode(kPrvDevmodeBytes, 0);
    if (!GetDcDevmode(dc, devmode.data()))
        return 1;
    // Each drawing replaces this value, so the caller gets the answer of the last one that ran.
    int result = 1;
    bool started = false;
    // Drawn before any StartPage below, so it does not land on the page started for the added
    // marks.
    if (frame.pageOverlay)
        result = DrawPageOverlay(dc, devmode.data(), &frame);
    if (frame.addedPageOverlay) {
        // At the end of the document the added overlay needs a page to be drawn on; at an ordinary
        // page end the current one is used.
        if (at_end) {
            StartPage(dc);
            started = true;
        }
        result = DrawPageOverlay(dc, devmode.data(), &frame);
    }
    if (frame.textMarks) {
        // Texts share the page the overlay started. With both due at the end, the calls are
        // StartPage, overlay, texts, EndPage; with texts alone, the page is started here.
        if (at_end && !started) {
            StartPage(dc);
            started = true;
        }
        result = DrawHeaderFooterTexts(dc, devmode.data(), &frame);
    }
    // Ends only a page started here, so StartPage and EndPage stay paired even when a drawing
    // fails.
    if (started)
        EndPage(dc);
    return result;
}
