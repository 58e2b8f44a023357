// Preset lists: loading, deleting and storing watermark, text, margin and fax entries.
#include <cstdio>
#include <cstring>
#include <string>

#include "settings_items/ansi_text.h"
#include "settings_items/fax_block.h"
#include "settings_items/public_common.h"
#include "settings_items/record_layouts.h"

namespace {

// Preset entries are fixed-stride records with a separate status byte each, and this code moves
// them to and from the current settings. Each call first resolves the kind to a record layout and
// a list, then picks an entry by key text, by number for fax, or as the last one when storing.
// Loading writes the record's fields into the items, storing copies the items into the record and
// then adds the key, and deleting changes the status byte alone. Margins take a separate path,
// because their place in the record depends on the orientation.
constexpr BYTE kStatusEmpty = 0;
constexpr BYTE kStatusUsed = 1;
constexpr BYTE kStatusDeleted = 2;
constexpr WORD kOrientationItem = 7;
constexpr int kStoreIntoEntry = 1;
constexpr int kLoadFromEntry = 2;

// The margins in settings order and where each sits in an entry, by dmOrientation.
constexpr WORD kMarginItems[4] = {1827, 1828, 1826, 1825};
// The offsets run parallel to kMarginItems, so a change of order in one needs the same change in
// the other. Item 1827, for example, is at byte 4 for orientation 1 and at byte 12 for orientation
// 2.
struct MarginPlacement {
    SHORT orientation;
    WORD entry_offset[4];  // for 1827, 1828, 1826, 1825
};
const MarginPlacement kMarginPlacements[] = {
    {1, {4, 8, 16, 12}},
    {2, {12, 16, 4, 8}},
};

// Masking out the deleted bit makes both 0 and 2 fail, while 1 passes. Loading uses this test;
// storing by key and deleting use the weaker one below, which also accepts deleted entries.
bool is_live(BYTE status) { return (status & ~kStatusDeleted) != 0; }
bool is_non_empty(BYTE status) { return status != kStatusEmpty; }

int32_t missing_entry_code(int32_t kind) {
    if (kind == DMA_KIND_FAX) return DMA_ERR_NO_FAX_ENTRY;
    if (kind == DMA_KIND_MARGIN) return DMA_ERR_NO_MARGIN_ENTRY;
    return DMA_ERR_NO_NAMED_ENTRY;
}

// A list can be walked only when its buffers are there and its entries hold a record.
bool usable_list(const DmaPresetList* list, const RecordLayout* layout) {
    // An empty list passes without a look at its pointers. Later steps must therefore check the
    // count before they touch status or entries.
    if (list->count == 0) return true;
    return list->status != nullptr && list->entries != nullptr && list->entry_size >= layout->record_size;
}

// The stride is the list's own entry_size, which may be larger than the record. The index is not
// checked here, so callers must keep it below count.
BYTE* entry_at(const DmaPresetList* list, uint32_t index) {
    return list->entries + static_cast<std::size_t>(index) * list->entry_size;
}

// The key of an entry as ANSI text: the wide key text, or the paper number as "%u".
bool entry_key_text(const RecordLayout* layout, const BYTE* entry, std::string* out) {
    const RecordField* key = layout->key;
    if (key == nullptr) return false;
    if (key->value_type == VALUE_WTEXT) {
        // The field size is in bytes, while the read takes a number of 16-bit units.
        std::u16string wide = dma_ReadWideField(entry + key->offset, key->size / 2);
        return dma_WideToAnsiAlloc(wide.data(), wide.size(), out, 0);
    }
    if (key->value_type == VALUE_UINT16) {
        WORD number;
        std::memcpy(&number, entry + key->offset, 2);
        // The largest number, 65535, takes five digits and a NUL, so eight bytes are enough.
        char text[8];
        std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(number));
        *out = text;
        return true;
    }
    return false;
}

// First entry whose key equals the text and whose status passes; -1 when none.
long find_entry_by_key(const DmaPresetList* list, const RecordLayout* layout, const char* key,
                       bool (*passes)(BYTE)) {
    for (uint32_t i = 0; i < list->count; ++i) {
        std::string text;
        // A key that cannot be turned into text ends the whole search, so later entries are not
        // looked at.
        if (!entry_key_text(layout, entry_at(list, i), &text)) return -1;
        // The status is tested together with the key, so a rejected entry does not hide a later
        // one with the same key.
        if (passes(list->status[i]) && text == key) return static_cast<long>(i);
    }
    return -1;
}

bool current_orientation(const DmaHandle* handle, SHORT* orientation) {
    UINT_PTR cell = 0;
    WORD type = 0;
    LONG length = 0;
    if (!dma_ReadNumber(handle, kOrientationItem, &cell, &type, &length)) return false;
    *orientation = static_cast<SHORT>(cell & 0xFFFF);
    return true;
}

// Moves the four margins between the settings and an entry for one orientation.
int dma_RotateMarginRect(const DmaHandle* handle, BYTE* entry, SHORT orientation, int direction) {
    const MarginPlacement* placement = nullptr;
    for (const MarginPlacement& p : kMarginPlacements)
        if (p.orientation == orientation) placement = &p;
    // An orientation other than 1 or 2 has no placement and is refused before the entry or the
    // settings are touched.
    if (placement == nullptr || (direction != kStoreIntoEntry && direction != kLoadFromEntry)) return DMA_ERR_BUFFER;
    for (int i = 0; i < 4; ++i) {
        BYTE* slot = entry + placement->entry_offset[i];
        if (direction == kStoreIntoEntry) {
            UINT_PTR cell = 0;
            WORD type = 0;
            LONG length = 0;
            if (!dma_ReadNumber(handle, kMarginItems[i], &cell, &type, &length)) return DMA_ERR_FAILED;
            // dma_ReadNumber clears the cell first, so a value narrower than four bytes is stored
            // with zeros above it.
            std::memcpy(slot, &cell, 4);
        } else {
            DWORD value;
            std::memcpy(&value, slot, 4);
            if (!dma_WriteNumber(handle, kMarginItems[i], value, false)) return DMA_ERR_FAILED;
        }
    }
    return DMA_OK;
}

bool is_margin_field(const RecordField& f) { return f.func_id >= 1825 && f.func_id <= 1828; }

// Copies the layout's items from the settings into an entry.
int32_t dma_CopyItemsToRecord(const DmaHandle* handle, const RecordLayout* layout, BYTE* entry) {
    // The field table ends at the entry whose func_id is 0.
    for (const RecordField* f = layout->fields; f->func_id != 0; ++f) {
        // The fixed offset in the layout does not suit margins, so they are left for the
        // orientation step after the loop.
        if (layout->kind == DMA_KIND_MARGIN && is_margin_field(*f)) continue;
        ItemLocation at;
        if (dma_FindItem(f->func_id, handle->devmode, handle->settings_block, &at) != ITEM_DONE)
            return DMA_ERR_FAILED;
        BYTE* slot = entry + f->offset;
        // Clearing the slot first keeps bytes of the former entry from staying behind a shorter
        // value.
        std::memset(slot, 0, f->size);
        if (f->value_type == VALUE_WTEXT || f->value_type == VALUE_LOGFONT) {
            // Texts and fonts are copied raw from where they are stored, limited to the smaller of
            // the slot and the stored width.
            std::size_t n = f->size < static_cast<std::size_t>(at.stored_width) ? f->size : at.stored_width;
            std::memcpy(slot, at.address, n);
            continue;
        }
        UINT_PTR cell = 0;
        WORD type = 0;
        LONG length = 0;
        if (!dma_ReadNumber(handle, f->func_id, &cell, &type, &length)) return DMA_ERR_FAILED;
        std::size_t n = static_cast<std::size_t>(length) < f->size ? static_cast<std::size_t>(length) : f->size;
        std::memcpy(slot, &cell, n);
    }
    if (layout->kind == DMA_KIND_MARGIN) {
        SHORT orientation;
        if (!current_orientation(handle, &orientation)) return DMA_ERR_FAILED;
        if (dma_RotateMarginRect(handle, entry, orientation, kStoreIntoEntry) != DMA_OK) return DMA_ERR_FAILED;
    }
    return DMA_OK;
}

// Writes an entry's fields into the layout's items.
int32_t dma_SetItemsFromRecord(const DmaHandle* handle, const RecordLayout* layout, BYTE* entry) {
    // The margins go in first, placed by the orientation that is in the settings now; the loop
    // below then skips them.
    if (layout->kind == DMA_KIND_MARGIN) {
        SHORT orientation;
        if (!current_orientation(handle, &orientation)) return DMA_ERR_FAILED;
        if (dma_RotateMarginRect(handle, entry, orientation, kLoadFromEntry) != DMA_OK) return DMA_ERR_FAILED;
    }
    for (const RecordField* f = layout->fields; f->func_id != 0; ++f) {
        if (layout->kind == DMA_KIND_MARGIN && is_margin_field(*f)) continue;
        const BYTE* slot = entry + f->offset;
        WORD rc;
        if (f->value_type == VALUE_WTEXT) {
            std::u16string text = dma_ReadWideField(slot, f->size / 2);
            // The text needs two bytes per unit plus two for its NUL. In a 64-byte slot 31 units
            // pass, while 32 would need 66 bytes and are refused.
            if (2 * text.size() + 2 > f->size) return DMA_ERR_FAILED;  // unterminated slot
            // For texts and fonts dma_SetValue gets the address of a pointer to the data, hence
            // the local p; numbers go through dma_WriteNumber instead.
            const char16_t* p = text.c_str();
            rc = dma_SetValue(f->func_id, handle->devmode, handle->settings_block, VALUE_WTEXT,
                              static_cast<LONG>(2 * text.size() + 2), &p);
        } else if (f->value_type == VALUE_LOGFONT) {
            const BYTE* p = slot;
            rc = dma_SetValue(f->func_id, handle->devmode, handle->settings_block, VALUE_LOGFONT, f->size, &p);
        } else {
            DWORD value = 0;
            // The value is four bytes wide, so a numeric field in a layout must not be larger than
            // that.
            std::memcpy(&value, slot, f->size);
            rc = dma_WriteNumber(handle, f->func_id, value, true) ? ITEM_DONE : ITEM_FAILURE;
        }
        if (rc != ITEM_DONE) return DMA_ERR_FAILED;
    }
    return DMA_OK;
}

// Paper number from a key: at most 5 characters, its leading digits, 1 to 65535.
bool parse_paper_number(const char* key, WORD* number) {
    // Looking at six bytes at most is enough to tell that a key is too long, and the
    // five-character limit keeps the sum below from overflowing.
    if (key == nullptr || strnlen(key, 6) > 5) return false;
    unsigned long value = 0;
    std::size_t i = 0;
    for (; key[i] >= '0' && key[i] <= '9'; ++i) value = value * 10 + static_cast<unsigned long>(key[i] - '0');
    // "12ab" gives 12, "A4" fails because it has no leading digit, and "70000" fails on the range.
    if (i == 0 || value < 1 || value > 65535) return false;
    *number = static_cast<WORD>(value);
    return true;
}

struct PresetTarget {
    const RecordLayout* layout;
    const DmaPresetList* list;
};

// The list is checked against its layout here, so callers can rely on usable buffers when the
// result is DMA_OK and the count is not 0.
int32_t preset_target(const DmaHandle* handle, int32_t kind, PresetTarget* out) {
    out->layout = dma_GetRecordLayout(kind);
    if (out->layout == nullptr) return DMA_ERR_UNKNOWN_KIND;
    out->list = dma_GetPresetList(handle, kind);
    if (!usable_list(out->list, out->layout)) return DMA_ERR_FAILED;
    return DMA_OK;
}

// For fax the key argument is not a text: the low 16 bits of the pointer value are a 1-based entry
// number, so it must not be dereferenced.
long entry_number(const char* key) { return static_cast<long>(reinterpret_cast<UINT_PTR>(key) & 0xFFFF); }

}  // namespace

DMA_API int32_t DMA_AccessibleData(const DmaHandle* handle, int32_t kind, const char* key) {
    if (handle == nullptr) return DMA_ERR_FAILED;
    PresetTarget target;
    int32_t ok = preset_target(handle, kind, &target);
    if (ok != DMA_OK) return ok;
    long index;
    if (kind == DMA_KIND_FAX) {
        long number = entry_number(key);
        // Zero and numbers past the end are ruled out first, because the status is then read at
        // number - 1.
        if (number == 0 || number > static_cast<long>(target.list->count) || !is_live(target.list->status[number - 1]))
            return DMA_ERR_NO_FAX_ENTRY;
        index = number - 1;
    } else {
        if (key == nullptr) return DMA_ERR_FAILED;
        index = find_entry_by_key(target.list, target.layout, key, is_live);
        if (index < 0) return missing_entry_code(kind);
    }
    return dma_SetItemsFromRecord(handle, target.layout, entry_at(target.list, static_cast<uint32_t>(index)));
}

DMA_API int32_t DMA_DeleteData(const DmaHandle* handle, int32_t kind, const char* key) {
    if (handle == nullptr) return DMA_ERR_FAILED;
    if (kind == DMA_KIND_FAX) return DMA_ERR_UNKNOWN_KIND;
    PresetTarget target;
    int32_t ok = preset_target(handle, kind, &target);
    if (ok != DMA_OK) return ok;
    if (key == nullptr) return DMA_ERR_FAILED;
    // Deleted entries still match here, so deleting the same key twice succeeds both times.
    long index = find_entry_by_key(target.list, target.layout, key, is_non_empty);
    if (index < 0) return missing_entry_code(kind);
    // The record and its key stay in place, so a later store in mode 0 can find this entry by its
    // key and use it again.
    target.list->status[index] = kStatusDeleted;
    return DMA_OK;
}

DMA_API int32_t DMA_ApplyData(const DmaHandle* handle, int32_t kind, int32_t mode, const char* key) {
    if (handle == nullptr) return DMA_ERR_FAILED;
    PresetTarget target;
    int32_t ok = preset_target(handle, kind, &target);
    if (ok != DMA_OK) return ok;
    if (mode != 0 && mode != 1) return DMA_ERR_UNKNOWN_MODE;
    // Checked first, so that nothing is stored when the tag cannot be written.
    if (kind == DMA_KIND_FAX && handle->fax_block == nullptr) return DMA_ERR_FAILED;
    if (kind != DMA_KIND_FAX && key == nullptr) return DMA_ERR_FAILED;

    long index;
    // Mode 1 takes the last entry whatever its status and key are; mode 0 needs an entry that is
    // already there and not empty.
    if (mode == 1) {
        if (target.list->count == 0) return missing_entry_code(kind);
        index = static_cast<long>(target.list->count) - 1;
    } else if (kind == DMA_KIND_FAX) {
        long number = entry_number(key);
        if (number == 0 || number > static_cast<long>(target.list->count) ||
            !is_non_empty(target.list->status[number - 1]))
            return DMA_ERR_NO_FAX_ENTRY;
        index = number - 1;
    } else {
        index = find_entry_by_key(target.list, target.layout, key, is_non_empty);
        if (index < 0) return missing_entry_code(kind);
    }

    BYTE* entry = entry_at(target.list, static_cast<uint32_t>(index));
    // The copy writes straight into the entry, and a failure returns before the status is changed.
    int32_t copied = dma_CopyItemsToRecord(handle, target.layout, entry);
    if (copied != DMA_OK) return copied;
    target.list->status[index] = kStatusUsed;

    const RecordField* key_field = target.layout->key;
    // The key goes in after the copy, so the caller's key is what the entry holds whatever the
    // copied items put there. Fax has no key to write and tags the fax block instead.
    switch (kind) {
    case DMA_KIND_WATERMARK:
    case DMA_KIND_TEXT: {
        std::u16string wide;
        if (!dma_AnsiToWideAlloc(key, std::strlen(key), &wide, 0)) return DMA_ERR_FAILED;
        if (!dma_WriteWideField(entry + key_field->offset, key_field->size, wide)) return DMA_ERR_FAILED;
        break;
    }
    case DMA_KIND_MARGIN: {
        WORD number;
        if (!parse_paper_number(key, &number)) return DMA_ERR_FAILED;
        std::memcpy(entry + key_field->offset, &number, 2);
        break;
    }
    case DMA_KIND_FAX: dma_WriteBlockTag(handle->fax_block, kFaxBlockTag); break;
    }
    return DMA_OK;
}

// The caller can ask for the size first: a null text or a short buffer sets length to the bytes
// needed, NUL included, and returns DMA_ERR_BUFFER. The key "Draft", for instance, needs 6. On
// success length is left as it was.
DMA_API int32_t DMA_GetNameFromInfo(const void* entry, int32_t kind, int32_t* length, char* text) {
    if (kind != DMA_KIND_WATERMARK && kind != DMA_KIND_TEXT && kind != DMA_KIND_MARGIN) return DMA_ERR_UNKNOWN_KIND;
    if (entry == nullptr || length == nullptr) return DMA_ERR_FAILED;
    std::string key;
    if (!entry_key_text(dma_GetRecordLayout(kind), static_cast<const BYTE*>(entry), &key)) return DMA_ERR_FAILED;
    int32_t need = static_cast<int32_t>(key.size()) + 1;
    if (text == nullptr || *length < need) {
        *length = need;
        return DMA_ERR_BUFFER;
    }
    std::memcpy(text, key.c_str(), key.size() + 1);
    return DMA_OK;
}
