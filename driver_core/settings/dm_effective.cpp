// Whole-image comparison, the setter by type and the effective getter with neutral values.
#include <cstring>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_table.h"

namespace {

// Items a comparison of two images never looks at.
bool never_compared(WORD id)
{
    switch (id) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 10: case 13: case 14: case 17:
    case 19: case 20: case 21: case 22: case 24: case 25: case 257: case 258: case 260: case 261:
    case 266: case 349: case 374: case 439: case 442: case 463: case 1295: case 1793:
        return true;
    default:
        return (id >= 365 && id <= 372) || (id >= 1824 && id <= 1828);
    }
}

bool text_nonempty(ULONG_PTR cell)
{
    const WCHAR* text = reinterpret_cast<const WCHAR*>(cell);
    return text && text[0] != 0;
}

// What a setting needs of the others to apply.
enum class Applies { Always, Mode293, Mode293Colour, Colour, Mono, Item271Is8 };

Applies applicability(WORD id)
{
    if ((id >= 273 && id <= 277) || (id >= 282 && id <= 288) || id == 1303 || id == 1304 || id == 1832 || id == 1833)
        return Applies::Mode293;
    if ((id >= 278 && id <= 281) || id == 291)
        return Applies::Mode293Colour;
    if ((id >= 392 && id <= 400) || id == 1317)
        return Applies::Colour;
    if (id == 454 || id == 1308 || id == 1311 || id == 1318)
        return Applies::Mono;
    if (id == 1307)
        return Applies::Item271Is8;
    return Applies::Always;
}

// 1 applies, 0 does not, -1 a governing item cannot be read.
int dm_ItemApplicability(WORD id, const void* devmode, const void* settings_block)
{
    Applies rule = applicability(id);
    if (rule == Applies::Always)
        return 1;
    LONG v293 = 0, v270 = 0, v271 = 0;
    switch (rule) {
    case Applies::Mode293:
        if (!dm_ReadNumber(293, devmode, settings_block, &v293))
            return -1;
        return v293 == 2 || v293 == 4;
    case Applies::Mode293Colour:
        if (!dm_ReadNumber(270, devmode, settings_block, &v270) || !dm_ReadNumber(293, devmode, settings_block, &v293))
            return -1;
        return v270 != 1 && (v293 == 2 || v293 == 4);
    case Applies::Colour:
        if (!dm_ReadNumber(270, devmode, settings_block, &v270))
            return -1;
        return v270 != 1;
    case Applies::Mono:
        if (!dm_ReadNumber(270, devmode, settings_block, &v270))
            return -1;
        return v270 == 1;
    case Applies::Item271Is8:
        if (!dm_ReadNumber(271, devmode, settings_block, &v271))
            return -1;
        return v271 == 8;
    default:
        return 1;
    }
}

// The neutral value of an item that does not apply: its type and size.
void neutral_value(WORD id, WORD* type, LONG* size, ULONG_PTR* value)
{
    *value = 0;
    if (id == 454) {
        *type = VALUE_BYTE;
        *size = 1;
    } else if (id == 1832 || id == 1833) {
        *type = VALUE_WTEXT;
        *size = 0;
    } else if ((id >= 274 && id <= 288) || id == 291) {
        *type = VALUE_INT16;
        *size = 2;
    } else {
        *type = VALUE_UINT32;
        *size = 4;
    }
}

}  // namespace

int dm_CompareGroups(const void* a, const void* b, const void* settings_block)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR text_a = 0, text_b = 0;
    if (dm_GetValue(297, a, settings_block, &type, &length, &text_a) != ITEM_DONE ||
        dm_GetValue(297, b, settings_block, &type, &length, &text_b) != ITEM_DONE)
        return 0;
    bool groups = text_nonempty(text_a) || text_nonempty(text_b);
    for (const SettingRange* range = SettingItemTable; range->items; ++range) {
        if (range->area == AREA_SETTINGS)
            continue;
        for (const SettingItem* item = range->items; item->func_id != 0; ++item) {
            WORD id = static_cast<WORD>(item->func_id);
            if (item->value_type == VALUE_LOGFONT || never_compared(id) || (!groups && dm_IsGroupedFuncID(id)))
                continue;
            WORD type_a = 0, type_b = 0;
            LONG len_a = 0, len_b = 0;
            ULONG_PTR va = 0, vb = 0;
            if (dm_GetValue(id, a, settings_block, &type_a, &len_a, &va) != ITEM_DONE ||
                dm_GetValue(id, b, settings_block, &type_b, &len_b, &vb) != ITEM_DONE)
                return 0;
            int order = type_a == VALUE_WTEXT
                            ? CompareValues(type_a, reinterpret_cast<const void*>(va), reinterpret_cast<const void*>(vb))
                            : CompareValues(type_a, &va, &vb);
            if (order != 0)
                return 0;
        }
    }
    return 1;
}

WORD dm_SetValueByType(void* devmode, void* settings_block, WORD func_id, WORD type, ULONG_PTR value)
{
    // The width follows the type, so that booleans, exchange types and texts can be written.
    const void* sized = type == VALUE_WTEXT ? reinterpret_cast<const void*>(value) : nullptr;
    LONG size = ValueTypeSize(sized, type, -1);
    return dm_SetValue(func_id, devmode, settings_block, type, size, &value);
}

WORD dm_GetEffectiveItem(WORD func_id, const void* devmode, const void* settings_block, WORD* type, LONG* size,
                         ULONG_PTR* value)
{
    if (!type || !size || !value)
        return 3;
    *value = 0;
    if (dm_GetValue(func_id, devmode, settings_block, type, size, value) != ITEM_DONE)
        return 3;
    if (func_id == 346) {
        LONG quality = 0;
        if (dm_ReadNumber(20, devmode, settings_block, &quality) && quality != 600)
            StoreValue(*type, value, 0);
        return 0;
    }
    if (func_id == 8205) {
        LONG item336 = 0;
        if (dm_ReadNumber(336, devmode, settings_block, &item336) && item336 == 1)
            StoreValue(*type, value, 0x1010802);
        return 0;
    }
    int applies = dm_ItemApplicability(func_id, devmode, settings_block);
    if (applies < 0)
        return 3;
    if (applies == 0)
        neutral_value(func_id, type, size, value);
    return 0;
}

ULONG_PTR dm_GetEffectiveValue(const void* devmode, const void* settings_block, WORD func_id, WORD)
{
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR cell = 0;
    if (dm_GetEffectiveItem(func_id, devmode, settings_block, &type, &size, &cell) == 3)
        return 0xFFFFFFFF;
    return cell;
}
