// Finding an item in the dictionary, and the widths and masks of value types and bit items.
#include <cstdint>

#include "settings_items/item_engine.h"
#include "settings_items/item_table.h"

int dma_GetTypeSize(WORD value_type) {
    switch (value_type) {
    case VALUE_BOOL: case VALUE_INT32: case VALUE_UINT32: case VALUE_FONT_FIELD: return 4;
    case VALUE_INT16: case VALUE_UINT16: return 2;
    case VALUE_BYTE: return 1;
    // These travel as a pointer-sized cell, so their width follows the build: 8 bytes on 64-bit.
    case VALUE_WTEXT: case VALUE_LOGFONT: return static_cast<int>(sizeof(void*));
    default: return -1;
    }
}

int dma_GetStoredSize(WORD value_type) {
    switch (value_type) {
    // Zero rather than -1 lets text pass the width check in dma_FindItem, which then substitutes
    // the field size.
    case VALUE_WTEXT: return 0;  // the field size is the entry's max bytes
    case VALUE_LOGFONT: return static_cast<int>(kLogFontWSize);
    default: return dma_GetTypeSize(value_type);
    }
}

// In a range starting at 100, FuncID 133 is 33 places in and gets bit 1, mask 2. Outside the
// ranges out_mask is not written.
bool dma_GetBitMask(WORD func_id, DWORD* out_mask) {
    for (const BitRange& range : SettingBitRanges) {
        if (func_id >= range.first && func_id <= range.last) {
            *out_mask = DWORD{1} << ((func_id - range.first) % 32);
            return true;
        }
    }
    return false;
}

int dma_GetPackedBytePosition(WORD func_id) {
    if (func_id < 392 || func_id > 403) return -1;
    // Positions repeat 0, 1, 2 from 392 on, so 395 is at 0 again and the top byte of a word
    // belongs to none of these items.
    return (func_id - 392) % 3;
}

WORD dma_FindItem(WORD func_id, const void* devmode, const void* settings_block, ItemLocation* out) {
    const SettingRange* range = SettingItemTable;
    // The first enclosing row decides; an item absent from its list is a failure, and later rows
    // are not tried.
    for (; range->items != nullptr; ++range)
        if (func_id >= range->first && func_id <= range->last) break;
    if (range->items == nullptr) return ITEM_NOT_IN_RANGE;

    const SettingItem* item = range->items;
    for (; item->func_id != 0; ++item)
        if (static_cast<WORD>(item->func_id) == func_id) break;
    if (item->func_id == 0) return ITEM_FAILURE;

    const BYTE* base = nullptr;
    switch (range->area) {
    case AREA_DEVMODE: base = static_cast<const BYTE*>(devmode); break;
    case AREA_EXTENSION:
        // The extension directly follows the first 1576 bytes. Testing for null before adding
        // keeps a missing buffer recognisable as null below.
        base = devmode != nullptr ? static_cast<const BYTE*>(devmode) + kDevmodeAreaSize : nullptr;
        break;
    case AREA_SETTINGS: base = static_cast<const BYTE*>(settings_block); break;
    }
    if (base == nullptr) return ITEM_FAILURE;

    int width = dma_GetStoredSize(item->value_type);
    if (width < 0) return ITEM_FAILURE;
    if (item->value_type == VALUE_WTEXT) width = item->max_bytes;

    out->item = item;
    out->area = range->area;
    // The engine reads and writes only the caller's buffers; constness is the caller's.
    out->address = const_cast<BYTE*>(base) + item->offset;
    out->stored_width = width;
    return ITEM_DONE;
}
