// The dm_* facade: typed reads and checked writes over the single-setting access of the
// module (driver_core/base/setting_access.h).
#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

// Reads and writes one setting at a time on top of dm_GetValue and dm_SetValue, which pass a value
// as a type code, a byte length and a cell. A number lies in the cell itself, while for text the
// cell holds a pointer to the characters. The readers turn down a type they cannot convert, and
// dm_NumberOf and dm_TextOf replace a failed read by 0 or empty text. Writes report plain success
// or failure, except dm_SetValueV, which passes the item code on.
ULONG_PTR dm_GetValueOfType(const void* devmode, const void* settings_block, WORD func_id, WORD type)
{
    LONG width;
    switch (type) {
    case 1: case 4: case 5: width = 4; break;
    case 2: case 3: width = 2; break;
    case 8: width = 1; break;
    case 6: width = -1; break;
    default: return 0;
    }
    WORD got_type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    if (dm_GetValue(func_id, devmode, settings_block, &got_type, &length, &cell) != ITEM_DONE)
        return 0;
    // Type 6 has no fixed width, so -1 switches this test off. Otherwise a 2-byte item asked for
    // as type 1, which is 4 bytes wide, gives 0.
    if (width != -1 && length != width)
        return 0;
    return cell;
}

int dm_SetValueV(void* devmode, void* settings_block, WORD func_id, WORD type, LONG size, ULONG_PTR value)
{
    if (!devmode)
        return -1;
    // The value travels in one 8-byte cell: a number item longer than that would be read past it.
    if (type != VALUE_WTEXT && type != VALUE_LOGFONT && size > static_cast<LONG>(sizeof value))
        return ITEM_SIZE_MISMATCH;
    // The write's own code, so that a refused write is not reported as done.
    return dm_SetValue(func_id, devmode, settings_block, type, size, &value);
}

bool dm_SetValueChecked(WORD func_id, void* devmode, void* settings_block, LONG size, WORD type, const void* value)
{
    if (!value)
        return false;
    // A size of -1 asks for the size to be worked out from the type. For text, value points at a
    // cell holding the text pointer, so that pointer is loaded first and the text itself is
    // measured.
    if (size == -1) {
        const void* sized = value;
        if (type == VALUE_WTEXT)
            std::memcpy(&sized, value, sizeof sized);
        size = ValueTypeSize(sized, type, -1);
    }
    return dm_SetValue(func_id, devmode, settings_block, type, size, value) == ITEM_DONE;
}

bool dm_IsGroupedFuncID(WORD func_id)
{
    return (func_id >= 297 && func_id <= 319) || (func_id >= 1286 && func_id <= 1288);
}

bool dm_ReadNumber(WORD func_id, const void* devmode, const void* settings_block, LONG* out)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    // On failure out keeps its old value.
    if (!out || dm_GetValue(func_id, devmode, settings_block, &type, &length, &cell) != ITEM_DONE ||
        type == VALUE_WTEXT || type == VALUE_LOGFONT)
        return false;
    *out = ValueAsLong(&cell, type);
    return true;
}

bool dm_ReadText(WORD func_id, const void* devmode, const void* settings_block, std::u16string* out)
{
    WORD type = 0;
    LONG length = 0;
    alignas(8) BYTE cell[16] = {};
    if (!out || dm_GetValue(func_id, devmode, settings_block, &type, &length, cell) != ITEM_DONE ||
        type != VALUE_WTEXT)
        return false;
    const BYTE* field = nullptr;
    std::memcpy(&field, cell, sizeof field);
    // Some text fields lie at odd offsets and need not be terminated within their field.
    *out = load_wide_text(field, length > 0 ? static_cast<std::size_t>(length) : 0);
    return true;
}

bool dm_WriteText(WORD func_id, void* devmode, void* settings_block, const WCHAR* text)
{
    if (!text)
        return false;
    const WCHAR* pointer = text;
    // The size counts bytes with the terminator: "abc" gives 2 * 3 + 2 = 8.
    return dm_SetValue(func_id, devmode, settings_block, VALUE_WTEXT, 2 * lstrlenW(text) + 2, &pointer) == ITEM_DONE;
}

LONG dm_NumberOf(WORD func_id, const void* devmode, const void* settings_block)
{
    LONG value = 0;
    return dm_ReadNumber(func_id, devmode, settings_block, &value) ? value : 0;
}

std::u16string dm_TextOf(WORD func_id, const void* devmode, const void* settings_block)
{
    std::u16string text;
    dm_ReadText(func_id, devmode, settings_block, &text);
    return text;
}

bool dm_WriteNumber(WORD func_id, void* devmode, void* settings_block, LONG value)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    // The item is read first just to learn its type, so that the number is stored in the item's
    // own width; an item that cannot be read cannot be written here either.
    if (dm_GetValue(func_id, devmode, settings_block, &type, &length, &cell) != ITEM_DONE ||
        type == VALUE_WTEXT || type == VALUE_LOGFONT)
        return false;
    return dm_SetValue(func_id, devmode, settings_block, type, ValueTypeSize(nullptr, type, -1), &value) ==
           ITEM_DONE;
}
