// The warnings a sheet shows once when its first dialog opens: the settings adjusted to the
// printer and the model, margins that no longer fit, a poster that does not.
#include <vector>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/common/setting_warnings.h"
#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/win32/resource.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace {

// The printer-wide settings of a printer-properties sheet stay as stored while this is set.

// The bits of a sheet's kind flags.
constexpr WORD kDocumentSheet = 0x1;
constexpr WORD kDeviceSheet = 0x2;

constexpr int kValidateAndRepair = 1;
constexpr int kWarningMessage = 711;
constexpr int kShownWarnings = 2;
constexpr UINT kWarningCaption = 265;
constexpr int kCaptionChars = 128;

// Whether the user's own stored settings belong in this sheet's settings block.
bool takes_user_settings(HWND window, const SheetRecord* record)
{
    const SheetState* state = record->state;
    if (state->kind_flags & kDeviceSheet)
        return dm_GetValueOfType(record->current.devmode, record->current.settings, FUNC_DOCPROP_PER_USER,
                                 VALUE_BYTE) == 0;
    HWND sheet = record->sheet_window != nullptr ? record->sheet_window : GetParent(window);
    return ClassifyHostWindow(sheet, state->printer_name, state->kind_flags) == HOST_UNMATCHED;
}

void apply_user_settings(const SheetRecord* record)
{
    const SheetState* state = record->state;
    std::vector<BYTE> info(kUserSettingInfoSize, 0);
    if (usr_LoadUserSettingInfo(state->printer, state->model, info.data(), USI_SAVE_WHOLE, 0))
        usr_ApplyUserSettingInfo(record->current.settings, info.data(), 0);
}

}  // namespace

int PrepareSettingWarnings(HWND window, SheetRecord* record)
{
    SheetState* state = record != nullptr ? record->state : nullptr;
    if (window == nullptr || state == nullptr)
        return 0;
    if (GetWarningsShown(state))
        return 1;
    if (takes_user_settings(window, record))
        apply_user_settings(record);
    DWORD units[2] = {0, 0};
    GetUnitFlags(state, units);
    SettingWarningRequest request{};
    request.resources = GetResourceInstance();
    request.printer = state->printer;
    request.model = state->model;
    request.devmode = record->current.devmode;
    request.settings = record->current.settings;
    request.validation_mode = kValidateAndRepair;
    request.flags = WARN_VALIDATE | WARN_CONFLICT;
    request.check_margins = (state->kind_flags & kDocumentSheet) != 0 ? TRUE : FALSE;
    request.message_id = kWarningMessage;
    request.unit_flags = units;
    request.page = window;
    request.printer_name = state->printer_name;
    request.kind_flags = state->kind_flags;
    FreeTextPair(&state->pending_warnings);
    BuildSettingWarnings(request, &state->pending_warnings);
    SetWarningsShown(state);
    // A missing first text is a warning of kind 1: there is nothing to show.
    int kind = 0;
    if (TextPairGet(state->pending_warnings, 0, &kind) != nullptr && kind != 1)
        PostMessageW(window, UIM_WARN, 0, 0);
    return 1;
}

LONG_PTR ShowPendingWarnings(HWND window, MsgContext*)
{
    SheetState* state = GetPageSheetState(window);
    if (state == nullptr || state->pending_warnings == nullptr)
        return 0;
    WCHAR caption[kCaptionChars] = {};
    LoadStringW(GetResourceInstance(), kWarningCaption, caption, kCaptionChars);
    int shown = 0;
    for (int i = 0; i < kShownWarnings; ++i) {
        int kind = 0;
        const WCHAR* text = TextPairGet(state->pending_warnings, i, &kind);
        if (text != nullptr && kind == 0) {
            ShowMessage(window, text, caption, MB_ICONWARNING);
            ++shown;
        }
    }
    FreeTextPair(&state->pending_warnings);
    return shown > 0 ? 1 : 0;
}
