// The device options tab's procedure and item handlers.
#include <cstdlib>

#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/tray_links.h"
#include "driver_ui/pages/device_options/device_options.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/tray_texts.h"
#include "platform/ui/ui.h"
#include "settings_items/item_types.h"

namespace {

// Runs the tab by wrapping the shared framework: each handler leaves the ordinary work to
// CallKindDefault and adds its own step before or after it. Steps that choose which setting a
// control is bound to come before, and steps that adjust what is shown come after. The selected
// tray decides the settings of the tray lists, and the media list's value decides the setting of
// the name edit. Address, community and the ask-printer setting move together: a failed query or a
// hand-set option empties the address, and a refresh then brings the controls into line.
constexpr WORD kFirstTrayPaper = 6145;
constexpr WORD kLastTrayPaper = 6159;
constexpr LONG kManualFeedPaper = 275;  // shown disabled unless it is the tray's paper

bool has_flag(MsgContext* context, DWORD flag)
{
    return SheetHasModelFlag(GetPageSheetState(MsgCtxGetWindow(context)), flag) != 0;
}

// The address and community go when the installed options change or cannot be read.
void empty_address(MsgContext* context)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    // Without settings there is nothing to empty, and the caller is not told.
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return;
    dm_WriteText(FUNC_DEVICE_ADDRESS, devmode, settings, u"");
    dm_WriteText(FUNC_SNMP_COMMUNITY, devmode, settings, u"");
}

void write_ask_printer(MsgContext* context, LONG value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (MsgCtxGetSettings(context, &devmode, &settings))
        dm_WriteNumber(FUNC_ASK_PRINTER, devmode, settings, value);
}

void refresh_all(MsgContext* context)
{
    // RefreshPage takes a list that ends with 0, so new ids must go before it.
    static const WORD kChanged[] = {FUNC_DEVICE_ADDRESS, FUNC_SNMP_COMMUNITY, FUNC_ASK_PRINTER, 0};
    RefreshPage(context, kChanged);
}

}  // namespace

void ReloadTrayPapers(HWND page)
{
    // Both ends are included, which makes 15 settings, whichever tray is selected at the time.
    for (WORD func_id = kFirstTrayPaper; func_id <= kLastTrayPaper; ++func_id)
        ReloadSettingOptions(page, kDeviceOptionsTab, func_id);
}

INT_PTR DeviceOptionsPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The picture shows the printer as it stands: it is never mirrored.
    if (message == WM_INITDIALOG)
        if (HWND picture = GetDlgItem(window, kOptionsPicture))
            SetWindowLongW(picture, GWL_EXSTYLE,
                           GetWindowLongW(picture, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_LAYOUTRTL));
    return RunFrameworkDialog(window, message, wparam, lparam, kDeviceOptionsTab, WINDOW_MAIN_PAGE);
}

LONG_PTR TrayModelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    const bool activation = IsNotification(message, lparam, PSN_SETACTIVE);
    // Comes before the default handling, so that what it shows on activation rests on the reloaded
    // lists.
    if (activation)
        ReloadTrayPapers(page);
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (!activation || ctrl == nullptr)
        return answer;
    // The page opens on the first tray that can be shown.
    const OptionList* list = GetCtrlCurOptionList(page, ctrl);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (list == nullptr || list->count <= 0 || !MsgCtxGetSettings(context, &devmode, &settings))
        return answer;
    for (LONG option = 0; option < list->count; ++option) {
        // Starts as available, so an option is skipped only when the call reports it disabled or
        // hidden.
        SHORT state = STATE_AVAILABLE;
        GetOptionAvailability(page, FUNC_TRAY_MODEL, option, &state, nullptr);
        if (state == STATE_DISABLED || state == STATE_HIDDEN)
            continue;
        // Stores the option's value and not its index. If no tray can be shown, the loop ends
        // without a write and the setting keeps its old tray.
        dm_WriteNumber(FUNC_TRAY_MODEL, devmode, settings, static_cast<LONG>(list->items[option].value));
        break;
    }
    SendDlgItemMessageW(page, ctrl->ctrl_id, LB_SETCURSEL, 0, 0);
    RefreshCtrl(context, ctrl);
    return answer;
}

LONG_PTR TrayListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    // The link is set before the default handling shows the control; set afterwards, the list
    // would still show the setting of the tray selected before.
    if (ctrl != nullptr && IsShowMessage(message, lparam)) {
        LONG tray = 0;
        WORD linked[5] = {};
        if (ReadSettingNumber(context, FUNC_TRAY_MODEL, &tray) && rule_GetLinkedItems(static_cast<WORD>(tray), linked)) {
            // Of the five linked settings the first three are used: 0 for the paper list, 1 for
            // the feed list and 2 for the remaining control. A setting the control has no link for
            // leaves its link as it was.
            const int which = ctrl->ctrl_id == kTrayPaperList ? 0 : ctrl->ctrl_id == kTrayFeedList ? 1 : 2;
            int position = 0;
            if (CtrlInfoFindLink(ctrl, linked[which], &position))
                SetCtrlCurLink(page, ctrl, position);
        }
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // Has to follow the default handling, because it compares each option with the one now
    // current. A tray that holds paper 275 keeps it enabled, while the other trays get it
    // disabled.
    if (ctrl != nullptr && ctrl->ctrl_id == kTrayPaperList && IsShowMessage(message, lparam)) {
        // The manual-feed paper is only shown as the tray's own.
        const OptionList* list = GetCtrlCurOptionList(page, ctrl);
        const LONG current = GetCtrlCurOptionIndex(page, ctrl);
        for (LONG option = 0; list != nullptr && option < list->count; ++option)
            if (static_cast<LONG>(list->items[option].value) == kManualFeedPaper && option != current)
                SetOptionAvailability(page, GetCtrlCurFuncId(page, ctrl), option, STATE_DISABLED);
    }
    return answer;
}

LONG_PTR TrayValueHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    const bool shown = ctrl != nullptr && IsShowMessage(message, lparam);
    WORD name_setting = 0;
    if (shown) {
        const CtrlInfo* media = FindCtrlInfo(page, kDeviceOptionsTab, kTrayMediaList);
        LinkState* link = media != nullptr ? CtrlCurLink(page, media) : nullptr;
        // Without a media link the code is 0, which is looked up like any other.
        const LONG code = link != nullptr ? ValueAsLong(link->value, link->value_type) : 0;
        int position = 0;
        // The media code is mapped to the setting that holds its name. If there is none, or the
        // edit has no link for it, the edit takes the link that binds nothing.
        if (MapTrayIdToString(static_cast<WORD>(code), &name_setting) && CtrlInfoFindLink(ctrl, name_setting, &position))
            SetCtrlCurLink(page, ctrl, position);
        else if (CtrlInfoFindLink(ctrl, FUNC_NO_SETTING_LINK, &position))
            SetCtrlCurLink(page, ctrl, position);
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (!shown)
        return answer;
    HWND media = GetDlgItem(page, kTrayMediaList);
    // Tests the control's own style bit, since IsWindowVisible would also be false while a parent
    // window is hidden.
    if (media != nullptr && (GetWindowLongW(media, GWL_STYLE) & WS_VISIBLE) != 0) {
        HWND edit = GetDlgItem(page, ctrl->ctrl_id);
        EnableWindow(edit, FALSE);
        SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
        EnableWindow(GetDlgItem(page, kTrayMediaNameLabel), FALSE);
    }
    // Still 0 when the media code has no name setting. Emptied after the default handling, so that
    // no earlier name stays in the edit.
    if (name_setting == 0)
        SetDlgItemTextW(page, ctrl->ctrl_id, u"");
    return answer;
}

LONG_PTR DeviceOptionValueHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    // Picks the link that belongs to the option chosen in the selector, before the default
    // handling shows its value.
    if (ctrl != nullptr && IsShowMessage(message, lparam))
        SelectLinkByCtrl(MsgCtxGetWindow(context), context, ctrl, kDeviceOptionsTab, kOptionSelector);
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR InfoTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    // The lparam of this message lists the changed settings. A list without a device option leaves
    // the address alone.
    if (message == UIM_REFRESH && ctrl != nullptr && HasDeviceOptionIds(reinterpret_cast<const WORD*>(lparam))) {
        // Options set by hand: the address read with the old ones no longer holds.
        empty_address(context);
        // The list being handled need not name the address, so the control is refreshed
        // explicitly.
        RefreshCtrl(context, ctrl);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR GetPrinterInfoButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor)
{
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED || ctrl == nullptr)
        return answer;
    // Under this flag AutoInfoCheckHandler hides the ask-printer setting, so neither outcome of
    // the query writes it.
    const bool asks = !has_flag(context, kNoAutoInfoFlag);
    if (GetPrinterInformation(context, ctrl)) {
        if (asks)
            write_ask_printer(context, 1);
    } else {
        if (asks)
            write_ask_printer(context, 0);
        empty_address(context);
    }
    // Needed on success and on failure alike, because both change what the page has to show.
    refresh_all(context);
    return answer;
}

LONG_PTR AutoInfoCheckHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    if (has_flag(context, kNoAutoInfoFlag)) {
        const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
        // Done after the default handling and repeated whenever the control is shown.
        if (ctrl != nullptr && IsShowMessage(message, lparam))
            SetSettingAvailability(page, FUNC_ASK_PRINTER, STATE_HIDDEN);
        return answer;
    }
    // The query stands last in the condition, so the printer is asked only when a click has left
    // the box checked. Clearing the box goes straight to the default handling.
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED && ctrl != nullptr &&
        IsDlgButtonChecked(page, ctrl->ctrl_id) == BST_CHECKED && !GetPrinterInformation(context, ctrl)) {
        // This path returns without the default handling, so the check mark, the setting and the
        // address are all put back here.
        CheckDlgButton(page, ctrl->ctrl_id, BST_UNCHECKED);
        write_ask_printer(context, 0);
        empty_address(context);
        refresh_all(context);
        return 0;
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (message == UIM_REFRESH) {
        LONG ask = 0;
        std::u16string address;
        void* devmode = nullptr;
        void* settings = nullptr;
        if (MsgCtxGetSettings(context, &devmode, &settings) && ReadSettingNumber(context, FUNC_ASK_PRINTER, &ask) &&
            ask != 0 && dm_ReadText(FUNC_DEVICE_ADDRESS, devmode, settings, &address) && address.empty()) {
            // Reached when asking is on but the address is empty, as after options were set by
            // hand. The setting must become 0 before the refresh: a refresh that comes back to
            // this handler then finds 0 and stops, where it would otherwise start another.
            write_ask_printer(context, 0);
            refresh_all(context);
        }
    }
    return answer;
}
