// The options' availability by the rules.
#include "driver_ui/sheet/option_states.h"

#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"

// Tries every option of the control's current list as the value of its linked setting and lets the
// rule engine write the outcome into that option's own state record.
int EvalOptionStates(MsgContext* context, const CtrlInfo* ctrl)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND window = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(window);
    const OptionList* list = GetCtrlCurOptionList(window, ctrl);
    const LinkState* link = CtrlCurLink(window, ctrl);
    if (state == nullptr || list == nullptr || link == nullptr)
        return 0;
    // A list with value_type 0 names no type, so its values are read in the type of the link.
    const WORD type = list->value_type != 0 ? list->value_type : link->value_type;
    for (LONG i = 0; i < list->count; ++i) {
        // The index ties record i to list item i. A failure at i leaves the records before it
        // evaluated and those after it untouched.
        ChangeList* record = GetOptionState(window, link->func_id, i);
        if (record == nullptr ||
            rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context),
                              nullptr, link->func_id, type, &list->items[i].value, record, nullptr, 0) != RULE_OK)
            return 0;
    }
    return 1;
}
