// Fixed record layouts of the preset kinds: watermark, text, paper margin, fax destination.
#pragma once

#include "platform/win32/types.h"
#include "settings_items/dma_api.h"

struct RecordField {
    WORD func_id;  // 0 ends a layout
    WORD value_type;
    WORD offset;
    WORD size;
};

struct RecordLayout {
    int kind;
    WORD record_size;
    const RecordField* fields;
    const RecordField* key;  // null for kind 5, whose entries are found by number
};

// The layout of kinds 2 to 5; null for any other kind.
const RecordLayout* dma_GetRecordLayout(int32_t kind);

// The handle's preset list of a kind; null for any other kind.
const DmaPresetList* dma_GetPresetList(const DmaHandle* handle, int32_t kind);
