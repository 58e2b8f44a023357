// The procedures of the layout tab's sub-dialogs, the framed picture of the paper options and
// the note of the tray options.
#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/setting_ids.h"
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/ui/ui.h"

namespace {

constexpr WORD kTrayOptionSetting = 332, kTrayFeedSetting = 333, kMediaSetting = 388;
constexpr DWORD kFramedOverlayStyle = 0x200;  // WS_EX_CLIENTEDGE: the picture in a sunken frame

// The model's byte for the media choice of the value.
bool media_choice_byte(DddContext* model, LONG media, WORD* byte)
{
    // A sheet without a model counts as a failed read, so OptionNoteVisibility answers -1 for it
    // instead of deciding on a byte that was never filled.
    if (model == nullptr)
        return false;
    const WORD value = static_cast<WORD>(media);
    WORD kind = 0;
    DddRecord* record = nullptr;
    // The result is true only when the lookup succeeds, a record came back and its byte was read,
    // so a caller may use `byte` only after true.
    const bool read = ddd_GetSettingValueRecord(DDD_FULL, &model->primary, &model->base, FUNC_MEDIA_CHOICES, &value,
                                                &kind, &record, nullptr) == DDD_OK &&
                      record != nullptr && ddd_GetNamedChoiceByte(record, byte) == DDD_OK;
    // The record is freed whenever there is one, not just on success, because it may have been
    // found even though its byte could not be read.
    if (record != nullptr)
        ddd_FreeRecord(record);
    return read;
}

}  // namespace

// A window procedure's signature has no room for a dialog id, so each dialog has its own thin
// procedure that passes the id as a constant.
INT_PTR FinishingPaperDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kFinishingPaperDialog, WINDOW_SUB_DIALOG);
}

INT_PTR OptionLevelZeroDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kOptionLevelZeroDialog, WINDOW_SUB_DIALOG);
}

INT_PTR OptionLevelOneDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kOptionLevelOneDialog, WINDOW_SUB_DIALOG);
}

INT_PTR OptionLevelTwoDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kOptionLevelTwoDialog, WINDOW_SUB_DIALOG);
}

INT_PTR LayoutOptionsDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kLayoutOptionsDialog, WINDOW_SUB_DIALOG);
}

LONG_PTR FramedPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    // WM_INITDIALOG is the one message that creates the overlay; creating it on others would stack
    // a further static control each time. `ctrl` is tested because its id is read below.
    if (message == WM_INITDIALOG && ctrl != nullptr) {
        DddContext* model = MsgCtxGetModel(context);
        // Without a model the picture counts as not plain and gets the sunken frame.
        const bool plain = model != nullptr && ddd_IsModelClass34(&model->primary) != 0;
        CreateStaticOverlay(MsgCtxGetWindow(context), kFramedPictureOverlay, ctrl->ctrl_id, nullptr, nullptr,
                            plain ? 0 : kFramedOverlayStyle);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// For example 332 = 1, 333 = 4, duplex 2 and byte 0 give 1, while the same settings with duplex 1
// give 0.
int OptionNoteVisibility(MsgContext* context, const CtrlInfo*)
{
    LONG option = 0, feed = 0, media = 0, duplex = 0;
    WORD byte = 0;
    // The order matters: the chain stops at the first failure, and `media` must have been read
    // before it serves as the key for the model byte.
    if (!ReadSettingNumber(context, kTrayOptionSetting, &option) || !ReadSettingNumber(context, kTrayFeedSetting, &feed) ||
        !ReadSettingNumber(context, kMediaSetting, &media) || !ReadSettingNumber(context, FUNC_DM_DUPLEX, &duplex) ||
        !media_choice_byte(MsgCtxGetModel(context), media, &byte))
        return -1;
    return option == 1 && feed == 4 && duplex != 1 && byte != 1 ? 1 : 0;
}

LONG_PTR OptionNoteHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    // The default runs first, so the visibility set below has the last word on a show message.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (!IsShowMessage(message, lparam) ||
        !SheetHasModelFlag(GetPageSheetState(MsgCtxGetWindow(context)), kFlagOptionNote))
        return answer;
    const int shown = OptionNoteVisibility(context, ctrl);
    // When the settings cannot be read, both controls stay as the default left them.
    if (shown < 0)
        return answer;
    HWND page = MsgCtxGetWindow(context);
    // A control that the dialog does not have is skipped.
    for (int id : {kOptionNote, kOptionNoteCompanion})
        if (HWND control = GetDlgItem(page, id))
            ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    return answer;
}
