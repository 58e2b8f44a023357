// The summaries of the layout tab: the paper settings (3854) and the output settings (3858).
#include <cstdlib>
#include <iterator>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/tray_links.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/common/value_formats.h"
#include "driver_ui/pages/layout/layout_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/ui/ui.h"
#include "platform/win32/resource.h"

namespace {

// The summary's texts.
constexpr UINT kPaperHeading = 5321;
constexpr UINT kBothSides = 5320;
constexpr UINT kNotCollated = 9432;
constexpr UINT kCollated = 9433;
constexpr UINT kFinishingPaperHeading = 9434;
constexpr UINT kLargerPaper = 9435;
constexpr UINT kHoles = 9446;
constexpr DWORD kCoverSectionsFlag = 0xFFFF0000u + 27;

// The details that a source's value leaves out.
constexpr LONG kNoBypassMedia = 0;
// A detail setting that holds its unset value adds nothing to the summary.
constexpr LONG kAutoMediaUnset = 48;
constexpr LONG kFirstDetailUnset = 273;
constexpr LONG kSecondDetailUnset = 28;
// These three values of the source setting each have a detail setting of their own. For other
// values source_part asks rule_GetLinkedItems.
constexpr LONG kBypassSource = 4, kAutoSource = 7, kBypassMediaSource = 264;

using Text = std::u16string;

Text resource_string(UINT id)
{
    WCHAR text[kSummaryPartChars] = {};
    // A missing string gives an empty text, and a longer one is cut to the buffer.
    return LoadStringW(GetResourceInstance(), id, text, kSummaryPartChars) > 0 ? Text(text) : Text();
}

bool read(const void* devmode, const void* settings, WORD func_id, LONG* value)
{
    // This reads the devmode and settings passed by the caller, while read_or_zero and option_text
    // go through the message context.
    return dm_ReadNumber(func_id, devmode, settings, value);
}

// A setting that the model lacks counts as not set.
LONG read_or_zero(const MsgContext* context, WORD func_id)
{
    LONG value = 0;
    return ReadSettingNumber(context, func_id, &value) ? value : 0;
}

// The current option's text, cleaned in `strip` mode (-1: as it is); false without one.
bool option_text(const MsgContext* context, WORD func_id, int strip, Text* out)
{
    const WCHAR* name = nullptr;
    if (!CtxGetCurOption(context, func_id, &name) || name == nullptr)
        return false;
    Text text = name;
    if (strip >= 0) {
        // The name is shortened in place as zero-ended text. The resize then cuts the string at
        // its new end, or the old characters behind the zero would stay in it.
        text.push_back(0);
        StripNameDecoration(text.data(), strip);
        text.resize(std::char_traits<WCHAR>::length(text.c_str()));
    }
    *out = text;
    return true;
}

// A paper's name without its size, unless the model shows the names of a form list.
bool paper_text(const MsgContext* context, WORD func_id, Text* out)
{
    const bool forms = dme_HasFormList(MsgCtxGetModel(context)) != 0;
    return option_text(context, func_id, forms ? -1 : STRIP_AND_SEPARATOR, out);
}

bool fits(const Text& part)
{
    // The comparison is strict because the closing zero needs one character of the limit.
    return part.size() < static_cast<std::size_t>(kSummaryPartChars);
}

// The source part: the main setting's option, with the details of its value in parentheses.
bool source_part(const MsgContext* context, const void* devmode, const void* settings, WORD func_id, Text* out)
{
    Text main;
    LONG value = 0;
    // Only the main setting can fail the part this way. Its option text and its value are both
    // needed, the value to choose the details.
    if (!option_text(context, func_id, -1, &main) || !read(devmode, settings, func_id, &value))
        return false;
    Text first, second;
    // A detail that is missing, unset, without an option or too long is left out without failing
    // the part, since its text simply stays empty.
    auto detail = [&](WORD detail_id, LONG unset, int strip, Text* text) {
        LONG held = 0;
        Text read_text;
        if (!read(devmode, settings, detail_id, &held) || held == unset ||
            !option_text(context, detail_id, strip, &read_text) || !fits(read_text))
            return;
        *text = read_text;
    };
    if (value == kBypassSource) {
        detail(FUNC_SOURCE_MEDIA_TYPE, -1, STRIP_PARENTHESISED, &second);
    } else if (value == kAutoSource) {
        detail(FUNC_AUTO_MEDIA_TYPE, kAutoMediaUnset, STRIP_PARENTHESISED, &second);
    } else if (value == kBypassMediaSource) {
        detail(FUNC_BYPASS_MEDIA, kNoBypassMedia, STRIP_PARENTHESISED, &second);
    } else {
        // Up to five linked settings fit here, but only the first two are shown.
        WORD linked[5] = {};
        if (rule_GetLinkedItems(static_cast<WORD>(value), linked)) {
            detail(linked[0], kFirstDetailUnset, STRIP_AND_SEPARATOR, &first);
            detail(linked[1], kSecondDetailUnset, STRIP_PARENTHESISED, &second);
        }
    }
    Text part = main;
    if (!first.empty() || !second.empty()) {
        // With the main text "Tray 1" and the details "A4" and "Plain" this gives "Tray 1(A4,
        // Plain)", and with the second alone "Tray 1(Plain)". The comma appears only between two
        // details.
        part += u"(" + first;
        if (!first.empty() && !second.empty())
            part += u", ";
        part += second + u")";
    }
    // Unlike a single detail, a finished part that is too long fails the whole section.
    if (!fits(part))
        return false;
    *out = part;
    return true;
}

// One row for each kind of section. The paper section has no switch, so its id is 0 and its
// heading comes from a resource string instead.
struct SectionKind {
    WORD switch_id;  // the setting that turns the section on, its name the heading
    WORD main_id;    // the setting of the source part
};
// The rows are found by kind minus one, so their order must follow the SUMMARY_ constants.
const SectionKind kSections[] = {
    {0, FUNC_PAPER_SOURCE},
    {FUNC_FRONT_COVER, FUNC_FRONT_COVER_TRAY},
    {FUNC_BACK_COVER, FUNC_BACK_COVER_TRAY},
    {FUNC_INSERT_SHEETS, FUNC_INSERT_TRAY},
    {FUNC_COVER_SHEET, FUNC_COVER_TRAY},
};

}  // namespace

int BuildSummarySection(int kind, MsgContext* context, const void* devmode, const void* settings, WCHAR* out,
                        bool heading)
{
    // The range is tested first because the kind becomes an index into kSections. The caller's
    // buffer must hold kLayoutSummaryChars characters, and it is written only when the whole
    // section has succeeded.
    if (kind < SUMMARY_PAPER || kind > SUMMARY_COVER_SHEET || out == nullptr || devmode == nullptr ||
        settings == nullptr)
        return 0;
    const SectionKind& section = kSections[kind - 1];
    Text head;
    if (heading) {
        if (kind == SUMMARY_PAPER) {
            head = resource_string(kPaperHeading);
        } else {
            // The other sections are headed by the display name of the setting that switches them
            // on, followed by a colon.
            WCHAR name[kSummaryPartChars];
            if (!GetSettingDisplayName(MsgCtxGetModel(context), section.switch_id, name, kSummaryPartChars))
                return 0;
            head = Text(name) + u": ";
        }
        if (head.empty() || !fits(head))
            return 0;
    }
    // Four places are enough: the paper name, then at most the both-sides text, the source and the
    // page list.
    std::u16string parts[4];
    int count = 0;
    if (kind == SUMMARY_PAPER) {
        if (!paper_text(context, FUNC_DM_PAPER_SIZE, &parts[count]) || !fits(parts[count]))
            return 0;
        ++count;
    }
    // Parts B to D are built whatever the job type, so that a failure fails the section.
    Text both_sides, source, pages;
    LONG value = 0;
    // The two settings are read differently: for the front cover any value but 0 means both sides,
    // for the cover sheet only the value 1.
    if ((kind == SUMMARY_FRONT_COVER && read(devmode, settings, FUNC_FRONT_COVER_BOTH_SIDES, &value) && value != 0) ||
        (kind == SUMMARY_COVER_SHEET && read(devmode, settings, FUNC_COVER_SHEET, &value) && value == 1))
        both_sides = resource_string(kBothSides);
    if (!source_part(context, devmode, settings, section.main_id, &source))
        return 0;
    if (kind == SUMMARY_INSERTS) {
        WORD ids[FUNC_PAGE_LIST_LAST - FUNC_PAGE_LIST_FIRST + 1];
        for (WORD i = 0; i < std::size(ids); ++i)
            ids[i] = static_cast<WORD>(FUNC_PAGE_LIST_FIRST + i);
        WCHAR list[kSummaryPartChars];
        // The list gets two characters less than the buffer, which leaves room for the parentheses
        // put round it below.
        if (!FormatSettingList(list, kSummaryPartChars - 2, devmode, settings, ids, static_cast<int>(std::size(ids))))
            return 0;
        if (list[0] != 0)
            pages = u"(" + Text(list) + u")";
    }
    LONG job = 0;
    // A job stored on the printer shows only the heading and the paper name. If the job type
    // cannot be read, the job counts as an ordinary one and the other parts are added.
    if (!read(devmode, settings, FUNC_JOB_TYPE, &job) || job != kStoredOnPrinterJob)
        for (const Text* part : {&both_sides, &source, &pages})
            if (!part->empty())
                parts[count++] = *part;
    Text text = head;
    // Parts are joined by commas with none in front of the first, as in "A4, Tray 1(Plain)".
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? u", " : u"") + parts[i];
    if (text.size() >= static_cast<std::size_t>(kLayoutSummaryChars))
        return 0;
    // One character more than the size is copied, to bring the closing zero along.
    std::char_traits<WCHAR>::copy(out, text.c_str(), text.size() + 1);
    return 1;
}

int BuildLayoutSummary(MsgContext* context)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    if (page == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    const LONG job = read_or_zero(context, FUNC_JOB_TYPE);
    // The array is indexed by section kind. Place 0 and the paper's place stay false, so any true
    // entry means a section besides the paper.
    bool built[SUMMARY_COVER_SHEET + 1] = {};
    // A model with the flag has the front cover, back cover and insert sections, each shown when
    // its switch is exactly 1. Other models have the cover sheet alone, shown for any value but 0.
    if (SheetHasModelFlag(state, kCoverSectionsFlag)) {
        for (int kind = SUMMARY_FRONT_COVER; kind <= SUMMARY_INSERTS; ++kind)
            built[kind] = read_or_zero(context, kSections[kind - 1].switch_id) == 1;
    } else {
        built[SUMMARY_COVER_SHEET] = read_or_zero(context, FUNC_COVER_SHEET) != 0;
    }
    bool others = false;
    for (bool b : built)
        others = others || b;
    // One buffer serves all sections in turn, and each result is copied into the text before the
    // next one overwrites it.
    auto* section = static_cast<WCHAR*>(std::calloc(kLayoutSummaryChars, sizeof(WCHAR)));
    if (section == nullptr)
        return 0;
    Text text;
    // The paper section gets a heading only when other sections follow it. Alone it stands without
    // one.
    bool good = BuildSummarySection(SUMMARY_PAPER, context, devmode, settings, section, others) != 0;
    if (good)
        text = section;
    for (int kind = SUMMARY_FRONT_COVER; good && kind <= SUMMARY_COVER_SHEET; ++kind) {
        if (!built[kind])
            continue;
        // A section is built even for a job stored on the printer, though its text is then left
        // out. A failure therefore counts for every job type and ends the loop.
        good = BuildSummarySection(kind, context, devmode, settings, section, true) != 0;
        if (good && job != kStoredOnPrinterJob)
            text += u"\r\n" + Text(section);
    }
    std::free(section);
    // On failure the control keeps the text it had, and no partial summary is shown.
    if (!good)
        return 0;
    return SetDlgItemTextW(page, kSummaryText, text.c_str()) ? 1 : 0;
}

LONG_PTR SummaryTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    if (message == WM_COMMAND && HIWORD(wparam) == EN_SETFOCUS) {
        // The summary never keeps the focus: it goes on to the next control that takes it.
        for (HWND next = GetWindow(GetDlgItem(page, kSummaryText), GW_HWNDNEXT); next != nullptr;
             next = GetWindow(next, GW_HWNDNEXT))
            if ((GetWindowLongW(next, GWL_STYLE) & WS_TABSTOP) != 0) {
                SetFocus(next);
                break;
            }
    } else if (IsActivationMessage(message, lparam)) {
        // The paper options are loaded again before the summary is built, because it takes the
        // paper's name from the current option. A plain refresh builds the text without this step.
        ReloadOptionList(context, FUNC_DM_PAPER_SIZE);
        BuildLayoutSummary(context);
    } else if (message == UIM_REFRESH) {
        BuildLayoutSummary(context);
    }
    // The default handling follows in every case, also after the focus has been passed on.
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// ---- The output summary ------------------------------------------------------------------------

namespace {

// The text with its last comma taken out.
Text without_last_comma(Text text)
{
    // The summary separates its items by commas, so a comma inside an option would read as one
    // more item: "Left, 2 staples" becomes "Left 2 staples".
    const std::size_t comma = text.rfind(u',');
    if (comma != Text::npos)
        text.erase(comma, 1);
    return text;
}

}  // namespace

// The caller passes its free space in bytes, and on success it is reduced by what was written.
// Each failure returns before the buffer or the count is touched.
int BuildOutputSummary(MsgContext* context, WCHAR* out, int* remaining)
{
    HWND page = MsgCtxGetWindow(context);
    if (out == nullptr || remaining == nullptr || page == nullptr)
        return 0;
    const LONG collate = read_or_zero(context, FUNC_DM_COLLATE);
    const LONG staple = read_or_zero(context, FUNC_STAPLE);
    const LONG punch = read_or_zero(context, FUNC_PUNCH);
    // Only the low byte tells the kind of fold, so a stored 0x0102 counts as 2.
    const LONG fold = read_or_zero(context, FUNC_FOLD) & 0xFF;
    const LONG mark_larger = read_or_zero(context, FUNC_MARK_LARGER_PAPER);
    Text text = resource_string(collate != 0 ? kCollated : kNotCollated);
    Text option;
    if (staple != 0) {
        if (!option_text(context, FUNC_STAPLE, -1, &option))
            return 0;
        text += u", " + without_last_comma(option);
    }
    if (punch != 0) {
        // When the hole count is hidden on this page, a fixed text takes its place. Otherwise its
        // current option is required, and a missing one fails the summary.
        SHORT holes_state = STATE_AVAILABLE;
        Text holes;
        if (GetSettingAvailability(page, FUNC_HOLE_COUNT, &holes_state, nullptr) && holes_state == STATE_HIDDEN)
            holes = resource_string(kHoles);
        else if (!option_text(context, FUNC_HOLE_COUNT, -1, &holes))
            return 0;
        if (!option_text(context, FUNC_PUNCH, -1, &option))
            return 0;
        // For this value only the last parenthesised piece of the option is kept, so "Left (top)"
        // gives "(top)". An option without a parenthesis is used whole.
        if (punch == 5) {
            const std::size_t open = option.rfind(u'(');
            if (open != Text::npos)
                option = option.substr(open);
        }
        text += u", " + holes + u" " + option;
    }
    // These staple and punch values add a line that names two papers, each with its orientation.
    // All four texts are needed, or the summary fails.
    if (staple == 9 || staple == 10 || punch == 5) {
        Text paper, orientation, second_paper, second_orientation;
        if (!paper_text(context, FUNC_DM_PAPER_SIZE, &paper) ||
            !option_text(context, FUNC_DM_ORIENTATION, -1, &orientation) ||
            !paper_text(context, FUNC_FINISHING_PAPER, &second_paper) ||
            !option_text(context, FUNC_FINISHING_ORIENTATION, -1, &second_orientation))
            return 0;
        Text first_pair = paper + u" " + orientation;
        Text second_pair = second_paper + u" " + second_orientation;
        if (mark_larger != 0) {
            // The two papers' lengths from the model's paper records mark the larger one.
            DddContext* model = MsgCtxGetModel(context);
            const WORD first_value = static_cast<WORD>(read_or_zero(context, FUNC_DM_PAPER_SIZE));
            // The second paper's value comes from another setting, but below both are looked up
            // under FUNC_DM_PAPER_SIZE, so the two sizes come from the same records.
            const WORD second_value = static_cast<WORD>(read_or_zero(context, FUNC_FINISHING_PAPER));
            DddPair first_size{}, second_size{};
            WORD status = 0;
            if (!ddd_GetPaperSizes(model, FUNC_DM_PAPER_SIZE, &first_value, &first_size, nullptr, &status) ||
                !ddd_GetPaperSizes(model, FUNC_DM_PAPER_SIZE, &second_value, &second_size, nullptr, &status))
                return 0;
            // Heights are compared as unsigned 16-bit numbers. With 4200 and 2970 the first paper
            // is marked; with equal heights the second one is, because the comparison is strict.
            const bool first_larger = static_cast<WORD>(second_size.height) < static_cast<WORD>(first_size.height);
            (first_larger ? first_pair : second_pair) += resource_string(kLargerPaper);
        }
        text += u"\r\n" + resource_string(kFinishingPaperHeading) + first_pair + u", " + second_pair;
    }
    if (fold != 0) {
        if (!option_text(context, FUNC_FOLD, -1, &option))
            return 0;
        text += u"\r\n" + option;
        // Fold 1 adds its direction in parentheses and folds 2 to 4 add their side. Higher values
        // have no detail, and the option stands alone.
        const WORD detail = fold == 1 ? FUNC_FOLD_DIRECTION : fold <= 4 ? FUNC_FOLD_SIDE : 0;
        if (detail != 0) {
            Text detail_text;
            if (!option_text(context, detail, -1, &detail_text))
                return 0;
            text += u" (" + detail_text + u")";
        }
    }
    // The closing zero is counted, so a text of 10 characters needs 22 bytes. A text that does not
    // fit is refused and not cut.
    const int bytes = static_cast<int>((text.size() + 1) * sizeof(WCHAR));
    if (bytes > *remaining)
        return 0;
    std::char_traits<WCHAR>::copy(out, text.c_str(), text.size() + 1);
    *remaining -= bytes;
    return 1;
}

LONG_PTR OutputSummaryHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    if (message == WM_COMMAND && HIWORD(wparam) == EN_SETFOCUS) {
        // The summary text passes the focus straight to the output button.
        SetFocus(GetDlgItem(page, kOutputButton));
    } else if (IsShowMessage(message, lparam)) {
        // The buffer is sized in characters and the limit below in bytes, both from the same
        // constant, so they describe the same space.
        WCHAR text[kOutputSummaryBytes / sizeof(WCHAR)] = {};
        int remaining = kOutputSummaryBytes;
        // If the summary cannot be built, the text already on the page stays.
        if (BuildOutputSummary(context, text, &remaining))
            SetDlgItemTextW(page, kOutputSummaryText, text);
        // For a job stored on the printer the text and its label are both disabled, whether or not
        // the summary was built.
        const BOOL usable = read_or_zero(context, FUNC_JOB_TYPE) != kStoredOnPrinterJob;
        EnableWindow(GetDlgItem(page, kOutputSummaryText), usable);
        EnableWindow(GetDlgItem(page, kOutputSummaryLabel), usable);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR OutputButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    // This comes before the default handling, which acts on the click.
    if (message == WM_COMMAND)
        SetSkipValidationIfFlagged(GetPageSheetState(page));
    // The default handling runs before the button is enabled or disabled below, so on a show
    // message the job type has the last word over it.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The button names no setting of its own: the job type alone decides.
    if (IsShowMessage(message, lparam))
        EnableWindow(GetDlgItem(page, kOutputButton), read_or_zero(context, FUNC_JOB_TYPE) != kStoredOnPrinterJob);
    return answer;
}
