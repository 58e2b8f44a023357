// Number lists: an edit of up to 20 numbers separated by commas, bound to 20 settings in a row.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/setting_access.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/value_formats.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

namespace {

// Ties one comma-separated edit to a run of WORD settings. The stored numbers are read into slots
// and formatted as text, and typed text goes the other way: it is parsed as a whole and only an
// accepted list is written to the settings. Page activation shows the list and then creates the
// pending record, edits keep that record's text current, and losing the focus, validation or
// leaving the page applies the text. A slot holding 0 counts as unused when the list is shown.
constexpr LONG_PTR kHandled = 0;
constexpr LONG_PTR kRefused = 1;

constexpr int kMessageCaption = 265;
constexpr int kMessageBadNumber = 4730;
constexpr int kMessageTwice = 4731;
constexpr int kMessageTooMany = 4732;
// While the restore-defaults button has the focus a refresh shows the stored list.
constexpr int kRestoreDefaultsButton = 1090;

// GPTR memory comes zeroed, so the terminator needs no write and a null input yields an empty
// string. The caller owns the result and releases it with GlobalFree; null means the allocation
// failed.
WCHAR* copy_text(const WCHAR* text)
{
    const std::size_t n = text != nullptr ? std::char_traits<WCHAR>::length(text) : 0;
    auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (out != nullptr && n > 0)
        std::memcpy(out, text, n * sizeof(WCHAR));
    return out;
}

// The smaller of the two counts bounds every loop that indexes both links and slots, so neither
// array is overrun.
int slot_count(const CtrlInfo* ctrl) { return std::min(ctrl->link_count, kNumberListSlots); }

// The stored list of the control's settings.
bool read_slots(MsgContext* context, const CtrlInfo* ctrl, WORD slots[kNumberListSlots])
{
    // Slots past the control's last link stay 0, which FormatNumberList skips.
    std::fill(slots, slots + kNumberListSlots, WORD{0});
    for (int i = 0; i < slot_count(ctrl); ++i) {
        WORD type = 0;
        LONG length = 0;
        // The width of the value is known only once dm_GetValue has filled in its type, so the
        // buffer is zeroed and aligned for values of up to eight bytes.
        alignas(8) BYTE value[8] = {};
        if (dm_GetValue(ctrl->links[i].func_id, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), &type, &length, value) != 0)
            return false;
        slots[i] = static_cast<WORD>(ValueAsLong(value, type));
    }
    return true;
}

// If a setting cannot be read or the text cannot be built, the edit keeps what it shows.
void show_list(MsgContext* context, const CtrlInfo* ctrl)
{
    WORD slots[kNumberListSlots];
    if (!read_slots(context, ctrl, slots))
        return;
    WCHAR* text = FormatNumberList(slots);
    if (text != nullptr)
        SetDlgItemTextW(MsgCtxGetWindow(context), ctrl->ctrl_id, text);
    GlobalFree(text);
}

void show_state(MsgContext* context, const CtrlInfo* ctrl)
{
    // Link 0 stands for the whole run, so it is made current before the control's state is
    // updated.
    SetCtrlCurLink(MsgCtxGetWindow(context), ctrl, 0);
    UpdateCtrlState(MsgCtxGetWindow(context), ctrl, nullptr);
}

void show_message(MsgContext* context, int id, PendingEdit* pending)
{
    // The message box takes the focus from the edit, and the resulting EN_KILLFOCUS runs
    // ApplyNumberList again while the box is open. The flag keeps that nested call from opening a
    // second box.
    if (pending != nullptr)
        pending->message_shown = 1;
    ShowResourceMessage(MsgCtxGetWindow(context), kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, id, nullptr);
    if (pending != nullptr)
        pending->message_shown = 0;
}

void free_pending(MsgContext* context, const CtrlInfo* ctrl) { DropPendingEdit(context, ctrl); }

void make_pending(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit)
{
    // A control has one record at a time; an existing one keeps its texts.
    if (FindPendingEdit(context, ctrl) != nullptr)
        return;
    auto* pending = static_cast<PendingEdit*>(GlobalAlloc(GPTR, sizeof(PendingEdit)));
    if (pending == nullptr)
        return;
    // A negative limit counts as 0, and one character is added for the terminator: a limit of 80
    // gives a buffer of 81.
    const std::size_t capacity = static_cast<std::size_t>(std::max<LONG>(edit->max_length, 0)) + 1;
    std::u16string text(capacity, u'\0');
    GetDlgItemTextW(MsgCtxGetWindow(context), ctrl->ctrl_id, text.data(), static_cast<int>(capacity));
    pending->activation_text = copy_text(text.c_str());
    pending->current_text = copy_text(text.c_str());
    // A nonzero answer means the store did not take the record, so it and both texts are still
    // owned here and must be freed.
    if (PageStoreAdd(PAGE_STORE_EDITS, MsgCtxGetWindow(context), ctrl->ctrl_id, MsgCtxGetWindow(context), pending) != 0) {
        GlobalFree(pending->activation_text);
        GlobalFree(pending->current_text);
        GlobalFree(pending);
    }
}

// A missing or disabled edit does not count as empty, so a control the user cannot fill never
// holds the page.
bool edit_is_empty(MsgContext* context, const CtrlInfo* ctrl)
{
    HWND window = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
    return window != nullptr && IsWindowEnabled(window) && GetWindowTextLengthW(window) == 0;
}

// Read and store for a page leave or a validation: whether the page must stay.
bool refuses_leaving(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit)
{
    if (ApplyNumberList(context, ctrl, edit) == 2)
        return true;
    // ParseNumberList accepts an empty text, so ApplyNumberList does not refuse it; leaving with
    // an enabled but empty edit has to be refused here.
    if (!edit_is_empty(context, ctrl))
        return false;
    show_message(context, kMessageBadNumber, FindPendingEdit(context, ctrl));
    SetFocus(GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id));
    return true;
}

}  // namespace

void SortValues16(WORD* values, int count)
{
    if (values != nullptr && count > 1)
        std::sort(values, values + count);
}

// Slots are filled while the text is read, so after any answer but NUMBER_LIST_OK they may hold
// part of the list and must not be used.
int ParseNumberList(const WCHAR* text, const NumberListRules* rules, WORD slots[kNumberListSlots])
{
    std::fill(slots, slots + kNumberListSlots, WORD{0});
    if (text == nullptr)
        return NUMBER_LIST_BAD_TEXT;
    if (text[0] == 0)
        return NUMBER_LIST_OK;
    const CharRuleSet* chars = rules != nullptr ? rules->char_rules : nullptr;
    if (chars != nullptr && !ValidateRuleSetChars(text, chars, 0, 0))
        return NUMBER_LIST_BAD_TEXT;
    const std::u16string all = text;
    int count = 0;
    std::size_t start = 0;
    // With "5,,7" the pieces start at 0, 2 and 3. The middle one is empty and skipped, and after
    // the last one start becomes 5, past the size of 4, which ends the loop. Equality is allowed
    // so that a trailing comma just gives one more empty piece.
    while (start <= all.size()) {
        std::size_t end = all.find(u',', start);
        if (end == std::u16string::npos)
            end = all.size();
        const std::u16string piece = all.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        // Tested only for a piece with text, so twenty numbers and a trailing comma still pass
        // while a twenty-first number does not.
        if (count == kNumberListSlots)
            return NUMBER_LIST_TOO_MANY;
        char* bytes = nullptr;
        int length = 0;
        if (!WideToAnsiExact(piece.c_str(), &bytes, &length))
            return NUMBER_LIST_BAD_TEXT;
        LONG number = 0;
        const bool too_long = length > kNumberListPieceBytes;
        const bool read = !too_long && ParseInt32(bytes, &number) != 0;
        // Freed before the results are tested, so none of the returns below leaks the buffer.
        GlobalFree(bytes);
        if (too_long)
            return NUMBER_LIST_OUT_OF_RANGE;
        if (!read)
            return NUMBER_LIST_NOT_A_NUMBER;
        if (rules != nullptr && (number < rules->low || number > rules->high))
            return NUMBER_LIST_OUT_OF_RANGE;
        // Needed even after the rules' own limits, which may be absent or wider than a WORD: 70000
        // would be stored as 4464 by the cast below.
        if (number < 0 || number > 0xFFFF)
            return NUMBER_LIST_OUT_OF_RANGE;
        slots[count++] = static_cast<WORD>(number);
    }
    if (count == 0)
        return NUMBER_LIST_BAD_TEXT;  // commas only
    // Level 1 refuses a repeated number, and level 2 accepts repeats but sorts. Only the first
    // count slots are sorted, so "9,3,5" becomes 3, 5, 9 with the unused zeros still behind them.
    const int level = rules != nullptr ? rules->option_level : 0;
    if (level == 1) {
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (slots[i] == slots[j])
                    return NUMBER_LIST_TWICE;
    } else if (level == 2) {
        SortValues16(slots, count);
    }
    return NUMBER_LIST_OK;
}

// Slots 1, 0, 3 give "1,3", and slots that are all 0 give an empty string rather than null. Null
// means a number could not be formatted or memory ran out; otherwise the caller frees the text.
WCHAR* FormatNumberList(const WORD slots[kNumberListSlots])
{
    std::u16string text;
    for (int i = 0; i < kNumberListSlots; ++i) {
        if (slots[i] == 0)
            continue;
        WCHAR* number = nullptr;
        const WORD value = slots[i];
        if (!FormatNumberText(&number, 0, FALSE, VALUE_UINT16, &value))
            return nullptr;
        // A comma between two shown numbers, also when zeros lie between them.
        if (!text.empty())
            text += u',';
        text += number;
        GlobalFree(number);
    }
    return copy_text(text.c_str());
}

// Answers 1 when the list was stored and 2 when it was refused, which is the answer
// refuses_leaving looks for. A missing or disabled edit gives EDIT_NOT_CHECKED and leaves the
// settings alone.
int ApplyNumberList(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit)
{
    if (context == nullptr || ctrl == nullptr || edit == nullptr)
        return -1;
    HWND window = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
    if (window == nullptr || !IsWindowEnabled(window))
        return EDIT_NOT_CHECKED;
    // Room for one character more than allowed, plus the terminator, lets an overlong text be
    // noticed instead of cut to fit: with a limit of 10, up to 11 characters are read and 11 fails
    // the length test.
    const std::size_t capacity = static_cast<std::size_t>(std::max<LONG>(edit->max_length, 0)) + 2;
    std::u16string text(capacity, u'\0');
    GetDlgItemTextW(MsgCtxGetWindow(context), ctrl->ctrl_id, text.data(), static_cast<int>(capacity));
    text.resize(std::char_traits<WCHAR>::length(text.c_str()));
    // The full WORD range and level 0 are starting values that the next two calls can replace.
    NumberListRules rules{edit->char_rules, 0, 0xFFFF, 0};
    GetCtrlRange(context, ctrl, &rules.low, &rules.high);
    GetModelOptionLevel(GetPageSheetState(MsgCtxGetWindow(context)), &rules.option_level);
    WORD slots[kNumberListSlots];
    int answer = static_cast<LONG>(text.size()) > edit->max_length ? NUMBER_LIST_BAD_TEXT
                                                                   : ParseNumberList(text.c_str(), &rules, slots);
    if (answer == NUMBER_LIST_OK) {
        // Unused slots are written too, so a shorter list clears the old tail: typing 7 over 1,2,3
        // stores 7, 0, 0.
        for (int i = 0; i < slot_count(ctrl); ++i) {
            const WORD value = slots[i];
            if (dm_SetValue(ctrl->links[i].func_id, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), VALUE_UINT16, sizeof value,
                            &value) != 0)
                break;
        }
        RefreshCtrl(context, ctrl);
        return 1;
    }
    if (answer == NUMBER_LIST_NOT_A_NUMBER)
        return -1;
    PendingEdit* pending = FindPendingEdit(context, ctrl);
    // While a message for this edit is already open, the nested call only reports the refusal; the
    // outer call restores the list and the focus.
    if (pending == nullptr || pending->message_shown == 0) {
        const int id = answer == NUMBER_LIST_TOO_MANY ? kMessageTooMany
                       : answer == NUMBER_LIST_TWICE  ? kMessageTwice
                                                      : kMessageBadNumber;
        show_message(context, id, pending);
        show_list(context, ctrl);
        SetFocus(window);
    }
    return 2;
}

LONG_PTR NumberListItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor)
{
    const auto* ref = static_cast<const EditRef*>(descriptor);
    const EditDesc* edit = ref != nullptr ? ref->edit : nullptr;
    if (context == nullptr || ctrl == nullptr || edit == nullptr)
        return kHandled;
    // Cancelling skips both reading and checking, so a bad list cannot keep the user from closing
    // the sheet.
    const bool cancelled = MsgCtxGetAction(context) == kCancelAction;
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        // The list must be in the edit before make_pending runs, because the record copies its
        // starting texts from the edit.
        show_list(context, ctrl);
        make_pending(context, ctrl, edit);
        show_state(context, ctrl);
        return kHandled;
    }
    if (IsNotification(message, lparam, PSN_KILLACTIVE)) {
        if (!cancelled && refuses_leaving(context, ctrl, edit))
            return kRefused;
        // Reached only when the page may be left; after a refusal the record stays for further
        // editing.
        free_pending(context, ctrl);
        return kHandled;
    }
    // The sheet closes or its values were taken: nothing will read the record again.
    if (IsNotification(message, lparam, PSN_APPLY) || IsNotification(message, lparam, PSN_RESET)) {
        free_pending(context, ctrl);
        return kHandled;
    }
    switch (message) {
    case WM_INITDIALOG:
        // This limits typing and pasting but not text set by the program, so show_list can still
        // display a longer list.
        SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl->ctrl_id, EM_LIMITTEXT, static_cast<WPARAM>(edit->max_length), 0);
        return kHandled;
    case WM_COMMAND:
        if (HIWORD(wparam) == EN_CHANGE) {
            WCHAR* text = nullptr;
            PendingEdit* pending = FindPendingEdit(context, ctrl);
            if (GetDlgTextLimited(MsgCtxGetWindow(context), ctrl->ctrl_id, edit->max_length,
                                  pending != nullptr ? pending->current_text : nullptr, &text,
                                  DLG_TEXT_EDIT) == DLG_TEXT_FITS &&
                pending != nullptr) {
                // The old text is passed to GetDlgTextLimited above, so it can be freed only now.
                // The record then takes over the new text, and clearing the local pointer keeps
                // the GlobalFree below from releasing it.
                GlobalFree(pending->current_text);
                pending->current_text = text;
                text = nullptr;
            }
            GlobalFree(text);
        } else if (HIWORD(wparam) == EN_KILLFOCUS && FindPendingEdit(context, ctrl) != nullptr && !cancelled) {
            ApplyNumberList(context, ctrl, edit);
        }
        return kHandled;
    case UIM_REFRESH:
        if (GetFocus() == GetDlgItem(MsgCtxGetWindow(context), kRestoreDefaultsButton))
            show_list(context, ctrl);
        show_state(context, ctrl);
        return kHandled;
    case UIM_VALIDATE:
        // Same check as on leaving the page, but the pending record is kept because the page stays
        // in use.
        return !cancelled && refuses_leaving(context, ctrl, edit) ? kRefused : kHandled;
    default:
        return kHandled;
    }
}
