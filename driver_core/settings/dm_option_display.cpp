// The display side of option lists: item values and names, and paper sizes shown beside their names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/settings/tray_links.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Item value whose name gets the free size that dm_GetCustomSize reads from the document.
constexpr ULONG_PTR kFreeSizeCode = 256;
constexpr ULONG_PTR kTraySizeCode = 275;  // the size a tray holds, from its own width and length

// Allocates with malloc because rename_with_size and OptionList_Free release item names with
// std::free. Null means memory ran out; an empty text still gives an allocated, empty string.
WCHAR* copy_text(const std::u16string& text)
{
    auto* out = static_cast<WCHAR*>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
    if (out)
        std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return out;
}

// A null module and a missing string both give an empty text, which the callers take as the signal
// to use their built-in separator or format.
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
    // The first entry is "on": item 0 has value 1 and item 1 has value 0. Like the other kinds
    // without texts, it leaves the name null.
    case LIST_ON_OFF: item->value = i == 0 ? 1 : 0; return true;
    case LIST_ONE: item->value = fixed->value; return true;
    case LIST_RANGE3:
    case LIST_RANGE2:
        if (!data)
            return false;
        // Items 0 and 1 are the lower and upper bound and item 2 is the handler's own value,
        // matching the count of 3 that OptionList_Fill sets for both range kinds of a fixed list.
        item->value = static_cast<ULONG_PTR>(i == 0   ? data->first_text_or_min
                                             : i == 1 ? data->count_or_max
                                                      : fixed->value);
        return true;
    case LIST_TEXTS:
        if (!data || !data->values)
            return false;
        item->value = static_cast<ULONG_PTR>(data->values[i]);
        // Texts have consecutive resource ids: with a first id of 500, item 2 is named by text
        // 502. A missing resource gives an empty name, so only a failed allocation makes the item
        // fail.
        item->name = copy_text(resource_text(resources, static_cast<UINT>(data->first_text_or_min + i)));
        return item->name != nullptr;
    default: return false;
    }
}

// Item i from the model's option records, with the icon of the option's picture.
bool model_item(DddContext* context, const OptionList* list, LONG i, HINSTANCE resources, OptionItem* item)
{
    const WORD func_id = list->func_id;
    DddValueRecord* option = nullptr;
    WORD status = 0;
    // List items count from 0 but the model's options from 1, so item 0 asks for option 1.
    if (!context || !ddd_GetOptionItem(context, func_id, static_cast<WORD>(i + 1), &option, &status))
        return false;
    bool ok = true;
    if (option->name) {
        item->name = copy_text(option->name);
        ok = item->name != nullptr;
    }
    // The list frees text values only: a value of the other form than the list's is refused.
    if (ok && option->value && (option->value_type == VALUE_WTEXT) != OptionList_HoldsTexts(list))
        ok = false;
    if (ok && option->value) {
        if (option->value_type == VALUE_WTEXT) {
            item->value = reinterpret_cast<ULONG_PTR>(option->value);
            option->value = nullptr;  // handed over to the item
        } else {
            // The item array starts zeroed, so a shorter number fills the low bytes and the rest
            // stay 0. There is no sign extension: a two-byte -1 arrives as 65535.
            std::memcpy(&item->value, option->value,
                        static_cast<size_t>(ValueTypeSize(nullptr, option->value_type, -1)));
        }
    }
    // A picture that cannot be made into an icon leaves the item without one.
    if (ok && option->blob && option->blob->bytes) {
        HICON icon = nullptr;
        HPALETTE palette = nullptr;
        if (CreateIconFromDib(resources, option->blob->bytes, option->blob->size, &icon, &palette)) {
            // Both handles now belong to the item, and OptionList_Free destroys them. The palette
            // stays null unless the picture has 8 bits a pixel.
            item->icon = icon;
            item->palette = palette;
        }
    }
    // Reached by refused options too, so a record that was fetched is released on either outcome.
    // A name already copied stays in the item for OptionList_Free.
    ddd_FreeValueRecord(option);
    return ok;
}

bool rename_with_size(OptionItem* item, HINSTANCE resources, LONG width, LONG length, int unit)
{
    // The new text is built before the old name is freed, because it starts with that name and
    // because a failure must leave the item as it was.
    WCHAR* named = FormatPaperSizeText(resources, item->name, width, length, unit);
    if (!named)
        return false;
    std::free(item->name);
    item->name = named;
    return true;
}

// Every item of the given value gets the size appended to its name.
bool rename_items(OptionList* list, ULONG_PTR value, HINSTANCE resources, LONG width, LONG length, int unit)
{
    // Finding no matching item counts as success, so a list without the entry passes unchanged. A
    // failure stops the loop, and items renamed before it keep their new names.
    for (LONG i = 0; i < list->count; ++i)
        if (list->items[i].value == value && !rename_with_size(&list->items[i], resources, width, length, unit))
            return false;
    return true;
}

// One size in the shown unit, as text.
std::u16string size_number(HINSTANCE resources, LONG size, int unit)
{
    char text[32];
    // Sizes are tenths of a millimetre, and a negative one is shown as 0.
    DWORD magnitude = static_cast<DWORD>(size < 0 ? 0 : size);
    if (unit == PAPER_UNIT_MM) {
        // Division drops the fraction instead of rounding: 2159 is shown as 215.
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(magnitude / 10));
        return win32::utf8_to_wide(text);
    }
    std::u16string separator = resource_text(resources, 9241);
    if (separator.empty())
        separator = u".";
    // From here on the converted size is handled as hundredths of an inch.
    DWORD hundredths = static_cast<DWORD>(MmToInch(static_cast<LONG>(magnitude)));
    if (unit == PAPER_UNIT_INCH_TENTHS) {
        // The second decimal is cut off, not rounded: 1169 hundredths become 116 tenths and are
        // shown as 11.6.
        DWORD tenths = hundredths / 10;
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(tenths / 10));
        std::u16string out = win32::utf8_to_wide(text) + separator;
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(tenths % 10));
        return out + win32::utf8_to_wide(text);
    }
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(hundredths / 100));
    std::u16string out = win32::utf8_to_wide(text) + separator;
    // Two digits are forced so that 1105 hundredths read 11.05 and not 11.5.
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(hundredths % 100));
    return out + win32::utf8_to_wide(text);
}

// Lists whose items may stand for custom paper slots; both tray ranges include their last id.
// Whether forms rule out the slot sizes is decided separately in OptionList_AddDisplay.
bool custom_size_list(WORD id)
{
    return id == FUNC_DM_PAPER_SIZE || id == FUNC_WIZARD_PAPER || id == FUNC_MARGIN_PAPER || id == FUNC_OUTPUT_PAPER ||
           (id >= FUNC_TRAY_PAPER_FIRST && id <= FUNC_TRAY_PAPER_LAST) ||
           (id >= FUNC_EXTRA_TRAY_PAPER_FIRST && id <= FUNC_EXTRA_TRAY_PAPER_LAST);
}

}  // namespace

WCHAR* FormatPaperSizeText(HINSTANCE resources, const WCHAR* name, LONG width, LONG length, int unit)
{
    // An unknown unit is refused here because size_number would otherwise treat it as hundredths
    // of an inch.
    if (unit != PAPER_UNIT_MM && unit != PAPER_UNIT_INCH_HUNDREDTHS && unit != PAPER_UNIT_INCH_TENTHS)
        return nullptr;
    std::u16string text = name ? name : u"";
    text += resource_text(resources, 2009);
    std::u16string w = size_number(resources, width, unit), l = size_number(resources, length, unit);
    std::u16string format = resource_text(resources, unit == PAPER_UNIT_MM ? 703 : 9247);
    // Without resources the separator text is empty as well, so "A4" with 2100 by 2970 in
    // millimetres becomes "A4 (210 x 297 mm)".
    if (format.empty()) {
        text += u" (" + w + u" x " + l + (unit == PAPER_UNIT_MM ? u" mm)" : u" in)");
        return copy_text(text);
    }
    WCHAR size[128];
    FormatMessageArgsV(size, 128, format.c_str(), w.c_str(), l.c_str());
    return copy_text(text + size);
}

bool AppendCustomSizeToList(OptionList* list, HINSTANCE resources, const void* devmode, const void* settings_block,
                            int unit)
{
    LONG width = 0, length = 0;
    // An unreadable free size is a failure here, whereas OptionList_AddDisplay reads the size
    // itself in order to accept that case.
    if (!list || !list->items || !dm_GetCustomSize(devmode, settings_block, &width, &length))
        return false;
    return rename_items(list, kFreeSizeCode, resources, width, length, unit);
}

bool AppendTraySizeToList(OptionList* list, HINSTANCE resources, const void* devmode, const void* settings_block,
                          int unit)
{
    WORD width_id = 0, length_id = 0;
    // Only a list whose id is linked to a width and length setting qualifies; for other lists the
    // result is false, so OptionList_AddDisplay tests the link before calling.
    if (!list || !list->items || !tray_GetLinkedPair(list->func_id, &width_id, &length_id))
        return false;
    LONG width = 0, length = 0;
    if (!dm_ReadNumber(width_id, devmode, settings_block, &width) ||
        !dm_ReadNumber(length_id, devmode, settings_block, &length))
        return false;
    return rename_items(list, kTraySizeCode, resources, width, length, unit);
}

bool OptionList_AddCustomPaperSizes(OptionList* list, HINSTANCE resources, const void* devmode,
                                    const void* settings_block, int unit)
{
    if (!list || !list->items)
        return false;
    // Counts renamed items, not items looked at: entries that are no custom slot do not use up the
    // limit of 20.
    int rewritten = 0;
    for (LONG i = 0; i < list->count && rewritten < 20; ++i) {
        // The item's value gives the slot, and the slot is the offset into both id ranges: slot 3
        // reads FUNC_SLOT_WIDTH_FIRST + 3 and FUNC_SLOT_LENGTH_FIRST + 3. Negative means the item
        // is no custom slot.
        int slot = dm_CustomPaperSlot(static_cast<int>(list->items[i].value));
        if (slot < 0)
            continue;
        LONG width = 0, length = 0;
        // One unreadable slot fails the whole call, unlike an unreadable free size in
        // OptionList_AddDisplay. Items renamed earlier keep their sizes.
        if (!dm_ReadNumber(static_cast<WORD>(FUNC_SLOT_WIDTH_FIRST + slot), devmode, settings_block, &width) ||
            !dm_ReadNumber(static_cast<WORD>(FUNC_SLOT_LENGTH_FIRST + slot), devmode, settings_block, &length) ||
            !rename_with_size(&list->items[i], resources, width, length, unit))
            return false;
        ++rewritten;
    }
    return true;
}

bool OptionList_AddDisplay(DddContext* context, OptionList* list, HINSTANCE resources, const void* devmode,
                           const void* settings_block, const void* caller_data, int unit)
{
    // OptionList_Fill must have set the count, and items must not exist yet: a second pass would
    // lose the first array. After a failure further down, the partly filled items stay in the list
    // until OptionList_Free.
    if (!list || list->count < 0 || list->items)
        return false;
    if (!OptionList_AllocItems(list, list->count))
        return false;
    const SettingDescriptor* descriptor = FindSettingDescriptor(list->func_id);
    const SettingHandler* handler = descriptor ? descriptor->handler : nullptr;
    for (LONG i = 0; i < list->count; ++i) {
        OptionItem* item = &list->items[i];
        bool ok;
        // The source is chosen by the item flag, which is separate from the header flag
        // OptionList_Fill tests. A list can therefore have its header from the handler and its
        // items from the model. A fixed list goes before a routine.
        if (handler && (handler->flags & HANDLER_LIST_ITEM) && handler->fixed && handler->fixed->list) {
            ok = fixed_item(handler->fixed, resources, i, item);
        } else if (handler && (handler->flags & HANDLER_LIST_ITEM) && handler->routine) {
            // The routine gets the address of a copy, so a type written there does not change
            // list->value_type, which decides whether OptionList_Free releases the values as
            // texts.
            WORD type = list->value_type;
            HandlerItemArgs args{resources,           &item->name, &item->value, &type,
                                 static_cast<int>(i), caller_data, nullptr};
            ok = handler->routine(context, HANDLER_LIST_ITEM, list->func_id, &args) != 0;
        } else {
            ok = model_item(context, list, i, resources, item);
        }
        if (!ok)
            return false;
    }
    WORD id = list->func_id;
    // When the context has forms, the FUNC_DM_PAPER_SIZE and FUNC_WIZARD_PAPER lists get neither
    // the free size nor the slot sizes. The other paper lists are not affected.
    bool form_list = context && context->forms;
    // A document without a readable free size shows the entry by its name alone.
    LONG free_width = 0, free_length = 0;
    if ((((id == FUNC_DM_PAPER_SIZE || id == FUNC_WIZARD_PAPER) && !form_list) || id == FUNC_MARGIN_PAPER) &&
        dm_GetCustomSize(devmode, settings_block, &free_width, &free_length) &&
        !rename_items(list, kFreeSizeCode, resources, free_width, free_length, unit))
        return false;
    WORD width_id = 0, length_id = 0;
    // For a linked list both tray sizes must be readable, even if no item has the tray value;
    // otherwise the whole call fails.
    if (tray_GetLinkedPair(id, &width_id, &length_id) &&
        !AppendTraySizeToList(list, resources, devmode, settings_block, unit))
        return false;
    if (custom_size_list(id) && !(form_list && (id == FUNC_DM_PAPER_SIZE || id == FUNC_WIZARD_PAPER)))
        return OptionList_AddCustomPaperSizes(list, resources, devmode, settings_block, unit);
    return true;
}
