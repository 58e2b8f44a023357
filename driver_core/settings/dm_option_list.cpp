// Option lists: the header from a descriptor or the model data, item access and release.
#include "driver_core/settings/dm_option_list.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Also false between OptionList_Fill and OptionList_AddDisplay, when the count is set but the
// items are still null. The item getters then return null instead of indexing.
bool in_range(const OptionList* list, LONG index)
{
    return list && list->items && list->count > 0 && index >= 0 && index < list->count;
}

WCHAR* copy_text(const WCHAR* text)
{
    // Null in gives null out, so a caller that must notice a failed allocation has to check its
    // source text too, as OptionList_Fill does.
    if (!text)
        return nullptr;
    size_t n = static_cast<size_t>(lstrlenW(text)) + 1;
    auto* copy = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text, n * sizeof(WCHAR));
    return copy;
}

// The kind of a setting's list from the model: the one its record names, else a text setting
// takes any text between its length bounds and every other setting chooses among its options.
WORD model_list_kind(WORD named, WORD value_type)
{
    switch (named) {
    case LIST_ON_OFF: case LIST_TEXTS: case LIST_ONE: case LIST_RANGE3: case LIST_RANGE2: return named;
    default: return value_type == VALUE_WTEXT ? LIST_RANGE2 : LIST_TEXTS;
    }
}

}  // namespace

bool OptionList_IsFreeValue(const OptionList* list)
{
    return list && (list->kind == LIST_RANGE3 || list->kind == LIST_RANGE2);
}

bool OptionList_HoldsTexts(const OptionList* list)
{
    return list && list->value_type == VALUE_WTEXT && !OptionList_IsFreeValue(list);
}

// Zeroed memory makes the list releasable at once, and the count of -1 makes OptionList_AddDisplay
// refuse it until OptionList_Fill has run.
OptionList* OptionList_New()
{
    auto* list = static_cast<OptionList*>(std::calloc(1, sizeof(OptionList)));
    if (list)
        list->count = -1;
    return list;
}

bool OptionList_Fill(DddContext* context, WORD func_id, void* data, OptionList* list,
                     const SettingDescriptor* descriptor, const void*, const void* caller_data)
{
    if (!list)
        return false;
    // Stored before anything can fail, since OptionList_AddDisplay later finds the descriptor and
    // the paper rules by this id.
    list->func_id = func_id;
    const SettingHandler* handler = descriptor ? descriptor->handler : nullptr;
    if (handler && (handler->flags & HANDLER_LIST_HEADER)) {
        if (handler->fixed && handler->fixed->list) {
            const ListSpec* spec = handler->fixed->list;
            LONG count;
            switch (spec->kind) {
            case LIST_ON_OFF: count = 2; break;
            // A text list without data gets -1 and is refused below, before the list's kind, type
            // or count is touched.
            case LIST_TEXTS: count = spec->data ? spec->data->count_or_max : -1; break;
            case LIST_ONE: count = 1; break;
            case LIST_RANGE3: case LIST_RANGE2: count = 3; break;
            default: return false;
            }
            if (count < 0)
                return false;
            list->kind = spec->kind;
            list->value_type = handler->fixed->value_type;
            list->count = count;
            return true;
        }
        if (!handler->routine)
            return false;
        // The routine receives the list itself and has to set the header there; nothing is filled
        // in for it afterwards.
        HandlerListArgs args{caller_data, list, data};
        return handler->routine(context, HANDLER_LIST_HEADER, func_id, &args) != 0;
    }
    WORD type = 0, count = 0, status = 0;
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    if (!ddd_GetSettingRecord(context, func_id, &type, &count, &name, &record, &status))
        return false;
    // Kind and name are taken while the record is still held, because it is released right after
    // the copy.
    const WORD kind = model_list_kind(reinterpret_cast<const DddSettingRecord*>(record)->list_kind, type);
    WCHAR* copy = copy_text(name);
    ddd_FreeRecord(record);
    if (name && !copy)
        return false;
    // A free value's first options are its bounds (and for kind 4 its own value after them).
    const LONG items = kind == LIST_RANGE3 ? 3 : kind == LIST_RANGE2 ? 2 : count;
    // A range needs its bounds among the model's options: LIST_RANGE3 with only 2 options is
    // refused. Surplus options are ignored, so LIST_RANGE2 with 5 options gets 2 items.
    if (items > count) {
        std::free(copy);
        return false;
    }
    // Filling again replaces the old name, but only after all checks have passed, so a refused
    // call keeps it.
    std::free(list->name);
    list->name = copy;
    list->kind = kind;
    list->value_type = type;
    list->count = items;
    return true;
}

WORD OptionList_GetKind(const OptionList* list)
{
    return list ? list->kind : 0;
}

// Changes the kind alone. For a text setting, moving between a range kind and another kind also
// changes OptionList_HoldsTexts, and with it whether OptionList_Free treats the item values as
// allocated memory.
void OptionList_SetKind(OptionList* list, WORD kind)
{
    if (list)
        list->kind = kind;
}

LONG OptionList_GetCount(const OptionList* list)
{
    return list ? list->count : -1;
}

// The pointer leads into the list's own array and ends with OptionList_Free.
const OptionItem* OptionList_GetItem(const OptionList* list, LONG index)
{
    return in_range(list, index) ? &list->items[index] : nullptr;
}

const OptionItem* OptionList_GetItemAt(const OptionList* list, LONG index)
{
    return OptionList_GetItem(list, index);
}

const WCHAR* OptionList_GetName(const OptionList* list, LONG index)
{
    return in_range(list, index) ? list->items[index].name : nullptr;
}

HANDLE OptionList_GetIcon(const OptionList* list, LONG index)
{
    return in_range(list, index) ? list->items[index].icon : nullptr;
}

HANDLE OptionList_GetExtra(const OptionList* list, LONG index)
{
    return in_range(list, index) ? list->items[index].palette : nullptr;
}

LONG OptionList_FindName(const OptionList* list, const WCHAR* text)
{
    if (!list || !list->items || !text)
        return -1;
    // An empty text has length 0 and so matches the first item that has a name.
    int n = lstrlenW(text);
    for (LONG i = 0; i < list->count; ++i) {
        const WCHAR* name = list->items[i].name;
        // The length test comes first so that memcmp does not read past a shorter name. The match
        // is case-sensitive and on the beginning only, so "A4" still finds "A4 (210 x 297 mm)".
        if (name && lstrlenW(name) >= n && std::memcmp(name, text, sizeof(WCHAR) * static_cast<size_t>(n)) == 0)
            return i;
    }
    return -1;
}

bool OptionList_AllocItems(OptionList* list, LONG count)
{
    if (!list || count < 0)
        return false;
    // A count of 0 still allocates one element, so a null result means only that memory ran out,
    // and an empty list has a non-null array.
    auto* items = static_cast<OptionItem*>(std::calloc(count ? static_cast<size_t>(count) : 1, sizeof(OptionItem)));
    if (!items)
        return false;
    // The old pointer is overwritten without being released, so the list must not have items yet.
    list->items = items;
    list->count = count;
    return true;
}

void OptionList_Free(OptionList* list)
{
    if (!list)
        return;
    // Items that were never filled are all zero and release nothing, so a list left half built by
    // a failed OptionList_AddDisplay can be passed here.
    for (LONG i = 0; list->items && i < list->count; ++i) {
        std::free(list->items[i].name);
        if (list->items[i].icon)
            DestroyIcon(static_cast<HICON>(list->items[i].icon));
        if (list->items[i].palette)
            DeleteObject(list->items[i].palette);
        // Kind and value type must still be those the items were filled under, as they alone tell
        // a text pointer from a number.
        if (OptionList_HoldsTexts(list))
            std::free(reinterpret_cast<void*>(list->items[i].value));
    }
    std::free(list->items);
    std::free(list->name);
    std::free(list);
}
