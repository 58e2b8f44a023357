// Records and codes of the setting item dictionary: value types, storage areas, entries, ranges.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

// Stored form of an item (and the form a caller exchanges it in).
enum ValueType : WORD {
    VALUE_BOOL = 1,        // 32-bit word, or one bit of it for the bit ranges
    VALUE_INT16 = 2,
    VALUE_UINT16 = 3,
    VALUE_INT32 = 4,
    VALUE_UINT32 = 5,
    VALUE_WTEXT = 6,       // NUL-terminated UTF-16 text in a field of max bytes
    VALUE_NONE = 7,        // has no width
    VALUE_BYTE = 8,
    VALUE_LOGFONT = 9,     // LOGFONTW, 92 bytes
    VALUE_FONT_FIELD = 10  // signed 32-bit field inside a font record
};

// Results of dma_GetValue / dma_SetValue.
enum ItemResult : WORD {
    ITEM_DONE = 0,
    ITEM_NOT_IN_RANGE = 1,
    ITEM_TYPE_MISMATCH = 2,
    ITEM_TOO_LONG = 4,
    ITEM_SIZE_MISMATCH = 8,
    ITEM_FAILURE = 16
};

// Storage areas: 0 and 1 live in the DevmodeBuffer, 2 in the SettingsBlock.
enum ItemArea : WORD { AREA_DEVMODE = 0, AREA_EXTENSION = 1, AREA_SETTINGS = 2 };

constexpr std::size_t kDevmodeAreaSize = 1576;    // standard DEVMODEW + PrivateDevmode
constexpr std::size_t kExtensionAreaSize = 3976;  // DevmodeExtension
constexpr std::size_t kDevmodeBufferSize = kDevmodeAreaSize + kExtensionAreaSize;
constexpr std::size_t kSettingsBlockSize = 5432;
constexpr std::size_t kLogFontWSize = 92;

static_assert(kDevmodeBufferSize == 5552);

// One item of the dictionary; a list of them ends with func_id 0.
struct SettingItem {
    SHORT func_id;
    WORD value_type;     // stored ValueType
    SHORT exchange_type; // 0: exchanged in the stored type
    UINT_PTR offset;     // within the item's area
    LONG max_bytes;      // text field size with NUL, 92 for font records, else 0
};

// One row of the range table; the table ends with a row whose items pointer is null.
struct SettingRange {
    WORD area;
    WORD first;
    WORD last;
    const SettingItem* items;
};

static_assert(sizeof(SettingItem) == 2 * sizeof(UINT_PTR) + 8);
