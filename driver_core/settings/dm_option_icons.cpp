// Icons of option-list items from the packed DIBs of the model data, with their palettes.
#include <cstddef>
#include <cstring>
#include <vector>

#include "driver_core/settings/dm_option_list.h"
#include "platform/gdi/gdi.h"

namespace {

// What a packed icon DIB holds: the colour image of half the stored height, then its mask.
struct IconDib {
    DWORD header_size = 0;
    LONG width = 0;
    LONG height = 0;  // of the icon, half the stored height
    WORD bits = 0;
    DWORD colours = 0;        // colours of the image's table
    DWORD table_entries = 0;  // entries stored before the image (an optional table above 8 bits)
    DWORD entry_size = 4;
    DWORD image_bytes = 0;
    DWORD mask_bytes = 0;
};

DWORD row_bytes(LONG width, WORD bits)
{
    return static_cast<DWORD>(((static_cast<ULONGLONG>(width) * bits + 31) / 32) * 4);
}

// Reads the header and checks that the table, the image and the mask lie inside the blob.
bool read_icon_dib(const BYTE* dib, DWORD size, IconDib* d)
{
    if (!dib || size < sizeof(BITMAPCOREHEADER))
        return false;
    std::memcpy(&d->header_size, dib, sizeof d->header_size);
    LONG stored_height = 0;
    DWORD compression = BI_RGB;
    if (d->header_size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, dib, sizeof core);
        d->width = core.bcWidth;
        stored_height = core.bcHeight;
        d->bits = core.bcBitCount;
        d->entry_size = 3;
        d->colours = d->bits <= 8 ? 1u << d->bits : 0;
        d->table_entries = d->colours;
    } else if (d->header_size >= sizeof(BITMAPINFOHEADER) && d->header_size <= size) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, dib, sizeof info);
        d->width = info.biWidth;
        stored_height = info.biHeight;
        d->bits = info.biBitCount;
        compression = info.biCompression;
        d->colours = d->bits <= 8 ? (info.biClrUsed && info.biClrUsed < (1u << d->bits) ? info.biClrUsed : 1u << d->bits)
                                  : 0;
        d->table_entries = d->bits <= 8 ? d->colours : info.biClrUsed;
    } else {
        return false;
    }
    d->height = stored_height / 2;
    bool depth = d->bits == 1 || d->bits == 4 || d->bits == 8 || d->bits == 16 || d->bits == 24 || d->bits == 32;
    if (!depth || compression != BI_RGB || d->width <= 0 || d->width > 256 || d->height <= 0 || d->height > 256)
        return false;
    d->image_bytes = row_bytes(d->width, d->bits) * static_cast<DWORD>(d->height);
    d->mask_bytes = row_bytes(d->width, 1) * static_cast<DWORD>(d->height);
    ULONGLONG needed =
        ULONGLONG{d->header_size} + ULONGLONG{d->table_entries} * d->entry_size + d->image_bytes + d->mask_bytes;
    return needed <= size;
}

// The logical palette of a 256-colour image, from its colour table.
HPALETTE palette_of(const BYTE* table, const IconDib& d)
{
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + d.colours * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(d.colours);
    for (DWORD i = 0; i < d.colours; ++i) {
        const BYTE* entry = table + i * d.entry_size;
        log->palPalEntry[i] = {entry[2], entry[1], entry[0], 0};
    }
    return CreatePalette(log);
}

}  // namespace

bool CreateIconFromDib(HINSTANCE, const BYTE* dib, DWORD size, HICON* out_icon, HPALETTE* out_palette)
{
    if (out_icon)
        *out_icon = nullptr;
    if (out_palette)
        *out_palette = nullptr;
    IconDib d;
    if (!out_icon || !read_icon_dib(dib, size, &d))
        return false;
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return false;
    const BYTE* table = dib + d.header_size;
    const BYTE* image = table + d.table_entries * d.entry_size;
    const BYTE* mask_rows = image + d.image_bytes;

    HPALETTE palette = nullptr;
    HPALETTE previous = nullptr;
    if (d.bits == 8) {
        palette = palette_of(table, d);
        if (palette) {
            previous = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
    }

    // The colour image: the stored header and table with the icon's own height.
    std::vector<BYTE> header(dib, image);
    if (d.header_size == sizeof(BITMAPCOREHEADER)) {
        WORD height = static_cast<WORD>(d.height);
        std::memcpy(header.data() + offsetof(BITMAPCOREHEADER, bcHeight), &height, sizeof height);
    } else {
        LONG height = d.height;
        std::memcpy(header.data() + offsetof(BITMAPINFOHEADER, biHeight), &height, sizeof height);
    }
    // The mask: one bit a pixel, rows bottom-up like the image.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } mask_info{{sizeof(BITMAPINFOHEADER), d.width, d.height, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
                {{0, 0, 0, 0}, {255, 255, 255, 0}}};

    // A core header is read through BITMAPINFOHEADER's first field only, by its size.
    auto* colour_header = reinterpret_cast<const BITMAPINFOHEADER*>(header.data());
    HBITMAP colour = CreateDIBitmap(dc, colour_header, CBM_INIT, image,
                                    reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS);
    HBITMAP mask = CreateDIBitmap(dc, &mask_info.header, CBM_INIT, mask_rows,
                                  reinterpret_cast<const BITMAPINFO*>(&mask_info), DIB_RGB_COLORS);
    HICON icon = nullptr;
    if (colour && mask) {
        ICONINFO info{TRUE, 0, 0, mask, colour};
        icon = CreateIconIndirect(&info);
    }
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    if (previous)
        SelectPalette(dc, previous, FALSE);
    DeleteDC(dc);
    if (!icon) {
        if (palette)
            DeleteObject(palette);
        return false;
    }
    *out_icon = icon;
    if (out_palette)
        *out_palette = palette;
    else if (palette)
        DeleteObject(palette);
    return true;
}
