// Setting states: created per FuncID and shared by the pages of a sheet.
#include "driver_ui/sheet/setting_states.h"

#include <cstdlib>

#include "driver_core/base/keyed_list.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "settings_items/item_types.h"

namespace {

// FuncID alone identifies a state, so each list call here uses the same subkey; a different one
// would not reliably find the entry again.
constexpr ULONGLONG kOneKey = KEYED_LIST_ANY_SUBKEY;

// The list belongs to the sheet's runtime, which is reached through the page's record. Null means
// that the page has no record or no runtime yet.
KeyedList* states_of(HWND window)
{
    SheetRecord* record = GetPageData(window);
    return record != nullptr && record->runtime != nullptr ? record->runtime->setting_states : nullptr;
}

// The single bounds check for the option accessors. A setting created with 0 options has a null
// array, so every index gives null.
ChangeList* option_record(HWND window, WORD func_id, LONG option)
{
    SettingState* state = SheetFindSettingState(window, func_id);
    if (state == nullptr || state->options == nullptr || option < 0 || option >= state->option_count)
        return nullptr;
    return state->options[option];
}

// The display override of the model configuration, as a state code; false without one.
bool override_state(HWND window, WORD func_id, SHORT* code)
{
    SheetState* sheet = GetPageSheetState(window);
    WORD flags = 0;
    if (sheet == nullptr || sheet->model == nullptr || sheet->model->overrides == nullptr ||
        !dme_FindOverride(func_id, sheet->model->overrides, &flags))
        return false;
    // The flags are tested from strongest to weakest: an override with both DME_HIDE and
    // DME_DIMOUT gives 6, not 1. One with none of the three counts as no override, and the
    // recorded state is used.
    if (flags & DME_HIDE)
        *code = STATE_HIDDEN;
    else if (flags & DME_DIMOUT)
        *code = STATE_DISABLED;
    else if (flags & DME_SHOW)
        *code = STATE_AVAILABLE;
    else
        return false;
    return true;
}

}  // namespace

int CreateSettingState(HWND page, WORD func_id, LONG option_count)
{
    KeyedList* states = states_of(page);
    if (states == nullptr || option_count < 0)
        return -1;
    // Pages share states, so a second page binding the same setting gets 2. The existing state
    // keeps its records and its option count; the new option_count is not applied.
    if (KeyedListFind(states, func_id, kOneKey) != nullptr)
        return 2;
    // Zeroed memory lets the failure path below hand a half-built state to FreeSettingState: the
    // option array is null and the count 0 until AllocOptionStates fills them.
    auto* state = static_cast<SettingState*>(std::calloc(1, sizeof(SettingState)));
    if (state == nullptr)
        return -1;
    state->func_id = func_id;
    state->whole = rule_CreateChangeList();
    const bool good = state->whole != nullptr && AllocOptionStates(state, option_count);
    // Added to the list only when complete, so no lookup can find a partial state. If the add
    // fails, the state is still owned here and is freed.
    if (!good || !KeyedListAdd(states, func_id, kOneKey, state)) {
        FreeSettingState(state);
        return -1;
    }
    return 0;
}

void FreeSettingState(SettingState* state)
{
    // Does not take the state out of a list; that must be done first, as FreeSheetSettingState
    // does.
    if (state == nullptr)
        return;
    rule_FreeChangeList(state->whole);
    FreeOptionStates(state);
    std::free(state);
}

void FreeOptionStates(SettingState* state)
{
    if (state == nullptr)
        return;
    for (LONG i = 0; state->options != nullptr && i < state->option_count; ++i)
        rule_FreeChangeList(state->options[i]);
    std::free(state->options);
    // The pointer and count are reset together, so freeing twice is harmless and option_record
    // finds nothing afterwards.
    state->options = nullptr;
    state->option_count = 0;
}

int AllocOptionStates(SettingState* state, LONG option_count)
{
    if (state == nullptr || option_count < 0)
        return 0;
    // The old records go before the new ones are made, so any ChangeList pointer obtained earlier
    // is dead after this call, even when it fails or the count is unchanged.
    FreeOptionStates(state);
    // No options is a valid result, as for a setting that holds a free value.
    if (option_count == 0)
        return 1;
    state->options = static_cast<ChangeList**>(std::calloc(static_cast<std::size_t>(option_count), sizeof(ChangeList*)));
    if (state->options == nullptr)
        return 0;
    // The count is set before the loop so that a failure midway frees the records already made. If
    // the third of 5 fails, the cleanup walks all 5 slots, the last three of them null.
    state->option_count = option_count;
    for (LONG i = 0; i < option_count; ++i)
        if ((state->options[i] = rule_CreateChangeList()) == nullptr) {
            FreeOptionStates(state);
            return 0;
        }
    return 1;
}

void FreeSheetSettingState(WORD func_id, KeyedList* states)
{
    auto* state = static_cast<SettingState*>(KeyedListFind(states, func_id, kOneKey));
    if (state == nullptr)
        return;
    // Unlinked before it is freed, so the list never holds a dead pointer.
    KeyedListRemove(states, func_id, kOneKey);
    FreeSettingState(state);
}

SettingState* SheetFindSettingState(HWND window, WORD func_id)
{
    // The state stays owned by the list; callers must not free it.
    return static_cast<SettingState*>(KeyedListFind(states_of(window), func_id, kOneKey));
}

int GetSettingAvailability(HWND window, WORD func_id, SHORT* state, DWORD* word)
{
    if (state == nullptr)
        return 0;
    // With an override the function returns before `word` is written, so a caller that reads it
    // must set it beforehand.
    if (override_state(window, func_id, state))
        return 1;
    SettingState* setting = SheetFindSettingState(window, func_id);
    if (setting == nullptr || setting->whole == nullptr)
        return 0;
    *state = static_cast<SHORT>(setting->whole->outcome);
    if (word != nullptr)
        *word = setting->whole->sheet_word;
    return 1;
}

int SetSettingAvailability(HWND window, WORD func_id, SHORT code)
{
    SettingState* setting = SheetFindSettingState(window, func_id);
    if (setting == nullptr || setting->whole == nullptr)
        return 0;
    // Writes the record only. A display override still wins on reading: after setting 0 here, a
    // setting with DME_HIDE still reads as 6.
    setting->whole->outcome = static_cast<WORD>(code);
    return 1;
}

int GetOptionAvailability(HWND window, WORD func_id, LONG option, SHORT* state, DWORD* word)
{
    ChangeList* record = option_record(window, func_id, option);
    // On failure *state keeps what the caller put there, which is why CycleCtrlOption starts from
    // -1.
    if (record == nullptr || state == nullptr)
        return 0;
    *state = static_cast<SHORT>(record->outcome);
    if (word != nullptr)
        *word = record->sheet_word;
    return 1;
}

int SetOptionAvailability(HWND window, WORD func_id, LONG option, SHORT code)
{
    ChangeList* record = option_record(window, func_id, option);
    if (record == nullptr)
        return 0;
    record->outcome = static_cast<WORD>(code);
    return 1;
}

ChangeList* GetOptionState(HWND window, WORD func_id, LONG option)
{
    // Hands out the live record, valid until the setting's option states are reallocated or freed.
    return option_record(window, func_id, option);
}

int GetCtrlAvailability(HWND window, const CtrlInfo* ctrl, SHORT* state, DWORD* word)
{
    const WORD func_id = GetCtrlCurFuncId(window, ctrl);
    // FuncID 0 means the control has no current setting, so there is nothing to look up.
    return func_id != 0 ? GetSettingAvailability(window, func_id, state, word) : 0;
}

int GetCtrlRuleTargets(HWND window, const CtrlInfo* ctrl, const WORD** list, int* count)
{
    if (list == nullptr || count == nullptr)
        return 0;
    *list = nullptr;
    *count = 0;
    // The returned array belongs to the change record: list3 when it is set, otherwise the
    // record's own room3. It must not be freed, and a count of 0 still answers 1.
    SettingState* setting = SheetFindSettingState(window, GetCtrlCurFuncId(window, ctrl));
    if (setting == nullptr || setting->whole == nullptr)
        return 0;
    *list = setting->whole->list3 != nullptr ? setting->whole->list3 : setting->whole->room3;
    *count = setting->whole->count3;
    return 1;
}

int GetCtrlRange(const MsgContext* context, const CtrlInfo* ctrl, LONG* low, LONG* high)
{
    if (context == nullptr || ctrl == nullptr || low == nullptr || high == nullptr)
        return 0;
    if (ctrl->kind == CTRL_KIND_ICON_COMBO) {
        // These lists show a fixed range rather than the options of the model data.
        static const struct {
            WORD func_id;
            LONG low, high;
        } kFixedRanges[] = {
            {FUNC_FIXED_RANGE_STAMP_HEIGHT, 7, 600},
            {FUNC_FIXED_RANGE_FONT_SIZE, 5, 24},
            {FUNC_FIXED_RANGE_TENTHS, 50, 240},
        };
        // These bounds do not depend on the option list. An icon combo of any other setting
        // answers 1 with low and high left as the caller had them.
        const WORD func_id = GetCtrlCurFuncId(MsgCtxGetWindow(context), ctrl);
        for (const auto& range : kFixedRanges)
            if (range.func_id == func_id) {
                *low = range.low;
                *high = range.high;
            }
        return 1;
    }
    const OptionList* list = GetCtrlCurOptionList(MsgCtxGetWindow(context), ctrl);
    if (list == nullptr)
        return 0;
    // For texts the range is a position counted from 1, so 5 texts give 1 to 5. For ranges the
    // first two items hold the bounds themselves.
    switch (list->kind) {
    case LIST_TEXTS:
        *low = 1;
        *high = list->count;
        return 1;
    case LIST_RANGE3:
    case LIST_RANGE2: {
        const OptionItem* first = OptionList_GetItemAt(list, 0);
        const OptionItem* second = OptionList_GetItemAt(list, 1);
        if (first == nullptr || second == nullptr)
            return 0;
        // LIST_RANGE2 bounds are read as 16-bit integers whatever value_type says; LIST_RANGE3
        // uses the list's own type.
        const WORD type = list->kind == LIST_RANGE2 ? static_cast<WORD>(VALUE_INT16) : list->value_type;
        *low = ValueAsLong(&first->value, type);
        *high = ValueAsLong(&second->value, type);
        return 1;
    }
    default:
        return 0;
    }
}
