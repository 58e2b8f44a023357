// DMA_GetStringData / DMA_SetStringData and their _StrLength forms: ANSI texts by public id.
#include <cstring>
#include <string>
#include <vector>

#include "settings_items/ansi_text.h"
#include "settings_items/fax_block.h"
#include "settings_items/public_common.h"
#include "settings_items/scramble.h"

namespace {

// Held as an ANSI byte text, not a wide one.
constexpr WORD kByteTextItem = 329;

struct FaxHeaderField {
    std::size_t offset;
    std::size_t bytes;
    std::size_t max_chars;
};

FaxHeaderField fax_header_field(WORD dmaid) {
    if (dmaid == DMA_ID_FAX_HEADER_1) return {kFaxHeaderText1Offset, kFaxHeaderText1Bytes, 40};
    return {kFaxHeaderText2Offset, kFaxHeaderText2Bytes, 670};
}

// Hands out an ANSI text with its NUL, or the size it needs.
int32_t hand_out(const std::string& text, char* buffer, int32_t* length) {
    int32_t need = static_cast<int32_t>(text.size()) + 1;
    if (buffer == nullptr || *length < need) {
        *length = need;
        return DMA_ERR_BUFFER;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return DMA_OK;
}

// Bytes of the caller's text before its NUL, which must lie within `length` bytes;
// -1 when it does not (the text is longer than declared).
long measured_within(const char* text, int32_t length) {
    if (length <= 0) return -1;
    std::size_t n = strnlen(text, static_cast<std::size_t>(length));
    return n < static_cast<std::size_t>(length) ? static_cast<long>(n) : -1;
}

// Checks shared by the item text functions: the item is a text.
int32_t locate_text(const DmaHandle* handle, WORD dmaid, WORD* func_id, ItemLocation* at) {
    int32_t found = dma_LocatePublicItem(handle, dmaid, func_id, at);
    if (found != DMA_OK) return found;
    if (at->item->value_type == VALUE_LOGFONT) return DMA_ERR_FONT_ITEM;
    if (at->item->value_type != VALUE_WTEXT) return DMA_ERR_NOT_TEXT_OR_FONT;
    return DMA_OK;
}

std::size_t field_chars(const ItemLocation& at) { return static_cast<std::size_t>(at.item->max_bytes) / 2; }

// The stored text as ANSI: item 329 byte for byte, the others converted.
bool stored_text_as_ansi(WORD func_id, const ItemLocation& at, std::string* out) {
    if (func_id == kByteTextItem) {
        const char* bytes = reinterpret_cast<const char*>(at.address);
        out->assign(bytes, strnlen(bytes, static_cast<std::size_t>(at.item->max_bytes)));
        return true;
    }
    std::u16string wide = dma_ReadWideField(at.address, field_chars(at));
    return dma_WideToAnsiAlloc(wide.data(), wide.size(), out, 0);
}

// A null buffer asks for the size whatever the length says (unlike the item texts).
int32_t get_fax_header_text(const DmaHandle* handle, WORD dmaid, char* text, int32_t* length) {
    if (handle->fax_block == nullptr) return DMA_ERR_UNKNOWN_ID;
    FaxHeaderField field = fax_header_field(dmaid);
    std::u16string wide = dma_ReadWideField(handle->fax_block + field.offset, field.bytes / 2);
    std::string ansi;
    if (!dma_WideToAnsiAlloc(wide.data(), wide.size(), &ansi, 0)) return DMA_ERR_FAILED;
    return hand_out(ansi, text, length);
}

int32_t set_fax_header_text(const DmaHandle* handle, WORD dmaid, const char* text, int32_t length) {
    if (handle->fax_block == nullptr) return DMA_ERR_UNKNOWN_ID;
    if (text == nullptr) return DMA_ERR_FAILED;
    long n = measured_within(text, length);
    if (n < 0) return DMA_ERR_TOO_LONG;
    FaxHeaderField field = fax_header_field(dmaid);
    std::u16string wide;
    if (!dma_AnsiToWideAlloc(text, static_cast<std::size_t>(n), &wide, 0)) return DMA_ERR_FAILED;
    if (wide.size() > field.max_chars) return DMA_ERR_TOO_LONG;
    dma_WriteWideField(handle->fax_block + field.offset, field.bytes, wide);
    dma_WriteBlockTag(handle->fax_block, kFaxBlockTag);
    return DMA_OK;
}

// Scrambles and base64-encodes the clear bytes into the item's field as a wide text.
int32_t store_scrambled(const ItemLocation& at, const char* text, long n) {
    std::u16string stored;
    if (n > 0) {
        std::vector<BYTE> scrambled(static_cast<std::size_t>(n));
        int written = 0;
        if (dma_ScrambleBytes(reinterpret_cast<const BYTE*>(text), static_cast<int>(n), scrambled.data(), &written,
                              static_cast<int>(n)) != 0)
            return DMA_ERR_FAILED;
        std::vector<char> encoded(4 * ((static_cast<std::size_t>(n) + 2) / 3) + 1, '\0');
        if (dma_Base64Encode(scrambled.data(), written, encoded.data(), &written,
                             static_cast<int>(encoded.size())) != 0)
            return DMA_ERR_FAILED;
        std::memset(scrambled.data(), 0, scrambled.size());
        if (!dma_AnsiToWideAlloc(encoded.data(), static_cast<std::size_t>(written), &stored, 0))
            return DMA_ERR_FAILED;
    }
    if (!dma_WriteWideField(at.address, static_cast<std::size_t>(at.item->max_bytes), stored)) return DMA_ERR_TOO_LONG;
    return DMA_OK;
}

int32_t store_byte_text(const ItemLocation& at, const char* text, long n) {
    std::size_t field = static_cast<std::size_t>(at.item->max_bytes);
    if (static_cast<std::size_t>(n) + 1 > field) return DMA_ERR_TOO_LONG;
    std::memset(at.address, 0, field);
    std::memcpy(at.address, text, static_cast<std::size_t>(n));
    return DMA_OK;
}

int32_t store_ansi_as_wide(const ItemLocation& at, const char* text, long n) {
    std::u16string wide;
    if (!dma_AnsiToWideAlloc(text, static_cast<std::size_t>(n), &wide, 0)) return DMA_ERR_FAILED;
    if (wide.size() + 1 > field_chars(at)) return DMA_ERR_TOO_LONG;
    dma_WriteWideField(at.address, static_cast<std::size_t>(at.item->max_bytes), wide);
    return DMA_OK;
}

}  // namespace

DMA_API int32_t DMA_GetStringData(const DmaHandle* handle, uint16_t dmaid, char* text, int32_t* length) {
    if (handle == nullptr || length == nullptr) return DMA_ERR_FAILED;
    if (dma_IsFaxHeaderId(dmaid)) return get_fax_header_text(handle, dmaid, text, length);
    WORD func_id = 0;
    ItemLocation at;
    int32_t found = locate_text(handle, dmaid, &func_id, &at);
    if (found != DMA_OK) return found;

    // Only the scrambled ids keep the clear text in: the plain ids of the same items hand
    // out the stored form, which is never the clear text.
    int limit = dma_ScrambledTextLimit(dmaid);
    int32_t field_size = limit != 0 ? limit
                         : func_id == kByteTextItem ? at.item->max_bytes
                                                    : static_cast<int32_t>(field_chars(at));
    if (text == nullptr) {
        if (*length != 0) return DMA_ERR_FAILED;
        *length = field_size;
        return DMA_ERR_BUFFER;
    }
    if (limit != 0) return DMA_ERR_FAILED;  // the clear text of a scrambled item is never handed out
    if (*length < field_size) {
        *length = field_size;
        return DMA_ERR_BUFFER;
    }
    std::string ansi;
    if (!stored_text_as_ansi(func_id, at, &ansi)) return DMA_ERR_FAILED;
    // A double-byte code page can need more bytes than the field has characters.
    return hand_out(ansi, text, length);
}

DMA_API int32_t DMA_GetStringData_StrLength(const DmaHandle* handle, uint16_t dmaid, char* text,
                                            int32_t* length) {
    if (handle == nullptr || length == nullptr) return DMA_ERR_FAILED;
    WORD func_id = 0;
    ItemLocation at;
    int32_t found = locate_text(handle, dmaid, &func_id, &at);
    if (found != DMA_OK) return found;
    std::string ansi;
    if (!stored_text_as_ansi(func_id, at, &ansi)) return DMA_ERR_FAILED;
    int32_t size = static_cast<int32_t>(ansi.size()) + 1;
    if (size > at.item->max_bytes) return DMA_ERR_FAILED;
    if (text == nullptr && *length != 0) return DMA_ERR_FAILED;
    return hand_out(ansi, text, length);
}

DMA_API int32_t DMA_SetStringData(const DmaHandle* handle, uint16_t dmaid, const char* text, int32_t length) {
    if (handle == nullptr) return DMA_ERR_FAILED;
    if (dma_IsFaxHeaderId(dmaid)) return set_fax_header_text(handle, dmaid, text, length);
    WORD func_id = 0;
    ItemLocation at;
    int32_t found = locate_text(handle, dmaid, &func_id, &at);
    if (found != DMA_OK) return found;
    if (text == nullptr) return DMA_ERR_FAILED;

    int limit = dma_ScrambledTextLimit(dmaid);
    int32_t allowed = limit != 0 ? limit
                      : func_id == kByteTextItem ? at.item->max_bytes
                                                 : static_cast<int32_t>(field_chars(at));
    if (length > allowed) return DMA_ERR_TOO_LONG;
    // The declared length is checked against the text as it is, NUL included.
    long n = measured_within(text, length);
    if (n < 0) return DMA_ERR_TOO_LONG;
    if (limit != 0) return store_scrambled(at, text, n);
    if (func_id == kByteTextItem) return store_byte_text(at, text, n);
    return store_ansi_as_wide(at, text, n);
}

DMA_API int32_t DMA_SetStringData_StrLength(const DmaHandle* handle, uint16_t dmaid, const char* text) {
    if (handle == nullptr) return DMA_ERR_FAILED;
    WORD func_id = 0;
    ItemLocation at;
    int32_t found = locate_text(handle, dmaid, &func_id, &at);
    if (found != DMA_OK) return found;
    if (text == nullptr) return DMA_ERR_FAILED;
    std::size_t field = static_cast<std::size_t>(at.item->max_bytes);
    // Every character takes at least one byte, so a text of `field` bytes can never fit.
    std::size_t n = strnlen(text, field);
    if (n >= field) return DMA_ERR_TOO_LONG;
    if (func_id == kByteTextItem) return store_byte_text(at, text, static_cast<long>(n));
    return store_ansi_as_wide(at, text, static_cast<long>(n));
}
