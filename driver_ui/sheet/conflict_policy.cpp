// The conflict policy of setting changes: its table, the decision of one change, the actions
// it asks for, and the writing of the change with its consequences.
#include "driver_ui/sheet/conflict_policy.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/win32/resource.h"

namespace {

// ---- Constants -----------------------------------------------------------------------------------

constexpr WORD kUnlistedFlags = 0x4;
// Carries the kValueFlagsUnused bit, so a setting without a row is decided by kUnlistedFlags (0x4)
// whether or not a value is given. None of the three POLICY_ bits is set in 0x4, so such a change
// gets no range information, prompt or layout-kind rules.
constexpr SHORT kUnlistedValueFlags = 0x2;
constexpr WORD kValueFlagsUnused = 0x2;  // value flags with this bit leave the decision to the flags

// The settings that go on through the policy even when set to their stored value.
constexpr WORD kRecheckedWhenEqual[] = {FUNC_ZOOM_PERCENT, FUNC_OUTPUT_TRAY};

constexpr UINT kStampLimitText = 427;
constexpr int kBoxChars = 128;

// ---- The policy table ----------------------------------------------------------------------------

struct PolicyRow {
    // Has to stay unsigned 16 bit: the table holds 36865, which a SHORT could not represent. 0 is
    // reserved for the row that ends the table.
    WORD func_id;
    WORD flags;
    SHORT value_flags;
};

// FuncID, flags, value flags; ended by a zero row.
const PolicyRow kConflictPolicyTable[] = {
    {11, 0xC, 2},     {12, 0xC, 2},     {1814, 0xC, 2},   {1801, 0xC, 2},   {1802, 0xC, 2},
    {1812, 0xC, 2},   {8210, 0xC, 2},   {323, 0xC, 2},    {451, 0x8, 2},    {452, 0x8, 2},
    {268, 0x8, 2},    {269, 0x8, 2},    {460, 0x8, 2},    {461, 0x8, 2},    {274, 0x8, 2},
    {275, 0x8, 2},    {276, 0x8, 2},    {277, 0x8, 2},    {278, 0x8, 2},    {279, 0x8, 2},
    {280, 0x8, 2},    {281, 0x8, 2},    {282, 0x8, 2},    {283, 0x8, 2},    {284, 0x8, 2},
    {285, 0x8, 2},    {324, 0x8, 2},    {401, 0x8, 2},    {392, 0x8, 2},    {395, 0x8, 2},
    {398, 0x8, 2},    {393, 0x8, 2},    {402, 0x8, 2},    {396, 0x8, 2},    {399, 0x8, 2},
    {403, 0x8, 2},    {394, 0x8, 2},    {397, 0x8, 2},    {400, 0x8, 2},    {263, 0x8, 2},
    {306, 0x8, 2},    {359, 0x8, 2},    {385, 0x8, 2},    {311, 0x8, 2},    {309, 0x8, 2},
    {310, 0x8, 2},    {1863, 0x8, 2},   {1864, 0x8, 2},   {1856, 0x8, 2},   {36865, 0x10, 2},
    {272, 0x10, 2},   {296, 0x24, 0x44}, {321, 0x64, 2},  {262, 0x44, 2},   {8, 0x64, 2},
    {295, 0x1, 0x84}, {7, 0x1, 0x84},   {1333, 0x24, 2},  {0, 0, 0},
};
// 58 settings and the zero row. The lookup has no other bound than that last row, so a new setting
// goes in before it and this count goes up with it.
static_assert(sizeof kConflictPolicyTable / sizeof kConflictPolicyTable[0] == 59);

// ---- Local helpers -------------------------------------------------------------------------------

bool rechecked_when_equal(WORD func_id)
{
    for (WORD id : kRecheckedWhenEqual)
        if (id == func_id)
            return true;
    return false;
}

// The edit information the range check of flag 8 words its warning with.
void fill_range_info(HWND window, int edit_mode, WORD func_id, RangeCheckInfo* range)
{
    LONG decimals = 0;
    WORD display = EDIT_NONE;
    FindEditForSetting(window, edit_mode, func_id, &decimals, &display);
    range->unit = static_cast<DWORD>(GetSheetUnit(GetPageSheetState(window)));
    range->decimals = decimals;
    range->input_flags = display;
}

// The changed list handed out: its FuncIDs and a terminating 0, in memory of its own.
WORD* hand_out(const IdList& changed)
{
    // The extra element is for the terminating 0, so three FuncIDs take four WORDs. Even an empty
    // list gets memory, which lets the caller read null as a failed allocation and nothing else.
    // The receiver owns the block and releases it with free.
    auto* out = static_cast<WORD*>(std::malloc(sizeof(WORD) * (changed.count + 1u)));
    if (out == nullptr)
        return nullptr;
    if (changed.count > 0)
        std::memcpy(out, changed.items, sizeof(WORD) * changed.count);
    out[changed.count] = 0;
    return out;
}

// One of the layout kinds' derived settings written: false when it failed.
bool write_derived(const RuleContext* rules, WORD func_id, LONG value)
{
    // The reference points at the parameter itself, so it is good only for the duration of this
    // call.
    const SettingValueRef ref{func_id, 3, &value};
    return rule_SetItem(rules, &ref) == 0;
}

}  // namespace

// Scans the table from the top and takes the first row that matches; the defaults stay in place
// when none does. FuncID 0 can never match, because the loop ends at the zero row before comparing
// it. Either output may be null.
void GetConflictPolicy(WORD func_id, WORD* flags, SHORT* value_flags)
{
    WORD found_flags = kUnlistedFlags;
    SHORT found_value_flags = kUnlistedValueFlags;
    for (const PolicyRow* row = kConflictPolicyTable; row->func_id != 0; ++row)
        if (row->func_id == func_id) {
            found_flags = row->flags;
            found_value_flags = row->value_flags;
            break;
        }
    if (flags != nullptr)
        *flags = found_flags;
    if (value_flags != nullptr)
        *value_flags = found_value_flags;
}

WORD EffectivePolicyFlags(WORD func_id, bool with_value)
{
    WORD flags = 0;
    SHORT value_flags = 0;
    GetConflictPolicy(func_id, &flags, &value_flags);
    // FuncID 7 has flags 0x1 and value flags 0x84: with a value, 0x84 lacks bit 0x2 and decides;
    // without one, 0x1 does. FuncID 451 has value flags 2, so its flags 0x8 decide in both cases.
    return with_value && !(value_flags & kValueFlagsUnused) ? static_cast<WORD>(value_flags) : flags;
}

// Filters out changes that would change nothing, then leaves the decision and the writing to
// CheckConflictPolicy. Without a value there is nothing to compare, so the policy runs at once.
WORD ConfirmSettingChange(HWND window, HANDLE printer, int edit_mode, DddContext* model, void* devmode, void* settings,
                          WORD func_id, WORD type, const void* value, WORD** changed, ChangeList* record)
{
    if (devmode == nullptr || model == nullptr || settings == nullptr || record == nullptr || window == nullptr ||
        changed == nullptr)
        return POLICY_ERROR;
    if (value != nullptr) {
        const RuleContext rules{model, devmode, settings};
        const SettingValueRef ref{func_id, type, value};
        switch (rule_TestCondition(&rules, &ref)) {
        case RULE_CMP_HOLDS:
            // Leaving here skips the policy altogether: no message appears, no rule runs and
            // nothing is written. The rechecked settings fall through and are treated like a real
            // change.
            if (!rechecked_when_equal(func_id))
                return POLICY_UNCHANGED;
            break;
        case RULE_CMP_FAILS:
            break;
        // A comparison that gives neither answer ends the change before anything is written.
        default:
            return POLICY_ERROR;
        }
    }
    *changed = nullptr;
    return CheckConflictPolicy(window, printer, edit_mode, model, devmode, settings, func_id, type, value, changed,
                               record);
}

// Runs in a fixed order: the rules judge the change, the user is asked if they want that, and only
// RULE_GO_AHEAD leads to writing. Any other outcome skips ResolveChange and goes to the clean-up
// at the end, so the prompt and the list are released on each path that created them.
WORD CheckConflictPolicy(HWND window, HANDLE printer, int edit_mode, DddContext* model, void* devmode, void* settings,
                         WORD func_id, WORD type, const void* value, WORD** changed, ChangeList* record)
{
    if (devmode == nullptr || model == nullptr || settings == nullptr || record == nullptr || window == nullptr ||
        changed == nullptr || func_id == 0)
        return POLICY_ERROR;
    *changed = nullptr;
    const RuleContext rules{model, devmode, settings};
    const SettingValueRef ref{func_id, type, value};
    const WORD policy = EffectivePolicyFlags(func_id, value != nullptr);

    RangeCheckInfo range{};
    if (policy & POLICY_RANGE_INFO)
        fill_range_info(window, edit_mode, func_id, &range);
    WORD action = 0;
    // The record goes in writable here and is read by AskPolicyAction and ResolveChange later, so
    // this call has to come before both. The action matters only when the answer is RULE_ASK.
    WORD outcome = rule_ResolveFlags(printer, &rules, &ref, record, policy, &action, &range);
    if (outcome == POLICY_ERROR)
        return POLICY_ERROR;

    // Zeroed so that a change without a prompt still passes valid arguments on: null texts for the
    // question and a reset count of 0 for ResolveChange.
    ConflictPrompt prompt{};
    if (outcome == RULE_ASK) {
        // A policy without POLICY_PROMPT is ready at once, with the empty prompt. With the bit, as
        // for FuncID 8 (0x64), the question is asked only after the prompt was built successfully.
        const bool prompt_ready =
            !(policy & POLICY_PROMPT) || rule_BuildConflictPrompt(printer, GetResourceInstance(), &rules, &ref, &prompt) == 0;
        if (prompt_ready)
            outcome = AskPolicyAction(window, printer, &rules, &ref, record, action, &range, &prompt);
    }
    IdList ids;
    rule_InitIdList(&ids, 5);
    if (outcome == RULE_GO_AHEAD) {
        outcome = ResolveChange(&rules, &ref, prompt.count, prompt.assignments, &ids, record);
        if (outcome == POLICY_CHANGED) {
            // In the table, bit 0x80 occurs only in the value flags of 295 and 7, so these rules
            // run only when a value was given. They must follow ResolveChange, since they read the
            // settings it has just written. Their result does not alter the outcome.
            if (policy & POLICY_LAYOUT_KIND)
                ApplyLayoutKindRules(&rules, &ref);
            if (record->outcome == RULE_GO_AHEAD)
                rule_ShowMessageAndContinue(window, GetResourceInstance(), &rules, record);
        }
    }
    rule_FreeConflictPrompt(&prompt);

    // Comes before the list is handed out, so a refusal from the steps above leaves as
    // POLICY_ERROR, while the POLICY_REFUSED set below for a failed allocation stays as it is.
    if (outcome == POLICY_REFUSED)
        outcome = POLICY_ERROR;
    if (outcome == POLICY_CHANGED) {
        *changed = hand_out(ids);
        if (*changed == nullptr)
            outcome = POLICY_REFUSED;
    }
    rule_FreeIdList(&ids);
    return outcome;
}

// Turns the action into an outcome for CheckConflictPolicy, where RULE_GO_AHEAD alone lets the
// change be written. An action without a case answers POLICY_UNCHANGED.
WORD AskPolicyAction(HWND window, HANDLE, const RuleContext* rules, const SettingValueRef* setting,
                     const ChangeList* record, WORD action, const RangeCheckInfo* warning, const ConflictPrompt* prompt)
{
    SheetState* state = GetPageSheetState(window);
    // The unit flags are not used further down; fetching them only makes sure that the page has a
    // sheet state with units before any box is shown.
    DWORD units[2];
    if (state == nullptr || !GetUnitFlags(state, units))
        return POLICY_ERROR;
    HINSTANCE resources = GetResourceInstance();
    const WCHAR* first = prompt != nullptr ? prompt->first_text : nullptr;
    const WCHAR* second = prompt != nullptr ? prompt->second_text : nullptr;
    switch (action) {
    case RULE_ACTION_RUN:
        return rule_RunAction(window, resources, rules, setting, first, second, record);
    case RULE_ACTION_RANGE_WARNING: {
        if (warning == nullptr)
            return POLICY_ERROR;
        // The range's own name when the check gave a resource text for it.
        WCHAR name[RULE_TEXT_CHARS] = {};
        // A text given by the check wins over a resource id, and with neither the name stays
        // empty. The copy takes the full size of name, so warning->text must be at least
        // RULE_TEXT_CHARS characters long.
        if (warning->text[0] != 0)
            std::memcpy(name, warning->text, sizeof name);
        else if (warning->text_id != 0)
            LoadStringW(resources, warning->text_id, name, RULE_TEXT_CHARS);
        rule_ShowWarning(window, resources, rules, warning->scale, warning->whole_number, setting->func_id, name,
                         warning->value_type, warning->lower, warning->upper);
        // The warning is all that happens: the value out of range is not written, and the stored
        // one stays.
        return POLICY_UNCHANGED;
    }
    case RULE_ACTION_STAMP_LIMIT: {
        WCHAR text[kBoxChars] = {}, caption[kBoxChars] = {};
        // LoadStringW counts the terminator in its limit, so at most 126 characters arrive. The
        // buffers start zeroed, so a string that cannot be loaded shows as empty text.
        LoadStringW(resources, kStampLimitText, text, kBoxChars - 1);
        LoadStringW(resources, RT_RULE_CAPTION, caption, kBoxChars - 1);
        ShowMessage(window, text, caption, MB_ICONWARNING);
        return RULE_STOPPED;
    }
    case RULE_ACTION_RUN_THEN_POSTER: {
        const WORD reaction = rule_RunAction(window, resources, rules, setting, first, second, record);
        // The poster's conflicts are checked only if the first reaction lets the change go ahead;
        // otherwise that reaction is already the outcome.
        return reaction == RULE_GO_AHEAD ? rule_CheckConflicts(window, resources, rules, setting) : reaction;
    }
    default:
        return POLICY_UNCHANGED;
    }
}

// Writes the setting itself first, then what follows from it, and gathers the FuncIDs in the list
// as it goes. The first failure ends the work, and what was written before it is not taken back
// here. A null value writes only the consequences.
WORD ResolveChange(const RuleContext* rules, const SettingValueRef* setting, WORD reset_count,
                   const PromptAssignment* reset, IdList* changed, const ChangeList* record)
{
    if (rules == nullptr || setting == nullptr || changed == nullptr || record == nullptr)
        return POLICY_ERROR;
    WORD outcome = POLICY_UNCHANGED;
    if (setting->value != nullptr) {
        if (rule_SetItem(rules, setting) != 0 || rule_ListAdd(changed, setting->func_id) != 0)
            return POLICY_ERROR;
        outcome = POLICY_CHANGED;
    }
    // Without a fired rule the reset list is not applied either. With no value as well, the
    // outcome stays POLICY_UNCHANGED.
    if (record->outcome != 0) {
        // A record without a separate list keeps its entries in its own room array, so both places
        // have to be considered.
        const WORD* first = record->list1 != nullptr ? record->list1 : record->room1;
        const WORD* second = record->list2 != nullptr ? record->list2 : record->room2;
        if (rule_ApplyRuleRecords(1, rules, changed, record->count1, first) == POLICY_ERROR ||
            rule_ApplyRuleRecords(0, rules, changed, record->count2, second) == POLICY_ERROR ||
            rule_SetItemList(rules, changed, reset_count, reset) == POLICY_ERROR)
            return POLICY_ERROR;
        outcome = POLICY_CHANGED;
    }
    return outcome;
}

// Evaluates and writes one setting at a time: layout kind, staple, punch. The first failure
// returns 1 and leaves the later ones untouched.
WORD ApplyLayoutKindRules(const RuleContext* rules, const SettingValueRef* setting)
{
    if (rules == nullptr || setting == nullptr ||
        (setting->func_id != FUNC_DM_ORIENTATION && setting->func_id != FUNC_PAGES_PER_SHEET))
        return 1;
    // The change is written: the rules read the new orientation and pages per sheet.
    LONG value = 0;
    if (EvalLayoutKindRule(rules, &value) != 0 || !write_derived(rules, FUNC_LAYOUT_KIND, value))
        return 1;
    for (WORD func_id : {FUNC_STAPLE, FUNC_PUNCH})
        if (EvalFuncRule(rules, func_id, &value) != 0 || !write_derived(rules, func_id, value))
            return 1;
    return 0;
}

// Presets the outputs to "no edit", then walks the active tab's controls and stops at the first
// match, so the table order decides between several edits of one setting. Either output may be
// null.
int FindEditForSetting(HWND window, int mode, WORD func_id, LONG* decimals, WORD* display)
{
    if (decimals != nullptr)
        *decimals = 0;
    if (display != nullptr)
        *display = EDIT_NONE;
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    if (!GetTabCtrls(window, GetMainTabId(window), &ctrls, &count))
        return 0;
    for (int i = 0; ctrls != nullptr && i < count; ++i) {
        const CtrlInfo& ctrl = ctrls[i];
        if (ctrl.kind != CTRL_KIND_EDIT)
            continue;
        int position = 0;
        // Any mode other than EDIT_SEARCH_ANY is treated as the search by current link. The
        // position found is not needed here.
        const bool bound = mode == EDIT_SEARCH_ANY ? CtrlInfoFindLink(&ctrl, func_id, &position)
                                                   : GetCtrlCurFuncId(window, &ctrl) == func_id;
        if (!bound)
            continue;
        const auto* ref = static_cast<const EditRef*>(ctrl.descriptor);
        const EditDesc* edit = ref != nullptr ? ref->edit : nullptr;
        const NumberFormat* format = edit != nullptr ? edit->number_format : nullptr;
        // The two codes add up: a length edit whose format converts gives 2 + 1 = 3, and a plain
        // edit gives 0. EDIT_NONE is 4 and so cannot be confused with a sum.
        WORD code = 0;
        if (edit != nullptr && (edit->flags & EDIT_LENGTH_UNITS))
            code = EDIT_SHOWN_IN_UNIT;
        if (format != nullptr && format->convert_units != 0)
            code = static_cast<WORD>(code + EDIT_SHOWN_CONVERTED);
        if (decimals != nullptr)
            *decimals = format != nullptr ? format->decimals : 0;
        if (display != nullptr)
            *display = code;
        return 1;
    }
    return 0;
}
