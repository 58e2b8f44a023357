// A sheet's page registry and option-list cache, and the control records found through them.
#include "driver_ui/sheet/sheet_framework.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/base/keyed_list.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_services.h"
#include "settings_items/item_types.h"

namespace {

// Option lists are cached by FuncID alone, so adding, finding and removing must all use this
// subkey.
constexpr ULONGLONG kOneKey = KEYED_LIST_ANY_SUBKEY;

// The unit paper sizes are shown in: inches (in tenths where the model rounds them) or
// millimetres, by the sheet's unit flags.
int paper_unit(SheetState* state)
{
    // Zeroed flags and a failed read both lead to millimetres. Flags {1, 0} give hundredths of an
    // inch and {1, 1} tenths.
    DWORD flags[2] = {0, 0};
    if (!GetUnitFlags(state, flags) || flags[0] == 0)
        return PAPER_UNIT_MM;
    return flags[1] ? PAPER_UNIT_INCH_TENTHS : PAPER_UNIT_INCH_HUNDREDTHS;
}

}  // namespace

SheetFramework* CreateSheetFramework(const WndInfo* const* pages, int count)
{
    if (pages == nullptr || count < 0)
        return nullptr;
    // The zeroed registry matters: a null slot means that no page has registered a table under
    // that id.
    auto* framework = static_cast<SheetFramework*>(std::calloc(1, sizeof(SheetFramework)));
    if (framework == nullptr)
        return nullptr;
    framework->option_cache = CreateKeyedList();
    bool good = framework->option_cache != nullptr;
    for (int i = 0; good && i < count; ++i) {
        const WndInfo* page = pages[i];
        // The id indexes the registry directly, so one at or above kTabIdCount fails the whole
        // framework instead of being skipped.
        if (page == nullptr || page->id >= static_cast<ULONGLONG>(kTabIdCount)) {
            good = false;
            break;
        }
        // An id that comes again keeps the table of its first entry.
        if (page->ctrl_table == nullptr || framework->registry[page->id] != nullptr)
            continue;
        // The copy is shallow: the header is the framework's own, while the control array stays
        // shared with the page's table and has to outlive the framework.
        auto* copy = static_cast<CtrlTable*>(std::malloc(sizeof(CtrlTable)));
        if (copy == nullptr) {
            good = false;
            break;
        }
        *copy = *page->ctrl_table;
        // Cleared in the copy only; the page's own table keeps its flag.
        copy->needs_init = 0;
        framework->registry[page->id] = copy;
    }
    if (!good) {
        // Handles a partly built framework, since slots not reached are null and the cache may be
        // missing.
        FreeSheetFramework(framework);
        return nullptr;
    }
    return framework;
}

void FreeSheetFramework(SheetFramework* framework)
{
    if (framework == nullptr)
        return;
    // Only the copied headers are freed, not the control arrays they point to.
    for (CtrlTable*& table : framework->registry) {
        std::free(table);
        table = nullptr;
    }
    if (framework->option_cache != nullptr) {
        KeyedListNode* it = nullptr;
        // Lists are freed whatever their reference counts, so no page may use an option list after
        // this. The walk goes on from the node, not from the entry just freed, and the nodes
        // themselves go with DestroyKeyedList.
        for (void* data = KeyedListFirst(framework->option_cache, &it); data != nullptr;
             data = KeyedListNext(it, &it)) {
            auto* entry = static_cast<OptionCacheEntry*>(data);
            OptionList_Free(entry->list);
            std::free(entry);
        }
        DestroyKeyedList(&framework->option_cache);
    }
    std::free(framework);
}

CtrlTable* GetTabCtrlTableHeader(HWND window, int tab_id)
{
    SheetFramework* framework = GetPageRegistry(window);
    // The returned header is the sheet's own copy, so a change to it affects this sheet and not
    // the static page table.
    if (framework == nullptr || tab_id < 0 || tab_id >= kTabIdCount)
        return nullptr;
    return framework->registry[tab_id];
}

int GetTabCtrls(HWND window, int tab_id, const CtrlInfo** ctrls, int* count)
{
    const CtrlTable* table = GetTabCtrlTableHeader(window, tab_id);
    // Both outputs are written even when there is no table, as null and 0, so a caller that loops
    // over them without checking the result does nothing.
    if (ctrls != nullptr)
        *ctrls = table != nullptr ? table->ctrls : nullptr;
    if (count != nullptr)
        *count = table != nullptr ? static_cast<int>(table->count) : 0;
    return table != nullptr ? 1 : 0;
}

const CtrlInfo* GetTabCtrlTable(HWND window, int tab_id)
{
    const CtrlTable* table = GetTabCtrlTableHeader(window, tab_id);
    return table != nullptr ? table->ctrls : nullptr;
}

int GetTabCtrlCount(HWND window, int tab_id)
{
    const CtrlTable* table = GetTabCtrlTableHeader(window, tab_id);
    // Returns -1 for a missing table, which sets it apart from a table with 0 controls;
    // GetTabCtrls gives a count of 0 in both cases.
    return table != nullptr ? static_cast<int>(table->count) : -1;
}

const CtrlInfo* FindCtrlInfo(HWND window, int tab_id, int ctrl_id)
{
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    if (!GetTabCtrls(window, tab_id, &ctrls, &count))
        return nullptr;
    // Takes the first record with the id, so a duplicate further down the table is not reached.
    for (int i = 0; ctrls != nullptr && i < count; ++i)
        if (ctrls[i].ctrl_id == ctrl_id)
            return &ctrls[i];
    return nullptr;
}

const CtrlInfo* FindCompanionCtrl(const MsgContext* context, HWND window, const CtrlInfo* ctrl, SHORT kind)
{
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    if (context == nullptr || ctrl == nullptr || !GetTabCtrls(window, MsgCtxGetTab(context), &ctrls, &count))
        return nullptr;
    // Companions are recognised by sharing the very same links array; equal contents at another
    // address do not match. The control itself is returned when `kind` is its own kind.
    for (int i = 0; ctrls != nullptr && i < count; ++i)
        if (ctrls[i].links == ctrl->links && ctrls[i].kind == kind)
            return &ctrls[i];
    return nullptr;
}

int GetOptionList(HWND page, HINSTANCE resources, DddContext* model, WORD func_id, const void* caller_data,
                  OptionList** out)
{
    if (out == nullptr)
        return -1;
    *out = nullptr;
    SheetRecord* record = GetPageData(page);
    KeyedList* cache = GetSheetOptionCache(page);
    if (record == nullptr || record->state == nullptr || cache == nullptr || model == nullptr)
        return -1;
    // A hit adds a reference, which the caller gives back through ReleaseOptionList. The resources
    // and caller_data of this call are ignored then, as the list was built with those of the first
    // one.
    if (auto* entry = static_cast<OptionCacheEntry*>(KeyedListFind(cache, func_id, kOneKey))) {
        ++entry->references;
        *out = entry->list;
        return 0;
    }
    // Built from the sheet's current DEVMODE and settings, so the list reflects them as they are
    // now; later changes reach it only through RebuildOptionList.
    OptionList* list = BuildSheetOptionList(record->state->printer, model, func_id, resources, record->current.devmode,
                                            record->current.settings, caller_data, paper_unit(record->state));
    if (list == nullptr)
        return OPTION_LIST_NONE;
    auto* entry = static_cast<OptionCacheEntry*>(std::calloc(1, sizeof(OptionCacheEntry)));
    // The entry is added while still empty and filled afterwards. If the add fails, neither it nor
    // the list is in the cache, so both are freed here.
    if (entry == nullptr || !KeyedListAdd(cache, func_id, kOneKey, entry)) {
        std::free(entry);
        OptionList_Free(list);
        return -1;
    }
    entry->func_id = func_id;
    entry->list = list;
    entry->references = 1;
    *out = list;
    return 0;
}

void ReleaseOptionList(HWND page, WORD func_id)
{
    KeyedList* cache = GetSheetOptionCache(page);
    auto* entry = static_cast<OptionCacheEntry*>(KeyedListFind(cache, func_id, kOneKey));
    // With 2 references the first release leaves 1 and keeps the list; the second reaches 0 and
    // removes it. Each successful GetOptionList needs exactly one release.
    if (entry == nullptr || --entry->references > 0)
        return;
    KeyedListRemove(cache, func_id, kOneKey);
    OptionList_Free(entry->list);
    std::free(entry);
}

int RebuildOptionList(HWND page, HINSTANCE resources, DddContext* model, WORD func_id, OptionList** out)
{
    SheetRecord* record = GetPageData(page);
    auto* entry = static_cast<OptionCacheEntry*>(KeyedListFind(GetSheetOptionCache(page), func_id, kOneKey));
    if (record == nullptr || record->state == nullptr || entry == nullptr || model == nullptr || resources == nullptr)
        return 0;
    // The new list is built before the old one is freed, so a failed build leaves the cached list
    // usable and *out untouched.
    OptionList* list = BuildSheetOptionList(record->state->printer, model, func_id, resources, record->current.devmode,
                                            record->current.settings, nullptr, paper_unit(record->state));
    if (list == nullptr)
        return 0;
    // Whoever holds a reference reads the list through the cache, so it is replaced in place.
    OptionList_Free(entry->list);
    // The reference count stays as it was. OptionList and item pointers taken before the rebuild
    // are dead and must be fetched again.
    entry->list = list;
    if (out != nullptr)
        *out = list;
    return 1;
}

OptionList* CtxFindOptionList(const MsgContext* context, WORD func_id)
{
    if (context == nullptr)
        return nullptr;
    // Finds without building and adds no reference, so the pointer lasts only as long as someone
    // else holds the entry and no rebuild happens.
    auto* entry = static_cast<OptionCacheEntry*>(KeyedListFind(GetSheetOptionCache(MsgCtxGetWindow(context)), func_id, kOneKey));
    return entry != nullptr ? entry->list : nullptr;
}

OptionList* GetCtrlOptionList(HWND window, const CtrlInfo* ctrl, int n)
{
    const CtrlLink* link = CtrlInfoLinkAt(ctrl, n);
    if (link == nullptr)
        return nullptr;
    auto* entry = static_cast<OptionCacheEntry*>(KeyedListFind(GetSheetOptionCache(window), link->func_id, kOneKey));
    return entry != nullptr ? entry->list : nullptr;
}

OptionList* GetCtrlCurOptionList(HWND window, const CtrlInfo* ctrl)
{
    // A negative index means the control has no current link.
    const int current = GetCtrlCurLink(window, ctrl);
    return current < 0 ? nullptr : GetCtrlOptionList(window, ctrl, current);
}

const OptionItem* OptionListGetData(const OptionList* list)
{
    return list != nullptr ? list->items : nullptr;
}

const OptionItem* GetCtrlOptionData(HWND window, const CtrlInfo* ctrl)
{
    return OptionListGetData(GetCtrlCurOptionList(window, ctrl));
}

int CtxGetOptionData(const MsgContext* context, WORD func_id, const OptionItem** out)
{
    if (context == nullptr || out == nullptr)
        return 0;
    *out = nullptr;
    OptionList* list = CtxFindOptionList(context, func_id);
    // A list that is not cached yet is built here, and the reference taken is not given back, so
    // the items handed out stay in the cache after the return.
    if (list == nullptr &&
        GetOptionList(MsgCtxGetWindow(context), GetResourceInstance(), MsgCtxGetModel(context), func_id, nullptr, &list) != 0)
        return 0;
    *out = OptionListGetData(list);
    return *out != nullptr ? 1 : 0;
}

int CtxGetCurOptionItem(const MsgContext* context, WORD func_id, const OptionItem** out)
{
    if (context == nullptr || out == nullptr)
        return 0;
    *out = nullptr;
    const OptionItem* data = nullptr;
    // Called for its side effect too: it makes sure the list is cached, which the
    // CtxFindOptionList calls below depend on.
    if (!CtxGetOptionData(context, func_id, &data))
        return 0;
    WORD type = 0;
    LONG length = 0;
    // The cell holds a number or a text's pointer, so it is aligned for a pointer, as
    // SameSettingValue reads it that way.
    alignas(8) BYTE value[8] = {};
    if (dm_GetValue(func_id, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), &type, &length, value) != ITEM_DONE)
        return 0;
    const LONG index = FindOptionIndex(CtxFindOptionList(context, func_id), value, type);
    // A current value that matches no item, for example a free number, has no option item and
    // answers 0.
    if (index < 0)
        return 0;
    *out = OptionList_GetItemAt(CtxFindOptionList(context, func_id), index);
    return *out != nullptr ? 1 : 0;
}

int CtxGetCurOption(const MsgContext* context, WORD func_id, const WCHAR** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    const OptionItem* item = nullptr;
    // An item without a name counts as a failure, so *out is never null when the answer is 1. The
    // text belongs to the option list.
    if (!CtxGetCurOptionItem(context, func_id, &item) || item->name == nullptr)
        return 0;
    *out = item->name;
    return 1;
}

LONG FindOptionIndex(const OptionList* list, const void* value, WORD type)
{
    if (list == nullptr || value == nullptr || list->items == nullptr)
        return -1;
    // The type describes both cells, so it must suit the list's items as well as the value. With
    // duplicates the lowest index wins.
    for (LONG i = 0; i < list->count; ++i)
        if (SameSettingValue(type, &list->items[i].value, value))
            return i;
    return -1;
}

bool SameSettingValue(WORD type, const void* a, const void* b)
{
    // A missing cell equals nothing, not even another missing one.
    if (a == nullptr || b == nullptr)
        return false;
    // A text cell holds the text's pointer; the texts are compared.
    if (type == VALUE_WTEXT)
        return CompareValues(type, *static_cast<const WCHAR* const*>(a), *static_cast<const WCHAR* const*>(b)) == 0;
    return CompareValues(type, a, b) == 0;
}
