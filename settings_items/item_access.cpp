// dma_GetValue and dma_SetValue: reading and writing one item with widening and narrowing.
#include <cstring>

#include "platform/win32/byte_order.h"
#include "settings_items/item_engine.h"
#include "settings_items/linked_rules.h"

namespace {

// Items 14, 1284, 311 and 364 do not fit the plain "copy the field" pattern; the getter and setter
// below treat them by number, so a change to one side needs its counterpart on the other.
constexpr WORD kPrintQualityItem = 14;
constexpr UINT_PTR kPrintQualityOffset = 90;   // dmPrintQuality
constexpr UINT_PTR kYResolutionOffset = 96;    // dmYResolution
constexpr WORD kInvertedBitItem = 1284;        // set bit means "off"
constexpr WORD kTextAngleItem = 311;           // lfEscapement and lfOrientation of font 304
constexpr UINT_PTR kTextAngleMirror = 600;
constexpr WORD kSecondTextAngleItem = 364;     // the same for font 357
constexpr UINT_PTR kSecondTextAngleMirror = 828;
// This is the offset that kTextAngleMirror names for the setter; the getter compares the field
// here with the one at 596.
constexpr UINT_PTR kFirstAngleOrientation = 600;
constexpr UINT_PTR kFirstAngleEscapement = 596;

// Unsigned number of the given width from little-endian bytes.
DWORD load_number(const void* value, int width) {
    // Starting from zero bytes makes narrow values zero-extended, not sign-extended: a 16-bit -1
    // comes back as 65535. Widths above 4 are cut to the low four bytes.
    BYTE bytes[4] = {0, 0, 0, 0};
    std::memcpy(bytes, value, width > 4 ? 4 : static_cast<std::size_t>(width));
    return load32(bytes);
}

// Characters before the first NUL, counting at most max_chars.
LONG text_chars(const BYTE* text, LONG max_chars) {
    // The bound is tested before the load, so at most max_chars units are read, and text without a
    // NUL yields max_chars itself.
    LONG n = 0;
    while (n < max_chars && load16(text + 2 * n) != 0) ++n;
    return n;
}

// Storing through dma_SetValue gives the partner the same checks as a direct write. The partners
// used here (325, 326, 344) trigger no link of their own, so the recursion ends after one level.
WORD write_partner(WORD partner_item, void* devmode, void* settings_block, WORD partner_value) {
    return dma_SetValue(partner_item, devmode, settings_block, VALUE_UINT16, 2, &partner_value);
}

// 320 -> 326 and 341 -> 344 through the orientation / item-295 state.
WORD write_layout_partner(WORD func_id, DWORD new_value, void* devmode, void* settings_block) {
    WORD type = 0, area = 0;
    LONG length = 0;
    // dma_GetValue fills only as many bytes as the item is wide, so the cell must be zero before
    // each call; otherwise bytes of item 295 could remain when item 7 is read.
    UINT_PTR cell = 0;
    if (dma_GetValue(295, devmode, settings_block, &type, &length, &cell, &area) != ITEM_DONE)
        return ITEM_FAILURE;
    DWORD item_295 = static_cast<DWORD>(cell);
    cell = 0;
    WORD result = dma_GetValue(7, devmode, settings_block, &type, &length, &cell, &area);
    if (result != ITEM_DONE) return result;
    // Only the low 16 bits count, taken as signed: 0xFFFF becomes -1.
    SHORT orientation = static_cast<SHORT>(cell & 0xFFFF);

    WORD partner = 0;
    // The rule matching both current settings selects how the new value is translated; when no
    // partner value results, the partner is left unwritten.
    LinkState state = dma_MatchLinkRule(orientation, item_295);
    if (!dma_ComputeLinkedValue(func_id, new_value, state, &partner)) return ITEM_FAILURE;
    return write_partner(func_id == 320 ? 326 : 344, devmode, settings_block, partner);
}

}  // namespace

// The value is assembled in a local buffer and handed out at the end, so the caller's outputs stay
// untouched on every failure path.
DMA_EXPORT WORD dma_GetValue(WORD func_id, const void* devmode, const void* settings_block,
                             WORD* out_type, LONG* out_length, void* out_value, WORD* out_area) {
    if (out_type == nullptr || out_length == nullptr || out_value == nullptr || out_area == nullptr)
        return ITEM_FAILURE;
    ItemLocation at;
    WORD found = dma_FindItem(func_id, devmode, settings_block, &at);
    if (found != ITEM_DONE) return found;
    const SettingItem& item = *at.item;
    // Going back by the item's offset gives the start of its area, from which neighbouring fields
    // are reached by fixed offsets.
    const BYTE* area_base = at.address - item.offset;

    // One number stands for both angle fields of the font, so when they differ there is no single
    // value to report.
    if (func_id == kTextAngleItem &&
        load32(area_base + kFirstAngleEscapement) != load32(area_base + kFirstAngleOrientation))
        return ITEM_FAILURE;

    WORD handed_type = item.exchange_type != 0 ? static_cast<WORD>(item.exchange_type) : item.value_type;
    int width = dma_GetTypeSize(handed_type);
    if (width < 0) return ITEM_FAILURE;

    // The value in its widest form; only `width` low-order bytes are handed out.
    BYTE value[sizeof(UINT_PTR) > 4 ? sizeof(UINT_PTR) : 4] = {};
    DWORD mask = 0;
    int packed = dma_GetPackedBytePosition(func_id);
    // A quality of 600 with a Y resolution of 300 gives 0x0258012C.
    if (func_id == kPrintQualityItem) {
        // Bitwise, so that a negative resolution does not borrow from the quality.
        DWORD packed_value = (DWORD{load16(area_base + kPrintQualityOffset)} << 16) |
                             load16(area_base + kYResolutionOffset);
        store32(value, packed_value);
    } else if (packed >= 0) {
        // The byte keeps its position and is not shifted down: for item 393 a word of 0x00123456
        // gives 0x00003400.
        store32(value, load32(at.address) & (DWORD{0xFF} << (8 * packed)));
    } else if (dma_GetBitMask(func_id, &mask)) {
        bool set = (load32(at.address) & mask) != 0;
        if (func_id == kInvertedBitItem) set = !set;
        store32(value, set ? 1 : 0);
    } else if (item.value_type == VALUE_WTEXT || item.value_type == VALUE_LOGFONT) {
        UINT_PTR offset = item.offset;
        std::memcpy(value, &offset, sizeof(offset));
    } else {
        // Text and fonts were handled above, so at most four bytes are copied here. The zeroed
        // buffer widens without sign: a stored 16-bit -1 exchanged as 32 bits reads 65535.
        std::memcpy(value, at.address, static_cast<std::size_t>(at.stored_width));
    }

    std::memset(out_value, 0, static_cast<std::size_t>(width));
    std::memcpy(out_value, value, static_cast<std::size_t>(width));
    *out_type = handed_type;
    // The length is in bytes and includes the NUL: "abc" gives 8. Leaving one character out of the
    // scan keeps it within the field even when no NUL is stored.
    if (item.value_type == VALUE_WTEXT)
        *out_length = 2 * text_chars(at.address, item.max_bytes / 2 - 1) + 2;
    else if (item.value_type == VALUE_LOGFONT)
        *out_length = static_cast<LONG>(kLogFontWSize);
    else
        *out_length = width;
    *out_area = at.area;
    return ITEM_DONE;
}

// Type, size and data are checked first, then the item is stored, then mirrors and linked items
// follow. Special layouts are tested before the plain copy, because packed and bit items also
// carry an ordinary value type and a plain copy would overwrite their neighbours in the word.
DMA_EXPORT WORD dma_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG size,
                             const void* value) {
    if (value == nullptr) return ITEM_FAILURE;
    ItemLocation at;
    WORD found = dma_FindItem(func_id, devmode, settings_block, &at);
    if (found != ITEM_DONE) return found;
    const SettingItem& item = *at.item;
    BYTE* area_base = at.address - item.offset;

    DWORD mask = 0;
    bool bit_item = dma_GetBitMask(func_id, &mask);
    // For these items the caller's size is disregarded; 4 takes its place in the size check below.
    if (bit_item && item.exchange_type == 0) size = 4;

    if (type != item.value_type && (item.exchange_type == 0 || type != static_cast<WORD>(item.exchange_type)))
        return ITEM_TYPE_MISMATCH;
    int expected = dma_GetTypeSize(type);
    if (expected < 0) return ITEM_FAILURE;

    const BYTE* data = nullptr;  // the bytes to store for text and font records
    LONG text_bytes = 0;
    if (type == VALUE_WTEXT) {
        std::memcpy(&data, value, sizeof(data));
        if (data == nullptr) return ITEM_FAILURE;
        if (item.exchange_type == 0) {
            if (size > item.max_bytes) return ITEM_TOO_LONG;
            // Never look past the caller's buffer: count within min(size, max) bytes.
            LONG limit = size < item.max_bytes ? size : item.max_bytes;
            if (limit < 0) limit = 0;
            // With size 8, "abc" counts 3 characters and needs 8 bytes. Four characters without a
            // NUL would need 10, exceed the size and be refused.
            text_bytes = 2 * text_chars(data, limit / 2) + 2;
            if (text_bytes > item.max_bytes || text_bytes > size) return ITEM_TOO_LONG;
        }
    } else if (type == VALUE_LOGFONT) {
        std::memcpy(&data, value, sizeof(data));
        if (data == nullptr) return ITEM_FAILURE;
        if (size > static_cast<LONG>(kLogFontWSize)) return ITEM_TOO_LONG;
        // The whole record is copied, so the caller must give all of it.
        if (size < static_cast<LONG>(kLogFontWSize)) return ITEM_SIZE_MISMATCH;
    } else if (size != expected) {
        return ITEM_SIZE_MISMATCH;
    }

    int packed = dma_GetPackedBytePosition(func_id);
    if (func_id == kPrintQualityItem) {
        // Reverses the getter's packing: 0x0258012C stores 600 as the quality and 300 as the Y
        // resolution.
        DWORD v = load_number(value, expected);
        store16(area_base + kPrintQualityOffset, static_cast<WORD>(v >> 16));
        store16(area_base + kYResolutionOffset, static_cast<WORD>(v & 0xFFFF));
    } else if (packed >= 0) {
        // The caller passes the byte already in position, as the getter returns it: 5 for item 393
        // is 0x0500. Bits outside the mask are dropped, and the other bytes of the word survive.
        DWORD byte_mask = DWORD{0xFF} << (8 * packed);
        DWORD v = load_number(value, expected);
        store32(at.address, (load32(at.address) & ~byte_mask) | (v & byte_mask));
    } else if (bit_item) {
        bool set;
        if (func_id == kInvertedBitItem)
            set = (load_number(value, expected) & 1) == 0;
        else
            set = static_cast<const BYTE*>(value)[0] != 0;
        // Other items share this word, so only the masked bit may change.
        DWORD word = load32(at.address);
        store32(at.address, set ? (word | mask) : (word & ~mask));
    } else if (type == VALUE_WTEXT) {
        // The terminating NUL is included in text_bytes; the rest of the field keeps its old
        // content.
        std::memcpy(at.address, data, static_cast<std::size_t>(text_bytes));
    } else if (type == VALUE_LOGFONT) {
        std::memcpy(at.address, data, kLogFontWSize);
    } else {
        // The smaller width protects both the field and the caller's value: 70000 given as 32 bits
        // for a 16-bit field stores 4464.
        int n = at.stored_width < expected ? at.stored_width : expected;
        std::memcpy(at.address, value, static_cast<std::size_t>(n));
    }

    if (func_id == kTextAngleItem) std::memcpy(area_base + kTextAngleMirror, value, 4);
    if (func_id == kSecondTextAngleItem) std::memcpy(area_base + kSecondTextAngleMirror, value, 4);

    // The item itself is already stored at this point, so a failure returned from here on concerns
    // the partner and does not undo the first write.
    if (func_id == 267) {
        WORD partner = 0;
        if (!dma_MapLinkedValue(load_number(value, expected), &partner)) return ITEM_FAILURE;
        return write_partner(325, devmode, settings_block, partner);
    }
    if (func_id == 320 || func_id == 341)
        return write_layout_partner(func_id, load_number(value, expected), devmode, settings_block);
    return ITEM_DONE;
}
