// StubReturnZero, DefaultsButtonHandler, ShowByCondition, SetSkipValidationIfFlagged and the
// small services the pages share.
#include "driver_ui/pages/shared/page_handlers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/model_options.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"
#include "settings_items/item_types.h"

// Passes framework messages to shared handlers that either act on them or fall through to
// CallKindDefault, which runs the default handler held by the context. Settings are reached
// through MsgCtxGetSettings, which fills a devmode and settings pair that the other calls take
// together. Apart from CallKindDefault, a handler that changes settings leaves the repainting to
// the refresh request it stores in the context. The int helpers answer 1 or 0 and write their
// result through a pointer.
LONG_PTR StubReturnZero(MsgContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, void*)
{
    return 0;
}

LONG_PTR DefaultsButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor, const WORD* func_ids)
{
    if (message != WM_COMMAND || context == nullptr || ctrl == nullptr)
        return 0;
    if (MsgCtxIsEditable(context))
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // A sheet without the right to change the settings still puts these back.
    HWND page = MsgCtxGetWindow(context);
    // The focus moves before anything can fail, so the button has it even when the answer is 1.
    SetFocus(GetDlgItem(page, ctrl->ctrl_id));
    void* devmode = nullptr;
    void* settings = nullptr;
    if (func_ids == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 1;
    int count = 0;
    while (func_ids[count] != 0)
        ++count;
    // The first failure ends the loop without a refresh request. Settings reset earlier in the
    // list keep their defaults.
    for (int i = 0; i < count; ++i)
        if (!ResetSettingToModelDefault(MsgCtxGetModel(context), devmode, settings, func_ids[i], AbsentDefault::kLeave))
            return 1;
    // The copy holds the ending 0 as well, so two ids take three WORDs. It is handed to the
    // context below and not freed here.
    auto* changed = static_cast<WORD*>(std::malloc((static_cast<std::size_t>(count) + 1) * sizeof(WORD)));
    if (changed == nullptr)
        return 1;
    std::memcpy(changed, func_ids, (static_cast<std::size_t>(count) + 1) * sizeof(WORD));
    MsgCtxSetRefresh(context, 1, changed, ctrl);
    return 0;
}

int ShowByCondition(MsgContext* context, HWND page, const CtrlInfo* ctrl, const CtrlCondition* condition)
{
    int holds = 0;
    if (ctrl == nullptr || !EvalCtrlCondition(context, page, ctrl, condition, &holds))
        return 0;
    HWND control = GetDlgItem(page, ctrl->ctrl_id);
    // A row without a label leaves this null and the loop skips it; a label that is named but not
    // found stops the call before either window changes.
    HWND label = ctrl->value_text_id != kNoControl ? GetDlgItem(page, ctrl->value_text_id) : nullptr;
    if (control == nullptr || (ctrl->value_text_id != kNoControl && label == nullptr))
        return 0;
    for (HWND window : {control, label}) {
        if (window == nullptr)
            continue;
        ShowWindow(window, holds ? SW_SHOW : SW_HIDE);
        EnableWindow(window, holds ? TRUE : FALSE);
    }
    return 1;
}

int SetSkipValidationIfFlagged(SheetState* state)
{
    if (SheetHasModelFlag(state, kFlagSkipValidationOnLeave))
        SetSkipValidation(state, 1);
    return 1;
}

LONG_PTR CallKindDefault(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    // A context without a default handler gives 0, the same answer as a message that needed
    // nothing.
    ItemHandler own = MsgCtxGetDefaultHandler(context);
    return own != nullptr ? own(context, message, wparam, lparam, ctrl, descriptor) : 0;
}

int ReadSettingNumber(const MsgContext* context, WORD func_id, LONG* value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return value != nullptr && MsgCtxGetSettings(context, &devmode, &settings) &&
                   dm_ReadNumber(func_id, devmode, settings, value)
               ? 1
               : 0;
}

int GetSettingDisplayName(DddContext* model, WORD func_id, WCHAR* out, int capacity)
{
    if (model == nullptr || out == nullptr || capacity <= 0)
        return 0;
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    WORD status = 0;
    bool fits = false;
    if (ddd_GetSettingRecord(model, func_id, nullptr, nullptr, &name, &record, &status) && name != nullptr) {
        const std::size_t length = std::char_traits<WCHAR>::length(name);
        // The terminator needs a place too: a name of 9 characters fits a capacity of 10 but not
        // of 9.
        fits = length < static_cast<std::size_t>(capacity);
        if (fits)
            std::memcpy(out, name, (length + 1) * sizeof(WCHAR));
    }
    // The record is released only after the name is copied, and also when the name is null or too
    // long.
    if (record != nullptr)
        ddd_FreeRecord(record);
    return fits ? 1 : 0;
}
