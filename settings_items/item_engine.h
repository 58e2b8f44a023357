// Typed access to one setting item by FuncID in a DevmodeBuffer and a SettingsBlock.
#pragma once

#include "settings_items/dma_export.h"
#include "settings_items/item_types.h"

// Reads one item. outValue must offer pointer width; text and font items hand out their
// offset within the area reported in outArea. Never changes the buffers.
DMA_EXPORT WORD dma_GetValue(WORD func_id, const void* devmode, const void* settings_block,
                             WORD* out_type, LONG* out_length, void* out_value, WORD* out_area);

// Writes one item given in its stored or exchange type. value points to the number, or
// for text (6) and font records (9) to a pointer to the data. A write that fails its
// checks changes nothing; linked partners follow and their result is returned.
DMA_EXPORT WORD dma_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG size,
                             const void* value);

// Where one item lives: its entry, area, address in the caller's buffers and stored width.
struct ItemLocation {
    const SettingItem* item;
    WORD area;
    BYTE* address;
    int stored_width;
};

// Finds an item: 0, 1 (in no range) or 16 (no entry, missing base, type without width).
WORD dma_FindItem(WORD func_id, const void* devmode, const void* settings_block, ItemLocation* out);

// Width of a value type in its exchange form; -1 for a type without width.
int dma_GetTypeSize(WORD value_type);

// Stored width of a value type in its area; -1 for a type without width.
int dma_GetStoredSize(WORD value_type);

// Mask of a bit item; false for a FuncID outside the bit ranges.
bool dma_GetBitMask(WORD func_id, DWORD* out_mask);

// Packed byte items 392-403: byte position within their word, or -1.
int dma_GetPackedBytePosition(WORD func_id);
