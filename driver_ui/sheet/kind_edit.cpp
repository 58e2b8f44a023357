// The edit controls: a setting's number or text typed, checked and applied.
#include <cstring>
#include <string>

#include "driver_core/base/runtime_base64.h"
#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/value_formats.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

namespace {

constexpr LONG_PTR kHandled = 0;
// kNotHandled and kRefused are the same number; which one is meant depends on the message being
// answered. kRefused is used for leaving the page and for validation.
constexpr LONG_PTR kNotHandled = 1;
constexpr LONG_PTR kRefused = 1;

// Bits of an EditDesc's check triggers.
constexpr BYTE kStrictOnLeave = 0x04;
constexpr BYTE kStrictOnFocusLoss = 0x08;
// These trigger bits do not decide whether a check runs, only whether CheckAndApplyEdit is called
// with its strict argument set.
constexpr BYTE kStrictOnValidate = 0x10;

// The message box of a refused text.
constexpr int kMessageCaption = 265;
// Range messages by their arguments after the label.
constexpr int kMessageHalves = 425;
constexpr int kMessageRanges[] = {445, 447, 743};
constexpr int kMessageMax = 737;
constexpr int kMessageMinMax = 738;
constexpr WORD kFuncNeedsOneChar = 5147;

constexpr UINT kNumberSingleRanges[] = {9219, 0};
constexpr UINT kNumberDoubleRanges[] = {9233, 0};

// Guards the full check that a text's live update runs, so that it never runs inside itself.
bool g_live_check_running = false;

// Whatever lacks EDIT_TEXT is treated as a number; EDIT_NUMERIC is not consulted here.
bool is_text(const EditDesc* edit) { return (edit->flags & EDIT_TEXT) != 0; }
bool is_fixed(const EditDesc* edit) { return (edit->flags & EDIT_FIXED_POINT) != 0; }
int decimals_of(const EditDesc* edit) { return edit->number_format != nullptr ? edit->number_format->decimals : 0; }

WCHAR* copy_text(const WCHAR* text, SIZE_T* bytes)
{
    // A null text is copied as an empty one, so null comes back only when the allocation fails.
    // GPTR zeroes the block, which supplies the terminator.
    const std::size_t n = text != nullptr ? std::char_traits<WCHAR>::length(text) : 0;
    auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (out != nullptr && n > 0)
        std::memcpy(out, text, n * sizeof(WCHAR));
    if (bytes != nullptr)
        *bytes = out != nullptr ? (n + 1) * sizeof(WCHAR) : 0;
    return out;
}

// Pass the size of the whole block where it is known, since a buffer may be longer than the text
// in it. With 0 the size is measured up to the terminator.
void free_wiped(WCHAR* text, SIZE_T bytes)
{
    if (text == nullptr)
        return;
    WipeBytes(text, bytes != 0 ? bytes : (std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR));
    GlobalFree(text);
}

void free_text(WCHAR* text) { free_wiped(text, 0); }

void set_pending_text(WCHAR** slot, SIZE_T* bytes, const WCHAR* text)
{
    // The old text is wiped and freed before the copy is made, so `text` must not point into the
    // slot being replaced.
    free_wiped(*slot, *bytes);
    *slot = copy_text(text, bytes);
}

// The stored form of a plain text: the obscured form for secrets.
WCHAR* stored_form(const EditDesc* edit, const WCHAR* plain)
{
    // An empty secret is stored as an empty text and is not encoded. Null from this function means
    // failure, and any other result is the caller's to release with free_text.
    if ((edit->flags & EDIT_OBSCURED) == 0 || plain == nullptr || plain[0] == 0)
        return copy_text(plain, nullptr);
    WCHAR* obscured = nullptr;
    return TranscodeObscuredString(1, plain, &obscured) ? obscured : nullptr;
}

HWND edit_window(MsgContext* context, const CtrlInfo* ctrl) { return GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id); }

bool is_combo(HWND window)
{
    // A longer class name is cut to 15 characters, which still cannot be mistaken for the shorter
    // combo box name.
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    return std::u16string(name) == WC_COMBOBOX;
}

// The number shown for a stored one.
LONG shown_number(HWND page, const LinkState* link, const EditDesc* edit, LONG value)
{
    // Unit conversion comes first and the length unit second; stored_number undoes them in the
    // opposite order. Change the two functions together, or a value shown and read back would
    // drift.
    if (edit->number_format != nullptr && edit->number_format->convert_units != 0)
        ConvertUnitValue(2, link->func_id, link->value_type, value, &value);
    // The const is cast away because ToDisplayUnits writes decimal places and the fixed-point flag
    // into the descriptor, which must therefore lie in writable memory.
    if ((edit->flags & EDIT_LENGTH_UNITS) != 0)
        ToDisplayUnits(page, 2, link->func_id, link->value_type, value, &value, const_cast<EditDesc*>(edit));
    return value;
}

LONG stored_number(HWND page, const LinkState* link, EditDesc* edit, LONG value)
{
    if ((edit->flags & EDIT_LENGTH_UNITS) != 0)
        ToDisplayUnits(page, 1, link->func_id, link->value_type, value, &value, edit);
    if (edit->number_format != nullptr && edit->number_format->convert_units != 0)
        ConvertUnitValue(1, link->func_id, link->value_type, value, &value);
    return value;
}

// The flags of the built-in number check for the edit's flags.
WORD number_rule_flags(const EditDesc* edit)
{
    // The sign rule is set for every number, together with exactly one of rejecting or dropping
    // the sign.
    WORD flags = TEXT_RULE_SIGN;
    if ((edit->flags & EDIT_NO_SIGN) != 0)
        flags |= TEXT_RULE_REJECT_SIGN;
    else
        flags |= TEXT_RULE_DROP_SIGN;
    if (is_fixed(edit))
        flags |= TEXT_RULE_DECIMALS;
    if ((edit->flags & EDIT_LENIENT) != 0)
        flags |= TEXT_RULE_LENIENT;
    return flags;
}

// The label of the control's current setting.
const WCHAR* label_of(MsgContext* context, const CtrlInfo* ctrl)
{
    const OptionList* list = GetCtrlCurOptionList(MsgCtxGetWindow(context), ctrl);
    return list != nullptr && list->name != nullptr ? list->name : u"";
}

// The message of a refused text, formatted with the label and the allowed range.
void show_range_message(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit, PendingEdit* pending)
{
    // A rule set whose message id is kNoControl refuses silently. The message_shown test stops a
    // second box: opening the first takes the focus from the edit, and that focus loss can run the
    // check again.
    const CharRuleSet* rules = edit->char_rules;
    if (rules == nullptr || rules->message_id == kNoControl || (pending != nullptr && pending->message_shown != 0))
        return;
    LONG low = 0, high = 0;
    if (is_text(edit)) {
        // The descriptor's length serves as the upper bound in case GetCtrlRange supplies none.
        high = edit->max_length;
        GetCtrlRange(context, ctrl, &low, &high);
    } else {
        GetCtrlRange(context, ctrl, &low, &high);
    }
    const int id = rules->message_id;
    const WCHAR* label = label_of(context, ctrl);
    WCHAR* text = nullptr;
    bool formatted = false;
    if (id == kMessageHalves) {
        // This format takes four numbers: a range of 0 to 100 passes 0, 100, 100 and 50.
        formatted = LoadFormatString(nullptr, &text, 0, id, label, low, high, high, high / 2);
    } else if (id == kMessageRanges[0] || id == kMessageRanges[1] || id == kMessageRanges[2]) {
        formatted = LoadFormatString(nullptr, &text, 0, id, label, low, high);
    } else if (id == kMessageMax) {
        formatted = LoadFormatString(nullptr, &text, 0, id, label, high);
    } else if (id == kMessageMinMax) {
        // For this one function the message names 1 as the minimum, whatever the range says. The
        // control's first link is tested here, not its current one.
        const LONG min = ctrl->link_count > 0 && ctrl->links[0].func_id == kFuncNeedsOneChar ? 1 : low;
        formatted = LoadFormatString(nullptr, &text, 0, id, label, min, high);
    }
    // The mark must be set before the box opens and cleared after it closes, because messages are
    // still dispatched while the box is up.
    if (pending != nullptr)
        pending->message_shown = 1;
    // If formatting failed, the message is shown by its id, without label and range.
    if (formatted)
        ShowResourceMessage(MsgCtxGetWindow(context), kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN, text);
    else
        ShowResourceMessage(MsgCtxGetWindow(context), kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, id, nullptr);
    GlobalFree(text);
    if (pending != nullptr)
        pending->message_shown = 0;
}

// Applies a value through the control's current link: the answer of ApplyCtrlValue.
int apply_value(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit, LONG number, const WCHAR* text)
{
    if (!is_text(edit))
        return ApplyCtrlNumber(context, ctrl, number);
    LinkState* link = CtrlCurLink(MsgCtxGetWindow(context), ctrl);
    if (link == nullptr)
        return CHANGE_FAILED;
    // A text value is handed over as the address of a cell that holds the text pointer, the same
    // form in which a link keeps it. Passing `text` itself would make its characters be taken for
    // a pointer.
    alignas(8) ULONG_PTR cell = reinterpret_cast<ULONG_PTR>(text);
    WORD* changed = nullptr;
    const int answer = ApplyCtrlValue(context, ctrl, link, link->value_type, &cell, &changed);
    if (answer == CHANGE_MADE)
        MsgCtxSetRefresh(context, 1, changed, ctrl);
    return answer;
}

void show_again(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit, bool focus)
{
    ShowEditValue(context, ctrl, edit);
    if (focus)
        SetFocus(edit_window(context, ctrl));
}

// Live update of a typed text (EN_CHANGE).
void live_update(MsgContext* context, const CtrlInfo* ctrl, EditDesc* edit)
{
    PendingEdit* pending = FindPendingEdit(context, ctrl);
    LONG limit = edit->max_length;
    if (is_text(edit)) {
        LONG low = 0, high = 0;
        // The tighter bound wins: a max_length of 64 with a range up to 32 gives a limit of 32.
        if (GetCtrlRange(context, ctrl, &low, &high) && high < limit)
            limit = high;
    }
    HWND window = edit_window(context, ctrl);
    const int kind = is_combo(window) ? DLG_TEXT_COMBO : DLG_TEXT_EDIT;
    WCHAR* text = nullptr;
    const WCHAR* fallback = pending != nullptr ? pending->current_text : nullptr;
    // Number edits end here, so a half-typed number is not stored while typing; it waits for
    // CheckAndApplyEdit. A text edit without a PendingEdit ends here too, which covers the
    // EN_CHANGE caused by the first filling of the control.
    if (GetDlgTextLimited(MsgCtxGetWindow(context), ctrl->ctrl_id, limit, fallback, &text, kind) != DLG_TEXT_FITS ||
        !is_text(edit) || pending == nullptr) {
        free_text(text);
        return;
    }
    WCHAR* stored = stored_form(edit, text);
    // current_text follows only changes that were really made, so the fallback given to the next
    // read is the last text that was stored.
    if (stored != nullptr && apply_value(context, ctrl, edit, 0, stored) == CHANGE_MADE)
        set_pending_text(&pending->current_text, &pending->current_bytes, text);
    free_text(stored);
    free_text(text);
    // The full check can write the control's text again, which sends another EN_CHANGE and leads
    // back here. Without the guard the two functions would call each other over and over.
    if ((edit->flags & EDIT_LENGTH_UNITS) != 0 && IsWindowEnabled(window) && GetFocus() == window &&
        !g_live_check_running) {
        g_live_check_running = true;
        CheckAndApplyEdit(context, WM_COMMAND, ctrl, edit, 1);
        g_live_check_running = false;
    }
}

bool skips_checks(MsgContext* context, UINT message, LPARAM lparam)
{
    // While the user is cancelling, the typed text is about to be dropped, so a warning about it
    // would only be in the way.
    return MsgCtxGetAction(context) == kCancelAction || IsNotification(message, lparam, PSN_RESET);
}

}  // namespace

int ParseFixedPointText(const char* text, int decimals, WORD flags, LONG* value)
{
    // The limit of 9 places keeps the later product within 64 bits: 4294967295 * 1000000000 is
    // about 4.3e18, below the maximum of about 9.2e18. Ten places would overflow.
    if (text == nullptr || value == nullptr || decimals < 0 || decimals > 9)
        return 0;
    const int d = decimals;
    WCHAR separator_text[8] = {};
    char separator = '.';
    // The text is searched char by char, so a separator outside ASCII cannot be used and "." stays
    // in force.
    if (LoadStringW(GetResourceInstance(), kDecimalSeparatorString, separator_text, 8) > 0 && separator_text[0] < 0x80)
        separator = static_cast<char>(separator_text[0]);
    std::string s = text;
    const std::size_t at = s.find(separator);
    if (at != std::string::npos && s.find(separator, at + 1) != std::string::npos)
        return 0;
    LONG sign = 1;
    // The sign is kept apart from the digits because the whole part of "-0.5" is 0 and could not
    // carry it.
    if (!s.empty() && s[0] == '-') {
        sign = -1;
        s.erase(0, 1);
    }
    const std::size_t split = s.find(separator);
    const std::string whole = s.substr(0, split);
    std::string fraction = split == std::string::npos ? std::string() : s.substr(split + 1);
    LONG integer = 0;
    // Digits are required before the separator, so ".5" is refused, and so is a second sign, as in
    // "--5" or "-+5".
    if (whole.empty() || whole[0] == '-' || whole[0] == '+' || !ParseInt32(whole.c_str(), &integer))
        return 0;
    // A separator must be followed by digits, and by nothing else: "5." and "5.a" are refused.
    if (fraction.find_first_not_of("0123456789") != std::string::npos || (split != std::string::npos && fraction.empty()))
        return 0;
    int f = static_cast<int>(fraction.size());
    // With one decimal place, "1.29" is refused, or with EDIT_LENIENT becomes "1.2": surplus
    // digits are cut, not rounded.
    if (f > d) {
        if ((flags & EDIT_LENIENT) == 0)
            return 0;
        fraction.resize(static_cast<std::size_t>(d));
        f = d;
    }
    // Only the first decimal is changed, and always downwards: with one place "2.7" reads as 2.5
    // and "2.3" as 2.0, while 0 and 5 stay.
    if ((flags & EDIT_HALVES) != 0 && f > 0) {
        char& first = fraction[0];
        if (first >= '1' && first <= '4')
            first = '0';
        else if (first >= '6' && first <= '9')
            first = '5';
    }
    // Padding to exactly d digits makes the fraction count in the same unit as the scaled whole
    // part. "12.5" with two places gives the fraction "50", a scale of 100 and the result 12 * 100
    // + 50 = 1250.
    fraction.append(static_cast<std::size_t>(d - f), '0');
    long long scaled = 1;
    for (int i = 0; i < d; ++i)
        scaled *= 10;
    long long parts = 0;
    for (char c : fraction)
        parts = parts * 10 + (c - '0');
    // Ten digits may read above 0x7FFFFFFF: taken unsigned, then held to 32 bits.
    const long long result = sign * (static_cast<long long>(static_cast<DWORD>(integer)) * scaled + parts);
    // On refusal *value is left untouched, as on each earlier return of 0.
    if (result > 0x7FFFFFFFLL || result < -0x80000000LL)
        return 0;
    *value = static_cast<LONG>(result);
    return 1;
}


EditDesc* EditDescOf(const CtrlInfo* ctrl)
{
    const auto* ref = ctrl != nullptr ? static_cast<const EditRef*>(ctrl->descriptor) : nullptr;
    return ref != nullptr ? ref->edit : nullptr;
}

PendingEdit* FindPendingEdit(MsgContext* context, const CtrlInfo* ctrl)
{
    if (context == nullptr || ctrl == nullptr)
        return nullptr;
    PageStoreNode* node = PageStoreFind(PAGE_STORE_EDITS, MsgCtxGetWindow(context), ctrl->ctrl_id, MsgCtxGetWindow(context));
    return node != nullptr ? static_cast<PendingEdit*>(node->data) : nullptr;
}

void DropPendingEdit(MsgContext* context, const CtrlInfo* ctrl)
{
    PendingEdit* pending = FindPendingEdit(context, ctrl);
    if (pending == nullptr)
        return;
    // The node leaves the store before its data is freed, so that FindPendingEdit cannot return a
    // freed record.
    PageStoreRemove(PAGE_STORE_EDITS, MsgCtxGetWindow(context), ctrl->ctrl_id, MsgCtxGetWindow(context));
    free_wiped(pending->activation_text, pending->activation_bytes);
    free_wiped(pending->current_text, pending->current_bytes);
    WipeBytes(pending, sizeof *pending);
    GlobalFree(pending);
}

// Besides converting, this keeps the descriptor in step with the sheet's unit, so call it before
// reading the edit's decimals or fixed-point flag. For other functions *out is the unchanged value
// and the answer 0.
int ToDisplayUnits(HWND page, int direction, WORD func_id, WORD, LONG value, LONG* out, EditDesc* edit)
{
    if (out == nullptr)
        return 0;
    *out = value;
    const bool margins = func_id == 268 || func_id == 269 || func_id == 324;
    const bool sizes = func_id == 460 || func_id == 461;
    const bool low_words = (func_id >= 1825 && func_id <= 1828) || func_id == 1863 || func_id == 1864;
    if (!margins && !sizes && !low_words)
        return 0;
    SheetState* state = GetPageSheetState(page);
    const int unit = UnitKindOfSheetUnit(state != nullptr ? GetSheetUnit(state) : 0);
    int places = 0;
    // Done for every unit, not just inches, since the places from an earlier unit would otherwise
    // remain in the descriptor.
    if (edit != nullptr && edit->number_format != nullptr && GetDecimalPlaces(func_id, unit, &places))
        edit->number_format->decimals = places;
    // Margins take a decimal fraction only in inches; the flag is cleared again when the sheet
    // goes back to another unit.
    if (margins && edit != nullptr) {
        if (unit == UNIT_INCH)
            edit->flags |= EDIT_FIXED_POINT;
        else
            edit->flags &= static_cast<WORD>(~EDIT_FIXED_POINT);
    }
    // Other units show the stored number as it is, which still counts as converted.
    if (unit != UNIT_INCH)
        return 1;
    // Showing a margin goes through ClampAdjustValue, other settings through MmToInch. Any
    // direction other than 2 is taken as shown to stored.
    auto convert = [&](LONG v) {
        if (direction == 2)
            return margins ? ClampAdjustValue(v, func_id) : MmToInch(v);
        return InchToMm(v);
    };
    // Sizes use the whole number. The other settings use only the low 16 bits, read as signed so
    // that a negative one converts properly, and the high half is carried over: in 0x00010064 just
    // 0x0064, or 100, is converted and 0x0001 stays.
    if (sizes)
        *out = convert(value);
    else
        *out = static_cast<LONG>((static_cast<DWORD>(value) & 0xFFFF0000u) |
                                 (static_cast<DWORD>(convert(static_cast<SHORT>(value & 0xFFFF))) & 0xFFFFu));
    return 1;
}

int ShowEditValue(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit)
{
    if (context == nullptr || ctrl == nullptr || edit == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    LinkState* link = CtrlCurLink(page, ctrl);
    if (link == nullptr)
        return 0;
    WCHAR* text = nullptr;
    if (!is_text(edit)) {
        // Must come before is_fixed and decimals_of are asked, because the conversion may rewrite
        // both in the descriptor.
        const LONG value = shown_number(page, link, edit, ValueAsLong(link->value, link->value_type));
        const BOOL is_signed = (edit->flags & EDIT_SIGNED) != 0;
        if (is_fixed(edit))
            FormatFixedPoint(&text, decimals_of(edit), is_signed, FIXED_POINT, value);
        else
            FormatNumberText(&text, decimals_of(edit), is_signed, is_signed ? VALUE_INT32 : VALUE_UINT32, &value);
    } else {
        // The link's value bytes hold a pointer to the text, not its characters.
        const auto* stored = *reinterpret_cast<const WCHAR* const*>(link->value);
        if ((edit->flags & EDIT_OBSCURED) == 0 || stored == nullptr || stored[0] == 0 ||
            !TranscodeObscuredString(2, stored, &text))
            text = copy_text(stored, nullptr);
    }
    if (text == nullptr)
        return 0;
    // Setting the text can send EN_CHANGE, so live_update may run before this call returns.
    SetDlgItemTextW(page, ctrl->ctrl_id, text);
    free_text(text);
    if (MsgCtxIsEditable(context))
        UpdateCtrlState(page, ctrl, nullptr);
    return 1;
}

int ReadEditValue(MsgContext* context, const CtrlInfo* ctrl, LONG* value, WCHAR** text, const EditDesc* edit,
                  int check)
{
    // Cleared before anything can fail, so the caller may free it after any answer.
    if (text != nullptr)
        *text = nullptr;
    if (context == nullptr || ctrl == nullptr || edit == nullptr || edit->max_length < 0)
        return EDIT_VALUE_FAILED;
    HWND page = MsgCtxGetWindow(context);
    // One place is for the terminator and one for a character too many, which is how an overlong
    // text is noticed. With max_length 5 up to 6 characters are read, and a length of 6 fails the
    // test below; a buffer cut at 5 would hide the excess.
    const std::size_t capacity = static_cast<std::size_t>(edit->max_length) + 2;
    auto* typed = static_cast<WCHAR*>(GlobalAlloc(GPTR, capacity * sizeof(WCHAR)));
    if (typed == nullptr)
        return EDIT_VALUE_FAILED;
    const int length = GetDlgItemTextW(page, ctrl->ctrl_id, typed, static_cast<int>(capacity));
    char* ansi = nullptr;
    int bytes = 0;
    // The limit holds for the ANSI bytes as well as the characters: with max_length 5, three
    // double-byte characters need 6 bytes and are refused.
    bool valid = length <= edit->max_length && WideToAnsiExact(typed, &ansi, &bytes) && bytes <= edit->max_length;
    int answer = EDIT_VALUE_VALID;
    if (!is_text(edit)) {
        LONG number = 0;
        // Only the character rules depend on `check`; the parse that follows is done either way,
        // since a number is needed.
        if (valid && check)
            valid = ValidateTextChars(typed, kNumberSingleRanges, kNumberDoubleRanges, nullptr, nullptr,
                                      number_rule_flags(edit), decimals_of(edit)) != 0;
        if (valid)
            valid = is_fixed(edit) ? ParseFixedPointText(ansi, decimals_of(edit), edit->flags, &number) != 0
                            : ParseInt32(ansi, &number) != 0;
        // The answer still carries a number, one above the range: a maximum of 100 gives 101. It
        // is put into the shown unit because CheckAndApplyEdit, which goes on with it, converts
        // what it gets back to the stored one.
        if (!valid) {
            LONG low = 0, high = 0;
            GetCtrlRange(context, ctrl, &low, &high);
            const LinkState* link = CtrlCurLink(page, ctrl);
            number = link != nullptr ? shown_number(page, link, edit, high + 1) : high + 1;
            answer = EDIT_VALUE_INVALID;
        }
        if (value != nullptr)
            *value = number;
    } else {
        // An empty text passes unchecked with EDIT_LENIENT. Without `check` only the length and
        // the ANSI conversion count.
        if (valid && check && !(typed[0] == 0 && (edit->flags & EDIT_LENIENT) != 0)) {
            const WORD flags = TEXT_RULE_PAGE_EDITS | (edit->flags & EDIT_LENIENT);
            valid = ValidateRuleSetChars(typed, edit->char_rules, flags, 0) != 0;
            LONG low = 0, high = edit->max_length;
            if (valid && GetCtrlRange(context, ctrl, &low, &high))
                valid = bytes >= low && bytes <= high;
        }
        if (valid && text != nullptr)
            *text = copy_text(typed, nullptr);
        if (!valid)
            answer = EDIT_VALUE_INVALID;
    }
    if (ansi != nullptr) {
        WipeBytes(ansi, static_cast<SIZE_T>(bytes));
        GlobalFree(ansi);
    }
    // The typed text may be a secret, so the whole buffer is wiped and not just the part in use.
    free_wiped(typed, capacity * sizeof(WCHAR));
    return answer;
}

void InitEditControl(MsgContext* context, const CtrlInfo* ctrl, EditDesc* edit)
{
    HWND window = edit_window(context, ctrl);
    if (window == nullptr)
        return;
    const bool combo = is_combo(window);
    SendMessageW(window, combo ? CB_LIMITTEXT : EM_LIMITTEXT, static_cast<WPARAM>(edit->max_length), 0);
    // Secrets are never shown readable.
    if ((edit->flags & EDIT_OBSCURED) != 0 && !combo)
        SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | ES_PASSWORD);
    // Shown before the PendingEdit exists: the texts below are read from the control, and an
    // EN_CHANGE sent by this call finds no PendingEdit and stores nothing.
    ShowEditValue(context, ctrl, edit);
    // A record from an earlier activation is kept as it is, not replaced.
    if (FindPendingEdit(context, ctrl) != nullptr)
        return;
    auto* pending = static_cast<PendingEdit*>(GlobalAlloc(GPTR, sizeof(PendingEdit)));
    if (pending == nullptr)
        return;
    if (is_text(edit)) {
        // The full capacity is recorded as the size, so freeing the buffer later wipes all of it.
        const std::size_t capacity = static_cast<std::size_t>(edit->max_length) + 1;
        pending->current_text = static_cast<WCHAR*>(GlobalAlloc(GPTR, capacity * sizeof(WCHAR)));
        pending->current_bytes = capacity * sizeof(WCHAR);
        if (pending->current_text != nullptr)
            GetDlgItemTextW(MsgCtxGetWindow(context), ctrl->ctrl_id, pending->current_text, static_cast<int>(capacity));
        // activation_text is kept in the stored form, because CheckAndApplyEdit writes it straight
        // back into the settings.
        WCHAR* stored = stored_form(edit, pending->current_text);
        set_pending_text(&pending->activation_text, &pending->activation_bytes, stored);
        free_text(stored);
    }
    // Any answer other than 0 means the store did not take the record, so it is released here.
    if (PageStoreAdd(PAGE_STORE_EDITS, MsgCtxGetWindow(context), ctrl->ctrl_id, MsgCtxGetWindow(context), pending) != 0) {
        free_wiped(pending->activation_text, pending->activation_bytes);
        free_wiped(pending->current_text, pending->current_bytes);
        GlobalFree(pending);
    }
}

int CheckAndApplyEdit(MsgContext* context, UINT message, const CtrlInfo* ctrl, EditDesc* edit, int strict)
{
    HWND window = edit_window(context, ctrl);
    // A disabled edit cannot hold a new entry, and must not keep the page from being left.
    if (window == nullptr || !IsWindowEnabled(window))
        return EDIT_NOT_CHECKED;
    PendingEdit* pending = FindPendingEdit(context, ctrl);
    HWND page = MsgCtxGetWindow(context);
    if (is_text(edit) && pending != nullptr && pending->activation_text != nullptr) {
        // The live updates made while typing count as one change.
        LinkState* link = CtrlCurLink(page, ctrl);
        const WCHAR* activation = pending->activation_text;
        // The text stored at activation is put back first, so the apply below goes from that text
        // to the final one in a single step. The size is in bytes with the terminator, 8 for
        // "abc", and the value is the address of the pointer.
        if (link != nullptr)
            dm_SetValue(link->func_id, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), link->value_type,
                        static_cast<LONG>((std::char_traits<WCHAR>::length(activation) + 1) * sizeof(WCHAR)),
                        &activation);
        RefreshCtrl(context, ctrl);
    }
    LONG number = 0;
    WCHAR* text = nullptr;
    const int read = ReadEditValue(context, ctrl, &number, &text, edit, strict);
    if (read == EDIT_VALUE_FAILED)
        return CHANGE_FAILED;
    if (read == EDIT_VALUE_INVALID && is_text(edit)) {
        // Read before the message is shown, since show_range_message has cleared the mark by the
        // time it returns. If a box was already open, this is a nested check, and the focus and
        // text are left to the outer one.
        const bool already = pending != nullptr && pending->message_shown != 0;
        show_range_message(context, ctrl, edit, pending);
        if (!already && edit->char_rules != nullptr && edit->char_rules->message_id != kNoControl) {
            SetFocus(window);
            ShowEditValue(context, ctrl, edit);
            MsgCtxSetRefreshFlag(context, 1);
        }
        // The callers turn this answer into a refusal to leave the page or to validate.
        return CHANGE_LEFT;
    }
    WCHAR* stored = nullptr;
    if (is_text(edit)) {
        stored = stored_form(edit, text);
        if (stored == nullptr) {
            free_text(text);
            return CHANGE_FAILED;
        }
        if (pending != nullptr) {
            set_pending_text(&pending->activation_text, &pending->activation_bytes, stored);
            set_pending_text(&pending->current_text, &pending->current_bytes, text);
        }
    } else {
        LinkState* link = CtrlCurLink(page, ctrl);
        // Converted before the callback runs, so both the callback and the apply work in the
        // stored unit. An invalid number comes this way too, as a value beyond the range.
        if (link != nullptr)
            number = stored_number(page, link, edit, number);
    }
    int answer = 1;
    if (edit->check != nullptr) {
        // A number goes in by address, so the callback may alter what is applied; a text is passed
        // as its stored form.
        void* value = is_text(edit) ? static_cast<void*>(stored) : static_cast<void*>(&number);
        answer = edit->check(context, message, ctrl, edit, value, nullptr);
        // The user gets the stored value back, with the focus on the edit, and nothing is applied.
        if (answer == 2)
            show_again(context, ctrl, edit, true);
    }
    if (answer == 1) {
        answer = apply_value(context, ctrl, edit, number, stored);
        // Whatever was not stored is replaced by the stored value. The focus is taken back only
        // for a refusal, not after a failure.
        if (answer != CHANGE_MADE)
            show_again(context, ctrl, edit, answer == CHANGE_LEFT);
    }
    free_text(stored);
    free_text(text);
    return answer;
}

LONG_PTR EditItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    const auto* ref = static_cast<const EditRef*>(descriptor);
    EditDesc* edit = ref != nullptr ? ref->edit : nullptr;
    if (context == nullptr || ctrl == nullptr || edit == nullptr)
        return kHandled;
    // The PendingEdit lives from here until the page is left, reset or applied.
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        InitEditControl(context, ctrl, edit);
        return kHandled;
    }
    if (IsNotification(message, lparam, PSN_KILLACTIVE)) {
        LONG_PTR answer = kHandled;
        // Only CHANGE_LEFT holds the page; a failure or a disabled edit lets the user go on.
        if (!skips_checks(context, message, lparam))
            answer = CheckAndApplyEdit(context, message, ctrl, edit, (edit->check_triggers & kStrictOnLeave) != 0) ==
                             CHANGE_LEFT
                         ? kRefused
                         : kHandled;
        DropPendingEdit(context, ctrl);
        return answer;
    }
    // No check is needed on apply: the property sheet sends PSN_KILLACTIVE to the active page
    // first, and the check has run there.
    if (IsNotification(message, lparam, PSN_RESET) || IsNotification(message, lparam, PSN_APPLY)) {
        DropPendingEdit(context, ctrl);
        return kHandled;
    }
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wparam) == EN_KILLFOCUS) {
            PendingEdit* pending = FindPendingEdit(context, ctrl);
            // While a paired up-down control steps the number, a loss of focus is no sign that
            // typing has ended.
            if (pending == nullptr || pending->spinning != 0)
                return kNotHandled;
            // The answer is not used, since a focus loss cannot be refused; CheckAndApplyEdit sets
            // the focus back itself where that is needed.
            if (!skips_checks(context, message, lparam))
                CheckAndApplyEdit(context, message, ctrl, edit, (edit->check_triggers & kStrictOnFocusLoss) != 0);
            return kHandled;
        }
        if (HIWORD(wparam) == EN_CHANGE) {
            live_update(context, ctrl, edit);
            return kHandled;
        }
        return kNotHandled;
    case UIM_REFRESH:
        if (is_text(edit)) {
            const CtrlInfo* cause = MsgCtxGetCtrl(context);
            // The edit that caused the refresh already shows what the user is typing; writing it
            // again would move the caret.
            if (cause != nullptr && cause->ctrl_id == ctrl->ctrl_id)
                return kHandled;
            PendingEdit* pending = FindPendingEdit(context, ctrl);
            const LinkState* link = CtrlCurLink(MsgCtxGetWindow(context), ctrl);
            // Another control may have changed this setting, so the new stored text becomes the
            // one a later check starts from. It is copied directly, being in the stored form
            // already.
            if (pending != nullptr && link != nullptr)
                set_pending_text(&pending->activation_text, &pending->activation_bytes,
                                 *reinterpret_cast<const WCHAR* const*>(link->value));
        }
        return ShowEditValue(context, ctrl, edit) ? kHandled : kNotHandled;
    // Unlike a refresh, a restore shows the value even in the control that caused it, and leaves
    // the PendingEdit alone.
    case UIM_RESTORE:
        return ShowEditValue(context, ctrl, edit) ? kHandled : kNotHandled;
    case UIM_VALIDATE:
        // A cancel passes validation unchecked, so that a wrong entry cannot keep the dialog open.
        if (skips_checks(context, message, lparam))
            return kHandled;
        return CheckAndApplyEdit(context, message, ctrl, edit, (edit->check_triggers & kStrictOnValidate) != 0) ==
                       CHANGE_LEFT
                   ? kRefused
                   : kHandled;
    default:
        return kHandled;
    }
}
