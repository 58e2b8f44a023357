// The paper tab's procedure, its zoom edit and its page-order list.
#include <cstdlib>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/pages/layout/layout_tab.h"
#include "driver_ui/pages/paper/paper_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/option_states.h"
#include "driver_ui/sheet/paper_summary.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "driver_ui/sheet/tooltips/part_tips.h"
#include "platform/ui/ui.h"

namespace {

// Runs the paper tab and two of its controls. The page procedure hands messages to the framework's
// page with its own initialisation and activation slots, and the control handlers do their own
// part around CallKindDefault. For the zoom edit, ZoomValueSync settles the value before the
// default handling shows it, while the conflict check comes after the default handling. The
// zoom_check_running flag in the sheet's state keeps a second check from starting inside the
// first.
constexpr int kPaperTab = 2;
constexpr WORD kManualZoom = 1281;
constexpr UINT kEditLosesFocus = 0x200;  // EN_KILLFOCUS
constexpr UINT kEditChanged = 0x300;     // EN_CHANGE

// The conflict evaluation of the zoom's current value: its answer, or 1 when it cannot run.
WORD check_zoom_conflicts(MsgContext* context, const CtrlInfo* ctrl, SheetState* sheet)
{
    HWND page = MsgCtxGetWindow(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    const WORD func_id = GetCtrlCurFuncId(page, ctrl);
    WORD type = 0;
    LONG length = 0;
    // Aligned to 8 bytes because dm_GetValue fills it for whatever type the setting has. The
    // reference below points at it, so it must live until the rules have answered.
    alignas(8) ULONG_PTR value = 0;
    // The tests stop at the first failure, so no value is read for function 0 or without settings.
    // They all come before the flag is raised, so an early return can't leave it set.
    if (func_id == 0 || !MsgCtxGetSettings(context, &devmode, &settings) ||
        dm_GetValue(func_id, devmode, settings, &type, &length, &value) != 0)
        return 1;
    // ZoomEditHandler reads this flag: a focus change or page leave that arrives while the rules
    // run then starts no nested check. It must be cleared before any return added below.
    sheet->zoom_check_running = 1;
    const RuleContext rules{MsgCtxGetModel(context), devmode, settings};
    const SettingValueRef ref{func_id, type, &value};
    const WORD answer = rule_CheckConflicts(page, GetResourceInstance(), &rules, &ref);
    sheet->zoom_check_running = 0;
    return answer;
}

}  // namespace

// ---- The page ----------------------------------------------------------------------------------

INT_PTR PaperTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkPage(window, message, wparam, lparam, kPaperTab, WINDOW_MAIN_PAGE,
                            {{SLOT_INIT_DIALOG, PaperTabInit}, {SLOT_SET_ACTIVE, LayoutTabSetActive}});
}

LONG_PTR PaperTabInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // The framework's initialisation runs first, and its answer is kept whether or not the
    // tooltips can be made, since a dialog's initialisation answer decides who sets the focus.
    const LONG_PTR answer = OnPageInitDialog(window, message, wparam, lparam, tab_id, args);
    if (CreateToolTips(window))
        RegisterToolTips(window);
    return answer;
}

// ---- The zoom ----------------------------------------------------------------------------------

int ZoomValueSync(MsgContext* context, UINT message, LPARAM, const CtrlInfo* ctrl)
{
    HWND page = MsgCtxGetWindow(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    SHORT state = 0;
    LONG manual = 0;
    // A null ctrl gives a null link, and the test below then returns before ctrl is used.
    LinkState* link = ctrl != nullptr ? CtrlCurLink(page, ctrl) : nullptr;
    if (link == nullptr || !UpdateCtrlState(page, ctrl, &state) || !MsgCtxGetSettings(context, &devmode, &settings) ||
        !dm_ReadNumber(kManualZoom, devmode, settings, &manual))
        return 0;
    if (manual != 0) {
        // Switched on just now: the zoom starts from the whole size, ready to be typed.
        if (message == UIM_REFRESH && MsgCtxIsChanged(context, kManualZoom)) {
            SetFocus(GetDlgItem(page, ctrl->ctrl_id));
            // 100 is stored first and only then shown. On any other message, or when a refresh
            // changed something else, the stored zoom stays as it is.
            if (!dm_WriteNumber(link->func_id, devmode, settings, kManualZoomStart) || !RefreshCtrl(context, ctrl))
                return 0;
        }
        return 1;
    }
    // Just states 0 and 14 go on to the fitted zoom; in any other state the setting is left alone
    // and the answer is still success.
    if (state != 0 && state != 14)
        return 1;
    // Without manual zoom the zoom is the one that fits the document's paper onto the output.
    LONG zoom = 0;
    if (!GetStaticValue(context, &zoom))
        return 0;
    alignas(8) ULONG_PTR cell = static_cast<ULONG_PTR>(zoom);
    WORD* changed = nullptr;
    const int answer = ApplyCtrlValue(context, ctrl, link, link->value_type, &cell, &changed);
    // ApplyCtrlValue hands back the list of changed settings; nothing here needs it, so it is
    // released even after a failure. Freeing a null list does nothing.
    std::free(changed);
    return answer != CHANGE_FAILED && RefreshCtrl(context, ctrl) ? 1 : 0;
}

LONG_PTR ZoomEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    SheetState* sheet = GetPageSheetState(page);
    if (ctrl == nullptr || sheet == nullptr)
        return 0;
    if (IsShowMessage(message, lparam)) {
        // Must precede the default handling, so that the edit shows the zoom just settled rather
        // than the previous one.
        if (!ZoomValueSync(context, message, lparam, ctrl))
            return 0;
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    }
    HWND edit = GetDlgItem(page, ctrl->ctrl_id);
    bool check = false;
    bool leaving = false;
    if (IsNotification(message, lparam, PSN_KILLACTIVE) && GetFocus() == edit) {
        leaving = true;
        check = sheet->zoom_check_running == 0;
    } else if (message == WM_COMMAND && HIWORD(wparam) == kEditLosesFocus) {
        HWND focus = GetFocus();
        // GetFocus gives null when the focus went to another thread's window, and then no check is
        // made. Check box 1184 is left out because switching it replaces the zoom anyway.
        check = focus != nullptr && focus != GetDlgItem(page, kManualZoomCheck) && sheet->zoom_check_running == 0;
    } else if (message == WM_COMMAND && HIWORD(wparam) == kEditChanged) {
        // The edit's own text: the focus may lie elsewhere while it changes.
        BOOL number = FALSE;
        const LONG typed = static_cast<LONG>(GetDlgItemInt(page, ctrl->ctrl_id, &number, TRUE));
        if (!number)
            return 0;
        LONG stored = 0;
        // Text equal to the stored zoom doesn't count as a change: with 100 stored, an edit filled
        // with 100 leaves the sheet unmarked, while typing 101 marks it.
        if (GetCtrlCurNumber(page, ctrl, false, &stored) && typed != stored)
            NotifySheetChanged(page);
    }
    // The check reads the zoom from the settings, not from the edit, so the default handling goes
    // first; if it answers other than 0, that answer stands and no check is made.
    LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (check && answer == 0) {
        // A zoom the settings refuse keeps the tab when it is being left: OK is the next step.
        if (check_zoom_conflicts(context, ctrl, sheet) == RULE_NOT_MADE && leaving) {
            SetFocus(GetDlgItem(GetParent(page), IDOK));
            answer = 1;
        }
    }
    return answer;
}

// ---- The page order ------------------------------------------------------------------------------

LONG_PTR TabTwoListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    // Evaluated before the default handling, so that the list is refreshed with the current
    // availability of its options.
    if (message == UIM_REFRESH && ctrl != nullptr)
        EvalOptionStates(context, ctrl);
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}
