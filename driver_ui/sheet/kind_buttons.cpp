// The check box and the radio buttons: options of one setting shown by the button's check.
#include <cstdlib>

#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/controls.h"

namespace {

// The option a check box stands for when checked; an on/off list has the on state first.
constexpr LONG kCheckedOption = 0;
constexpr LONG kUncheckedOption = 1;

constexpr LONG_PTR kHandled = 0;
constexpr LONG_PTR kNotHandled = 1;

// Applies the current link's option: the answer of ApplyCtrlValue, with the page's refresh
// asked for after a change.
int apply_option(MsgContext* context, const CtrlInfo* ctrl, LONG option)
{
    HWND page = MsgCtxGetWindow(context);
    const OptionList* list = GetCtrlCurOptionList(page, ctrl);
    LinkState* link = CtrlCurLink(page, ctrl);
    const OptionItem* item = OptionList_GetItemAt(list, option);
    if (link == nullptr || item == nullptr)
        return CHANGE_FAILED;
    WORD* changed = nullptr;
    const int answer = ApplyCtrlValue(context, ctrl, link, LinkGetType(link), &item->value, &changed);
    if (answer == CHANGE_MADE)
        MsgCtxSetRefresh(context, 1, changed, ctrl);
    return answer;
}

void show_check(MsgContext* context, const CtrlInfo* ctrl)
{
    HWND page = MsgCtxGetWindow(context);
    const bool on = GetCtrlCurOptionIndex(page, ctrl) == kCheckedOption;
    SendDlgItemMessageW(page, ctrl->ctrl_id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateCtrlState(page, ctrl, nullptr);
}

// The position of the button's id in its group, -1 when it is not there.
LONG radio_position(const RadioDesc* group, int ctrl_id)
{
    for (LONG i = 0; group != nullptr && group->ids != nullptr && i < group->count; ++i)
        if (group->ids[i] == ctrl_id)
            return i;
    return -1;
}

// Shows the buttons first to last of the group: each checked when it stands for the current
// option, and as available as its option is by the rules. False at the first rule failure.
bool show_radios(MsgContext* context, const CtrlInfo* ctrl, const RadioDesc* group, LONG first, LONG last)
{
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    const OptionList* list = GetCtrlCurOptionList(page, ctrl);
    const LinkState* link = CtrlCurLink(page, ctrl);
    if (state == nullptr || list == nullptr || link == nullptr)
        return false;
    const LONG current = GetCtrlCurOptionIndex(page, ctrl);
    SHORT own = 0;
    GetCtrlAvailability(page, ctrl, &own, nullptr);
    const WORD type = list->value_type != 0 ? list->value_type : link->value_type;
    for (LONG i = first; i <= last; ++i) {
        HWND button = GetDlgItem(page, group->ids[i]);
        SendMessageW(button, BM_SETCHECK, i == current ? BST_CHECKED : BST_UNCHECKED, 0);
        ChangeList* record = GetOptionState(page, link->func_id, i);
        const OptionItem* item = OptionList_GetItemAt(list, i);
        if (record == nullptr || item == nullptr ||
            rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context),
                              nullptr, link->func_id, type, &item->value, record, nullptr, 0) != RULE_OK)
            return false;
        WORD look = static_cast<WORD>(own);
        rule_KeepHigherPriority(&look, record->outcome);
        SetCtrlState(button, static_cast<SHORT>(look));
    }
    return true;
}

}  // namespace

LONG_PTR CheckItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void*)
{
    if (context == nullptr || ctrl == nullptr)
        return kHandled;
    if (IsShowMessage(message, lparam)) {
        show_check(context, ctrl);
        return kHandled;
    }
    if (message != WM_COMMAND)
        return kHandled;
    if (HIWORD(wparam) != BN_CLICKED)
        return kNotHandled;
    const LRESULT check = SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl->ctrl_id, BM_GETCHECK, 0, 0);
    switch (apply_option(context, ctrl, check == BST_CHECKED ? kCheckedOption : kUncheckedOption)) {
    case CHANGE_FAILED:
        return kNotHandled;
    case CHANGE_MADE:
        return kHandled;
    default:
        // Not stored: the box shows the stored value again.
        show_check(context, ctrl);
        return kHandled;
    }
}

LONG_PTR RadioItemHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    const auto* group = static_cast<const RadioDesc*>(descriptor);
    const LONG position = ctrl != nullptr ? radio_position(group, ctrl->ctrl_id) : -1;
    if (context == nullptr || position < 0)
        return kHandled;
    if (IsShowMessage(message, lparam)) {
        show_radios(context, ctrl, group, position, position);
        return kHandled;
    }
    if (message != WM_COMMAND ||
        SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl->ctrl_id, BM_GETCHECK, 0, 0) != BST_CHECKED)
        return kHandled;
    const int answer = apply_option(context, ctrl, position);
    if (answer != CHANGE_MADE && answer != CHANGE_FAILED)
        show_radios(context, ctrl, group, 0, group->count - 1);
    return kHandled;
}
