// Measuring packed DIBs against the loader's bounds.
#include "driver_ui/common/dib_format.h"

#include <climits>
#include <cstring>

namespace {

// Turns the header of a packed DIB into sizes that callers can allocate and read by. DibDescribe
// does the checks and the arithmetic. The functions taking a memory block lock it, hold its size
// against the header before describing it and against the described layout afterwards, then unlock
// it. DibColorCount stands apart: it reports the count as the header gives it, without those
// bounds.
constexpr DWORD kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr DWORD kCoreHeaderBytes = sizeof(BITMAPCOREHEADER);
constexpr DWORD kMaskBytes = 12;
constexpr DWORD kMaxColours = 256;

bool is_known_depth(WORD bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

DWORD colours_of_depth(WORD bits)
{
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Both header kinds begin with their own size, so these four bytes can be read before the kind is
// known.
DWORD header_size(const void* header)
{
    DWORD size;
    std::memcpy(&size, header, sizeof size);
    return size;
}

}  // namespace

int DibDescribe(const void* header, DibLayout* layout)
{
    if (header == nullptr || layout == nullptr)
        return 0;
    DibLayout l{};
    DWORD size_image = 0;
    LONG height = 0;
    l.header_bytes = header_size(header);
    if (l.header_bytes == kCoreHeaderBytes) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        l.width = core.bcWidth;
        height = core.bcHeight;
        l.bits = core.bcBitCount;
        l.compression = BI_RGB;
        l.colours = colours_of_depth(l.bits);
    } else if (l.header_bytes == kInfoHeaderBytes) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, header, sizeof info);
        l.width = info.biWidth;
        height = info.biHeight;
        l.bits = info.biBitCount;
        l.compression = info.biCompression;
        l.colours = info.biClrUsed != 0 ? info.biClrUsed : colours_of_depth(l.bits);
        size_image = info.biSizeImage;
    } else {
        return 0;
    }
    // A negative height marks a top-down bitmap and is legal. INT_MIN has no positive counterpart
    // in a LONG, so negating it below would overflow.
    if (l.width < 1 || height == 0 || height == INT_MIN || !is_known_depth(l.bits))
        return 0;
    l.height = static_cast<DWORD>(height < 0 ? -height : height);
    const bool bitfields = l.compression == BI_BITFIELDS && (l.bits == 16 || l.bits == 32);
    if (l.compression != BI_RGB && !bitfields)
        return 0;
    // No table may be longer than its depth can index: 17 colours at 4 bits are refused. At 8 bits
    // the general limit of 256 does the same.
    if (l.colours > kMaxColours || (l.bits < 8 && l.colours > (1u << l.bits)))
        return 0;
    // Rows are padded to whole DWORDs: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4
    // DWORDs, so 16 bytes.
    const ULONGLONG stride = (static_cast<ULONGLONG>(l.bits) * static_cast<ULONGLONG>(l.width) + 31) / 32 * 4;
    const ULONGLONG image = stride * l.height;  // at most 2^37 * 2^31: no wrap in 64 bits
    if (image > kDibMaxPixelBytes || size_image > kDibMaxPixelBytes)
        return 0;
    // The casts lose nothing: the image is within the limit by now, and with at least one row the
    // stride is no larger than the image.
    l.stride = static_cast<DWORD>(stride);
    l.image_bytes = static_cast<DWORD>(image);
    l.pixel_bytes = size_image > l.image_bytes ? size_image : l.image_bytes;
    l.table_bytes = l.colours * (l.header_bytes == kCoreHeaderBytes ? 3 : 4) + (bitfields ? kMaskBytes : 0);
    *layout = l;
    return 1;
}

DWORD DibColorCount(const BITMAPINFOHEADER* header)
{
    if (header == nullptr)
        return 0;
    // The pointer may really lead to a 12-byte core header, so the info fields are not touched
    // until the size field has been read.
    if (header_size(header) == kCoreHeaderBytes) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        return colours_of_depth(core.bcBitCount);
    }
    return header->biClrUsed != 0 ? header->biClrUsed : colours_of_depth(header->biBitCount);
}

DWORD DibColorTableSize(const BITMAPINFOHEADER* header)
{
    DibLayout layout;
    return DibDescribe(header, &layout) ? layout.table_bytes : 0;
}

DWORD DibColorTableSize(HGLOBAL dib)
{
    const SIZE_T size = GlobalSize(dib);
    const void* bytes = GlobalLock(dib);
    DibLayout layout;
    DWORD table = 0;
    // The order matters: the block must hold the size field before it is read, and the whole
    // header before DibDescribe reads it.
    if (bytes != nullptr && size >= sizeof(DWORD) && header_size(bytes) <= size && DibDescribe(bytes, &layout) &&
        layout.header_bytes + static_cast<SIZE_T>(layout.table_bytes) <= size)
        table = layout.table_bytes;
    GlobalUnlock(dib);
    return table;
}

int ReadDibHeader(HGLOBAL dib, BITMAPINFOHEADER* header)
{
    if (dib == nullptr || header == nullptr)
        return 0;
    const SIZE_T size = GlobalSize(dib);
    const void* bytes = GlobalLock(dib);
    DibLayout layout;
    int ok = 0;
    if (bytes != nullptr && size >= kInfoHeaderBytes && header_size(bytes) == kInfoHeaderBytes &&
        DibDescribe(bytes, &layout) &&
        static_cast<ULONGLONG>(kInfoHeaderBytes) + layout.table_bytes + layout.pixel_bytes <= size) {
        std::memcpy(header, bytes, kInfoHeaderBytes);
        if (header->biSizeImage == 0)
            header->biSizeImage = layout.image_bytes;
        ok = 1;
    }
    GlobalUnlock(dib);
    return ok;
}
