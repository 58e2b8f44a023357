// The quality tab's procedure, its intent list and picture and its defaults button, and the
// procedures of the colour sheet's pages.
#include "driver_ui/pages/quality/quality_tab.h"

#include "driver_core/base/runtime_messages.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/slot_handlers.h"

namespace {

// Forwards the window messages of four pages to the shared dialog framework, each with its page
// number, and adapts three controls of the quality tab to the current settings. The item handlers
// wrap CallKindDefault, which does the ordinary work of the control's kind. The intent list and
// picture read the colour matching setting and pick a link before that call; the defaults button
// adjusts its window after it. The handlers keep no state of their own between messages.
constexpr int kQualityTab = 3;
constexpr int kColorAdjustPage = 11;
constexpr int kColorLevelPage = 26;
constexpr int kProfilePage = 27;
constexpr int kPlaceholderLink = 0;
constexpr int kHostIntentLink = 1;
constexpr int kPrinterIntentLink = 2;
// A link number is an index into the control's own link table in quality_tables.cpp, so the
// printer intent is link 2 for the list but link 1 for the picture.
constexpr int kPrinterIntentPictureLink = 1;

// A page of the colour sheet: a right-to-left sheet for Hebrew and Arabic before it is set up.
INT_PTR nested_page(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int page_id)
{
    // Mirroring does not consume WM_INITDIALOG: the message still goes on to the framework below.
    if (message == WM_INITDIALOG && IsRtlLanguage())
        MirrorSheetLayout(window);
    return RunFrameworkDialog(window, message, wparam, lparam, page_id, WINDOW_NESTED_PAGE);
}

}  // namespace

INT_PTR QualityTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kQualityTab, WINDOW_MAIN_PAGE);
}

INT_PTR ColorAdjustPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return nested_page(window, message, wparam, lparam, kColorAdjustPage);
}

INT_PTR ProfilePageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return nested_page(window, message, wparam, lparam, kProfilePage);
}

INT_PTR ColorLevelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return nested_page(window, message, wparam, lparam, kColorLevelPage);
}

LONG_PTR IntentListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    if (!IsShowMessage(message, lparam) || ctrl == nullptr)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    LONG matching = 0;
    // Without the matching value no link can be chosen, so the message ends here with 1 and
    // neither the default nor the label code runs.
    if (!ReadSettingNumber(context, FUNC_COLOR_MATCHING, &matching))
        return 1;
    const int link = matching == kMatchingByPrinter ? kPrinterIntentLink
                     : matching == kMatchingByHost  ? kHostIntentLink
                                                    : kPlaceholderLink;
    // The link is set before the default runs, so that the default already finds the chosen
    // setting: matching 2 gives link 2 (setting 390), matching 3 gives link 1 (setting 23).
    SetCtrlCurLink(page, ctrl, link);
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The label goes with the list: the placeholder binds no setting whose state it could follow.
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    HWND label = GetDlgItem(page, kIntentLabel);
    if (link == kPlaceholderLink) {
        // Hiding comes after the default, so its handling of the list cannot undo it.
        SetCtrlState(list, STATE_HIDDEN);
        SetCtrlState(label, STATE_HIDDEN);
    } else {
        // The label copies the enabled state the default has just left on the list, so this test
        // cannot move above that call.
        SetCtrlState(label, IsWindowEnabled(list) ? STATE_AVAILABLE : STATE_DISABLED);
    }
    return answer;
}

LONG_PTR IntentPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void* descriptor)
{
    if (IsShowMessage(message, lparam) && ctrl != nullptr) {
        LONG matching = 0;
        if (!ReadSettingNumber(context, FUNC_COLOR_MATCHING, &matching))
            return 1;
        // Host matching (3) also takes the placeholder here: the list then offers setting 23 while
        // the picture has no setting to show.
        SetCtrlCurLink(MsgCtxGetWindow(context), ctrl,
                       matching == kMatchingByPrinter ? kPrinterIntentPictureLink : kPlaceholderLink);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR QualityDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor)
{
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (IsActivationMessage(message, lparam) && ctrl != nullptr) {
        LONG job_type = 0;
        // The result is not tested: job_type starts at 0, and the button is disabled only if the
        // read stores 5.
        ReadSettingNumber(context, FUNC_STORED_JOB_TYPE, &job_type);
        HWND button = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
        // Showing and enabling follow the default, so these two calls have the last word on the
        // button.
        ShowWindow(button, SW_SHOW);
        EnableWindow(button, job_type != kStoredOnPrinter ? TRUE : FALSE);
    }
    return answer;
}
