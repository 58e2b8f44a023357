// The paper-source, tray-options, finishing-paper and paper-size handlers.
#include "driver_ui/pages/paper_source/paper_source_handlers.h"

#include <initializer_list>
#include <iterator>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/option_states.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"

namespace {

constexpr int kFinishingButton = 1003;
constexpr LONG kBookletStaple = 9, kBookletFoldOnly = 10;
constexpr LONG kZFoldPunch = 5;
constexpr int kMessageCaption = 265;
constexpr int kNameChars = 128;
constexpr int kOfferChars = 512;

// Whether the refresh changed the setting and it now holds one of the values.
bool changed_to(const MsgContext* context, WORD func_id, std::initializer_list<LONG> values)
{
    LONG value = 0;
    // A setting that cannot be read counts as not changed, so the callers then open nothing.
    if (!MsgCtxIsChanged(context, func_id) || !ReadSettingNumber(context, func_id, &value))
        return false;
    for (LONG v : values)
        if (v == value)
            return true;
    return false;
}

void skip_next_leave_check(const MsgContext* context)
{
    // Callers run this on WM_COMMAND before the command is carried out, so the sheet's state is
    // already marked when a dialog or question opens.
    SetSkipValidationIfFlagged(GetPageSheetState(MsgCtxGetWindow(context)));
}

void show_controls(HWND page, const int* ids, std::size_t count, bool shown)
{
    // A hidden control is disabled too, since hiding alone leaves a window enabled. Ids the page
    // does not have are skipped, so one list can serve several templates.
    for (std::size_t i = 0; i < count; ++i) {
        HWND control = GetDlgItem(page, ids[i]);
        if (control == nullptr)
            continue;
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
        EnableWindow(control, shown ? TRUE : FALSE);
    }
}

// The option's place among the entries its list shows (the options neither disabled nor hidden).
LONG listed_position(HWND page, WORD func_id, LONG option)
{
    // Turns an option's index into its place in the combo box. With option 1 hidden, option 3 has
    // options 0 and 2 before it and stands at position 2. An option whose state cannot be read
    // counts as listed.
    LONG position = 0;
    for (LONG i = 0; i < option; ++i) {
        SHORT state = STATE_AVAILABLE;
        if (!GetOptionAvailability(page, func_id, i, &state, nullptr) ||
            (state != STATE_DISABLED && state != STATE_HIDDEN))
            ++position;
    }
    return position;
}

}  // namespace

// Opens the finishing dialog without a press when a refresh brings one of three values: booklet
// staple, booklet fold only, or the Z-fold punch. Other refreshes only get the default handling.
LONG_PTR LayoutDialogAutoOpenHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor)
{
    // The command is posted, not sent, so the dialog opens after the running refresh has finished.
    // Notification code 0 is BN_CLICKED, which makes it look like a press of the button.
    if (message == UIM_REFRESH &&
        (changed_to(context, FUNC_STAPLE, {kBookletStaple, kBookletFoldOnly}) ||
         changed_to(context, FUNC_PUNCH, {kZFoldPunch})))
        PostMessageW(MsgCtxGetWindow(context), WM_COMMAND, kFinishingButton, 0);
    if (message == WM_COMMAND)
        skip_next_leave_check(context);
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// Here the descriptor is a table of CtrlInfo rows, one for each option level, so it must have
// kOptionLevelCount of them. The model's level picks the row that stands in for the control.
LONG_PTR OptionLevelButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    const auto* rows = static_cast<const CtrlInfo*>(descriptor);
    int level = 0;
    // A level that cannot be read or lies outside the table falls back to row 0, which keeps the
    // index below in bounds.
    if (!GetModelOptionLevel(GetPageSheetState(MsgCtxGetWindow(context)), &level) || level < 0 ||
        level >= kOptionLevelCount)
        level = 0;
    if (message == WM_COMMAND)
        skip_next_leave_check(context);
    if (rows == nullptr)
        return CallKindDefault(context, message, wparam, lparam, ctrl, nullptr);
    // Both the row and its own descriptor are passed on; the incoming descriptor is the whole
    // table and would mean nothing to the default handler.
    const CtrlInfo* row = &rows[level];
    return CallKindDefault(context, message, wparam, lparam, row, row->descriptor);
}

LONG_PTR PaperSourceListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor)
{
    // The option states are worked out before the default handling, so that the list is refreshed
    // from the new ones.
    if (message == UIM_REFRESH)
        EvalOptionStates(context, ctrl);
    ShowPaperSourceNotes(context);
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// Shows one of two groups of notes, for the bypass or for the other sources, and hides the other.
// Answers 0 without touching a control when the page or its settings are missing.
int ShowPaperSourceNotes(const MsgContext* context)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    HWND page = MsgCtxGetWindow(context);
    if (page == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    const bool bypass =
        dm_GetEffectiveValue(devmode, settings, FUNC_PAPER_SOURCE, 0) == static_cast<ULONG_PTR>(kBypassSource);
    show_controls(page, kOtherSourceNotes, std::size(kOtherSourceNotes), !bypass);
    show_controls(page, kBypassNotes, std::size(kBypassNotes), bypass);
    return 1;
}

LONG_PTR BypassNotePictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    // The picture's own look comes first: it would show the picture again after the source list
    // hid it, as its row follows the list's.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The default's answer is kept above and returned, as this call is only for its effect on the
    // controls.
    if (IsActivationMessage(message, lparam) || message == UIM_REFRESH || message == UIM_RESTORE)
        ShowPaperSourceNotes(context);
    return answer;
}

// Asks whether to switch the setting to the value and does so on a Yes. Answers 1 when the matter
// is settled, which includes an option that is not available, a value already set and a No; 0
// means a lookup, a text or a write failed.
int OfferPaperSource(MsgContext* context, const CtrlInfo* ctrl, WORD func_id, int list_id, LONG value,
                     UINT message_id)
{
    HWND page = MsgCtxGetWindow(context);
    const OptionList* list = CtxFindOptionList(context, func_id);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (page == nullptr || list == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    // Finds the first option with the value. From here on option is an index into the list, while
    // value is what the setting stores.
    LONG option = -1;
    for (LONG i = 0; i < list->count && option < 0; ++i)
        if (list->items[i].value == static_cast<ULONG_PTR>(value))
            option = i;
    if (option < 0)
        return 0;
    SHORT state = STATE_AVAILABLE;
    LONG current = 0;
    // The question is not asked for an option the user could not choose from the list either.
    if (!GetOptionAvailability(page, func_id, option, &state, nullptr) || state != STATE_AVAILABLE)
        return 1;
    if (!dm_ReadNumber(func_id, devmode, settings, &current))
        return 0;
    if (current == value)
        return 1;
    WCHAR name[kNameChars];
    const WCHAR* option_text = list->items[option].name;
    if (!GetSettingDisplayName(MsgCtxGetModel(context), func_id, name, kNameChars) || option_text == nullptr)
        return 0;
    WCHAR* text = nullptr;
    // The option's name is passed twice because the message takes it in two places.
    if (!LoadFormatString(nullptr, &text, kOfferChars, message_id, name, option_text, option_text))
        return 0;
    const int answer = ShowResourceMessage(page, kMessageCaption, nullptr, MB_ICONINFORMATION | MB_YESNO, TEXT_GIVEN,
                                           text);
    // Freed before the answer is looked at, so that both a Yes and a No release the text.
    GlobalFree(text);
    if (answer != IDYES)
        return 1;
    WORD type = 0;
    LONG size = 0;
    alignas(8) ULONG_PTR cell = 0;
    // Read for the type and size that dm_SetValue needs; the value it brings is overwritten at
    // once.
    if (dm_GetValue(func_id, devmode, settings, &type, &size, &cell) != 0)
        return 0;
    cell = static_cast<ULONG_PTR>(value);
    if (dm_SetValue(func_id, devmode, settings, type, size, &cell) != 0)
        return 0;
    // CB_SETCURSEL wants the place in the list, not the option index, and sends no selection
    // notice. The setting therefore has to be written separately, as it was above.
    if (HWND list_window = GetDlgItem(page, list_id))
        SendMessageW(list_window, CB_SETCURSEL, static_cast<WPARAM>(listed_position(page, func_id, option)), 0);
    RefreshCtrl(context, ctrl);
    return 1;
}

LONG_PTR SourceSwitchButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                   const CtrlInfo* ctrl, void* descriptor)
{
    // The offer's result is not used: the button's default handling follows even after a No.
    if (message == WM_COMMAND && ctrl != nullptr) {
        if (ctrl->ctrl_id == kAutoSourceButton) {
            skip_next_leave_check(context);
            OfferPaperSource(context, ctrl, FUNC_PAPER_SOURCE, kPaperSourceList, kAutoSource, kOfferAutoMessage);
        } else if (ctrl->ctrl_id == kBypassPaperButton) {
            OfferPaperSource(context, ctrl, FUNC_PAPER_SOURCE, kPaperSourceList, kBypassSource, kOfferBypassMessage);
        }
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// Posts UIM_RECHECK when a refresh has brought the user-defined size, so the size dialog opens
// after the refresh is over. PaperListHandler answers that message. The result is 1 only if the
// message was posted.
int RequestUserSizeDialog(MsgContext* context, int ctrl_id)
{
    if (ctrl_id != kPaperSizeList || !changed_to(context, FUNC_DM_PAPER_SIZE, {kUserDefinedPaper}))
        return 0;
    return PostMessageW(MsgCtxGetWindow(context), UIM_RECHECK, static_cast<WPARAM>(ctrl_id), 0) ? 1 : 0;
}

LONG_PTR PaperListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    // The list is reloaded before the default handling fills the control. Without a setting id or
    // a list the activation ends here with 0.
    if (IsActivationMessage(message, lparam)) {
        const WORD func_id = ctrl != nullptr ? GetCtrlCurFuncId(page, ctrl) : 0;
        if (func_id == 0 || !ReloadOptionList(context, func_id))
            return 0;
    } else if (message == UIM_REFRESH && ctrl != nullptr) {
        RequestUserSizeDialog(context, ctrl->ctrl_id);
    } else if (message == UIM_RECHECK) {
        // The size button of the list's own dialog first (the paper dialog has one), else the
        // main tab's.
        const CtrlInfo* button = FindCtrlInfo(page, MsgCtxGetTab(context), kUserSizeButton);
        if (button == nullptr)
            button = FindCtrlInfo(page, GetMainTabId(page), kUserSizeButton);
        if (button == nullptr)
            return 0;
        // Calls the push button's default handler directly with the button's own row, as if it had
        // been pressed, so it works even when the button is on the main tab and not in this
        // dialog.
        ItemHandler own = GetKindDefaultHandler(CTRL_KIND_PUSH_BUTTON);
        return own != nullptr ? own(context, WM_COMMAND, kUserSizeButton, 0, button, button->descriptor) : 0;
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}
