// DMA_GetLogFontData / DMA_SetLogFontData: LOGFONTA records over the stored LOGFONTW.
#include <cstring>
#include <string>

#include "platform/win32/devmode.h"
#include "settings_items/ansi_text.h"
#include "settings_items/public_common.h"

namespace {

// Fonts are stored with a wide face name and handed to callers with an ANSI one. Both directions
// first locate the item and check that it is a font, then copy the number and byte fields
// unchanged and convert the face name alone. The raw copy works because the two structures agree
// up to the name.
constexpr int32_t kLogFontASize = static_cast<int32_t>(sizeof(LOGFONTA));
constexpr std::size_t kNumberFieldsBytes = 5 * 4;  // lfHeight .. lfWeight
constexpr std::size_t kByteFieldsBytes = 8;        // lfItalic .. lfPitchAndFamily
constexpr std::size_t kWideFaceOffset = kNumberFieldsBytes + kByteFieldsBytes;
constexpr std::size_t kAnsiFaceOffset = kNumberFieldsBytes + kByteFieldsBytes;

// Both records begin with the same 28 bytes; the name adds 32 bytes in one and 64 in the other.
// The copies below depend on these sizes.
static_assert(sizeof(LOGFONTA) == 60 && sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfFaceName) == kWideFaceOffset);
static_assert(offsetof(LOGFONTA, lfFaceName) == kAnsiFaceOffset);

int32_t locate_font(const DmaHandle* handle, uint16_t dmaid, ItemLocation* at) {
    if (handle == nullptr) return DMA_ERR_FAILED;
    if (dma_IsFaxHeaderId(dmaid)) return DMA_ERR_TEXT_ITEM;
    WORD func_id = 0;
    int32_t found = dma_LocatePublicItem(handle, dmaid, &func_id, at);
    if (found != DMA_OK) return found;
    if (at->item->value_type == VALUE_WTEXT) return DMA_ERR_TEXT_ITEM;
    if (at->item->value_type != VALUE_LOGFONT) return DMA_ERR_NOT_TEXT_OR_FONT;
    return DMA_OK;
}

}  // namespace

DMA_API int32_t DMA_GetLogFontData(const DmaHandle* handle, uint16_t dmaid, void* logfont, int32_t* length) {
    ItemLocation at;
    int32_t found = locate_font(handle, dmaid, &at);
    if (found != DMA_OK) return found;
    if (length == nullptr) return DMA_ERR_FAILED;
    // A size query passes a null record together with a length of 0.
    if (logfont == nullptr && *length != 0) return DMA_ERR_FAILED;
    if (logfont == nullptr || *length < kLogFontASize) {
        *length = kLogFontASize;
        return DMA_ERR_BUFFER;
    }
    std::u16string face = dma_ReadWideField(at.address + kWideFaceOffset, LF_FACESIZE);
    std::string ansi;
    if (!dma_WideToAnsiAlloc(face.data(), face.size(), &ansi, 0)) return DMA_ERR_FAILED;
    // Shorten by whole characters, so that no double-byte character is cut and the NUL fits.
    while (ansi.size() > LF_FACESIZE - 1) {
        // Twenty double-byte characters make 40 bytes, so five are dropped to reach 30, which is
        // within the limit of 31.
        face.pop_back();
        if (!dma_WideToAnsiAlloc(face.data(), face.size(), &ansi, 0)) return DMA_ERR_FAILED;
    }
    BYTE* out = static_cast<BYTE*>(logfont);
    std::memcpy(out, at.address, kNumberFieldsBytes + kByteFieldsBytes);
    // Clearing the whole name field supplies the NUL, since at most 31 bytes are copied over it.
    std::memset(out + kAnsiFaceOffset, 0, LF_FACESIZE);
    std::memcpy(out + kAnsiFaceOffset, ansi.data(), ansi.size());
    return DMA_OK;
}

DMA_API int32_t DMA_SetLogFontData(const DmaHandle* handle, uint16_t dmaid, const void* logfont, int32_t size) {
    ItemLocation at;
    int32_t found = locate_font(handle, dmaid, &at);
    if (found != DMA_OK) return found;
    if (logfont == nullptr) return DMA_ERR_FAILED;
    if (size > kLogFontASize) return DMA_ERR_TOO_LONG;
    // The whole record is read, so the caller must give all of it.
    if (size < kLogFontASize) return DMA_ERR_BUFFER;
    const BYTE* in = static_cast<const BYTE*>(logfont);
    const char* face = reinterpret_cast<const char*>(in + kAnsiFaceOffset);
    std::u16string wide;
    // The name may fill its field without a NUL, so the scan stops at the field size.
    if (!dma_AnsiToWideAlloc(face, strnlen(face, LF_FACESIZE), &wide, 0)) return DMA_ERR_FAILED;
    if (wide.size() > LF_FACESIZE - 1) wide.resize(LF_FACESIZE - 1);
    // Nothing is stored until the name has been converted, so a failed conversion leaves the old
    // font whole.
    std::memcpy(at.address, in, kNumberFieldsBytes + kByteFieldsBytes);
    dma_WriteWideField(at.address + kWideFaceOffset, 2 * LF_FACESIZE, wide);
    return DMA_OK;
}
