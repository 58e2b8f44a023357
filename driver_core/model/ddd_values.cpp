// Values taken out of model-data records: data-table expansion, value copies, grey conversion.
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_elements.h"
#include "driver_core/model/ddd_reader.h"
#include "platform/win32/byte_order.h"

// Resolves and copies values held by built records and converts pixels to grey. ddd_LoadTableData
// swaps an element's table reference for the table's own data, while ddd_ExtractValue gives the
// caller separate heap copies of a record's name and value. RgbToGray stands apart and works on
// plain buffers.
WORD ddd_LoadTableData(DddImage* image, DddElement* element)
{
    if (!image || !element)
        return DDD_BAD;
    // Values that are not table references are left alone and count as success, so callers need
    // not check the type first.
    if (element->value.type != DDD_TYPE_TABLE || !element->value.data || element->value.length < 2)
        return DDD_OK;
    auto* stored = static_cast<const BYTE*>(element->value.data);
    WORD position = load16(stored);
    // The position is looked up through the primary image, even when the element belongs to the
    // base.
    DddImage* primary = image->primary ? image->primary : image;
    DddRecord* found = nullptr;
    WORD code = ddd_GetRecordByIndex(DDD_FULL, primary, nullptr, 20, position, &found);
    if (code != DDD_OK)
        return code;
    auto* table = reinterpret_cast<DddTableRecord*>(found);
    // Done only now, so a failed lookup leaves the element's reference as it was.
    ddd_FreeValue(&element->value);
    element->value.type = table->element_type;
    element->value.element_size = table->element_size;
    element->value_count = table->count;
    if (table->count == 0) {
        ddd_FreeRecordByKind(&found, 20);
        return DDD_OK;
    }
    // These two types are widened to an owned array of LONG. Type 1 elements with first bytes 0,
    // 5, 1 become 0, 1, 1, with length 12 and element size 4.
    if (table->element_type == 1 || table->element_type == 10) {
        auto* words = static_cast<LONG*>(std::malloc(sizeof(LONG) * table->count));
        if (!words) {
            ddd_FreeRecordByKind(&found, 20);
            return DDD_NO_MEMORY;
        }
        for (WORD i = 0; i < table->count; ++i) {
            const BYTE* e = table->elements + static_cast<size_t>(i) * table->element_size;
            if (table->element_type == 1) {
                words[i] = table->element_size >= 1 && e[0] ? 1 : 0;
            } else {
                LONG v = 0;
                // Shorter elements give 0 instead of reading past their end.
                if (table->element_size >= 4)
                    v = static_cast<LONG>(load32(e));
                words[i] = v;
            }
        }
        element->value.data = words;
        element->value.length = 4u * table->count;
        element->value.element_size = 4;
        element->value.owned = 1;
    } else {
        // Points into the loaded image, so the data outlives the table record freed below but not
        // the image.
        element->value.data = table->elements;
        element->value.length = static_cast<DWORD>(table->count) * table->element_size;
    }
    ddd_FreeRecordByKind(&found, 20);
    return DDD_OK;
}

// The caller frees *name and *value; on failure neither is left allocated. Kinds 3 and 4 yield
// just a name, with a null value and type 0.
WORD ddd_ExtractValue(const DddRecord* record, WCHAR** name, void** value, WORD* value_type, DWORD* value_length)
{
    if (!record || !name || !value || !value_type)
        return DDD_BAD;
    *name = nullptr;
    *value = nullptr;
    *value_type = 0;
    if (value_length)
        *value_length = 0;
    const DddText* text = nullptr;
    switch (record->kind) {
    case 3: case 4:
        text = &reinterpret_cast<const DddSettingRecord*>(record)->name;
        break;
    case 5: case 6:
        text = &reinterpret_cast<const DddValueClassRecord*>(record)->name;
        break;
    case 10:
        text = &reinterpret_cast<const DddPaperRecord*>(record)->name;
        break;
    case 13: case 14:
        text = &reinterpret_cast<const DddOptionRecord*>(record)->name;
        break;
    default:
        return DDD_BAD;
    }
    if (text->text && !(*name = ddd_CopyText(text->text)))
        return DDD_NO_MEMORY;
    // These kinds have their own record id as the value, copied out as a two-byte WORD.
    if (record->kind == 5 || record->kind == 6 || record->kind == 10) {
        auto* id = static_cast<WORD*>(std::malloc(sizeof(WORD)));
        if (!id) {
            std::free(*name);
            *name = nullptr;
            return DDD_NO_MEMORY;
        }
        *id = record->id;
        *value = id;
        *value_type = 3;
        if (value_length)
            *value_length = 2;
    } else if (record->kind == 13 || record->kind == 14) {
        const DddValue& v = reinterpret_cast<const DddOptionRecord*>(record)->value;
        *value_type = v.type;
        // An empty value leaves *value null although its type is reported.
        if (v.length) {
            *value = std::malloc(v.length);
            if (!*value) {
                std::free(*name);
                *name = nullptr;
                return DDD_NO_MEMORY;
            }
            std::memcpy(*value, v.data, v.length);
        }
        if (value_length)
            *value_length = v.length;
    }
    return DDD_OK;
}

void RgbToGray(const BYTE* rgb, BYTE* gray, DWORD pixels_per_row, DWORD rows)
{
    // Widened before multiplying so that large bitmaps do not wrap at 32 bits. Rows are packed
    // without padding.
    size_t total = static_cast<size_t>(pixels_per_row) * rows;
    for (size_t i = 0; i < total; ++i, rgb += 3) {
        if (rgb[0] == rgb[1] && rgb[1] == rgb[2])
            gray[i] = rgb[1];
        else
            gray[i] = static_cast<BYTE>(((rgb[0] + rgb[2]) * 85 + rgb[1] * 86) >> 8);
    }
}
