// One setting through the rules: the fixed stage, then the model data's rules; and the engine the default pass runs.
#include <cstdlib>
#include <cstring>

#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"

namespace {

WORD hand_over(IdList* changed, WORD func_id, WORD** out)
{
    *out = nullptr;
    if (changed->count == 0)
        return 0;
    WORD code = rule_ListAdd(changed, func_id);
    if (!code)
        code = rule_AddId(0, changed->room, changed->room_size, &changed->items, &changed->count);
    // A zero already present would not be appended: the list then needs its terminator.
    if (!code && changed->items[changed->count - 1] != 0)
        code = 2;
    if (code) {
        rule_FreeIdList(changed);
        return code;
    }
    if (changed->items == changed->room) {
        auto* copy = static_cast<WORD*>(std::malloc(sizeof(WORD) * changed->count));
        if (!copy) {
            rule_FreeIdList(changed);
            return 2;
        }
        std::memcpy(copy, changed->items, sizeof(WORD) * changed->count);
        *out = copy;
    } else {
        *out = changed->items;
        changed->items = changed->room;
    }
    changed->count = 0;
    return 0;
}

}  // namespace

WORD rule_ApplySetting(int mode, HANDLE printer, DddContext* ddd, void* devmode, void* settings,
                       const WORD* restriction, WORD func_id, WORD type, const void* value, ChangeList* list,
                       WORD** changed_out, int record_selector)
{
    if (changed_out)
        *changed_out = nullptr;
    if (!ddd || !devmode || !settings || !list)
        return 1;
    if (mode == RULE_MODE_DEFAULTS && value) {
        // A setting hidden or disabled in its current state is not re-applied.
        ChangeList state{};
        WORD code = rule_CopyChangeList(&state, list);
        if (!code)
            code = rule_ApplySetting(mode, printer, ddd, devmode, settings, restriction, func_id, type, nullptr,
                                     &state, nullptr, 0);
        if (!code && (state.outcome == 1 || state.outcome == 6 || state.outcome == 7 || state.outcome == 8)) {
            rule_CopyChangeList(list, &state);
            list->outcome = 0;
            rule_ResetChangeList(&state);
            return 0;
        }
        rule_ResetChangeList(&state);
    }
    IdList changed;
    rule_InitIdList(&changed, 10);
    ChangeList saved{};
    if (rule_CopyChangeList(&saved, list)) {
        rule_ResetChangeList(&saved);
        return 2;
    }
    rule_ResetChangeList(list);
    WORD result = 0;
    RuleContext ctx{ddd, devmode, settings};
    SettingValueRef ref{func_id, type, value};
    if (!printer) {
        result = 1;
    } else {
        WORD fixed = rule_HardCodedRules(printer, &ctx, &ref, &saved, list, changed_out ? &changed : nullptr);
        if (fixed != 0 && fixed != RULE_NONE) {
            result = fixed;
        } else {
            RuleRun run{mode, printer, ctx, ref, nullptr, list, changed_out ? &changed : nullptr};
            WORD model = rule_EvalModelRules(&run, restriction, &saved, record_selector);
            if (model == RULE_NONE) {
                model = 0;
                if (fixed == RULE_NONE)
                    rule_CopyChangeList(list, &saved);
            }
            result = model;
            if (!result && changed_out)
                result = hand_over(&changed, func_id, changed_out);
        }
    }
    rule_FreeIdList(&changed);
    rule_ResetChangeList(&saved);
    return result;
}

namespace {

// The default pass hands no printer handle; the rules then run with a stand-in one.
HANDLE const kPassPrinter = reinterpret_cast<HANDLE>(static_cast<intptr_t>(1));

void* new_change_record() { return rule_CreateChangeList(); }

bool free_change_record(void* record) { return rule_FreeChangeList(static_cast<ChangeList*>(record)) == 1; }

int apply_setting(void* change_record, DddContext* context, void* devmode, void* settings_block, WORD func_id,
                  const void* value, int mode, bool* changed_others)
{
    if (changed_others)
        *changed_others = false;
    auto* list = static_cast<ChangeList*>(change_record);
    RuleValue stored;
    RuleContext ctx{context, devmode, settings_block};
    WORD type = 3;
    if (rule_ReadSetting(&ctx, func_id, &stored) == 0)
        type = stored.type;
    // The changed ids name the settings the rules looked at; the pass restarts only for
    // settings that the fired rules actually wrote.
    WORD* changed = nullptr;
    WORD code = rule_ApplySetting(mode, kPassPrinter, context, devmode, settings_block, nullptr, func_id, type, value,
                                  list, &changed, 0);
    std::free(changed);
    if (code)
        return 0;
    // Write what the fired rules assign; the pass runs again when other settings moved.
    IdList written;
    rule_InitIdList(&written, 5);
    WORD r7 = rule_ApplyRuleRecords(1, &ctx, &written, list->count1, list->list1);
    WORD r8 = r7 == 1 ? 1 : rule_ApplyRuleRecords(0, &ctx, &written, list->count2, list->list2);
    if (changed_others) {
        for (WORD i = 0; i < written.count; ++i)
            *changed_others = *changed_others || written.items[i] != func_id;
    }
    rule_FreeIdList(&written);
    return r7 == 1 || r8 == 1 ? 0 : 1;
}

const RuleEngine kEngine = {new_change_record, apply_setting, free_change_record};

}  // namespace

void rule_RegisterEngine() { dm_SetRuleEngine(&kEngine); }
