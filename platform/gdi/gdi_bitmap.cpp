// Device bitmaps of the display made from device-independent bitmaps and bitmap resources.
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"

using namespace gdi;

namespace {

constexpr LONG kMaxPixels = 1 << 24;  // a larger bitmap is refused as out of memory

// The layout of a DIB as either header kind describes it.
struct DibFormat {
    LONG width = 0;
    LONG height = 0;  // rows
    bool top_down = false;
    WORD bits = 0;
    DWORD compression = BI_RGB;
    DWORD colours = 0;        // entries of the colour table
    DWORD entry_size = 4;     // RGBQUAD, or RGBTRIPLE for a core header
    const BYTE* table = nullptr;
};

bool read_format(const void* header, DibFormat* f)
{
    DWORD size = 0;
    std::memcpy(&size, header, sizeof size);
    auto* bytes = static_cast<const BYTE*>(header);
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        f->width = core.bcWidth;
        f->height = core.bcHeight;
        f->bits = core.bcBitCount;
        f->entry_size = 3;
        f->colours = f->bits <= 8 ? 1u << f->bits : 0;
    } else if (size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, header, sizeof info);
        f->width = info.biWidth;
        f->top_down = info.biHeight < 0;
        f->height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
        f->bits = info.biBitCount;
        f->compression = info.biCompression;
        f->colours = f->bits <= 8 ? (info.biClrUsed && info.biClrUsed < (1u << f->bits) ? info.biClrUsed : 1u << f->bits)
                                  : 0;
    } else {
        return false;
    }
    f->table = bytes + size;
    bool known_depth = f->bits == 1 || f->bits == 4 || f->bits == 8 || f->bits == 16 || f->bits == 24 || f->bits == 32;
    return known_depth && f->compression == BI_RGB && f->width > 0 && f->height > 0;
}

// The colours of the table: RGB entries, or indexes into the DC's palette.
std::vector<COLORREF> colour_table(const DibFormat& f, UINT usage, HDC dc)
{
    std::vector<COLORREF> colours(f.colours, 0);
    std::vector<PALETTEENTRY> palette;
    if (usage == DIB_PAL_COLORS) {
        HPALETTE selected = nullptr;
        with<Dc>(dc, Kind::Dc, [&](Dc& d) { selected = static_cast<HPALETTE>(d.palette); });
        with<Palette>(selected, Kind::Palette, [&](Palette& p) { palette = p.entries; });
    }
    for (DWORD i = 0; i < f.colours; ++i) {
        const BYTE* entry = f.table + i * (usage == DIB_PAL_COLORS ? 2 : f.entry_size);
        if (usage == DIB_PAL_COLORS) {
            WORD index = static_cast<WORD>(entry[0] | (entry[1] << 8));
            if (index < palette.size())
                colours[i] = RGB(palette[index].peRed, palette[index].peGreen, palette[index].peBlue);
        } else {
            colours[i] = RGB(entry[2], entry[1], entry[0]);
        }
    }
    return colours;
}

COLORREF pixel_at(const DibFormat& f, const std::vector<COLORREF>& colours, const BYTE* row, LONG x)
{
    DWORD index = 0;
    switch (f.bits) {
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
    case 8: index = row[x]; break;
    case 16: {
        WORD v = static_cast<WORD>(row[2 * x] | (row[2 * x + 1] << 8));
        auto scale = [](int five) { return static_cast<BYTE>((five << 3) | (five >> 2)); };
        return RGB(scale((v >> 10) & 31), scale((v >> 5) & 31), scale(v & 31));
    }
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
    return index < colours.size() ? colours[index] : 0;
}

// The bytes a packed DIB of this format needs: header, colour table and rows; 0 when they
// overflow or the format is too large.
size_t packed_dib_size(const void* header, const DibFormat& f)
{
    DWORD header_size = 0;
    std::memcpy(&header_size, header, sizeof header_size);
    if (f.width > kMaxPixels / f.height)
        return 0;
    const size_t stride = ((static_cast<size_t>(f.width) * f.bits + 31) / 32) * 4;
    return header_size + static_cast<size_t>(f.colours) * f.entry_size + stride * static_cast<size_t>(f.height);
}

}  // namespace

extern "C" {

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    DibFormat shape;
    if (!header || !read_format(header, &shape) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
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
        DibFormat source;
        if (!bits || !info || !read_format(info, &source)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<COLORREF> colours = colour_table(source, usage, dc);
        size_t stride = ((static_cast<size_t>(source.width) * source.bits + 31) / 32) * 4;
        LONG rows = source.height < shape.height ? source.height : shape.height;
        LONG columns = source.width < shape.width ? source.width : shape.width;
        for (LONG y = 0; y < rows; ++y) {
            // Bottom-up rows start with the lowest line of the picture.
            LONG stored = source.top_down ? y : source.height - 1 - y;
            const BYTE* row = static_cast<const BYTE*>(bits) + stride * static_cast<size_t>(stored);
            for (LONG x = 0; x < columns; ++x)
                bitmap->pixels[static_cast<size_t>(y) * shape.width + x] = pixel_at(source, colours, row, x);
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
    DibFormat f;
    DWORD header_size = 0;
    if (size >= sizeof header_size)
        std::memcpy(&header_size, bytes, sizeof header_size);
    // The header is read only once the resource is known to hold it.
    const size_t needed = header_size >= sizeof(BITMAPCOREHEADER) && header_size <= size && read_format(bytes, &f)
                              ? packed_dib_size(bytes, f)
                              : 0;
    if (needed == 0 || needed > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const BYTE* rows = bytes + header_size + static_cast<size_t>(f.colours) * f.entry_size;
    BITMAPINFOHEADER shape{};
    shape.biSize = sizeof shape;
    shape.biWidth = f.width;
    shape.biHeight = f.height;
    shape.biPlanes = 1;
    shape.biBitCount = 32;
    return CreateDIBitmap(nullptr, &shape, CBM_INIT, rows, reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS);
}

}  // extern "C"
