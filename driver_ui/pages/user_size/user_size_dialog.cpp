// The user-size dialog: its value check, its OK and its table.
#include "driver_ui/pages/user_size/user_size_dialog.h"

#include <cstdlib>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/user_size/size_messages.h"
#include "driver_ui/pages/user_size/unit_labels.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/conflict_policy.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/page_margins.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kUserSizeDialog = 55;
constexpr WORD kUserPaper = 256;
constexpr int kMessageCaption = 265;
constexpr int kMarginsMisfitMessage = 728;
constexpr int kAccepted = 1, kRefused = 2, kError = -1;

// Set while one of the check's boxes is open: the box's own message loop must not check again.
bool g_check_box_open = false;

int show_box(HWND owner, int (*box)(HWND))
{
    g_check_box_open = true;
    const int answer = box(owner);
    g_check_box_open = false;
    return answer;
}

int show_misfit(HWND owner)
{
    return ShowResourceMessage(owner, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kMarginsMisfitMessage,
                               nullptr);
}

bool inches(HWND page)
{
    const SheetState* state = GetPageSheetState(page);
    return state != nullptr && GetSheetUnit(state) == 1;
}

// An edit's value in 0.1 mm as its text stands, the inch unit reconciled with the stored value:
// 1, 0 for a text that is no valid number, -1 when it cannot be read.
int typed_value(MsgContext* context, const CtrlInfo* ctrl, LONG* out)
{
    EditDesc* edit = EditDescOf(ctrl);
    LONG typed = 0;
    const int read = ReadEditValue(context, ctrl, &typed, nullptr, edit, 1);
    if (read == EDIT_VALUE_FAILED)
        return -1;
    if (read == EDIT_VALUE_INVALID)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    LONG stored = 0, low = 0, high = 0;
    if (!GetCtrlCurNumber(page, ctrl, false, &stored) || !GetCtrlRange(context, ctrl, &low, &high))
        return -1;
    *out = inches(page) ? ReconcileInchValue(typed, stored, low, high) : typed;
    return 1;
}

// The other edit's value: as its text stands, or its stored value when that text is no number
// (its own check reports it).
int other_value(MsgContext* context, const CtrlInfo* other, LONG* out)
{
    const int typed = typed_value(context, other, out);
    if (typed != 0)
        return typed;
    return GetCtrlCurNumber(MsgCtxGetWindow(context), other, false, out) ? 1 : -1;
}

}  // namespace

INT_PTR UserSizeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kUserSizeDialog, WINDOW_SUB_DIALOG);
}

LONG ReconcileInchValue(LONG typed, LONG stored, LONG low, LONG high)
{
    if (typed == MmToInch(stored))
        return stored;
    const LONG converted = InchToMm(typed);
    if (typed >= MmToInch(low) && typed <= MmToInch(high))
        return converted < low ? low : converted > high ? high : converted;
    return converted;
}

int UserSizeEditCheck(MsgContext* context, UINT message, const CtrlInfo* ctrl, EditDesc*, void* value, void*)
{
    if (g_check_box_open)
        return kRefused;
    HWND page = MsgCtxGetWindow(context);
    if (ctrl == nullptr || value == nullptr || page == nullptr)
        return kError;
    if (message == UIM_VALIDATE && GetFocus() != GetDlgItem(page, ctrl->ctrl_id)) {
        // Not checked again, but an inch text left as it was still keeps the stored value.
        LONG own = 0;
        if (inches(page) && typed_value(context, ctrl, &own) == 1)
            *static_cast<LONG*>(value) = own;
        return kAccepted;
    }
    const bool width_edit = ctrl->ctrl_id == kUserWidthEdit;
    const CtrlInfo* other = FindCtrlInfo(page, MsgCtxGetTab(context), width_edit ? kUserLengthEdit : kUserWidthEdit);
    if (other == nullptr)
        return kError;
    // A step of the up-down brings its value; a typed one is read again to be reconciled.
    LONG own = *static_cast<LONG*>(value);
    if (message != WM_VSCROLL) {
        const int typed = typed_value(context, ctrl, &own);
        if (typed <= 0)
            return typed == 0 ? kAccepted : kError;
    }
    LONG theirs = 0;
    if (other_value(context, other, &theirs) < 0)
        return kError;
    const LONG width = width_edit ? own : theirs;
    const LONG length = width_edit ? theirs : own;
    if (length < width) {
        show_box(page, width_edit ? ShowWidthAboveLengthMessage : ShowLengthBelowWidthMessage);
        return kRefused;
    }
    // The size must still leave room for the margins stored for the user-defined paper.
    if (SetPaperMargin(context, nullptr, kUserPaper, width_edit ? AXIS_WIDTH : AXIS_LENGTH, own, SIZE_EDIT) != 1) {
        show_box(page, show_misfit);
        return kRefused;
    }
    *static_cast<LONG*>(value) = own;
    return kAccepted;
}

LONG_PTR UserSizeOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    auto go_on = [&] { return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor); };
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return go_on();
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || !GetTabCtrls(page, MsgCtxGetTab(context), &ctrls, &count) ||
        !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    if (BroadcastToCtrls(context, UIM_VALIDATE, 0, 0, ctrls, count, 0) != 0)
        return 0;
    WORD type = 0;
    LONG length = 0;
    alignas(8) ULONG_PTR paper = 0;
    if (dm_GetValue(FUNC_DM_PAPER_SIZE, devmode, settings, &type, &length, &paper) != 0)
        return 0;
    ChangeList* record = rule_CreateChangeList();
    if (record == nullptr)
        return 0;
    // Any answer of the rules but success (1 among them: a failed read) keeps the dialog open.
    bool accepted = rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), devmode, settings,
                                      nullptr, FUNC_DM_PAPER_SIZE, type, &paper, record, nullptr, 0) == RULE_OK;
    if (accepted) {
        WORD* changed = nullptr;
        accepted = CheckConflictPolicy(page, state->printer, EDIT_SEARCH_CURRENT, MsgCtxGetModel(context), devmode,
                                       settings, FUNC_DM_PAPER_SIZE, type, &paper, &changed, record) == POLICY_CHANGED;
        std::free(changed);
    }
    rule_FreeChangeList(record);
    return accepted ? go_on() : 0;
}

namespace {

constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
const CtrlLink kWidthLink[] = {{FUNC_FREE_WIDTH, kBothPasses}};
const CtrlLink kLengthLink[] = {{FUNC_FREE_LENGTH, kBothPasses}};
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;

// Lengths in the sheet's unit with their decimals written at run time, no sign, checked strictly
// when the edit loses the focus, the page is left or the dialog validates.
constexpr WORD kSizeEditFlags = EDIT_NUMERIC | EDIT_NO_SIGN | EDIT_FIXED_POINT | EDIT_LENGTH_UNITS;
constexpr BYTE kStrictChecks = 0x1C;
NumberFormat kWidthFormat = {1, 0};
NumberFormat kLengthFormat = {1, 0};
EditDesc kWidthEdit = {kSizeEditFlags, 5, nullptr, &kWidthFormat, kStrictChecks, UserSizeEditCheck};
EditDesc kLengthEdit = {kSizeEditFlags, 5, nullptr, &kLengthFormat, kStrictChecks, UserSizeEditCheck};
EditRef kWidthEditRef = {&kWidthEdit};
EditRef kLengthEditRef = {&kLengthEdit};
const int kUnitRadios[] = {kUserMetricRadio, kUserInchRadio};
RadioDesc kUnitPair = {2, kUnitRadios};
ButtonAction kOkAction = {BUTTON_OK, nullptr};

constexpr SHORT kStatic = CTRL_KIND_STATIC;

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
const CtrlInfo kUserSizeCtrls[] = {
    {kUserWidthEdit, 1, kWidthLink, CTRL_KIND_EDIT, nullptr, &kWidthEditRef, kNoControl, kNoControl, nullptr},
    {3793, 1, kWidthLink, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {kUserWidthRange, 1, kWidthLink, kStatic, RangeLabelHandler, nullptr, kNoControl, 9310, nullptr},
    {kUserWidthUnit, 1, kWidthLink, kStatic, UnitLabelHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kUserLengthEdit, 1, kLengthLink, CTRL_KIND_EDIT, nullptr, &kLengthEditRef, kNoControl, kNoControl, nullptr},
    {3794, 1, kLengthLink, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {kUserLengthRange, 1, kLengthLink, kStatic, RangeLabelHandler, nullptr, kNoControl, 9311, nullptr},
    {kUserLengthUnit, 1, kLengthLink, kStatic, UnitLabelHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kUserMetricRadio, 0, nullptr, CTRL_KIND_RADIO, UnitRadioHandler, &kUnitPair, kNoControl, kNoControl,
     &kKeepEnabled},
    {kUserInchRadio, 0, nullptr, CTRL_KIND_RADIO, UnitRadioHandler, &kUnitPair, kNoControl, kNoControl,
     &kKeepEnabled},
    {kUserSizeOk, 0, nullptr, CTRL_KIND_PUSH_BUTTON, UserSizeOkHandler, &kOkAction, kNoControl, kNoControl,
     &kKeepEnabled},
};
const int kUserSizeHelp[] = {3791, 4300, 3793, 4300,  3795, 4300,  3797, 4300, 3792, 4310, 3794, 4310, 3796, 4310,
                             3798, 4310, 3804, 42110, 3805, 42120, 3803, 42100, 3806, 4320, 3807, 4320, 3808, 4320,
                             1092, 1520, 1091, 1530,  1090, 1190,  1341, 7777,  0,    0};
constexpr DWORD kUserSizeHelpId = 43200;

}  // namespace

const CtrlTable kUserSizeTable = {kUserSizeCtrls, sizeof kUserSizeCtrls / sizeof kUserSizeCtrls[0], kUserSizeHelpId,
                                  kUserSizeHelp, nullptr, 0};
