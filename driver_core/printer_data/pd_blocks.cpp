// The blocks kept in printer data and document-property files: "NDEV001", "TMBINFO", "DFAX001".
#include <cstdlib>
#include <cstring>

#include "driver_core/base/setting_ids.h"
#include "driver_core/printer_data/pd_blob.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/global_memory.h"
#include "settings_items/fax_block.h"
#include "settings_items/item_types.h"

namespace {

// Parses three kinds of tagged block out of a byte stream, each parser taking the caller's read
// position and remaining count. A parser checks the header size, the tag and the stated length
// against the bytes left, copies the content out, and only then moves both values on through this
// helper. A refused block therefore leaves the position where it was, and the caller can try
// another parser there. The helper does no check of its own: bytes must not exceed *remaining, or
// the unsigned count would wrap.
void advance(const BYTE** position, DWORD* remaining, DWORD bytes)
{
    *position += bytes;
    *remaining -= bytes;
}

}  // namespace

int ParseNdevBlock(const BYTE** position, DWORD* remaining, BYTE* extension, const BYTE* default_extension)
{
    if (!position || !*position || !remaining || !extension || *remaining < kNdevHeaderBytes)
        return 0;
    const BYTE* at = *position;
    if (!dma_HasBlockTag(at, kNdevBlockTag))
        return 0;
    DWORD format = load32(at + 16), length = load32(at + 20);
    // The subtraction can't wrap because the header size was checked first. With 100 bytes
    // remaining, the length may be at most 76.
    if (format > kCurrentFormat || length > *remaining - kNdevHeaderBytes)
        return 0;
    if (format < kCurrentFormat) {
        if (!default_extension)
            return 0;
        // Defaults go in first and the stored bytes over them, so fields that an older, shorter
        // block lacks keep their default values.
        std::memcpy(extension, default_extension, kExtensionAreaSize);
    }
    std::memcpy(extension, at + kNdevHeaderBytes, length < kExtensionAreaSize ? length : kExtensionAreaSize);
    WORD current = kCurrentFormat;
    // The copied bytes bring their own format number along; it is overwritten because the area now
    // has the current layout.
    std::memcpy(extension, &current, 2);  // item 1793, the extension's format number
    // Steps over the whole stored length, even when only the first kExtensionAreaSize bytes were
    // copied, so the next block is found.
    advance(position, remaining, kNdevHeaderBytes + length);
    return 1;
}

int ParseTmbBlock(const BYTE** position, DWORD* remaining, BYTE** payload, DWORD* length)
{
    if (!position || !*position || !remaining || !payload || !length || *remaining < kTmbHeaderBytes)
        return 0;
    *payload = nullptr;
    *length = 0;
    const BYTE* at = *position;
    DWORD bytes = load32(at + 16);
    if (!dma_HasBlockTag(at, kTmbBlockTag) || bytes > *remaining - kTmbHeaderBytes)
        return 0;
    // An empty payload is a success: *payload stays null, *length stays 0 and the position moves
    // by the header alone. Otherwise the caller owns the copy and frees it with GlobalFree.
    if (bytes) {
        BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
        if (!copy)
            return 0;
        std::memcpy(copy, at + kTmbHeaderBytes, bytes);
        *payload = copy;
        *length = bytes;
    }
    advance(position, remaining, kTmbHeaderBytes + bytes);
    return 1;
}

int ParseFaxBlock(const BYTE** position, DWORD* remaining, BYTE** block, DWORD* length)
{
    if (!position || !*position || !remaining || !block || !length || *remaining < kFaxBlockHeaderSize)
        return 0;
    *block = nullptr;
    *length = 0;
    const BYTE* at = *position;
    // The count is carried in 32 bits, so no block length wraps.
    DWORD expected = static_cast<DWORD>(kFaxBlockHeaderSize + kFaxEntrySize * load16(at + kFaxCountOffset));
    // Two entries need 1442 + 2 * 742 = 2926 bytes, no more and no less, so this block must be the
    // last one in its stream and *remaining is 0 after success.
    if (!dma_HasBlockTag(at, kFaxBlockTag) || *remaining != expected)
        return 0;
    BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, expected));
    if (!copy)
        return 0;
    std::memcpy(copy, at, expected);
    *block = copy;
    *length = expected;
    advance(position, remaining, expected);
    return 1;
}
