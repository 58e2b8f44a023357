// The default pass: every setting's current value goes through the rules again until none changes others.
#include "driver_core/settings/dm_default_pass.h"

#include <cstdio>
#include <cstdlib>

#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

namespace {

// Runs the stored settings through the rule engine group by group, and builds the option lists
// that this pass and the sheet need. ResolveDriverDefaults answers 1 when a whole pass settled, 2
// when it stopped early because a value changed others, and -1 on failure; the tracked items and
// last restart carry what it learned from one call to the next. The engine and the source of stamp
// names are module-wide pointers put in by setters. Until an engine is set, a pass-through one
// accepts each value and reports no changes.
int pass_through_apply(void*, DddContext*, void*, void*, WORD, const void*, int, bool* changed_others)
{
    *changed_others = false;
    return 1;
}

void* pass_through_record()
{
    // Only the address counts: a null record would make the pass fail. It is static, so freeing it
    // has nothing to do.
    static int record;
    return &record;
}

bool pass_through_free(void*)
{
    return true;
}

const RuleEngine kPassThrough{pass_through_record, pass_through_apply, pass_through_free};
const RuleEngine* g_rules = &kPassThrough;

TrackedItem* find_tracked(TrackedItem* tracked, WORD func_id)
{
    // Id 0 marks an unused entry, so a search for 0 finds a free slot.
    for (int i = 0; i < kTrackedItems; ++i)
        if (tracked[i].func_id == func_id)
            return &tracked[i];
    return nullptr;
}

void show_default_error(HINSTANCE resources, HWND owner, WORD func_id)
{
    WCHAR reason[256] = {};
    if (resources)
        LoadStringW(resources, 389, reason, 256);
    char hex[16];
    // The id is shown in hexadecimal: 263 appears as 0x107. Without resources the reason stays
    // empty and the box shows the id alone.
    std::snprintf(hex, sizeof hex, "%x", func_id);
    std::u16string text = u"DDMID = 0x" + win32::utf8_to_wide(hex) + reason;
    MessageBoxW(owner, text.c_str(), u"Default Set Err", MB_ICONERROR);
}

}  // namespace

void dm_SetRuleEngine(const RuleEngine* engine)
{
    // Null brings back the pass-through engine, so g_rules is never null. The engine is not copied
    // and must outlive its use.
    g_rules = engine ? engine : &kPassThrough;
}

const RuleEngine* dm_GetRuleEngine()
{
    return g_rules;
}

namespace {

StampNameSource g_stamp_names = nullptr;

// The names of the stamp list when the caller gives none: the store's, kept in `stored`.
struct StoredStampNames {
    // The pointers refer to these strings and the list to the pointers, so neither vector may
    // change while the list is in use.
    std::vector<std::u16string> names;
    std::vector<const WCHAR*> pointers;
    NameListData list{};
};

// The caller's own data goes first. Otherwise the answer may point into `stored`, which must then
// live as long as the answer is used.
const void* stamp_list_names(HANDLE printer, DddContext* context, WORD func_id, const void* caller_data,
                             StoredStampNames* stored)
{
    if (func_id != FUNC_STAMP_LIST || caller_data || !g_stamp_names || !g_stamp_names(printer, context, &stored->names))
        return caller_data;
    for (const std::u16string& name : stored->names)
        stored->pointers.push_back(name.c_str());
    stored->list = {static_cast<int>(stored->pointers.size()), stored->pointers.data()};
    return &stored->list;
}

OptionList* build_option_list(DddContext* context, WORD func_id, const void* caller_data)
{
    const SettingDescriptor* descriptor = FindSettingDescriptor(func_id);
    if (!descriptor)
        return nullptr;
    // A stamp list without names gives no list at all, rather than an empty one.
    if (func_id == FUNC_STAMP_LIST) {
        auto* names = static_cast<const NameListData*>(caller_data);
        if (!names || names->count <= 0)
            return nullptr;
    }
    OptionList* list = OptionList_New();
    if (!list)
        return nullptr;
    if (!OptionList_Fill(context, func_id, nullptr, list, descriptor, nullptr, caller_data)) {
        OptionList_Free(list);
        return nullptr;
    }
    return list;
}

}  // namespace

void dm_SetStampNameSource(StampNameSource source)
{
    g_stamp_names = source;
}

OptionList* BuildOptionList(HANDLE printer, DddContext* context, WORD func_id, HINSTANCE, const void* caller_data)
{
    // The stamp list needs the user's stored stamps: the caller's names, else the store's.
    StoredStampNames stored;
    return build_option_list(context, func_id, stamp_list_names(printer, context, func_id, caller_data, &stored));
}

OptionList* BuildSheetOptionList(HANDLE printer, DddContext* context, WORD func_id, HINSTANCE resources,
                                 const void* devmode, const void* settings_block, const void* caller_data, int unit)
{
    StoredStampNames stored;
    // The names replace the caller's data here, so that filling the list and adding its display
    // texts work from the same names.
    caller_data = stamp_list_names(printer, context, func_id, caller_data, &stored);
    OptionList* list = build_option_list(context, func_id, caller_data);
    if (list && !OptionList_AddDisplay(context, list, resources, devmode, settings_block, caller_data, unit)) {
        OptionList_Free(list);
        return nullptr;
    }
    return list;
}

int ResolveDriverDefaults(HINSTANCE resources, HANDLE printer, DddContext* context, void* devmode,
                          void* settings_block, const void* caller_data, HWND owner, TrackedItem* tracked,
                          WORD* last_restart)
{
    if (!tracked || !last_restart)
        return -1;
    // Only the flags are cleared. The ids stay from earlier calls, which is how a setting that
    // keeps changing others is recognised.
    for (int i = 0; i < kTrackedItems; ++i)
        tracked[i].flag = 0;
    // A local copy makes sure that the engine that made the record also applies the values and
    // frees it.
    const RuleEngine* rules = g_rules;
    void* record = rules->new_change_record();
    if (!record)
        return -1;
    int result = 1;
    bool restart = false;
    for (int group = 0; group < kSettingGroupCount && result == 1 && !restart; ++group) {
        const SettingDescriptor* descriptors = nullptr;
        WORD count = 0;
        if (!GetSettingGroup(group, &descriptors, &count, nullptr))
            continue;
        for (WORD i = 0; i < count && result == 1 && !restart; ++i) {
            WORD id = descriptors[i].func_id;
            // The list is built only to learn its kind; a setting without one is skipped.
            OptionList* list = BuildOptionList(printer, context, id, resources, caller_data);
            if (!list)
                continue;
            WORD kind = list->kind;
            OptionList_Free(list);
            WORD type = 0;
            LONG length = 0;
            ULONG_PTR value = 0;
            // This test comes before the skip below, so settings of kind 4 or 6 must be readable
            // too, though they never go through the rules. The break still reaches the release of
            // the record.
            if (dm_GetValue(id, devmode, settings_block, &type, &length, &value) != ITEM_DONE || kind == 0) {
                result = -1;
                break;
            }
            if (kind == 4 || kind == 6)
                continue;
            bool changed = false;
            if (!rules->apply_setting(record, context, devmode, settings_block, id, &value, 1, &changed)) {
                result = -1;
                break;
            }
            if (!changed)
                continue;
            // A tracked setting is only flagged and the pass goes on, since restarting for it
            // again might never end. Id 0 is left out because it would match an unused entry.
            if (TrackedItem* entry = find_tracked(tracked, id); entry && id != 0) {
                entry->flag = 1;
                continue;
            }
            // Suppose setting 300 changes others each time. The first call notes it as the last
            // restart and answers 2; the second finds it there, gives it a tracked slot and
            // answers 2 again; the third only flags it, runs to the end and fails below. With no
            // slot free, the pass fails at once.
            if (id == *last_restart) {
                TrackedItem* slot = find_tracked(tracked, 0);
                if (!slot) {
                    result = -1;
                    break;
                }
                slot->func_id = id;
                slot->flag = 1;
            }
            *last_restart = id;
            result = 2;
            restart = true;
        }
    }
    // Only a pass that ran to its end is judged. A flag still set means that the setting went on
    // changing others, and the first such setting decides the failure.
    if (result == 1) {
        for (int i = 0; i < kTrackedItems; ++i) {
            if (tracked[i].func_id != 0 && tracked[i].flag) {
                // A box only where a window asked for the pass; a service has no desktop.
                if (owner)
                    show_default_error(resources, owner, tracked[i].func_id);
                result = -1;
                break;
            }
        }
    }
    // The record is released on success, restart and failure alike; a failed release turns even a
    // good result into -1.
    if (!rules->free_change_record(record))
        result = -1;
    return result;
}
