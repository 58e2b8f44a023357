// The parts of a single-setting read that both driver modules share.
#include "driver_core/base/setting_access.h"

#include <cstring>

#include "driver_core/base/setting_ids.h"
#include "settings_items/item_types.h"

// Handles the steps around a dictionary read: two constant ids are answered directly, and a
// returned offset is turned into a pointer. A true result means only that the id was recognised;
// whether the read succeeded is in `code`, which must not be null.
bool dm_AnswerConstantItem(WORD func_id, WORD* out_type, LONG* out_length, void* out_value, WORD* code)
{
    if (func_id != FUNC_CONSTANT_ONE && func_id != FUNC_CONSTANT_FOUR)
        return false;
    if (!out_type || !out_length || !out_value) {
        *code = ITEM_FAILURE;
        return true;
    }
    if (func_id == FUNC_CONSTANT_ONE) {
        const DWORD one = 1;
        *out_type = VALUE_BOOL;
        *out_length = 4;
        std::memcpy(out_value, &one, 4);
    } else {
        const WORD four = 4;
        *out_type = VALUE_UINT16;
        *out_length = 2;
        std::memcpy(out_value, &four, 2);
    }
    *code = ITEM_DONE;
    return true;
}

void dm_OffsetToPointer(WORD area, const void* devmode, const void* settings_block, void* value)
{
    // Any area other than the settings block or the extension is taken as the DEVMODE itself.
    const BYTE* base = area == AREA_SETTINGS ? static_cast<const BYTE*>(settings_block)
                       : area == AREA_EXTENSION ? static_cast<const BYTE*>(devmode) + kDevmodeAreaSize
                                                : static_cast<const BYTE*>(devmode);
    UINT_PTR offset = 0;
    // The same storage gives the offset and receives the pointer, so it must be pointer-sized and
    // converted only once. Offset 16 in the extension becomes devmode + 1592.
    std::memcpy(&offset, value, sizeof offset);
    const BYTE* pointer = base + offset;
    std::memcpy(value, &pointer, sizeof pointer);
}
