// A setting change from a control and the page's refresh after it; stepping a list to its next
// option; one control's link following another's.
#include "driver_ui/sheet/setting_change.h"

#include <cstdlib>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/conflict_policy.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/option_states.h"
#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/page_rules.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_windows.h"

namespace {

// The change records rule_ApplySetting is told it writes into.
constexpr int RECORD_WHOLE_SETTING = 1;
constexpr int RECORD_OPTION = 2;

// Option states a step may land on: available, or available with a note.
bool steppable(SHORT state)
{
    // A candidate in another state, such as 1 (disabled) or 6 (hidden), is passed over and the
    // stepping goes on to the one after it.
    return state == 0 || state == 4 || state == RULE_GO_AHEAD;
}

// Holds the sheet's change-in-progress flag for one change and clears it on every way out, so
// that a refused or equal change never blocks the next one.
class ChangeInProgress {
public:
    // The flag is a plain 0 or 1, not a count, so a guard may be made only after change_busy was
    // found clear; a nested guard would clear the flag while the outer change still runs.
    explicit ChangeInProgress(SheetState* state) : state_(state) { state_->change_busy = 1; }
    ~ChangeInProgress() { state_->change_busy = 0; }
    ChangeInProgress(const ChangeInProgress&) = delete;
    ChangeInProgress& operator=(const ChangeInProgress&) = delete;

private:
    // Borrowed: the sheet state has to outlive the guard, which writes to it once more at the end.
    SheetState* state_;
};

// The change record of the new value: the whole setting's for ranges, else its option's.
ChangeList* change_record_of(const OptionList* list, const SettingState* setting, const void* value, WORD type,
                             int* selector)
{
    // The selector and the record must match, so both are chosen here. A free value has no option
    // of its own to record into.
    if (OptionList_IsFreeValue(list)) {
        *selector = RECORD_WHOLE_SETTING;
        return setting->whole;
    }
    // A value that is not among the list's items gives -1. The index also has to fit the state's
    // own option count, since the list and the option records are allocated separately; without a
    // record the caller reports CHANGE_FAILED.
    const LONG option = FindOptionIndex(list, value, type);
    if (option < 0 || option >= setting->option_count || setting->options == nullptr)
        return nullptr;
    *selector = RECORD_OPTION;
    return setting->options[option];
}

}  // namespace

int ApplyCtrlValue(MsgContext* context, const CtrlInfo*, LinkState* link, WORD type, const void* value,
                   WORD** changed)
{
    // Cleared before the other checks, so a caller may free or test the list whatever the answer
    // is.
    if (changed != nullptr)
        *changed = nullptr;
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    if (context == nullptr || link == nullptr || value == nullptr || changed == nullptr || state == nullptr)
        return CHANGE_FAILED;
    // A change that comes back in while another one runs, for instance from a control notified
    // during it, ends here without touching any value.
    if (state->change_busy)
        return CHANGE_LEFT;
    // Made after the busy test, because a guard made earlier would clear the outer change's flag
    // on the early return. It lives until the function ends, so the rules, the policy and the
    // overrides all run with the flag set.
    const ChangeInProgress busy(state);

    const WORD func_id = link->func_id;
    if (MsgCtxGetModel(context) == nullptr || MsgCtxGetDevmode(context) == nullptr || MsgCtxGetSettingsBlock(context) == nullptr)
        return CHANGE_FAILED;
    // An enforced setting is left before its value is compared or any rule runs, so even an equal
    // value answers CHANGE_LEFT here, not CHANGE_EQUAL.
    if (dme_IsEnforced(func_id, MsgCtxGetModel(context)->overrides))
        return CHANGE_LEFT;
    // The comparison is with the value last read into the link, not with the DEVMODE. This
    // function does not update link->value; ReadLinkValues does that in the refresh that follows a
    // change.
    if (SameSettingValue(type, link->value, value))
        return CHANGE_EQUAL;

    // Both lookups only find what already exists: the option list must be in the sheet's cache and
    // the setting state must have been created, or the change fails.
    const OptionList* list = CtxFindOptionList(context, func_id);
    const SettingState* setting = SheetFindSettingState(MsgCtxGetWindow(context), func_id);
    if (list == nullptr || setting == nullptr || list->kind == 0)
        return CHANGE_FAILED;
    int selector = 0;
    ChangeList* record = change_record_of(list, setting, value, type, &selector);
    if (record == nullptr)
        return CHANGE_FAILED;
    // The rules go first because the policy step below is handed the same record. Any result but
    // RULE_OK ends the change before the policy is asked.
    if (rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context),
                          nullptr, func_id, type, value, record, nullptr, selector) != RULE_OK)
        return CHANGE_FAILED;

    WORD* made = nullptr;
    switch (ConfirmSettingChange(MsgCtxGetWindow(context), state->printer, EDIT_SEARCH_CURRENT, MsgCtxGetModel(context),
                                 MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), func_id, type, value, &made, record)) {
    case POLICY_CHANGED: {
        // The result is kept and tested only after the overrides are applied, so the enforced
        // values are put back even when the linked rules fail.
        const WORD linked = rule_ReapplyLinkedRules(MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context));
        // The model configuration's enforced values win over what the change did.
        dme_ApplyOverrides(MsgCtxGetModel(context)->overrides, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), 1);
        if (linked == 0) {
            std::free(made);
            return CHANGE_FAILED;
        }
        *changed = made;
        // Ownership of the malloc'd list passes to the caller here; the other branches free it and
        // leave *changed null.
        return CHANGE_MADE;
    }
    case POLICY_ERROR:
        std::free(made);
        return CHANGE_FAILED;
    default:
        std::free(made);
        return CHANGE_LEFT;
    }
}

int RefreshPage(MsgContext* context, const WORD* changed)
{
    if (context == nullptr)
        return 0;
    // The passes below get this same context, so the message is set before they run.
    MsgCtxSetMessage(context, UIM_REFRESH);
    if (MsgCtxGetWindowType(context) == WINDOW_MAIN_PAGE)
        NotifySheetChanged(MsgCtxGetWindow(context));
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    GetTabCtrls(MsgCtxGetWindow(context), MsgCtxGetTab(context), &ctrls, &count);
    // The order matters: values are read first, the links are set from them, the rules run on
    // those links, and the links are set again once the rules have written their states. The first
    // failure stops the chain, and nothing is broadcast.
    if (!ReadLinkValues(context, ctrls, count) || !InitCtrlLinks(context, ctrls, count) ||
        !EvalPageRules(context, ctrls, count, LINK_PASS_REFRESH, changed) || !InitCtrlLinks(context, ctrls, count))
        return 0;
    BroadcastToCtrls(context, UIM_REFRESH, 0, reinterpret_cast<LPARAM>(changed), ctrls, count, 0);
    ShowValueTexts(context, ctrls, count, 1);
    return 1;
}

int RefreshCtrl(MsgContext* context, const CtrlInfo* ctrl)
{
    // The single record is passed as a table of one, so the rules and the other controls are not
    // touched.
    return ctrl != nullptr ? ReadLinkValues(context, ctrl, 1) : 0;
}

int SelectLinkByCtrl(HWND window, MsgContext* context, const CtrlInfo* ctrl, int tab_id, int other_ctrl_id)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    const CtrlInfo* other = FindCtrlInfo(window, tab_id, other_ctrl_id);
    // FuncID 0 stands for no current setting, which covers both a missing control and one without
    // a current link.
    const WORD func_id = other != nullptr ? GetCtrlCurFuncId(window, other) : 0;
    int position = 0;
    if (func_id == 0 || !CtrlInfoFindLink(ctrl, func_id, &position))
        return 0;
    return SetCtrlCurLink(window, ctrl, position);
}

int CycleCtrlOption(MsgContext* context, UINT, WPARAM, LPARAM, const CtrlInfo* ctrl)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND window = MsgCtxGetWindow(context);
    const OptionList* list = GetCtrlCurOptionList(window, ctrl);
    if (list == nullptr || (list->kind != LIST_ON_OFF && list->kind != LIST_TEXTS))
        return 0;
    // An icon combo has its option states evaluated afresh, as the loop below reads them; other
    // kinds use the states already recorded.
    if (ctrl->kind == CTRL_KIND_ICON_COMBO && !EvalOptionStates(context, ctrl))
        return 0;
    const WORD func_id = GetCtrlCurFuncId(window, ctrl);
    SHORT setting_state = -1;
    // Only a plainly available setting (0) is stepped. The test is stricter than the one for
    // options, where 4 also passes.
    if (!GetSettingAvailability(window, func_id, &setting_state, nullptr) || setting_state != 0)
        return 0;
    const LONG current = GetCtrlCurOptionIndex(window, ctrl);
    if (current < 0 || list->count <= 0)
        return 0;
    LONG next = current;
    // The search wraps round and ends at the current option at the latest. With 4 options and
    // current 2 it tries 3, 0, 1 and then 2, where candidate == current stops it without asking
    // for a state.
    for (LONG step = 1; step <= list->count; ++step) {
        const LONG candidate = (current + step) % list->count;
        SHORT option_state = -1;
        if (candidate == current ||
            (GetOptionAvailability(window, func_id, candidate, &option_state, nullptr) && steppable(option_state))) {
            next = candidate;
            break;
        }
    }
    if (next == current)
        return 1;
    WORD* changed = nullptr;
    LinkState* link = CtrlCurLink(window, ctrl);
    // The item's value cell is passed in the link's type. Anything but CHANGE_MADE, an equal value
    // included, answers 0 and asks for no refresh.
    if (ApplyCtrlValue(context, ctrl, link, LinkGetType(link), &list->items[next].value, &changed) !=
        CHANGE_MADE)
        return 0;
    // The changed list is not freed here; it goes to the context along with the refresh request.
    MsgCtxSetRefresh(context, 1, changed, ctrl);
    return 1;
}
