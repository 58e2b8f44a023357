// Device bitmaps of the display made from device-independent bitmaps and bitmap resources.
#include <cstddef>
#include <cstring>

#include "platform/gdi/dib_layout.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"

using namespace gdi;

namespace {

constexpr LONG kMaxPixels = 1 << 24;  // a larger bitmap is refused as out of memory

// A header CreateDIBitmap decodes: uncompressed pixels of any depth.
bool read_format(const void* header, DibLayout* f)
{
    return header && dib_read_layout(header, f) && f->compression == BI_RGB;
}

}  // namespace

extern "C" {

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    DibLayout shape;
    if (!read_format(header, &shape) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (shape.width > kMaxPixels / shape.height) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = shape.width;
    bitmap->height = shape.height;
    bitmap->pixels.assign(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height), 0);
    if (init & CBM_INIT) {
        DibLayout source;
        if (!bits || !read_format(info, &source)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<COLORREF> colours = dib_colour_table(source, usage, dc);
        const size_t stride = source.stride;
        LONG rows = source.height < shape.height ? source.height : shape.height;
        LONG columns = source.width < shape.width ? source.width : shape.width;
        for (LONG y = 0; y < rows; ++y) {
            // Bottom-up rows start with the lowest line of the picture.
            LONG stored = source.top_down ? y : source.height - 1 - y;
            const BYTE* row = static_cast<const BYTE*>(bits) + stride * static_cast<size_t>(stored);
            for (LONG x = 0; x < columns; ++x)
                bitmap->pixels[static_cast<size_t>(y) * shape.width + x] = dib_pixel(source, colours, row, x);
        }
    }
    return static_cast<HBITMAP>(add(std::move(bitmap)));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC found = FindResourceW(instance, name, RT_BITMAP);
    HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (bytes == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const DWORD size = SizeofResource(instance, found);
    // The header is read only once the resource is known to hold it, and only uncompressed
    // rows, whose header has nothing after it but the colours.
    DWORD header_size = 0, compression = BI_RGB;
    if (size >= sizeof header_size)
        std::memcpy(&header_size, bytes, sizeof header_size);
    if (header_size >= sizeof(BITMAPINFOHEADER) && header_size <= size)
        std::memcpy(&compression, bytes + offsetof(BITMAPINFOHEADER, biCompression), sizeof compression);
    DibLayout f;
    const bool readable = header_size >= sizeof(BITMAPCOREHEADER) && header_size <= size && compression == BI_RGB &&
                          read_format(bytes, &f) && f.width <= kMaxPixels / f.height;
    if (!readable || f.bits_offset > size || f.stride * static_cast<size_t>(f.height) > size - f.bits_offset) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    BITMAPINFOHEADER shape{};
    shape.biSize = sizeof shape;
    shape.biWidth = f.width;
    shape.biHeight = f.height;
    shape.biPlanes = 1;
    shape.biBitCount = 32;
    return CreateDIBitmap(nullptr, &shape, CBM_INIT, bytes + f.bits_offset, reinterpret_cast<const BITMAPINFO*>(bytes),
                          DIB_RGB_COLORS);
}

}  // extern "C"
