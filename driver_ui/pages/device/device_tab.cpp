// The device tab's procedures and its form-database check.
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_ui/pages/device/device_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_states.h"

// Both variants are the framework's page; the font substitution button is a row of their
// tables, so nothing of the template is hidden.
INT_PTR DeviceTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, 5, WINDOW_MAIN_PAGE);
}

INT_PTR DeviceVariantTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, 46, WINDOW_MAIN_PAGE);
}

INT_PTR OwnerDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, 47, WINDOW_SUB_DIALOG);
}

LONG_PTR FormDbCheckHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    if (context != nullptr && ctrl != nullptr && IsShowMessage(message, lparam)) {
        HWND page = MsgCtxGetWindow(context);
        const DddContext* model = MsgCtxGetModel(context);
        const bool has_value = model != nullptr && dme_GetFormDbValue(model->dme) != 0;
        SetSettingAvailability(page, GetCtrlCurFuncId(page, ctrl), has_value ? STATE_AVAILABLE : STATE_HIDDEN);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}
