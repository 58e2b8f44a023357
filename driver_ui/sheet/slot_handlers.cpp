// The slot handlers: the life cycle's notifications, control messages and page-wide messages.
#include "driver_ui/sheet/slot_handlers.h"

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/page_life_cycle.h"
#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "platform/ui/property_sheet.h"

namespace {

// Connects the messages of a dialog to the page life cycle and to the handlers of its controls. A
// slot handler tests whether a message is its own and answers 1 when it is not, except
// OnLinkClick, which answers 0. The init handlers hand InitPageCommon the addresses of the control
// table and count in SlotArgs, and the later handlers read both from there. Control messages go
// through FindCtrlForMessage to serve_control, which uses the MsgContext to pass the current
// control, the default handler and a refresh request between the steps.
constexpr WPARAM kEscape = 2;  // IDCANCEL, as Esc sends it

// The registry copy of the dialog's table no longer waits for its states to be built.
void states_built(HWND window, int tab_id)
{
    // A dialog without a registry copy has nothing to mark. The init handlers come here after
    // InitPageCommon, whatever it answered.
    if (CtrlTable* table = GetTabCtrlTableHeader(window, tab_id))
        table->needs_init = 0;
}

// A property page receives its PROPSHEETPAGEW with WM_INITDIALOG, and the record travels in that
// structure's lParam. Null when either is missing, so callers must test before they use it.
SheetRecord* record_of_page(LPARAM lparam)
{
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    return page != nullptr ? reinterpret_cast<SheetRecord*>(page->lParam) : nullptr;
}

// Serves the control with its own handler, else its kind's default, then refreshes the page
// when the handler asked for it.
LONG_PTR serve_control(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl)
{
    // Set even when the control has its own handler, so that handler can still reach the kind's
    // default through the context. Kinds without a default leave null here.
    MsgCtxSetDefaultHandler(context, GetKindDefaultHandler(ctrl->kind));
    MsgCtxSetCtrl(context, ctrl);
    ItemHandler handler = ctrl->handler != nullptr ? ctrl->handler : MsgCtxGetDefaultHandler(context);
    // A control with no handler at all gives 0, so its message counts as handled.
    const LONG_PTR result = handler != nullptr ? handler(context, message, wparam, lparam, ctrl, ctrl->descriptor) : 0;
    // The refresh waits until the handler has returned. The changed setting is read before the
    // request is cleared, and without the clearing the next control message on this context would
    // refresh the page again.
    if (MsgCtxGetRefresh(context) == 1) {
        RefreshPage(context, MsgCtxGetChanged(context));
        MsgCtxSetRefresh(context, 0, nullptr, ctrl);
    }
    MsgCtxSetDefaultHandler(context, nullptr);
    return result;
}

}  // namespace

const CtrlInfo* FindCtrlForMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrls,
                                   int count)
{
    // The wParam of these three carries a scroll request or a key, not a control id, so the
    // control is found by the window in lParam. A null lParam, as from the dialog's own scroll
    // bar, matches nothing, and the common buttons are not searched.
    if (message == WM_VKEYTOITEM || message == WM_HSCROLL || message == WM_VSCROLL) {
        // By the control's window, in the dialog's own table.
        for (int i = 0; ctrls != nullptr && lparam != 0 && i < count; ++i)
            if (ctrls[i].ctrl_id != kNoControl && GetDlgItem(window, ctrls[i].ctrl_id) == reinterpret_cast<HWND>(lparam))
                return &ctrls[i];
        return nullptr;
    }
    // WM_COMMAND packs the notification code into the high word, so only the low word is the id: a
    // wParam of 0x00010444 gives 0x0444, which is 1092, the common OK button. The other messages
    // carry the id as the whole wParam.
    int id = 0;
    if (message == WM_COMMAND)
        id = LOWORD(wparam);
    else if (message == WM_DRAWITEM || message == WM_MEASUREITEM ||
             (message >= UIM_CTRL_MESSAGE_FIRST && message <= UIM_RECHECK))
        id = static_cast<int>(wparam);
    else
        return nullptr;
    // The dialog's own table is searched first, so a record there takes precedence over a common
    // button with the same id.
    for (int i = 0; ctrls != nullptr && i < count; ++i)
        if (ctrls[i].ctrl_id == id)
            return &ctrls[i];
    for (int i = 0; i < kCommonCtrlCount; ++i)
        if (kCommonCtrlTable[i].ctrl_id == id)
            return &kCommonCtrlTable[i];
    return nullptr;
}

LONG_PTR OnPageInitDialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    if (message != WM_INITDIALOG || args == nullptr)
        return 1;
    SheetRecord* record = record_of_page(lparam);
    // The first page to be initialised records the sheet window; later pages find it set and leave
    // it.
    if (record != nullptr && record->sheet_window == nullptr)
        record->sheet_window = GetParent(window);
    const LONG_PTR answer = InitPageCommon(window, message, wparam, lparam, record, tab_id, args->context, &args->ctrls,
                                           &args->count, WINDOW_MAIN_PAGE);
    states_built(window, tab_id);
    return answer;
}

LONG_PTR OnSubDialogInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    if (message != WM_INITDIALOG || args == nullptr)
        return 1;
    // Nested pages also come with a PROPSHEETPAGEW, but this path does not touch the record's
    // sheet window.
    const LONG_PTR answer = InitPageCommon(window, message, wparam, lparam, record_of_page(lparam), tab_id,
                                           args->context, &args->ctrls, &args->count, WINDOW_NESTED_PAGE);
    states_built(window, tab_id);
    return answer;
}

LONG_PTR OnSubDialogInitActivate(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    if (message != WM_INITDIALOG || args == nullptr)
        return 1;
    // A modal sub-dialog is given the record itself as its init parameter, with no PROPSHEETPAGEW
    // around it, so record_of_page must not be used here.
    InitPageCommon(window, message, wparam, lparam, reinterpret_cast<SheetRecord*>(lparam), tab_id, args->context,
                   &args->ctrls, &args->count, WINDOW_SUB_DIALOG);
    states_built(window, tab_id);
    // A modal sub-dialog has no sheet to activate it: it is shown at once.
    PSHNOTIFY shown{{MsgCtxGetParent(args->context), 0, PSN_SETACTIVE}, 0};
    // The hand-made PSN_SETACTIVE lets the sub-dialog run the same activation as a page. It has to
    // follow InitPageCommon, which receives the addresses of the table and count read here.
    ActivatePage(args->context, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&shown), args->ctrls, args->count);
    return 0;
}

LONG_PTR OnPageSetActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs* args)
{
    if (!IsNotification(message, lparam, PSN_SETACTIVE) || args == nullptr)
        return 1;
    ActivatePage(args->context, window, message, wparam, lparam, args->ctrls, args->count);
    return 0;
}

LONG_PTR OnPageKillActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs* args)
{
    if (!IsNotification(message, lparam, PSN_KILLACTIVE) || args == nullptr)
        return 1;
    const LONG_PTR answer = LeavePage(args->context, window, message, wparam, lparam, args->ctrls, args->count);
    // Stored after LeavePage so that nothing run inside it can overwrite the value. The sheet
    // reads this slot only when the dialog procedure returns TRUE, and for PSN_KILLACTIVE a 1
    // there keeps the page active.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
    return answer;
}

LONG_PTR OnPageApply(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs* args)
{
    if (!IsNotification(message, lparam, PSN_APPLY) || args == nullptr)
        return 1;
    const LONG_PTR answer =
        ApplyPage(args->context, window, message, wparam, lparam, args->ctrls, args->count, args->window_type);
    // The sheet reads this under the same condition as for PSN_KILLACTIVE; for PSN_APPLY a 1 means
    // the page refuses the changes, and the sheet stays open.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
    return answer;
}

LONG_PTR OnPageReset(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs* args)
{
    // The answer is 1 even after the reset has run, so the notification still goes on to the
    // default processing.
    if (IsNotification(message, lparam, PSN_RESET) && args != nullptr)
        ResetPage(args->context, window, message, wparam, lparam, args->ctrls, args->count, args->window_type);
    return 1;
}

// Compares the whole wParam with the Esc value, so only id 2 with notification code 0 stops here.
// The common Cancel record for id 2 is therefore reached in dialogs that route commands straight
// to OnCtrlMessage.
LONG_PTR OnPageCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    if (message != WM_COMMAND)
        return 1;
    // Esc on a page of the main sheet is the sheet's.
    if (wparam == kEscape)
        return 0;
    return OnCtrlMessage(window, message, wparam, lparam, tab_id, args);
}

LONG_PTR OnCtrlMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs* args)
{
    // The same messages that FindCtrlForMessage can resolve; a new one has to be added in both
    // places.
    const bool routed = message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_VKEYTOITEM ||
                        message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL ||
                        (message >= UIM_CTRL_MESSAGE_FIRST && message <= UIM_RECHECK);
    if (!routed || args == nullptr || args->context == nullptr)
        return 1;
    const CtrlInfo* ctrl = FindCtrlForMessage(window, message, wparam, lparam, args->ctrls, args->count);
    if (ctrl == nullptr)
        return 1;
    return serve_control(args->context, message, wparam, lparam, ctrl);
}

LONG_PTR OnPaletteOrPaint(HWND, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs* args)
{
    if ((message != WM_PAINT && message != WM_QUERYNEWPALETTE && message != WM_PALETTECHANGED) || args == nullptr)
        return 1;
    // These messages name no control, so there is no lookup and the whole table is passed on.
    return BroadcastToCtrls(args->context, message, wparam, lparam, args->ctrls, args->count, 0);
}

LONG_PTR OnMeasureItem(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs*)
{
    if (message != WM_MEASUREITEM || lparam == 0)
        return 1;
    // One height serves every list of the page, without looking up a control record. OnCtrlMessage
    // takes the same message to the control's own handler instead.
    reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight =
        static_cast<UINT>(GetListItemHeight(window, static_cast<int>(wparam)));
    return 0;
}

LONG_PTR OnGetTabId(HWND, UINT message, WPARAM, LPARAM lparam, int tab_id, SlotArgs*)
{
    if (message != UIM_GETTABID)
        return 1;
    // The id goes out through the sender's int, because the return value only says that the
    // message was handled. Tab id 0 is valid and could not be told from that answer.
    if (lparam != 0)
        *reinterpret_cast<int*>(lparam) = tab_id;
    return 0;
}

LONG_PTR OnShowWarnings(HWND window, UINT message, WPARAM, LPARAM, int, SlotArgs* args)
{
    if (message != UIM_WARN)
        return 1;
    // A missing context does no harm, as ShowPendingWarnings finds the sheet from the window
    // alone.
    return ShowPendingWarnings(window, args != nullptr ? args->context : nullptr);
}

LONG_PTR OnLinkClick(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs* args)
{
    if (message != UIM_LINKCLICK || args == nullptr || args->context == nullptr)
        return 0;
    const CtrlInfo* ctrl = FindCtrlForMessage(window, message, wparam, lparam, args->ctrls, args->count);
    if (ctrl == nullptr)
        return 0;
    MsgContext* context = args->context;
    MsgCtxSetCtrl(context, ctrl);
    // Takes the place of the control's handler, so a click on the link changes the option whatever
    // the control's kind. Unlike in serve_control, the page is refreshed only when this answers
    // other than 0 and a refresh was also requested.
    const LONG_PTR result = CycleCtrlOption(context, message, wparam, lparam, ctrl);
    if (result != 0 && MsgCtxGetRefresh(context) == 1) {
        RefreshPage(context, MsgCtxGetChanged(context));
        MsgCtxSetRefresh(context, 0, nullptr, ctrl);
    }
    MsgCtxSetDefaultHandler(context, nullptr);
    return result;
}

LONG_PTR OnHelpRequest(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs*)
{
    // Help can be asked for by the sheet's Help button, by F1 or by a right click. The answer
    // stays 1, so the default processing follows in each case.
    if (IsNotification(message, lparam, PSN_HELP) || message == WM_HELP || message == WM_CONTEXTMENU)
        ShowHelp(window, message, wparam, lparam, tab_id);
    return 1;
}

LONG_PTR OnPageDestroy(HWND window, UINT message, WPARAM, LPARAM, int, SlotArgs*)
{
    if (message != WM_DESTROY)
        return 1;
    return CloseHelp(window);
}

// The range covers the seven consecutive messages from message box to static control, and
// WM_CTLCOLOR is the older single message for them all.
LONG_PTR OnCtlColor(HWND, UINT message, WPARAM, LPARAM, int, SlotArgs*)
{
    // The default colours: the dialog manager's own brushes.
    return message == WM_CTLCOLOR || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ? 0 : 1;
}

LONG_PTR FilterWizFinish(HWND, UINT message, WPARAM, LPARAM lparam, int, SlotArgs*)
{
    // Claims the wizard's finish notification as handled and does nothing else with it.
    return IsNotification(message, lparam, PSN_WIZFINISH) ? 0 : 1;
}
