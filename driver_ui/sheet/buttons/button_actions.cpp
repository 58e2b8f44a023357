// The push button's default handler and the actions that need no dialog of their own: OK,
// Cancel, help and opening a file with the shell.
#include "driver_ui/sheet/buttons/button_actions.h"

#include <cstdlib>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_ui/common/shell_targets.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/page_life_cycle.h"
#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/shell.h"

namespace {

constexpr SHORT kDialogNotMainPage = 2;  // ApplyPage's and ResetPage's window type of a sub-dialog
// Negative, so it cannot clash with a string id, as those are above 0.
constexpr LONG kModelFileString = -3;    // code 10: the model data's file name
constexpr WORD kModelFileInfo = 29;
// Counts the closing null, which leaves 258 characters for a name.
constexpr int kShellFileChars = 259;

// Builds the notification a property sheet would send, so that page functions can be called
// directly with it. It lives on the caller's stack and is good for direct calls only, not for
// posting.
void notify_page(MsgContext* context, UINT code, PSHNOTIFY* out)
{
    *out = PSHNOTIFY{{MsgCtxGetParent(context), 0, code}, 0};
}

void tab_ctrls(MsgContext* context, const CtrlInfo** ctrls, int* count)
{
    *ctrls = nullptr;
    *count = 0;
    // The outputs are cleared beforehand, so a tab without a table reads as an empty list.
    GetTabCtrls(MsgCtxGetWindow(context), MsgCtxGetTab(context), ctrls, count);
}

// The end of a sub-dialog: its page is left, then applied (OK) or reset (Cancel), and the
// dialog ends with the button's code.
void leave_and_end(MsgContext* context, const CtrlInfo* ctrls, int count, UINT code, decltype(&ApplyPage) finish,
                   INT_PTR result)
{
    HWND page = MsgCtxGetWindow(context);
    PSHNOTIFY leave, last;
    notify_page(context, PSN_KILLACTIVE, &leave);
    // Leaving comes before applying or resetting, the order in which a property sheet notifies its
    // pages.
    LeavePage(context, page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave), ctrls, count);
    notify_page(context, code, &last);
    // ApplyPage and ResetPage share one signature, so the caller picks the ending with the
    // matching notification code.
    finish(context, page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&last), ctrls, count, kDialogNotMainPage);
    // Last, since the steps above still work on the page; the result is what the dialog's opener
    // receives.
    EndDialog(page, result);
}

// Code 10: the file named by the resource string, or the model data's info string 29.
void open_with_shell(MsgContext* context, const ButtonAction* action)
{
    // The parameter points to a LONG here, whereas the file and sub-dialog codes point to their
    // own structures.
    const LONG id = action->param != nullptr ? *static_cast<const LONG*>(action->param) : kNoControl;
    WCHAR named[kShellFileChars] = {};
    WCHAR* from_model = nullptr;
    const WCHAR* file = nullptr;
    // -3 takes the name from the model data and an id above 0 from the string table. With any
    // other id, or when the lookup fails, file stays null and nothing is opened.
    if (id == kModelFileString) {
        DddContext* model = MsgCtxGetModel(context);
        if (model != nullptr && ddd_GetInfoString(&model->primary, kModelFileInfo, 0, &from_model) == 0)
            file = from_model;
    } else if (id > 0 && LoadStringW(GetResourceInstance(), static_cast<UINT>(id), named, kShellFileChars) > 0) {
        file = named;
    }
    // Only a web address or a file of the driver directory: the text may come from model data.
    if (file != nullptr && file[0] != 0)
        OpenShellTarget(file);
    // Only after the shell call, as file may point into this string. Freeing null is harmless when
    // the name came from the resources.
    std::free(from_model);
}

}  // namespace

LONG_PTR ButtonItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    // The descriptor of a button is its ButtonAction. Show messages go to the common state handler
    // without it, since that handler is not meant to read it, and other messages are answered with
    // 0.
    if (message == WM_COMMAND)
        return RunButtonAction(context, message, wparam, lparam, ctrl, static_cast<const ButtonAction*>(descriptor));
    if (IsShowMessage(message, lparam))
        return StateItemHandler(context, message, wparam, lparam, ctrl, nullptr);
    return 0;
}

namespace {

// Codes 8 and 9, with the file name the dialog starts with when the caller gives one.
void run_file_action(MsgContext* context, HWND page, HWND button, const ButtonAction* action,
                     const WCHAR* initial_name)
{
    const auto* spec = static_cast<const FileDialogSpec*>(action->param);
    // Returns without touching the action result, so RunNamedFileAction still finds the failure it
    // stored beforehand.
    if (GetTabCtrlTableHeader(page, MsgCtxGetTab(context)) == nullptr || spec == nullptr)
        return;
    const int result = RunFileDialog(context, action->code, spec, initial_name);
    MsgCtxSetActionResult(context, result);
    if (result == ACTION_DONE) {
        // A file dialog can store into two settings, path and name. An id of 0 means there is
        // none: {0, 12} reports only 12 as changed.
        const WORD stored[2] = {spec->path_func_id, spec->name_func_id};
        for (WORD func_id : stored)
            if (func_id != 0)
                AddChangedIds(context, &func_id, 1);
        // Set only when the dialog was completed; after a cancel nothing was stored and no refresh
        // is needed.
        MsgCtxSetRefreshFlag(context, 1);
    }
    // Focus returns to the button whatever the outcome.
    SetFocus(button);
}

}  // namespace

// Runs a file button's action without a click and with a suggested name. Any code other than the
// two file ones is refused before the context is changed.
int RunNamedFileAction(MsgContext* context, const CtrlInfo* ctrl, const ButtonAction* action,
                       const WCHAR* initial_name)
{
    HWND page = MsgCtxGetWindow(context);
    if (ctrl == nullptr || action == nullptr || page == nullptr ||
        (action->code != BUTTON_OPEN_FILE && action->code != BUTTON_SAVE_FILE))
        return ACTION_FAILED;
    // Assumes failure first; only a dialog that really ran replaces it.
    MsgCtxSetActionResult(context, ACTION_FAILED);
    MsgCtxSetAction(context, action->code);
    run_file_action(context, page, GetDlgItem(page, ctrl->ctrl_id), action, initial_name);
    // The action is set only while it runs, as in RunButtonAction.
    MsgCtxSetAction(context, 0);
    return MsgCtxGetActionResult(context);
}

// Marks the action as current in the context, runs it and clears the mark again. A missing control
// answers 1; otherwise the answer is 0 whatever the action did, so its outcome must be read from
// the context.
LONG_PTR RunButtonAction(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         const ButtonAction* action)
{
    (void)message;
    (void)wparam;
    (void)lparam;
    if (ctrl == nullptr)
        return 1;
    HWND page = MsgCtxGetWindow(context);
    if (action == nullptr || context == nullptr || page == nullptr)
        return 0;
    MsgCtxSetAction(context, action->code);
    HWND button = GetDlgItem(page, ctrl->ctrl_id);
    switch (action->code) {
    case BUTTON_OK:
        CloseDialogOk(context);
        break;
    case BUTTON_CANCEL:
        CloseDialogCancel(context);
        break;
    case BUTTON_DEFAULTS:
        // Focus moves before the defaults are restored; for a sub-dialog it is set afterwards,
        // because the dialog takes it while open.
        SetFocus(button);
        RestoreTabDefaults(context);
        break;
    case BUTTON_SUB_DIALOG:
    case BUTTON_SUB_SHEET:
        OpenSubDialog(context, action->code, static_cast<const SubDialogSpec*>(action->param));
        SetFocus(button);
        break;
    case BUTTON_HELP: {
        PSHNOTIFY help;
        notify_page(context, PSN_HELP, &help);
        ShowHelp(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help), MsgCtxGetTab(context));
        break;
    }
    case BUTTON_OPEN_FILE:
    case BUTTON_SAVE_FILE:
        // A click gives no suggested name; that comes only through RunNamedFileAction.
        run_file_action(context, page, button, action, nullptr);
        break;
    case BUTTON_SHELL_OPEN:
        open_with_shell(context, action);
        break;
    // An unknown code does nothing, yet the current action is still cleared below.
    default:
        break;
    }
    MsgCtxSetAction(context, 0);
    return 0;
}

void CloseDialogOk(MsgContext* context)
{
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    tab_ctrls(context, &ctrls, &count);
    // Any answer other than 0 means a control refused, and then the page is neither left nor
    // applied.
    if (BroadcastToCtrls(context, UIM_VALIDATE, 0, 0, ctrls, count, 0) != 0) {
        // A control refused its value: the dialog stays and shows the settings again.
        MsgCtxSetRefreshFlag(context, 0);
        RefreshPage(context, MsgCtxGetChanged(context));
        MsgCtxSetRefresh(context, 0, nullptr, MsgCtxGetCtrl(context));
        return;
    }
    // BUTTON_OK doubles as the dialog's result, so the opener can tell it from BUTTON_CANCEL.
    leave_and_end(context, ctrls, count, PSN_APPLY, ApplyPage, BUTTON_OK);
}

void CloseDialogCancel(MsgContext* context)
{
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    tab_ctrls(context, &ctrls, &count);
    // The controls are told to restore before the page is left and reset. Unlike validation, the
    // answer is not consulted: a cancel cannot be refused.
    BroadcastToCtrls(context, UIM_RESTORE, 0, 0, ctrls, count, 0);
    leave_and_end(context, ctrls, count, PSN_RESET, ResetPage, BUTTON_CANCEL);
}
