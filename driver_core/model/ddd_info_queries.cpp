// Queries of the info block: counts, numbers, strings, file names, key names, flags and model class.
#include <cstdlib>
#include <cstring>

#include "driver_core/base/setting_access.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/setting_ids.h"
#include "platform/win32/byte_order.h"

// Moves to the item and reads its element count.
static WORD ddd_item_count(DddImage* image, WORD item, WORD* count)
{
    // This call also rejects an item number past the table, so it must come before the table is
    // indexed.
    if (ddd_FindInfoItem(image, item) != DDD_OK)
        return DDD_BAD;
    *count = ddd_info_items[item].count;
    // A stored count of 0 is a valid empty item and returns DDD_OK.
    if (*count == 0 && ddd_ReadU16(image, count) != DDD_OK)
        return DDD_BAD;
    return DDD_OK;
}

// Moves past the first `position` elements; the cursor stands on element `position`.
static WORD ddd_skip_elements(DddImage* image, WORD item, WORD position)
{
    WORD size = ddd_info_items[item].element_size;
    for (WORD i = 0; i < position; ++i) {
        // Elements without a fixed size carry their own length, so it is read anew for each one.
        WORD n = size;
        if (size == 0 && ddd_ReadU16(image, &n) != DDD_OK)
            return DDD_BAD;
        if (ddd_Skip(image, n) != DDD_OK)
            return DDD_BAD;
    }
    return DDD_OK;
}

// An empty item and an unreadable one both give 0.
WORD ddd_GetInfoCount(DddImage* image, WORD item)
{
    WORD count = 0;
    return ddd_item_count(image, item, &count) == DDD_OK ? count : 0;
}

// Copies the smaller of the asked and stored sizes and zeroes the rest: stored bytes 34 12 read as
// 4 bytes give 34 12 00 00. On failure the buffer is left untouched.
WORD ddd_ReadInfoItem(DddImage* image, WORD item, WORD element_size, WORD position, void* buffer)
{
    WORD count = 0;
    if (!buffer || ddd_item_count(image, item, &count) != DDD_OK || position >= count)
        return DDD_BAD;
    if (ddd_skip_elements(image, item, position) != DDD_OK)
        return DDD_BAD;
    WORD stored = ddd_info_items[item].element_size;
    if (stored == 0 && ddd_ReadU16(image, &stored) != DDD_OK)
        return DDD_BAD;
    BYTE element[8] = {};
    WORD take = element_size < stored ? element_size : stored;
    // More than 8 bytes to copy is an error, not a cut. Asking 16 bytes of a 4-byte element is
    // fine, as only 4 are taken.
    if (take > sizeof(element) || ddd_ReadBytes(image, element, take) != DDD_OK)
        return DDD_BAD;
    std::memset(buffer, 0, element_size);
    std::memcpy(buffer, element, take);
    return DDD_OK;
}

DWORD ddd_GetInfoValue(DddImage* image, WORD item, WORD element_size, WORD position)
{
    BYTE bytes[4] = {};
    // The size test must come first, because ddd_ReadInfoItem zeroes element_size bytes in this
    // 4-byte buffer. A stored 0 cannot be told from a failure.
    if (element_size > 4 || ddd_ReadInfoItem(image, item, element_size, position, bytes) != DDD_OK)
        return 0;
    return load32(bytes);
}

// Gives a new array that the caller frees with std::free. Only items with a fixed element size are
// accepted.
WORD ddd_GetInfoArray(DddImage* image, WORD item, WORD element_size, WORD* count, void** array)
{
    if (!count || !array)
        return DDD_BAD;
    *count = 0;
    *array = nullptr;
    WORD n = 0;
    if (ddd_item_count(image, item, &n) != DDD_OK || ddd_info_items[item].element_size == 0 || element_size == 0)
        return DDD_BAD;
    // An empty item yields DDD_OK, a count of 0 and a non-null array, so null means only a failed
    // allocation.
    auto* out = static_cast<BYTE*>(std::calloc(n ? n : 1, element_size));
    if (!out)
        return DDD_NO_MEMORY;
    for (WORD i = 0; i < n; ++i) {
        // Each read finds the item again from the start of the info block, so the cursor left by
        // the previous one does not matter.
        if (ddd_ReadInfoItem(image, item, element_size, i, out + static_cast<size_t>(i) * element_size) != DDD_OK) {
            std::free(out);
            return DDD_BAD;
        }
    }
    *count = n;
    *array = out;
    return DDD_OK;
}

// Serves only items whose elements store their own length. The caller owns the returned text,
// which is never null on success.
WORD ddd_GetInfoString(DddImage* image, WORD item, WORD position, WCHAR** out)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    WORD count = 0;
    if (ddd_item_count(image, item, &count) != DDD_OK || position >= count || ddd_info_items[item].element_size != 0)
        return DDD_BAD;
    if (ddd_skip_elements(image, item, position) != DDD_OK)
        return DDD_BAD;
    DddText text{};
    WORD code = ddd_ReadText(image, &text);
    if (code != DDD_OK)
        return code;
    if (!text.text) {
        // An empty element is an empty name.
        text.text = static_cast<WCHAR*>(std::calloc(1, sizeof(WCHAR)));
        if (!text.text)
            return DDD_NO_MEMORY;
    }
    *out = text.text;
    return DDD_OK;
}

WCHAR* ddd_GetInfoStringPtr(DddImage* image, WORD item, WORD position)
{
    WCHAR* text = nullptr;
    return ddd_GetInfoString(image, item, position, &text) == DDD_OK ? text : nullptr;
}

// Numbers 0 to 5 are items 17 to 22. Item 36 holds the rest in one list: 6 to 13 are positions 0
// to 7, and 16 to 24 are positions 8 to 16. So 20 gives position 12, while 14 and 15 are refused.
WORD ddd_GetFileName(DddImage* image, WORD number, WCHAR** out)
{
    if (out)
        *out = nullptr;
    if (number <= 5)
        return ddd_GetInfoString(image, static_cast<WORD>(17 + number), 0, out);
    if (number <= 13)
        return ddd_GetInfoString(image, 36, static_cast<WORD>(number - 6), out);
    if (number >= 16 && number <= 24)
        return ddd_GetInfoString(image, 36, static_cast<WORD>(number - 8), out);
    return DDD_BAD;
}

WORD ddd_GetRegistryKeyName(DddImage* image, WORD number, WCHAR** out)
{
    if (out)
        *out = nullptr;
    if (number > 1)
        return DDD_BAD;
    return ddd_GetInfoString(image, number == 0 ? 30 : 33, 0, out);
}

// The item stores the id of a kind 12 record, and the result is that record's bitmap, owned by the
// caller. The three outputs may be null.
BYTE* ddd_GetInfoText(DddImage* primary, DddImage* base, WORD item, WORD* first, WORD* second, DWORD* size)
{
    if (size)
        *size = 0;
    WORD id = 0;
    if (ddd_ReadInfoItem(primary, item, 2, 0, &id) != DDD_OK)
        return nullptr;
    DddRecord* record = nullptr;
    if (ddd_GetRecordById(DDD_FULL, primary, base, 12, id, 0, &record) != DDD_OK)
        return nullptr;
    auto* picture = reinterpret_cast<DddPictureRecord*>(record);
    BYTE* bitmap = picture->bitmap;
    if (first)
        *first = picture->attr1;
    if (second)
        *second = picture->attr2;
    if (size)
        *size = picture->bitmap_size;
    picture->bitmap = nullptr;  // handed over to the caller
    ddd_FreeRecordByKind(&record, 12);
    return bitmap;
}

// Settings 4097 and 4129 both give bit 0, and 4130 gives bit 1. An id outside both runs gives 0,
// which callers take as having no bit.
DWORD ddd_DeviceSettingBit(WORD func_id)
{
    // Two runs of 32 device settings take the 32 bits of the mask, each run all of them.
    for (WORD first : {4097, 4129})
        if (func_id >= first && func_id < first + 32)
            return 1u << (func_id - first);
    return 0;
}

// The answer is inverted: 0 when the setting's bit is set, 1 when it is clear. An unknown setting
// or an unreadable mask also gives 1.
WORD ddd_TestDeviceMask(DddImage* primary, DddImage* base, WORD func_id)
{
    DWORD bit = ddd_DeviceSettingBit(func_id);
    DWORD mask = 0;
    if (bit == 0 || ddd_ReadInfoItem(primary, 12, 4, 0, &mask) != DDD_OK)
        return 1;
    return (mask & bit) ? 0 : 1;
}

WORD ddd_GetModelClass(DddImage* primary)
{
    if (!primary || !primary->loaded)
        return 0;
    BYTE code = 0;
    if (ddd_ReadInfoItem(primary, 23, 1, 0, &code) != DDD_OK)
        code = 0;  // a model without the item is of the first class
    // Stored codes 0 to 3 become classes 1 to 4; a larger code gives 0, the same as an image that
    // is not loaded.
    return code <= 3 ? static_cast<WORD>(code + 1) : 0;
}

WORD ddd_IsModelClass34(DddImage* primary)
{
    WORD model_class = ddd_GetModelClass(primary);
    return model_class == 3 || model_class == 4;
}

constexpr LONG DDD_JOB_TYPE_FAX = 5;

// Class 2 qualifies by itself. Class 4 does so only while the devmode's job type is fax, so
// without a devmode it gives 0.
WORD ddd_IsModelClass2(DddImage* primary, const void* devmode)
{
    WORD model_class = ddd_GetModelClass(primary);
    if (model_class == 2)
        return 1;
    if (model_class != 4 || !devmode)
        return 0;
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    if (dm_GetValue(FUNC_JOB_TYPE, devmode, nullptr, &type, &length, &value) != 0)
        return 0;
    // Only the low 16 bits of the value are compared.
    return static_cast<LONG>(value & 0xFFFF) == DDD_JOB_TYPE_FAX ? 1 : 0;
}

// Compares the pairs (a, b) and (c, d) with a tolerance of 10 per side, whichever way each is
// turned. (210, 297) and (297, 210) point in opposite directions, so b is compared with c and a
// with d, and they match.
BOOL ddd_RangeMatch(LONG a, LONG b, LONG c, LONG d)
{
    auto near = [](LONG x, LONG y) { return (x > y ? x - y : y - x) <= 10; };
    // Equal sides have no direction and take the crossed comparison: (100, 100) and (105, 95)
    // match.
    bool same = (a > b && c > d) || (a < b && c < d);
    if (same)
        return near(a, c) && near(b, d);
    return near(b, c) && near(a, d);
}
