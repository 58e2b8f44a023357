// Link values, current links and the rules' states of a page's settings.
#include "driver_ui/sheet/page_rules.h"

#include "driver_core/base/setting_access.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "settings_items/item_types.h"

namespace {

// Works out what a page's controls are to show: the values behind their links, the current link of
// each control, and what the rules say of each setting and its options. The three steps share the
// link entries in the control states: ReadLinkValues fills in the values, which the other two look
// up in the option lists. Controls without a state are passed over, so the states must exist
// first. Because InitCtrlLinks relies on availability that EvalPageRules can change, it has to run
// again after the rules.
constexpr WORD kNoList = 0;  // a setting without options

// A setting a control may show: available, or read-only or not available but still shown.
bool selectable(HWND window, WORD func_id)
{
    SHORT state = -1;
    // A setting whose availability cannot be found counts as not selectable, just like a hidden
    // one.
    if (!GetSettingAvailability(window, func_id, &state, nullptr))
        return false;
    return state == STATE_AVAILABLE || state == STATE_READ_ONLY || state == STATE_NOT_AVAILABLE;
}

// The setting's availability and its options' by the rules.
bool eval_setting_states(MsgContext* context, CtrlLinkEntry& entry, const OptionList* list, WORD pass,
                         const WORD* changed)
{
    SheetState* state = GetPageSheetState(MsgCtxGetWindow(context));
    SettingState* setting = SheetFindSettingState(MsgCtxGetWindow(context), entry.link.func_id);
    if (state == nullptr || setting == nullptr)
        return false;
    const WORD func_id = entry.link.func_id;
    // The setting as a whole is judged first, with no value given, into setting->whole; its
    // options follow one by one into their own lists.
    if (rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), changed,
                          func_id, entry.link.value_type, nullptr, setting->whole, nullptr, 0) != RULE_OK)
        return false;
    switch (list->kind) {
    // A range has no single options to judge, so the result for the whole setting is enough.
    case LIST_RANGE3:
    case LIST_RANGE2:
        return true;
    // A list of this kind counts as a failure and ends the walk, unlike a missing list, which
    // EvalPageRules passes over.
    case kNoList:
        return false;
    default:
        break;
    }
    // The list's own value type comes first; the link's type stands in when the list gives none.
    const WORD type = list->value_type != 0 ? list->value_type : entry.link.value_type;
    LONG first = 0, last = setting->option_count - 1;
    if (pass != LINK_PASS_ACTIVATE) {
        // After a change only the option of the current value is looked at again.
        const LONG current = FindOptionIndex(list, entry.link.value, entry.link.value_type);
        // A current value that is not among the options leaves nothing to judge and is no failure.
        if (current < 0)
            return true;
        first = last = current;
    }
    // The list may differ in length from the states sized at initialisation, so both bound the
    // loop: with 5 states and 3 options, activation visits 0 to 2. With no states `last` is -1 and
    // nothing is visited.
    for (LONG i = first; i <= last && i < list->count && i < setting->option_count; ++i)
        if (rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context),
                              changed, func_id, type, &list->items[i].value, setting->options[i], nullptr,
                              0) != RULE_OK)
            return false;
    return true;
}

// Visits every link of every control that has a state: visit(control, link number, entry)
// answers false to stop, and so does the walk.
template <typename Visit>
bool each_link(const MsgContext* context, const CtrlInfo* ctrls, int count, Visit visit)
{
    for (int c = 0; ctrls != nullptr && c < count; ++c) {
        CtrlState* state = FindCtrlState(MsgCtxGetWindow(context), &ctrls[c]);
        if (state == nullptr || state->entries == nullptr)
            continue;
        for (int i = 0; i < ctrls[c].link_count; ++i)
            if (!visit(ctrls[c], i, state->entries[i]))
                return false;
    }
    // Also reached when no control has a state, so an empty page counts as a success.
    return true;
}

}  // namespace

int ReadLinkValues(MsgContext* context, const CtrlInfo* ctrls, int count)
{
    if (context == nullptr)
        return 0;
    return each_link(context, ctrls, count, [context](const CtrlInfo&, int, CtrlLinkEntry& entry) {
               LinkState& link = entry.link;
               // Virtual settings are passed over without a read. The first read that fails ends
               // the walk, and the links after it keep their old values.
               return link.func_id >= FUNC_VIRTUAL_FIRST ||
                      dm_GetValue(link.func_id, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), &link.value_type,
                                  &link.value_size, link.value) == ITEM_DONE;
           })
               ? 1
               : 0;
}

int InitCtrlLinks(MsgContext* context, const CtrlInfo* ctrls, int count)
{
    if (context == nullptr)
        return 0;
    HWND window = MsgCtxGetWindow(context);
    for (int c = 0; ctrls != nullptr && c < count; ++c) {
        const CtrlInfo& ctrl = ctrls[c];
        CtrlState* state = FindCtrlState(window, &ctrl);
        if (state == nullptr || state->entries == nullptr)
            continue;
        // A current link that still has a list and is selectable is kept, even if an earlier link
        // has become selectable meanwhile.
        if (state->cur_link != kNoLink) {
            const int k = state->cur_link;
            if (GetCtrlOptionList(window, &ctrl, k) == nullptr || !selectable(window, state->entries[k].link.func_id))
                state->cur_link = kNoLink;
        }
        for (int i = 0; i < ctrl.link_count; ++i) {
            const OptionList* list = GetCtrlOptionList(window, &ctrl, i);
            if (list == nullptr)
                continue;
            CtrlLinkEntry& entry = state->entries[i];
            // The first selectable link in table order wins: with link 0 hidden and link 1
            // available, the current link becomes 1.
            if (state->cur_link == kNoLink && selectable(window, entry.link.func_id))
                state->cur_link = i;
            // Looked up for every link with such a list, not just the current one, so the index is
            // there when the current link changes.
            if (list->kind == LIST_ON_OFF || list->kind == LIST_TEXTS)
                entry.option_index = FindOptionIndex(list, entry.link.value, entry.link.value_type);
        }
        // A control with one link always ends up with a current link, even a hidden one, so its
        // state can still be looked up. One with several links may be left with none.
        if (ctrl.link_count == 1 && state->cur_link == kNoLink)
            state->cur_link = 0;
    }
    return 1;
}

int EvalPageRules(MsgContext* context, const CtrlInfo* ctrls, int count, WORD pass, const WORD* changed)
{
    if (context == nullptr)
        return 0;
    return each_link(context, ctrls, count, [&](const CtrlInfo& ctrl, int i, CtrlLinkEntry& entry) {
               // A link that does not take part in this pass counts as done, so the walk goes on.
               if (!(ctrl.links[i].pass_flags & pass))
                   return true;
               const OptionList* list = GetCtrlOptionList(MsgCtxGetWindow(context), &ctrl, i);
               return list == nullptr || eval_setting_states(context, entry, list, pass, changed);
           })
               ? 1
               : 0;
}
