// A page's settings set back to their defaults, each through the rules and the policy.
#include <cstdlib>

#include "driver_core/base/setting_access.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/conflict_policy.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "settings_items/item_types.h"

namespace {

// Puts settings back to the defaults the model gives. ResetPageToDefaults walks the controls of
// the context's tab and hands the FuncID of each link to ApplyDefaultSetting. That fetches the
// default, converts it to the stored type, runs it through the rules in reset mode and passes the
// resulting change list to ConfirmSettingChange. The FuncIDs dealt with go back to the caller as a
// list ended by 0.
constexpr int kDefaultKnown = 1;
constexpr int kNoDefault = 2;

// The model gives some defaults in another type than the setting is stored with (an on/off
// value over a 16-bit field): the rules compare, and the settings store, the stored type only.
void to_stored_type(WORD func_id, const void* devmode, const void* settings, WORD* type, ULONG_PTR* value)
{
    WORD stored = 0;
    LONG length = 0;
    alignas(8) BYTE cell[8] = {};
    // Text and LOGFONT values cannot pass through the DWORD used below, so they keep the model's
    // type, as does a setting that cannot be read.
    if (dm_GetValue(func_id, devmode, settings, &stored, &length, cell) != ITEM_DONE || stored == *type ||
        stored == VALUE_WTEXT || *type == VALUE_WTEXT || stored == VALUE_LOGFONT || *type == VALUE_LOGFONT)
        return;
    const DWORD number = ValueAsDword(value, *type);
    ULONG_PTR converted = 0;
    // Type and value change together or not at all, so a failed conversion leaves a matching pair.
    if (StoreValue(stored, &converted, number)) {
        *value = converted;
        *type = stored;
    }
}

// Both passes of ResetPageToDefaults use this same test; if they differed, the second could write
// past the array sized by the first.
bool takes_defaults(const CtrlInfo& ctrl)
{
    return ctrl.ctrl_id != kNoControl && !(CtrlInfoGetFlags(&ctrl) & CTRL_FLAG_NO_DEFAULTS) && ctrl.link_count > 0 &&
           ctrl.links != nullptr;
}

}  // namespace

bool ApplyDefaultSetting(HWND window, DddContext* model, void* devmode, WORD func_id, void* settings)
{
    // The copies have a default of their own, written as it is.
    if (func_id == FUNC_DM_COPIES)
        return ApplySettingDefault(model, devmode, func_id, settings) != 0;
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    const int got = GetSettingDefault(model, func_id, &type, &length, &value);
    // A setting without a default counts as dealt with, so its FuncID still enters the page's
    // list.
    if (got == kNoDefault)
        return true;
    if (got != kDefaultKnown)
        return false;
    // to_stored_type may replace both, while FreeSettingDefault must get the pair that
    // GetSettingDefault handed out.
    const WORD model_type = type;
    const ULONG_PTR model_value = value;
    to_stored_type(func_id, devmode, settings, &type, &value);
    SheetState* state = GetPageSheetState(window);
    ChangeList* record = rule_CreateChangeList();
    const HANDLE printer = state != nullptr ? state->printer : nullptr;
    if (record != nullptr && rule_ApplySetting(RULE_MODE_RESET, printer, model, devmode, settings, nullptr, func_id,
                                               type, &value, record, nullptr, 0) == RULE_OK) {
        WORD* changed = nullptr;
        ConfirmSettingChange(window, printer, EDIT_SEARCH_ANY, model, devmode, settings, func_id, type, &value,
                             &changed, record);
        std::free(changed);
    }
    rule_FreeChangeList(record);
    FreeSettingDefault(func_id, model_value, model_type);
    return true;
}

int ResetPageToDefaults(MsgContext* context, void* devmode, void* settings, int* count, WORD** list)
{
    if (count != nullptr)
        *count = 0;
    if (list != nullptr)
        *list = nullptr;
    const CtrlInfo* ctrls = nullptr;
    int ctrl_count = 0;
    if (context == nullptr || count == nullptr || list == nullptr ||
        !GetTabCtrls(MsgCtxGetWindow(context), MsgCtxGetTab(context), &ctrls, &ctrl_count))
        return 0;
    std::size_t links = 0;
    for (int c = 0; c < ctrl_count; ++c)
        if (takes_defaults(ctrls[c]))
            links += static_cast<std::size_t>(ctrls[c].link_count);
    // One word more than there are links, and zeroed, so the list ends with 0 even if every link
    // is entered. Controls with 2 and 3 links give 6 words; if one setting fails, 4 FuncIDs are
    // followed by two zeros. The caller takes over the list.
    auto* set = static_cast<WORD*>(std::calloc(links + 1, sizeof(WORD)));
    if (set == nullptr)
        return 0;
    int n = 0;
    for (int c = 0; c < ctrl_count; ++c) {
        if (!takes_defaults(ctrls[c]))
            continue;
        for (int i = 0; i < ctrls[c].link_count; ++i) {
            const WORD func_id = ctrls[c].links[i].func_id;
            if (ApplyDefaultSetting(MsgCtxGetWindow(context), MsgCtxGetModel(context), devmode, func_id, settings))
                set[n++] = func_id;
        }
    }
    *count = n;
    *list = set;
    return 1;
}
