// Button 3833: the detail dialog of the current job type, opened by a click, when the tab shows
// while an enforced job type lacks its user name, when the tab is left with a required field
// empty (model flag 46), and when the job type changes (model flag 28).
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/model_options.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/layout/layout_tab.h"
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"

namespace {

// Turns tab events into button presses: where the dialog has to open by itself, the handler posts
// the same WM_COMMAND that a click sends, and its command branch picks a row of kValueDialogRows
// by job type. Two checks feed this. The one for activation tests silently, the one for leaving
// shows a warning and makes the handler hold the tab. Both read the stored settings, not the edits
// on screen. A skip mark in the sheet state lets a single leave pass unchecked.
constexpr int kCaption = 265;
constexpr int kMessageFieldEmpty = 701, kMessageFieldLine = 706, kMessageEmptyText = 740;
constexpr int kMessageHoldNeedsName = 4726, kMessageLockedNeedsName = 4727, kMessageNamedNeedsName = 4728;
constexpr DWORD kFlagReopenOnChange = 0xFFFF0000u + 28;
constexpr DWORD kFlagPassCodeLong = 0xFFFF0000u + 30;

// Settings that cannot be fetched give false, the same answer as a filled field, so the callers
// raise no warning over them.
bool text_empty(MsgContext* context, WORD func_id)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) && dm_TextOf(func_id, devmode, settings).empty();
}

void warn(MsgContext* context, int text_id, const WCHAR* text)
{
    ShowResourceMessage(MsgCtxGetWindow(context), kCaption, nullptr, MB_OK | MB_ICONWARNING, text_id, text);
}

std::u16string display_name(MsgContext* context, WORD func_id)
{
    WCHAR name[256] = {};
    GetSettingDisplayName(MsgCtxGetModel(context), func_id, name, 256);
    return name;
}

// The current option's text of the job type, up to its last carriage return.
std::u16string job_type_text(MsgContext* context, LONG value)
{
    std::vector<ModelOption> options;
    ReadOptionItems(MsgCtxGetModel(context), FUNC_JOB_MODE, options);
    for (const ModelOption& option : options)
        if (option.value == value)
            return OptionNameOfText(option.name.c_str());
    return {};
}

// Posted, not sent, so the notification being handled finishes before the dialog opens. The high
// word 0 is BN_CLICKED, which makes the message look like a real click.
void post_open(MsgContext* context)
{
    PostMessageW(MsgCtxGetWindow(context), WM_COMMAND, MAKEWPARAM(kValueDialogButton, 0), 0);
}

}  // namespace

bool ValueDialogNeeded(MsgContext* context)
{
    LONG mode = 0;
    DddContext* model = MsgCtxGetModel(context);
    WORD flags = 0;
    // The order of the tests matters: the model is checked for null before its overrides are read,
    // and flags counts only after an override was found.
    return ReadSettingNumber(context, FUNC_JOB_MODE, &mode) && (mode == 1 || mode == 2) &&
           text_empty(context, FUNC_USER_NAME_TEXT) && model != nullptr &&
           dme_FindOverride(FUNC_JOB_MODE, model->overrides, &flags) && (flags & DME_ENFORCED) != 0;
}

// True means that a field is missing and the tab must be held; false lets the user leave, also
// when the job type cannot be read.
bool LayoutLeaveWarning(MsgContext* context)
{
    LONG mode = 0;
    if (!ReadSettingNumber(context, FUNC_JOB_MODE, &mode))
        return false;
    switch (mode) {
    case 1: {
        // The name is checked first and ends the check, so a missing name and a missing code are
        // reported on separate attempts to leave.
        if (text_empty(context, FUNC_USER_NAME_TEXT)) {
            warn(context, kMessageLockedNeedsName, nullptr);
            return true;
        }
        const bool long_code = SheetHasModelFlag(GetPageSheetState(MsgCtxGetWindow(context)), kFlagPassCodeLong);
        const WORD code = long_code ? FUNC_JOB_CODE_LONG : FUNC_JOB_CODE;
        std::vector<ModelOption> options;
        // A code is demanded when the first option's value is above 0: a 4 demands one, a 0 does
        // not. Without readable options there is no demand either.
        if (!ReadOptionItems(MsgCtxGetModel(context), code, options) || options.empty() || options[0].value <= 0 ||
            !text_empty(context, code))
            return false;
        WCHAR empty[128] = {};
        LoadStringW(GetResourceInstance(), kMessageEmptyText, empty, 128);
        WCHAR* line = nullptr;
        WCHAR* text = nullptr;
        const std::u16string name = display_name(context, code);
        const std::u16string mode_name = display_name(context, FUNC_JOB_MODE);
        const std::u16string mode_text = job_type_text(context, mode);
        // The inner line becomes the last insert of the outer message, so it has to be built
        // first.
        if (LoadFormatString(nullptr, &line, 0, kMessageFieldLine, name.c_str(), empty) &&
            LoadFormatString(nullptr, &text, 0, kMessageFieldEmpty, mode_name.c_str(), mode_text.c_str(), line))
            warn(context, TEXT_GIVEN, text);
        // Both pointers start as null and GlobalFree accepts null, so this works whichever of the
        // two format calls failed.
        GlobalFree(line);
        GlobalFree(text);
        return true;
    }
    case 2:
        if (!text_empty(context, FUNC_USER_NAME_TEXT))
            return false;
        warn(context, kMessageNamedNeedsName, nullptr);
        return true;
    case 3:
        if (!text_empty(context, FUNC_BOX_NUMBER))
            return false;
        warn(context, kMessageHoldNeedsName, nullptr);
        return true;
    default: return false;
    }
}

LONG_PTR ValueDialogButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    SheetState* state = GetPageSheetState(MsgCtxGetWindow(context));
    if (message == WM_COMMAND) {
        SetSkipValidationIfFlagged(state);
        LONG mode = 0;
        if (!ReadSettingNumber(context, FUNC_JOB_MODE, &mode) || mode < 0 || mode >= kValueDialogRowCount)
            return 0;  // a job type without a dialog
        // The job type's own row replaces the one passed in, so type 2 opens what row 2 names. The
        // range check above keeps the index inside the table.
        const CtrlInfo* row = &kValueDialogRows[mode];
        return CallKindDefault(context, message, wparam, lparam, row, row->descriptor);
    }
    if (IsNotification(message, lparam, PSN_SETACTIVE) && ValueDialogNeeded(context))
        post_open(context);
    if (IsNotification(message, lparam, PSN_KILLACTIVE) && SheetHasModelFlag(state, kFlagSkipValidationOnLeave)) {
        // A set mark is used up here: this leave goes unchecked and the next one is checked again.
        if (GetSkipValidation(state)) {
            SetSkipValidation(state, 0);
        } else if (LayoutLeaveWarning(context)) {
            // The dialog is queued first, then the 1 refuses the leave and skips the default
            // handling, so the user stays on the tab while filling in the field.
            post_open(context);
            return 1;
        }
    }
    if (message == UIM_REFRESH && SheetHasModelFlag(state, kFlagReopenOnChange) && MsgCtxIsChanged(context, FUNC_JOB_MODE))
        post_open(context);
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}
