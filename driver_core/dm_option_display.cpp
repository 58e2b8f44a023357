// The display side of option lists: item values and names, and paper sizes shown beside their names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/ddd_context.h"
#include "driver_core/dm_devmode.h"
#include "driver_core/dm_option_list.h"
#include "driver_core/dm_settings.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Fills the items of an option list whose header is already built. OptionList_AddDisplay allocates
// the array and takes each value and name from the handler's fixed list, the handler's routine or
// the model data, in that order of preference. Paper lists then get a second pass that replaces
// names with ones carrying the size, built by FormatPaperSizeText. Names are malloc'd texts owned
// by the items, so replacing one means freeing the old one.
constexpr ULONG_PTR kFreeSizeCode = 256;

WCHAR* copy_text(const std::u16string& text)
{
    auto* out = static_cast<WCHAR*>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
    if (out)
        std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return out;
}

// A null module or a missing text gives an empty string, so callers see no difference between the
// two.
std::u16string resource_text(HINSTANCE resources, UINT id)
{
    WCHAR text[256] = {};
    if (!resources || LoadStringW(resources, id, text, 256) <= 0)
        return {};
    return text;
}

// Item i from the handler's fixed list.
bool fixed_item(const FixedValue* fixed, HINSTANCE resources, LONG i, OptionItem* item)
{
    const ListSpec* spec = fixed->list;
    const ListData* data = spec->data;
    switch (spec->kind) {
    case LIST_ON_OFF: item->value = i == 0 ? 1 : 0; return true;
    case LIST_ONE: item->value = fixed->value; return true;
    case LIST_RANGE3:
    case LIST_RANGE2:
        if (!data)
            return false;
        // A range list shows the minimum as item 0, the maximum as item 1 and the handler's fixed
        // value as item 2.
        item->value = static_cast<ULONG_PTR>(i == 0 ? data->first_text_or_min : i == 1 ? data->count_or_max : fixed->value);
        return true;
    case LIST_TEXTS:
        if (!data || !data->values)
            return false;
        item->value = static_cast<ULONG_PTR>(data->values[i]);
        // The names sit under consecutive resource ids, in the same order as the values. A missing
        // one becomes an empty name; only a failed allocation makes the item fail.
        item->name = copy_text(resource_text(resources, static_cast<UINT>(data->first_text_or_min + i)));
        return item->name != nullptr;
    default: return false;
    }
}

bool rename_with_size(OptionItem* item, HINSTANCE resources, LONG width, LONG length)
{
    // The new text is built from the old name, so that is freed only afterwards; on failure the
    // item keeps it.
    WCHAR* named = FormatPaperSizeText(resources, item->name, width, length);
    if (!named)
        return false;
    std::free(item->name);
    item->name = named;
    return true;
}

bool custom_size_list(WORD id)
{
    return id == 8 || id == 1883 || id == 1824 || id == 262 || (id >= 6145 && id <= 6159) || (id >= 6220 && id <= 6234);
}

}  // namespace

// Sizes come in tenths of a millimetre and are cut to whole ones: "A4" with 2100 and 2970 and no
// resources gives "A4 (210 x 297 mm)", while 2159 becomes 215. A null name counts as empty. The
// caller frees the result, which is null when memory is short.
WCHAR* FormatPaperSizeText(HINSTANCE resources, const WCHAR* name, LONG width, LONG length)
{
    std::u16string text = name ? name : u"";
    text += resource_text(resources, 2009);
    std::u16string format = resource_text(resources, 703);
    char size[64];
    unsigned w = static_cast<unsigned>(width) / 10, l = static_cast<unsigned>(length) / 10;
    if (format.empty()) {
        std::snprintf(size, sizeof size, " (%u x %u mm)", w, l);
        text += win32::utf8_to_wide(size);
    } else {
        // The format holds two "%u": width, then length.
        std::string narrow = win32::wide_to_utf8(format.c_str());
        // The resource text is edited by search and replace and never passed to snprintf as a
        // format. Once the width has replaced the first "%u", the next search finds the one for
        // the length.
        std::snprintf(size, sizeof size, "%u", w);
        std::size_t at = narrow.find("%u");
        if (at != std::string::npos)
            narrow.replace(at, 2, size);
        std::snprintf(size, sizeof size, "%u", l);
        at = narrow.find("%u");
        if (at != std::string::npos)
            narrow.replace(at, 2, size);
        text += win32::utf8_to_wide(narrow);
    }
    return copy_text(text);
}

bool OptionList_AddCustomPaperSizes(OptionList* list, HINSTANCE resources, const void* devmode,
                                    const void* settings_block)
{
    if (!list || !list->items)
        return false;
    int rewritten = 0;
    for (LONG i = 0; i < list->count && rewritten < 20; ++i) {
        int slot = dm_CustomPaperSlot(static_cast<int>(list->items[i].value));
        if (slot < 0)
            continue;
        LONG width = 0, length = 0;
        // Width and length of a slot lie 20 ids apart: slot 3 reads 5892 and 5912. A failed read
        // ends the pass, and items renamed earlier keep their new names.
        if (!dm_ReadNumber(static_cast<WORD>(5889 + slot), devmode, settings_block, &width) ||
            !dm_ReadNumber(static_cast<WORD>(5909 + slot), devmode, settings_block, &length) ||
            !rename_with_size(&list->items[i], resources, width, length))
            return false;
        ++rewritten;
    }
    return true;
}

// Needs a built header (count not -1) without items, so a second call on the same list is refused.
// On failure the partly filled array stays in the list.
bool OptionList_AddDisplay(DddContext* context, OptionList* list, HINSTANCE resources, const void* devmode,
                           const void* settings_block, const void* caller_data)
{
    if (!list || list->count < 0 || list->items)
        return false;
    if (!OptionList_AllocItems(list, list->count))
        return false;
    const SettingDescriptor* descriptor = FindSettingDescriptor(list->func_id);
    const SettingHandler* handler = descriptor ? descriptor->handler : nullptr;
    for (LONG i = 0; i < list->count; ++i) {
        OptionItem* item = &list->items[i];
        bool ok;
        if (handler && (handler->flags & HANDLER_LIST_ITEM) && handler->fixed && handler->fixed->list) {
            ok = fixed_item(handler->fixed, resources, i, item);
        } else if (handler && (handler->flags & HANDLER_LIST_ITEM) && handler->routine) {
            WORD type = list->value_type;
            // The routine writes straight into the item, but gets a copy of the type, so the
            // list's own value_type cannot change.
            HandlerItemArgs args{resources, &item->name, &item->value, &type, static_cast<int>(i), caller_data, nullptr};
            ok = handler->routine(context, HANDLER_LIST_ITEM, list->func_id, &args) != 0;
        } else {
            void* value = nullptr;
            WORD type = 0;
            // Item numbers start at 1 here, while i starts at 0.
            ok = context && ddd_GetSettingItemValue(&context->primary, &context->base, list->func_id,
                                                    static_cast<WORD>(i + 1), &item->name, &value, &type) == DDD_OK;
            if (ok && value) {
                if (type == VALUE_WTEXT) {
                    item->value = reinterpret_cast<ULONG_PTR>(value);
                    // The item now owns the text; clearing the pointer keeps the free below from
                    // releasing it.
                    value = nullptr;
                } else {
                    // The items start zeroed, so the bytes beyond a shorter value stay 0.
                    std::memcpy(&item->value, value, static_cast<size_t>(ValueTypeSize(nullptr, type, -1)));
                }
            }
            std::free(value);
        }
        if (!ok)
            return false;
    }
    WORD id = list->func_id;
    bool form_list = context && context->forms;
    // With a form list, lists 8 and 1883 skip both size passes; 1824 gets them either way.
    if (((id == 8 || id == 1883) && !form_list) || id == 1824) {
        LONG width = 0, length = 0;
        // Without a custom size the names simply stay as they are; this is not a failure.
        if (dm_GetCustomSize(devmode, settings_block, &width, &length)) {
            for (LONG i = 0; i < list->count; ++i)
                if (list->items[i].value == kFreeSizeCode && !rename_with_size(&list->items[i], resources, width, length))
                    return false;
        }
    }
    if (custom_size_list(id) && !(form_list && (id == 8 || id == 1883)))
        return OptionList_AddCustomPaperSizes(list, resources, devmode, settings_block);
    return true;
}
