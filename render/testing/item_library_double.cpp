// A settings item library for the binding's tests, as a real shared object: a few items in
// each area, an item whose read throws, and a count of the calls. Built without
// "dma_SetValue" (ITEM_DOUBLE_GET_ONLY) it is a library the binding must refuse.
#include <cstring>
#include <stdexcept>

#include "platform/win32/types.h"
#include "settings_items/item_types.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct DoubleItem {
    WORD func_id;
    WORD area;
    WORD type;
    WORD offset;
    WORD bytes;  // stored width; the field size of a text
};

const DoubleItem kItems[] = {
    {12, AREA_DEVMODE, VALUE_INT16, 86, 2},        // dmCopies
    {357, AREA_DEVMODE, VALUE_LOGFONT, 816, 92},   // a font record
    {1816, AREA_EXTENSION, VALUE_WTEXT, 1138, 120},// a text in the extension
    {4103, AREA_SETTINGS, VALUE_UINT32, 40, 4},    // a settings-block number
};
constexpr WORD kThrowingItem = 0x7777;

int g_calls = 0;

const DoubleItem* find(WORD func_id)
{
    for (const DoubleItem& item : kItems)
        if (item.func_id == func_id)
            return &item;
    return nullptr;
}

BYTE* field(const DoubleItem& item, const void* devmode, const void* settings_block)
{
    const void* base = item.area == AREA_SETTINGS ? settings_block : devmode;
    if (!base)
        return nullptr;
    return const_cast<BYTE*>(static_cast<const BYTE*>(base)) + (item.area == AREA_EXTENSION ? kDevmodeAreaSize : 0) +
           item.offset;
}

}  // namespace

DOUBLE_EXPORT WORD dma_GetValue(WORD func_id, const void* devmode, const void* settings_block, WORD* out_type,
                                LONG* out_length, void* out_value, WORD* out_area)
{
    ++g_calls;
    if (func_id == kThrowingItem)
        throw std::runtime_error("item double");
    const DoubleItem* item = find(func_id);
    if (!item)
        return ITEM_NOT_IN_RANGE;
    BYTE* at = field(*item, devmode, settings_block);
    if (!at || !out_type || !out_length || !out_value || !out_area)
        return ITEM_FAILURE;
    *out_type = item->type;
    *out_area = item->area;
    std::memset(out_value, 0, 8);
    if (item->type == VALUE_WTEXT || item->type == VALUE_LOGFONT) {
        const UINT_PTR offset = item->offset;
        std::memcpy(out_value, &offset, sizeof offset);
        *out_length = item->bytes;
    } else {
        std::memcpy(out_value, at, item->bytes);
        *out_length = item->bytes;
    }
    return ITEM_DONE;
}

#ifndef ITEM_DOUBLE_GET_ONLY
DOUBLE_EXPORT WORD dma_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG size,
                                const void* value)
{
    ++g_calls;
    const DoubleItem* item = find(func_id);
    if (!item || !value)
        return ITEM_FAILURE;
    if (type != item->type)
        return ITEM_TYPE_MISMATCH;
    BYTE* at = field(*item, devmode, settings_block);
    if (!at)
        return ITEM_FAILURE;
    if (size != item->bytes && item->type != VALUE_WTEXT)
        return ITEM_SIZE_MISMATCH;
    if (item->type == VALUE_WTEXT || item->type == VALUE_LOGFONT) {
        const void* data = nullptr;
        std::memcpy(&data, value, sizeof data);
        if (size > item->bytes)
            return ITEM_TOO_LONG;
        std::memcpy(at, data, static_cast<std::size_t>(size));
    } else {
        std::memcpy(at, value, item->bytes);
    }
    return ITEM_DONE;
}
#endif

// The number of reads and writes since the library was loaded.
DOUBLE_EXPORT int item_double_calls()
{
    return g_calls;
}
