// Option lists of a setting and the pass that re-applies every setting's value through the rules.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;
struct OptionList;

// The setting rules the pass runs. The rule engine registers its functions with
// dm_SetRuleEngine; until it does, every value is accepted and nothing else changes.
struct RuleEngine {
    void* (*new_change_record)();
    // Applies one value in mode 1; *changed_others is set when other items changed.
    int (*apply_setting)(void* change_record, DddContext* context, void* devmode, void* settings_block,
                         WORD func_id, const void* value, int mode, bool* changed_others);
    bool (*free_change_record)(void* change_record);
};
void dm_SetRuleEngine(const RuleEngine* engine);  // null restores the pass-through
const RuleEngine* dm_GetRuleEngine();

// The list of one setting: header from its descriptor or the model data; null when it has none.
// caller_data is the name list (NameListData) for 298, 305 and 358.
OptionList* BuildOptionList(HANDLE printer, DddContext* context, WORD func_id, HINSTANCE resources,
                            const void* caller_data);

// The user's stored stamps, the options of 298 when the caller gives no names: the source puts
// them into *names and answers true; false leaves 298 without a list. Registered by the stamp
// store (stamp_RegisterNameSource); null removes it.
using StampNameSource = bool (*)(HANDLE printer, DddContext* context, std::vector<std::u16string>* names);
void dm_SetStampNameSource(StampNameSource source);

// The list with its items' values, names and icons for a property page (OptionList_AddDisplay),
// paper sizes in the page's unit (PAPER_UNIT_*).
OptionList* BuildSheetOptionList(HANDLE printer, DddContext* context, WORD func_id, HINSTANCE resources,
                                 const void* devmode, const void* settings_block, const void* caller_data,
                                 int unit = 0);

struct TrackedItem {
    WORD func_id;
    DWORD flag;
};
static_assert(sizeof(TrackedItem) == 8);
constexpr int kTrackedItems = 100;

// 1 done, 2 run the pass again, -1 failure. tracked and last_restart live with the caller.
// The "Default Set Err" box is shown only to a caller with an owner window.
int ResolveDriverDefaults(HINSTANCE resources, HANDLE printer, DddContext* context, void* devmode,
                          void* settings_block, const void* caller_data, HWND owner, TrackedItem* tracked,
                          WORD* last_restart);
