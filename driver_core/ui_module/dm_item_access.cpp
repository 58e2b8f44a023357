// The user-interface module's single-setting access: straight to the item engine it links.
#include "driver_core/base/setting_access.h"
#include "settings_items/item_engine.h"

// Reads, writes and type lookups of single settings go directly to the linked item engine, except
// that a read first lets the constant items answer.
WORD dm_GetValue(WORD func_id, const void* devmode, const void* settings_block, WORD* out_type, LONG* out_length,
                 void* out_value)
{
    WORD code = ITEM_FAILURE;
    if (dm_AnswerConstantItem(func_id, out_type, out_length, out_value, &code))
        return code;
    WORD area = 0;
    code = dma_GetValue(func_id, devmode, settings_block, out_type, out_length, out_value, &area);
    // Texts and fonts need a further step that uses the area filled in by the same read. out_type
    // is read here, so it must not be null.
    if (code == ITEM_DONE && (*out_type == VALUE_WTEXT || *out_type == VALUE_LOGFONT))
        dm_OffsetToPointer(area, devmode, settings_block, out_value);
    return code;
}

WORD dm_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG size, const void* value)
{
    return dma_SetValue(func_id, devmode, settings_block, type, size, value);
}

WORD dm_GetStoredType(WORD func_id, const void* devmode, const void* settings_block)
{
    ItemLocation at{};
    // A failed lookup and a lookup without an item both give 0.
    if (dma_FindItem(func_id, devmode, settings_block, &at) != ITEM_DONE || at.item == nullptr)
        return 0;
    return at.item->value_type;
}
