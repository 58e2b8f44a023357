// The value texts beside the controls and the look of a read-only sheet.
#include "driver_ui/sheet/page_presentation.h"

#include "driver_core/base/runtime_module.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/value_text.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"

namespace {

// Writes the value texts beside a page's controls and gives a read-only sheet its disabled look.
// ShowValueTexts has each text composed from the option list of the control's current link or, for
// a virtual setting, from the model. The same lookup yields the state that ApplyValueTextState
// then turns into the text's look. ApplyReadOnlyState works on the controls themselves, first by
// their flags and then by the tab's locked ids.
constexpr int kValueTextChars = 256;

// The virtual settings whose value texts are the model's names, and the one that clears its text.
constexpr WORD kVirtualNamedLast = 0x9038;
// One past kVirtualNamedLast, so show_value_text empties this setting's text and then leaves at
// the range check.
constexpr WORD kVirtualCleared = 0x9039;

int suffix_of(const CtrlInfo& ctrl, bool virtual_setting)
{
    if (ctrl.kind == CTRL_KIND_CHECK)
        return kNoControl;
    return virtual_setting && ctrl.kind == CTRL_KIND_PUSH_BUTTON ? kButtonValueTextSuffix : kValueTextSuffix;
}

// The state of a virtual setting, by the rules: false when they fail.
bool virtual_state(MsgContext* context, WORD func_id, SHORT* state)
{
    SheetState* sheet = GetPageSheetState(MsgCtxGetWindow(context));
    ChangeList* record = rule_CreateChangeList();
    const bool evaluated =
        sheet != nullptr && record != nullptr &&
        rule_ApplySetting(RULE_MODE_SHEET, sheet->printer, MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context),
                          nullptr, func_id, 0, nullptr, record, nullptr, 0) == RULE_OK;
    // The outcome is read before the list is freed; when the rules fail, *state keeps what the
    // caller put there.
    if (evaluated)
        *state = static_cast<SHORT>(record->outcome);
    rule_FreeChangeList(record);
    return evaluated;
}

// Composes and shows the value text of one control; *state gets the state it then takes.
void show_value_text(MsgContext* context, const CtrlInfo& ctrl, HWND text, int changed_only, SHORT* state)
{
    HWND page = MsgCtxGetWindow(context);
    const LinkState* link = CtrlCurLink(page, &ctrl);
    // Without a current link both text and state stay untouched, and the caller goes on with
    // STATE_AVAILABLE.
    if (link == nullptr || link->func_id == 0)
        return;
    const WORD func_id = link->func_id;
    // After a change only the texts of the changed settings are written again; a control of
    // several links may have changed its link.
    bool show = !changed_only || (ctrl.link_count > 1 || (ctrl.link_count == 1 && MsgCtxIsChanged(context, func_id)));
    WCHAR composed[kValueTextChars] = {};
    const OptionList* list = GetCtrlCurOptionList(page, &ctrl);
    if (list != nullptr) {
        if (!GetCtrlAvailability(page, &ctrl, state, nullptr))
            return;
        // Only the writing is skipped. *state is already set, so the caller still gives the text
        // its hidden state.
        if (changed_only && *state == STATE_HIDDEN && ctrl.value_text_string_id == kNoControl)
            show = false;
        // A setting the model gives no name keeps the template's label.
        const bool named = list->name != nullptr && list->name[0] != 0;
        if (show && named && ComposeValueText(GetResourceInstance(), composed, kValueTextChars, list->name,
                                     ctrl.value_text_string_id, suffix_of(ctrl, false), nullptr))
            SetWindowTextW(text, composed);
        return;
    }
    if (func_id == kVirtualCleared)
        SetWindowTextW(text, u"");
    // The range is tested first, so the rules run only for virtual settings that have a name; the
    // call also fills *state.
    if (func_id < FUNC_VIRTUAL_FIRST || func_id > kVirtualNamedLast || !virtual_state(context, func_id, state))
        return;
    if (changed_only && *state == STATE_HIDDEN)
        show = false;
    if (show && ModelValueText(page, composed, kValueTextChars, func_id, ctrl.value_text_string_id,
                               suffix_of(ctrl, true), nullptr))
        SetWindowTextW(text, composed);
}

void show_and_enable(HWND window, SHORT state, bool enabled)
{
    ShowWindow(window, state == STATE_HIDDEN ? SW_HIDE : SW_SHOW);
    EnableWindow(window, enabled ? TRUE : FALSE);
}

// A read-only sheet's look of one table of controls.
void disable_unflagged(HWND window, const CtrlInfo* ctrls, int count)
{
    for (int i = 0; ctrls != nullptr && i < count; ++i) {
        const CtrlInfo& ctrl = ctrls[i];
        if (ctrl.ctrl_id == kNoControl)
            continue;
        HWND control = GetDlgItem(window, ctrl.ctrl_id);
        // A control with flags is never disabled here: it is enabled by its flag or left as it
        // stands.
        if (ctrl.flags != nullptr) {
            if (*ctrl.flags & CTRL_FLAG_KEEP_ENABLED)
                EnableWindow(control, TRUE);
            continue;
        }
        // Controls that are already disabled are passed over, so their visibility is not changed
        // either.
        if (control == nullptr || !IsWindowEnabled(control))
            continue;
        EnableWindow(control, FALSE);
        SHORT state = 0;
        if (GetCtrlAvailability(window, &ctrl, &state, nullptr) && state == STATE_HIDDEN)
            ShowWindow(control, SW_HIDE);
    }
}

}  // namespace

int ShowValueTexts(MsgContext* context, const CtrlInfo* ctrls, int count, int changed_only)
{
    if (context == nullptr)
        return 0;
    for (int i = 0; ctrls != nullptr && i < count; ++i) {
        const CtrlInfo& ctrl = ctrls[i];
        HWND text = ctrl.value_text_id != kNoControl ? GetDlgItem(MsgCtxGetWindow(context), ctrl.value_text_id) : nullptr;
        if (text == nullptr)
            continue;
        SHORT state = STATE_AVAILABLE;
        show_value_text(context, ctrl, text, changed_only, &state);
        // Runs for every value text found, also when changed_only kept its wording, because its
        // state may have changed all the same.
        ApplyValueTextState(text, &ctrl, MsgCtxIsEditable(context), state);
    }
    return 1;
}

void ApplyValueTextState(HWND text, const CtrlInfo* ctrl, int editable, SHORT state)
{
    if (text == nullptr || ctrl == nullptr)
        return;
    if (editable) {
        SetCtrlState(text, state);
        return;
    }
    if (ctrl->flags == nullptr) {
        show_and_enable(text, state, false);
        return;
    }
    // Keeping wins over following: flags 5 return here, flags 4 go on, and flags 0 leave the text
    // as it is.
    if ((*ctrl->flags & CTRL_FLAG_KEEP_ENABLED) || !(*ctrl->flags & CTRL_FLAG_TEXT_FOLLOWS_STATE))
        return;
    // Copies the control's present enabling, so the control must be brought up to date first;
    // ActivatePage broadcasts before it shows the texts.
    HWND owner = GetDlgItem(GetParent(text), ctrl->ctrl_id);
    show_and_enable(text, state, owner != nullptr && IsWindowEnabled(owner));
}

int ApplyReadOnlyState(HWND window, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args)
{
    disable_unflagged(window, kCommonCtrlTable, kCommonCtrlCount);
    if (args != nullptr)
        disable_unflagged(window, args->ctrls, args->count);
    const CtrlTable* table = GetTabCtrlTableHeader(window, tab_id);
    // The list ends with kNoControl. It is worked through last, so a locked id is disabled even if
    // its flag had it enabled above.
    for (const int* id = table != nullptr ? table->locked_ids : nullptr; id != nullptr && *id != kNoControl; ++id) {
        HWND control = GetDlgItem(window, *id);
        if (control != nullptr && IsWindowEnabled(control)) {
            // A locked control is disabled but stays visible, whereas the tables above hide a
            // control whose state is hidden.
            ShowWindow(control, SW_SHOW);
            EnableWindow(control, FALSE);
        }
    }
    return 1;
}
