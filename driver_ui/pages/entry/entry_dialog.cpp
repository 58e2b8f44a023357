// The print-time entry dialog (template 3550): two modes of entries typed when a document
// starts. Each entry is checked and stored as it is left and again at OK; the secret entries
// are always masked, reach the edit decoded only, and every plain copy of them is wiped.
#include "driver_ui/pages/entry/entry_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/base/runtime_base64.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/model_options.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/entry/entry_fields.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"

namespace {

// Runs a dialog with two alternative groups of entries, one shown at a time, and keeps what is
// typed in the caller's settings. EntryDialogProc creates a small state at WM_INITDIALOG, sends
// commands and help requests to the helpers and frees the state at WM_DESTROY. Leaving an edit or
// pressing OK leads to accept_field, which reads, checks, stores and wipes the text. The current
// mode is kept in the settings, not in the state, so it must be written there before the controls
// are refreshed.
constexpr int kCaption = 265;
constexpr WCHAR kMask = u'*';

// What the dialog keeps beside the caller's record.
struct EntryDialogState {
    // Belongs to the caller; the dialog frees only the state around it.
    EntryDialogRecord* record;
    int warning_shown;  // a message is on screen: focus changes raise no second one
};

// Null until init_dialog has stored the state, and again once WM_DESTROY has cleared it.
EntryDialogState* state_of(HWND dialog)
{
    return reinterpret_cast<EntryDialogState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// Wipes size() characters, so a buffer must not be shortened before it comes here, and this must
// run before the string goes out of scope.
void wipe_text(std::u16string& text) { WipeBytes(text.data(), text.size() * sizeof(WCHAR)); }

bool has_flag(const EntryDialogRecord& r, DWORD flag) { return r.model != nullptr && ddd_HasModelFlag(r.model, flag); }

// Every value other than 1 counts as mode 0.
LONG mode_of(const EntryDialogRecord& r) { return dm_NumberOf(FUNC_ENTRY_MODE_ITEM, r.devmode, r.settings) == 1 ? 1 : 0; }

// Index into the FUNC_ENTRY_ arrays, held to 0 or 1 whatever itemSet contains.
int selector(const EntryDialogRecord& r) { return r.itemSet == 1 ? 1 : 0; }

// The entry's length range in ANSI bytes: the model's first and second options, else 0 and
// what the edit takes.
void length_range(const EntryDialogRecord& r, const EntryField& field, LONG* min, LONG* max)
{
    *min = 0;
    *max = field.max_chars;
    // With options 4 and 8 the range is 4 to 8; with fewer than two options the defaults above
    // stay.
    std::vector<ModelOption> options;
    if (ReadOptionItems(r.model, field.item, options) && options.size() >= 2) {
        *min = options[0].value;
        *max = options[1].value;
    }
}

// The stored entry as the edit shows it (decoded when kept obscured).
void show_field(HWND dialog, const EntryDialogRecord& r, const EntryField& field)
{
    std::u16string stored = dm_TextOf(field.item, r.devmode, r.settings);
    WCHAR* plain = nullptr;
    // Operation 2 decodes and operation 1, in store_text, encodes. If decoding fails, the edit is
    // left blank rather than showing the encoded text.
    if ((field.flags & ENTRY_OBSCURED) != 0 && !stored.empty() && TranscodeObscuredString(2, stored.c_str(), &plain) == 1 &&
        plain != nullptr) {
        SetDlgItemTextW(dialog, field.edit, plain);
        // The wipe has to precede GlobalFree, and the length is taken while the text is still
        // there.
        WipeBytes(plain, std::char_traits<WCHAR>::length(plain) * sizeof(WCHAR));
        GlobalFree(plain);
    } else {
        SetDlgItemTextW(dialog, field.edit, (field.flags & ENTRY_OBSCURED) != 0 ? u"" : stored.c_str());
    }
    wipe_text(stored);
}

void fill_fields(HWND dialog, const EntryDialogRecord& r)
{
    // Fills the edits of both modes, hidden ones included. Each id must have an entry field, since
    // the lookup result is used unchecked. EM_LIMITTEXT limits typing only, not text set by the
    // program.
    for (int edit : {kEntrySecret, kEntryGroupSecret, kEntryFirst, kEntryGroup, kEntryThird}) {
        const EntryField* field = FindEntryField(edit);
        SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, static_cast<WPARAM>(field->max_chars), 0);
        show_field(dialog, r, *field);
    }
}

// Hiding alone is not enough: the access key of a hidden control can still work, so label and edit
// are disabled as well.
void show_pair(HWND dialog, const EntryField& field, bool shown)
{
    for (int id : {field.label, field.edit}) {
        HWND control = GetDlgItem(dialog, id);
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
        EnableWindow(control, shown ? TRUE : FALSE);
    }
}

// A field shows only in its own mode, and the model's flags can remove the secret and the third
// entry even then.
bool field_shown(const EntryDialogRecord& r, const EntryField& field, LONG mode)
{
    if (field.mode != mode)
        return false;
    if (field.edit == kEntrySecret)
        return !has_flag(r, kFlagNoEntrySecret);
    if (field.edit == kEntryThird)
        return !has_flag(r, kFlagNoEntryThird);
    return true;
}

// Asks for the length only, so no further copy of an entry is made.
bool has_text(HWND dialog, int edit) { return GetWindowTextLengthW(GetDlgItem(dialog, edit)) > 0; }

// OK needs the mode's first entry; in mode 1 the second entry follows the first.
void update_buttons(HWND dialog, const EntryDialogRecord& r)
{
    const LONG mode = mode_of(r);
    EnableWindow(GetDlgItem(dialog, kEntryOk), has_text(dialog, mode == 1 ? kEntryGroup : kEntryFirst));
    // Control 3530 and the group secret are switched together; both stay disabled in mode 0.
    const BOOL second = mode == 1 && has_text(dialog, kEntryGroup) ? TRUE : FALSE;
    EnableWindow(GetDlgItem(dialog, 3530), second);
    EnableWindow(GetDlgItem(dialog, kEntryGroupSecret), second);
}

void show_mode(HWND dialog, const EntryDialogRecord& r)
{
    const LONG mode = mode_of(r);
    for (const EntryField& field : kEntryFields)
        show_pair(dialog, field, field_shown(r, field, mode));
    // Must come last, because show_pair enables every edit it shows and this disables the group
    // secret again while the group is empty.
    update_buttons(dialog, r);
}

// The entry's message, formatted with the setting's name and its range.
void show_field_message(HWND dialog, EntryDialogState* state, const EntryField& field, LONG min, LONG max)
{
    if (state->warning_shown)
        return;
    const EntryDialogRecord& r = *state->record;
    WORD type = 0, count = 0, status = 0;
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    std::u16string label;
    if (r.model != nullptr && ddd_GetSettingRecord(r.model, field.item, &type, &count, &name, &record, &status)) {
        // Copied before the record is released, so the label does not depend on the record's
        // lifetime.
        label = name != nullptr ? name : u"";
        ddd_FreeRecord(record);
    }
    WCHAR* text = nullptr;
    int formatted = 0;
    // The arguments must match each message's placeholders. Message 425 takes the maximum twice
    // and then its half, so a range of 4 to 32 passes 4, 32, 32, 16; message 737 takes the maximum
    // alone.
    if (field.message == 425)
        formatted = LoadFormatString(nullptr, &text, 0, field.message, label.c_str(), min, max, max, max / 2);
    else if (field.message == 737)
        formatted = LoadFormatString(nullptr, &text, 0, field.message, label.c_str(), max);
    else
        formatted = LoadFormatString(nullptr, &text, 0, field.message, label.c_str(), min, max);
    // Set before the box opens, because the box takes the focus and the resulting EN_KILLFOCUS
    // would check the entry and raise another message.
    state->warning_shown = 1;
    if (formatted)
        ShowResourceMessage(dialog, kCaption, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN, text);
    else
        ShowResourceMessage(dialog, kCaption, nullptr, MB_OK | MB_ICONWARNING, field.message, nullptr);
    state->warning_shown = 0;
    GlobalFree(text);
}

// Whether the typed text may be stored: its characters, then its ANSI length (an empty text
// always passes).
bool text_passes(const EntryField& field, const WCHAR* text, LONG min, LONG max)
{
    char* ansi = nullptr;
    int bytes = 0;
    // A text that cannot be converted exactly is refused here, before its length matters.
    if (!WideToAnsiExact(text, &ansi, &bytes))
        return false;
    // The converted copy may be a secret, so it is wiped before release; only its byte count is
    // used afterwards.
    WipeBytes(ansi, static_cast<SIZE_T>(bytes));
    GlobalFree(ansi);
    if (ValidateTextChars(text, field.single_byte, field.double_byte, nullptr, nullptr, field.flags, 0) == 0)
        return false;
    // The length counts bytes, not characters: with a maximum of 8, five double-byte characters
    // make 10 and are refused. An empty text is exempt from the minimum, so an entry can be
    // cleared.
    return text[0] == 0 || (bytes >= min && bytes <= max);
}

bool store_text(const EntryDialogRecord& r, const EntryField& field, const WCHAR* text)
{
    // An empty secret is stored as it is, which fits show_field: it decodes only texts that are
    // not empty.
    if ((field.flags & ENTRY_OBSCURED) == 0 || text[0] == 0)
        return dm_WriteText(field.item, r.devmode, r.settings, text);
    WCHAR* obscured = nullptr;
    // Succeeds only if both the encoding and the write do; nothing is written when encoding fails.
    const bool stored = TranscodeObscuredString(1, text, &obscured) == 1 && obscured != nullptr &&
                        dm_WriteText(field.item, r.devmode, r.settings, obscured);
    if (obscured != nullptr)
        GlobalFree(obscured);
    return stored;
}

// Checks and stores one entry; a refused one shows its message, takes the focus back and shows
// the stored value again. True when stored.
bool accept_field(HWND dialog, EntryDialogState* state, const EntryField& field)
{
    const EntryDialogRecord& r = *state->record;
    // The extra character is for the terminator, which GetDlgItemTextW counts in its limit. The
    // string keeps its full size, so wipe_text later covers the whole buffer.
    std::u16string text(static_cast<std::size_t>(field.max_chars) + 1, u'\0');
    GetDlgItemTextW(dialog, field.edit, text.data(), field.max_chars + 1);
    LONG min = 0, max = 0;
    length_range(r, field, &min, &max);
    const bool passes = text_passes(field, text.c_str(), min, max);
    const bool stored = passes && store_text(r, field, text.c_str());
    // Placed before every return, so the typed text is wiped whether it was stored or refused.
    wipe_text(text);
    if (stored)
        return true;
    // Only a text that fails the checks raises a message; one that passes but cannot be written
    // just returns false.
    if (!passes) {
        const bool first = state->warning_shown == 0;
        show_field_message(dialog, state, field, min, max);
        // Only the call that raised the message moves the focus and restores the stored value; a
        // call arriving while a box is open leaves the controls alone.
        if (first) {
            SetFocus(GetDlgItem(dialog, field.edit));
            show_field(dialog, r, field);
            update_buttons(dialog, r);
        }
    }
    return false;
}

// OK: the shown mode's entries accepted in order, then the other mode back to its defaults.
void press_ok(HWND dialog, EntryDialogState* state)
{
    EntryDialogRecord& r = *state->record;
    const LONG mode = mode_of(r);
    // Stops at the first refused entry and leaves the dialog open; entries accepted before it stay
    // stored.
    for (const EntryField& field : kEntryFields)
        if (field_shown(r, field, mode) && !accept_field(dialog, state, field))
            return;
    // Clears what was typed in the mode not chosen, so only one mode's entries remain. A failed
    // reset also keeps the dialog open.
    for (const EntryField& field : kEntryFields)
        if (field.mode != mode && !ResetSettingToModelDefault(r.model, r.devmode, r.settings, field.item))
            return;
    EndDialog(dialog, IDOK);
}

void typed(HWND dialog, const EntryDialogRecord& r, const EntryField& field)
{
    LONG min = 0, max = 0;
    length_range(r, field, &min, &max);
    // The smaller limit applies: a model maximum of 8 and an edit limit of 16 give 8.
    GetDlgTextLimited(dialog, field.edit, std::min<LONG>(max, field.max_chars), nullptr, nullptr, DLG_TEXT_EDIT);
}

// ---- Help ---------------------------------------------------------------------------------------

enum class HelpKind { None, Html, WinHelp };

bool ends_with(const std::u16string& text, const char16_t* tail)
{
    const std::u16string end = tail;
    // The size is compared first, because the subtraction would wrap around for a text shorter
    // than the tail.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

HelpKind help_file(const EntryDialogRecord& r, std::u16string* file)
{
    WCHAR path[kSheetHelpPathChars] = {};
    // The ending decides which help system opens the file; without a file, or with another ending,
    // help requests do nothing.
    if (!GetDriverHelpFile(r.printer, path))
        return HelpKind::None;
    *file = path;
    // Matched exactly: another spelling is no help file of ours.
    if (ends_with(*file, u".chm"))
        return HelpKind::Html;
    if (ends_with(*file, u".hlp"))
        return HelpKind::WinHelp;
    return HelpKind::None;
}

void help_on_control(HWND dialog, const EntryDialogRecord& r, HWND control, UINT command)
{
    if (control == nullptr || control == dialog)
        return;
    // Controls without a help context are ignored, before any help file is looked up.
    const DWORD context = EntryHelpContext(GetDlgCtrlID(control));
    if (context == 0)
        return;
    std::u16string file;
    switch (help_file(r, &file)) {
    case HelpKind::Html: HtmlHelpW(dialog, file.c_str(), HH_HELP_CONTEXT, context); break;
    case HelpKind::WinHelp:
        // WinHelp receives the control and the whole pair table and finds the topic itself,
        // whereas HTML Help above is given the single context number.
        WinHelpW(control, file.c_str(), command, reinterpret_cast<ULONG_PTR>(kEntryHelpPairs));
        break;
    case HelpKind::None: break;
    }
}

void help_button(HWND dialog, const EntryDialogRecord& r)
{
    std::u16string file;
    switch (help_file(r, &file)) {
    case HelpKind::Html: HtmlHelpW(dialog, file.c_str(), HH_HELP_CONTEXT, kEntryHelpContext); break;
    case HelpKind::WinHelp: WinHelpW(dialog, file.c_str(), HELP_CONTEXT, kEntryHelpContext); break;
    case HelpKind::None: break;
    }
}

HWND control_at(HWND dialog, LPARAM screen_point)
{
    // The halves are signed: on a monitor left of the primary one x can be negative, and 0xFFF6
    // must become -10, not 65526.
    POINT point{static_cast<SHORT>(LOWORD(screen_point)), static_cast<SHORT>(HIWORD(screen_point))};
    ScreenToClient(dialog, &point);
    // The first search passes over transparent controls, so one lying over others does not hide
    // them; the second accepts them if nothing else is found. Disabled controls are found too.
    HWND found = ChildWindowFromPointEx(dialog, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (found == nullptr || found == dialog)
        found = ChildWindowFromPointEx(dialog, point, CWP_SKIPINVISIBLE);
    return found;
}

// ---- Messages -----------------------------------------------------------------------------------

INT_PTR init_dialog(HWND dialog, LPARAM lparam)
{
    auto* r = reinterpret_cast<EntryDialogRecord*>(lparam);
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    // Without a record no state is created, and EntryDialogProc returns FALSE for the messages
    // that follow.
    if (r == nullptr)
        return TRUE;
    // GPTR zeroes the memory, so warning_shown starts at 0.
    auto* state = static_cast<EntryDialogState*>(GlobalAlloc(GPTR, sizeof(EntryDialogState)));
    if (state == nullptr) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    state->record = r;
    // Stored before any edit is filled, because setting an edit's text sends EN_CHANGE back to
    // this dialog, and its handler needs the state.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    const int set = selector(*r);
    // When the keep setting is 0, the entries of both modes go back to the model's defaults before
    // they are first shown.
    if (dm_NumberOf(FUNC_ENTRY_KEEP[set], r->devmode, r->settings) == 0)
        for (const EntryField& field : kEntryFields)
            ResetSettingToModelDefault(r->model, r->devmode, r->settings, field.item);
    const bool mask_first = dm_NumberOf(FUNC_ENTRY_MASK_FIRST[set], r->devmode, r->settings) != 0;
    const bool mask_third = dm_NumberOf(FUNC_ENTRY_MASK_THIRD[set], r->devmode, r->settings) != 0;
    // A password character of 0 shows the typed text plainly. The first entry and the group share
    // one switch; the third has its own.
    SendDlgItemMessageW(dialog, kEntryThird, EM_SETPASSWORDCHAR, mask_third ? kMask : 0, 0);
    SendDlgItemMessageW(dialog, kEntryFirst, EM_SETPASSWORDCHAR, mask_first ? kMask : 0, 0);
    SendDlgItemMessageW(dialog, kEntryGroup, EM_SETPASSWORDCHAR, mask_first ? kMask : 0, 0);
    // The secrets are masked whatever the switches say.
    SendDlgItemMessageW(dialog, kEntrySecret, EM_SETPASSWORDCHAR, kMask, 0);
    SendDlgItemMessageW(dialog, kEntryGroupSecret, EM_SETPASSWORDCHAR, kMask, 0);
    if (r->forceFirstMode) {
        // The setting is written as well as the button, because mode_of reads the setting;
        // disabling both buttons then keeps the mode fixed.
        dm_WriteNumber(FUNC_ENTRY_MODE_ITEM, r->devmode, r->settings, 0);
        CheckRadioButton(dialog, kEntryModeFirst, kEntryModeGroup, kEntryModeFirst);
        EnableWindow(GetDlgItem(dialog, kEntryModeFirst), FALSE);
        EnableWindow(GetDlgItem(dialog, kEntryModeGroup), FALSE);
    } else {
        CheckRadioButton(dialog, kEntryModeFirst, kEntryModeGroup, mode_of(*r) == 1 ? kEntryModeGroup : kEntryModeFirst);
    }
    if (has_flag(*r, kFlagNoEntryModes))
        for (int id : {kEntryModeFirst, kEntryModeGroup, kEntryModeLabel})
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    // Filling comes before show_mode, whose button update looks at the text in the edits.
    fill_fields(dialog, *r);
    show_mode(dialog, *r);
    return TRUE;
}

INT_PTR command(HWND dialog, EntryDialogState* state, WPARAM wparam)
{
    EntryDialogRecord& r = *state->record;
    const int id = LOWORD(wparam);
    const UINT code = HIWORD(wparam);
    if (id == kEntryModeFirst || id == kEntryModeGroup) {
        if (code != BN_CLICKED)
            return FALSE;
        // Written first, since show_mode reads the mode from the settings. The refill then
        // replaces the edits' contents with the stored values.
        dm_WriteNumber(FUNC_ENTRY_MODE_ITEM, r.devmode, r.settings, id == kEntryModeGroup ? 1 : 0);
        fill_fields(dialog, r);
        show_mode(dialog, r);
        return TRUE;
    }
    // IDOK also arrives when Enter is pressed, so it is treated like the dialog's own button.
    if (id == IDOK || id == kEntryOk) {
        press_ok(dialog, state);
        return TRUE;
    }
    if (id == IDCANCEL || id == kEntryCancel) {
        // Keeps the focus change caused by the message from checking the entry just left. It is
        // never cleared, as the dialog ends here. Entries already stored are not undone; the
        // caller gets 0 instead of IDOK.
        state->warning_shown = 1;
        ShowResourceMessage(dialog, kCaption, nullptr, MB_OK | MB_ICONWARNING, kEntryCancelMessage, nullptr);
        EndDialog(dialog, 0);
        return TRUE;
    }
    if (id == kEntryHelpButton) {
        help_button(dialog, r);
        return TRUE;
    }
    const EntryField* field = FindEntryField(id);
    if (field == nullptr)
        return FALSE;
    if (code == EN_CHANGE)
        typed(dialog, r, *field);
    else if (code == EN_KILLFOCUS && IsWindowVisible(GetDlgItem(dialog, id)) && state->warning_shown == 0)
        accept_field(dialog, state, *field);
    if (id == kEntryFirst || id == kEntryGroup)
        update_buttons(dialog, r);
    return TRUE;
}

}  // namespace

INT_PTR EntryDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG)
        return init_dialog(dialog, lparam);
    EntryDialogState* state = state_of(dialog);
    if (message == WM_DESTROY) {
        // Cleared before the state is freed, so messages arriving after WM_DESTROY find null
        // instead of a stale pointer.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        if (state != nullptr)
            GlobalFree(state);
        return FALSE;
    }
    // Windows sends some messages before WM_INITDIALOG, when there is no state yet.
    if (state == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND: return command(dialog, state, wparam);
    case WM_HELP: {
        const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
        // Help requested for a menu item carries no control handle, so only window requests are
        // followed.
        if (info != nullptr && info->iContextType == HELPINFO_WINDOW)
            help_on_control(dialog, *state->record, static_cast<HWND>(info->hItemHandle), HELP_WM_HELP);
        return TRUE;
    }
    case WM_CONTEXTMENU: help_on_control(dialog, *state->record, control_at(dialog, lparam), HELP_CONTEXTMENU); return TRUE;
    default: return FALSE;
    }
}
