// The advanced tab's procedure and handlers: the feature selector and its value list, the
// scale, the per-user text and the buttons; the font dialog's procedure and note.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/advanced/advanced_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"

namespace {

// Handles the advanced tab's controls on top of the framework's default for each kind. The feature
// selector decides what the rest of the tab shows: its current function id picks the value list's
// link and the visibility of the scale controls and notes. The user text and the scale edit can
// refuse to let the page go while their content is not acceptable, and the about button suspends
// the text check through a flag in the sheet state. The font dialog shares the framework and only
// adds a note built from resource strings.
constexpr int kAdvancedTab = 13;
constexpr int kFontDialog = 4;
constexpr int kMessageCaption = 265;
constexpr int kNameChars = 128;
constexpr int kPlaceholderIndex = kFeatureCount - 1;

// Null when the page has no record yet, so callers check before reading the state.
SheetState* sheet_state(MsgContext* context)
{
    SheetRecord* record = GetPageData(MsgCtxGetWindow(context));
    return record != nullptr ? record->state : nullptr;
}

// The index of the feature in the list, -1 when it is not there.
int feature_index(WORD func_id)
{
    for (int i = 0; i < kFeatureCount; ++i)
        if (kFeatureIds[i] == func_id)
            return i;
    return -1;
}

// A read-only sheet: the control's state is applied again after the kind's default.
void reapply_state_when_read_only(MsgContext* context, UINT message, LPARAM lparam, const CtrlInfo* ctrl)
{
    if (MsgCtxIsEditable(context) || !IsShowMessage(message, lparam))
        return;
    SHORT state = 0;
    UpdateCtrlState(MsgCtxGetWindow(context), ctrl, &state);
}

// The first feature the selector lists (one of the model's, offered on this sheet), -1 for none.
int first_listed_feature(HWND page, const CtrlInfo* ctrl)
{
    for (int n = 0; n < ctrl->link_count; ++n) {
        SHORT state = 0;
        // A feature needs an option list on this page and a known availability. A disabled one
        // still counts, as only the hidden state rules it out.
        if (ctrl->links[n].func_id == FUNC_NO_SETTING_PLACEHOLDER || GetCtrlOptionList(page, ctrl, n) == nullptr ||
            !GetSettingAvailability(page, ctrl->links[n].func_id, &state, nullptr) || state == STATE_HIDDEN)
            continue;
        return n;
    }
    return -1;
}

std::u16string decimal(LONG number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// ---- Pages ---------------------------------------------------------------------------------------

INT_PTR AdvancedTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kAdvancedTab, WINDOW_MAIN_PAGE);
}

INT_PTR FontDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkPage(window, message, wparam, lparam, kFontDialog, WINDOW_SUB_DIALOG,
                            {{SLOT_INIT_DIALOG, FontDialogInit}});
}

LONG_PTR FontDialogInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // The shared activation comes first; the note is added to the finished dialog. If no note can
    // be built, the control keeps the text it has.
    const LONG_PTR answer = OnSubDialogInitActivate(window, message, wparam, lparam, tab_id, args);
    WCHAR note[kFontNoteChars] = {};
    if (FontNoteText(GetResourceInstance(), note, kFontNoteChars))
        SetDlgItemTextW(window, kFontNoteText, note);
    return answer;
}

// Joins three resource strings into one note and returns 1, or returns 0 with an empty text. The
// first part is required, the other two may be missing.
int FontNoteText(HINSTANCE resources, WCHAR* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    out[0] = 0;
    const UINT parts[] = {9256, 9257, 9258};
    std::u16string note;
    for (UINT id : parts) {
        WCHAR text[kFontNoteChars] = {};
        const int length = LoadStringW(resources, id, text, kFontNoteChars);
        if (length <= 0) {
            if (id == parts[0])
                return 0;
            continue;
        }
        // A part that would not fit with its terminator is left out whole instead of being cut,
        // and a shorter one after it may still be added.
        if (note.size() + static_cast<std::size_t>(length) >= static_cast<std::size_t>(kFontNoteChars))
            continue;
        note += text;
    }
    // The terminator needs a place too: a note of 100 characters takes a capacity of 101.
    if (note.size() >= static_cast<std::size_t>(capacity))
        return 0;
    std::memcpy(out, note.c_str(), (note.size() + 1) * sizeof(WCHAR));
    return 1;
}

// ---- Advanced tab ----------------------------------------------------------------------------------

WORD SelectedFeature(MsgContext* context)
{
    HWND page = MsgCtxGetWindow(context);
    const CtrlInfo* selector = FindCtrlInfo(page, MsgCtxGetTab(context), kFeatureSelector);
    return selector != nullptr ? GetCtrlCurFuncId(page, selector) : 0;
}

LONG_PTR FeatureSelectorHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor)
{
    if (ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    // The order matters when the control is shown. The document monitor feature is hidden first,
    // so that the search for a first feature passes over it; the selection is set before the
    // default handling; the dependent controls follow last, since they read the selection.
    if (IsShowMessage(message, lparam)) {
        SheetState* state = sheet_state(context);
        if (state == nullptr || state->doc_monitor == 0)
            SetSettingAvailability(page, FUNC_DOC_MONITOR_FEATURE, STATE_HIDDEN);
        // A feature is always selected, so that its value list has something to show.
        if (GetCtrlCurLink(page, ctrl) < 0) {
            const int first = first_listed_feature(page, ctrl);
            if (first >= 0)
                SetCtrlCurLink(page, ctrl, first);
        }
        const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
        FeatureDependentStates(context);
        return answer;
    }
    // On a read-only sheet a double click must not reach the default handling, where it could
    // change the feature.
    if (message == WM_COMMAND && HIWORD(wparam) == LBN_DBLCLK && !MsgCtxIsEditable(context))
        return 0;
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// Derives the state of the scale controls and notes from the selected feature. It reads the
// selection afresh, so it has to run after a change to it.
void FeatureDependentStates(MsgContext* context)
{
    HWND page = MsgCtxGetWindow(context);
    const WORD feature = SelectedFeature(context);
    // Hidden unless the scale feature is selected. With it selected, the controls are available
    // only if the switch can be read, is on and the sheet can be edited; otherwise they show
    // disabled.
    SHORT state = STATE_HIDDEN;
    if (feature == FUNC_SCALE_ON) {
        LONG on = 0;
        state = ReadSettingNumber(context, FUNC_SCALE_ON, &on) && on != 0 && MsgCtxIsEditable(context)
                    ? STATE_AVAILABLE
                    : STATE_DISABLED;
    }
    SetSettingAvailability(page, FUNC_DM_SCALE, state);
    SetCtrlState(GetDlgItem(page, kScaleLabel), state);
    SetCtrlState(GetDlgItem(page, kScaleRangeText), state);
    SetCtrlState(GetDlgItem(page, kDocMonitorNote), feature == FUNC_DOC_MONITOR_FEATURE ? STATE_AVAILABLE : STATE_HIDDEN);
    SetCtrlState(GetDlgItem(page, kFeatureNote), feature == FUNC_PLACEHOLDER_FEATURE ? STATE_HIDDEN : STATE_AVAILABLE);
}

// On showing, points the value list at the selected feature's link before the default handling,
// then corrects the result for no feature and for read-only sheets. Other messages go straight to
// the default.
LONG_PTR FeatureValueHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    if (!IsShowMessage(message, lparam) || ctrl == nullptr)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    const WORD selected = SelectedFeature(context);
    // The selector and the value list know the placeholder under different ids, so it is
    // translated before the search.
    const WORD feature = selected == FUNC_PLACEHOLDER_FEATURE ? FUNC_NO_SETTING_PLACEHOLDER : selected;
    const int link = selected != 0 ? feature_index(feature) : -1;
    // The position in kFeatureIds serves as link number, so the control's links must stand in the
    // same order as that table.
    if (link >= 0)
        SetCtrlCurLink(page, ctrl, link);
    const CtrlCondition shown = {kFeatureSelector, selected, 0, 0};
    ShowByCondition(context, page, ctrl, &shown);
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    HWND label = GetDlgItem(page, ctrl->value_text_id);
    // No feature or an unknown one. This comes after the default handling, so whatever the list
    // holds by then is cleared, and the label says that there are no values.
    if (link < 0) {
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        WCHAR text[kNameChars] = {};
        if (LoadStringW(GetResourceInstance(), kNoValuesText, text, kNameChars) > 0)
            SetWindowTextW(label, text);
        SetCtrlState(list, STATE_DISABLED);
        SetCtrlState(label, STATE_DISABLED);
    } else if (!MsgCtxIsEditable(context) && feature != FUNC_NO_SETTING_PLACEHOLDER) {
        SetCtrlState(list, STATE_DISABLED);
        SetCtrlState(label, STATE_DISABLED);
    }
    return answer;
}

// An absent or disabled edit doesn't count as missing, because the user could not fill it in.
bool UserTextMissing(MsgContext* context)
{
    HWND edit = GetDlgItem(MsgCtxGetWindow(context), kUserTextEdit);
    return edit != nullptr && IsWindowEnabled(edit) && GetWindowTextLengthW(edit) == 0;
}

void UserTextWarning(MsgContext* context)
{
    DddContext* model = MsgCtxGetModel(context);
    WCHAR switch_name[kNameChars] = {}, text_name[kNameChars] = {}, join[kNameChars] = {}, empty[kNameChars] = {};
    GetSettingDisplayName(model, FUNC_USER_TEXT_ON, switch_name, kNameChars);
    GetSettingDisplayName(model, FUNC_USER_TEXT, text_name, kNameChars);
    LoadStringW(GetResourceInstance(), kUserTextJoinWord, join, kNameChars);
    LoadStringW(GetResourceInstance(), kEmptyTextWord, empty, kNameChars);
    WCHAR* text = nullptr;
    HWND page = MsgCtxGetWindow(context);
    // The message names both settings. If it can't be put together, the same resource is shown by
    // its id instead.
    if (LoadFormatString(nullptr, &text, 0, kUserTextMessage, switch_name, join, text_name, empty))
        ShowResourceMessage(page, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN, text);
    else
        ShowResourceMessage(page, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kUserTextMessage, nullptr);
    // Freed only after the message box has closed, as the box shows this buffer. After a failed
    // load it may still be null, which GlobalFree accepts.
    GlobalFree(text);
}

// When the page is about to lose activation, an enabled but empty edit brings the warning, loses
// its pending edit, takes the focus and answers 1 to keep the page. An accepted text goes on to
// the default handling.
LONG_PTR UserTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    if (ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    HWND edit = GetDlgItem(page, ctrl->ctrl_id);
    if (IsNotification(message, lparam, PSN_KILLACTIVE) && edit != nullptr && IsWindowEnabled(edit)) {
        SheetState* state = sheet_state(context);
        // The flag set by AboutButtonHandler works once: it is cleared here, so the next attempt
        // to leave checks the text again.
        if (state != nullptr && GetSkipValidation(state)) {
            // Leaving for the about dialog: this once the text is not asked for.
            SetSkipValidation(state, 0);
            return 0;
        }
        if (UserTextMissing(context)) {
            UserTextWarning(context);
            DropPendingEdit(context, ctrl);
            SetFocus(edit);
            return 1;
        }
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    reapply_state_when_read_only(context, message, lparam, ctrl);
    return answer;
}

// Makes the same check as leaving the page, but only with the user text switched on. With the text
// missing, the command ends here and the default handling doesn't run.
LONG_PTR FontDialogButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor)
{
    if (message == WM_COMMAND) {
        HWND page = MsgCtxGetWindow(context);
        if (IsDlgButtonChecked(page, kUserTextCheck) == BST_CHECKED && UserTextMissing(context)) {
            UserTextWarning(context);
            SetFocus(GetDlgItem(page, kUserTextEdit));
            return 0;
        }
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR AboutButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    // The state is looked up only for a command that arrives while the button has the focus. In
    // other cases both calls below get null.
    SheetState* state = nullptr;
    if (message == WM_COMMAND && ctrl != nullptr && GetFocus() == GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id))
        state = sheet_state(context);
    SetSkipValidation(state, 1);
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The about dialog's own activation clears the flag; it must still hold when the user leaves
    // the tab from the button, so it is set again once the dialog is closed.
    SetSkipValidation(state, 1);
    return answer;
}

// Tells whether the edit shows a number that is already stored as the scale and lies outside the
// allowed range. With a range of 25 to 400, "500" gives true if 500 is stored and false if 100 is.
// Empty, non-numeric or unreadable content gives false. The caller must pass a control that is not
// null.
bool ScaleStoredOutOfRange(MsgContext* context, const CtrlInfo* ctrl)
{
    const EditDesc* edit = EditDescOf(ctrl);
    HWND control = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
    if (edit == nullptr || control == nullptr)
        return false;
    WCHAR text[16] = {};
    // Follows the edit's own limit but never beyond 15 characters, which with the terminator just
    // fills the buffer.
    const int limit = edit->max_length > 0 && edit->max_length < 15 ? static_cast<int>(edit->max_length) : 15;
    if (GetWindowTextW(control, text, limit + 1) <= 0)
        return false;
    char ansi[32] = {};
    for (int i = 0; text[i] != 0; ++i) {
        // Only ASCII can be narrowed to char without loss, and other characters can't be part of
        // the number anyway.
        if (text[i] > 0x7F)
            return false;
        ansi[i] = static_cast<char>(text[i]);
    }
    char* end = nullptr;
    const long long number = std::strtoll(ansi, &end, 10);
    // The whole text must be the number: "80x" stops at the x and is refused. The limits match the
    // 32-bit setting it is compared with; 15 characters can't overflow the 64-bit result.
    if (end == ansi || *end != 0 || number < INT32_MIN || number > INT32_MAX)
        return false;
    LONG stored = 0, low = 0, high = 0;
    if (!ReadSettingNumber(context, FUNC_DM_SCALE, &stored) || stored != number || !GetCtrlRange(context, ctrl, &low, &high))
        return false;
    return number < low || number > high;
}

// An out-of-range scale is caught in two places, on leaving the page and on leaving the edit, and
// the first leads into the second. Other messages get the default handling, with the state applied
// again on a read-only sheet.
LONG_PTR ScaleEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    if (ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    HWND edit = GetDlgItem(page, ctrl->ctrl_id);
    if (IsNotification(message, lparam, PSN_KILLACTIVE) && GetFocus() == edit && ScaleStoredOutOfRange(context, ctrl)) {
        // Moving the focus away makes the edit send EN_KILLFOCUS, and the branch below then shows
        // the message and takes the focus back. The 1 keeps the page.
        SetFocus(GetDlgItem(page, kScaleRangeText));
        return 1;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS) {
        PendingEdit* pending = FindPendingEdit(context, ctrl);
        // Nothing is said while the value is being spun or while the message is already up.
        if (pending != nullptr && pending->spinning == 0 && pending->message_shown == 0 &&
            ScaleStoredOutOfRange(context, ctrl)) {
            LONG low = 0, high = 0;
            GetCtrlRange(context, ctrl, &low, &high);
            WCHAR name[kNameChars] = {};
            GetSettingDisplayName(MsgCtxGetModel(context), FUNC_DM_SCALE, name, kNameChars);
            const std::u16string low_text = decimal(low), high_text = decimal(high);
            WCHAR* text = nullptr;
            // The message box takes the focus itself and can cause another EN_KILLFOCUS while it
            // is open. The mark keeps that one from opening a second box, and it is cleared once
            // the box has closed.
            pending->message_shown = 1;
            if (LoadFormatString(nullptr, &text, 0, kScaleRangeMessage, name, low_text.c_str(), high_text.c_str()))
                ShowResourceMessage(page, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN, text);
            GlobalFree(text);
            pending->message_shown = 0;
            // Done even if the message could not be built, so the user is returned to the value
            // that needs changing.
            SetFocus(edit);
            return 1;
        }
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    reapply_state_when_read_only(context, message, lparam, ctrl);
    return answer;
}

// Passes the user text's two settings along to the shared defaults handling as a list ended by 0.
// Messages other than commands are answered with 0 and don't reach the default.
LONG_PTR AdvancedDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor)
{
    static const WORD kUserTextIds[] = {FUNC_USER_TEXT_ON, FUNC_USER_TEXT, 0};
    if (message != WM_COMMAND)
        return 0;
    return DefaultsButtonHandler(context, message, wparam, lparam, ctrl, descriptor, kUserTextIds);
}
