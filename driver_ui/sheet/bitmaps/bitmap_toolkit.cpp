// Resource bitmaps, packed DIBs, palettes, layer lists and mirrored copies.
#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_ui/common/dib_format.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/images.h"

namespace {

// Turns packed DIBs into display bitmaps and wraps them in layer lists. The two list loaders for
// controls end in LoadResourceBitmap, which finds the picture in the module; LoadModelInfoBitmap
// takes its bytes from the model data and goes through CreateBitmapFromDib. Both routes check the
// bytes with packed_layout before make_bitmap or LoadBitmapW builds anything, and one_layer then
// takes over the bitmap. The palette travels as an in-out pointer: the first 8-bit picture fills
// it, later ones reuse it, and it stays with the caller even when a bitmap fails.
// FreeGdiObjectArray releases a list but not that palette.
constexpr WORD kPaletteVersion = 0x300;

// The layout of a packed picture whose 40-byte header, colour table and rows lie inside its
// `size` bytes; false for any other.
bool packed_layout(const void* packed, DWORD size, DibLayout* layout)
{
    // The size is tested before DibDescribe gets to read the header. Headers of another length,
    // such as the longer V4 and V5 forms, are refused.
    if (packed == nullptr || size < sizeof(BITMAPINFOHEADER) || !DibDescribe(packed, layout) ||
        layout->header_bytes != sizeof(BITMAPINFOHEADER))
        return false;
    // The sum is made in 64 bits so that large sizes cannot wrap round to a small one. With a
    // 40-byte header, a 1024-byte table and 10000 bytes of rows, 11064 bytes are needed: 11063
    // fails, and extra bytes at the end are allowed.
    const ULONGLONG needed = static_cast<ULONGLONG>(layout->header_bytes) + layout->table_bytes + layout->image_bytes;
    return needed <= size;
}

// 8-bit pictures go through a palette: biClrUsed 256, or 0 with 8 bits a pixel.
bool is_palette_picture(const BITMAPINFOHEADER* header)
{
    // An 8-bit picture that states another count, say biClrUsed 16, answers false and is made
    // without a palette.
    return header->biClrUsed == 256 || (header->biClrUsed == 0 && header->biBitCount == 8);
}

// Valid only after packed_layout accepted the same picture, since nothing is checked here.
const BYTE* bits_of(const void* packed, const DibLayout& layout)
{
    return static_cast<const BYTE*>(packed) + layout.header_bytes + layout.table_bytes;
}

// A list of one layer at (0, 0) holding the bitmap, or null (the bitmap is then deleted).
BitmapLayer* one_layer(HBITMAP bitmap)
{
    // GPTR memory is zeroed, so the second element is already the null terminator and the first
    // already sits at (0, 0).
    auto* layers = static_cast<BitmapLayer*>(GlobalAlloc(GPTR, 2 * sizeof(BitmapLayer)));
    if (layers == nullptr) {
        DeleteObject(bitmap);
        return nullptr;
    }
    layers[0].bitmap = bitmap;
    return layers;
}

// The picture of a packed DIB whose layout was checked: through the palette for 8 bits.
WORD make_bitmap(HWND window, const void* packed, const DibLayout& layout, HPALETTE* palette, HBITMAP* bitmap)
{
    const auto* header = static_cast<const BITMAPINFOHEADER*>(packed);
    if (is_palette_picture(header)) {
        // An existing palette is kept, so that all layers of one picture refer to the same
        // colours. One made here is left in *palette for the caller to delete, whatever becomes of
        // the bitmap.
        if (*palette == nullptr)
            *palette = CreateDibPalette(header);
        if (*palette == nullptr)
            return PICTURE_NO_MEMORY;
        *bitmap = CreatePaletteBitmap(window, header, packed, *palette);
    } else {
        // The screen DC only tells CreateDIBitmap which format to make; CBM_INIT has the bits
        // copied in, so the packed data is not needed afterwards.
        HDC screen = GetDC(nullptr);
        *bitmap = CreateDIBitmap(screen, header, CBM_INIT, bits_of(packed, layout),
                                 static_cast<const BITMAPINFO*>(packed), DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
    }
    return *bitmap != nullptr ? PICTURE_OK : PICTURE_FAILED;
}

}  // namespace

void FreeGdiObjectArray(BitmapLayer* layers)
{
    if (layers == nullptr)
        return;
    // The walk stops at the first null bitmap, so a list with a gap would lose the bitmaps behind
    // it. None of them may still be selected into a DC.
    for (BitmapLayer* layer = layers; layer->bitmap != nullptr; ++layer)
        DeleteObject(layer->bitmap);
    GlobalFree(layers);
}

const BITMAPINFOHEADER* FindBitmapResource(HINSTANCE module, int id, HGLOBAL* handle, DWORD* size)
{
    // Both outputs are optional and cleared first, so every failure leaves them null and 0.
    if (handle != nullptr)
        *handle = nullptr;
    if (size != nullptr)
        *size = 0;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* packed = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (packed == nullptr)
        return nullptr;
    if (handle != nullptr)
        *handle = loaded;
    if (size != nullptr)
        *size = SizeofResource(module, found);
    // A bitmap resource has no file header and begins directly with its BITMAPINFOHEADER. The
    // pointer leads into the module's own read-only memory: it must not be written or freed, and
    // ends with the module.
    return static_cast<const BITMAPINFOHEADER*>(packed);
}

void FreeBitmapResource(HGLOBAL)
{
    // Resources stay loaded with their module.
}

HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header)
{
    if (header == nullptr || header->biBitCount > 8)
        return nullptr;
    // A biClrUsed of 0 means the full table for the depth: 16 colours at 4 bits, 256 at 8 bits.
    // The caller must make sure the table really follows the header, as no size is passed in.
    const DWORD count = header->biClrUsed != 0 ? header->biClrUsed : 1u << header->biBitCount;
    if (count == 0 || count > 256)
        return nullptr;
    auto* palette = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY)));
    if (palette == nullptr)
        return nullptr;
    palette->palVersion = kPaletteVersion;
    palette->palNumEntries = static_cast<WORD>(count);
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the channels are copied by name and
    // not as a block.
    for (DWORD i = 0; i < count; ++i)
        palette->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    HPALETTE made = CreatePalette(palette);
    std::free(palette);
    return made;
}

HBITMAP CreatePaletteBitmap(HWND window, const BITMAPINFOHEADER* header, const void* packed, HPALETTE palette)
{
    if (header == nullptr || packed == nullptr || palette == nullptr)
        return nullptr;
    // A negative height marks a picture stored from the top down. The bitmap and the line count
    // need the positive value, while SetDIBits still reads the sign from the header.
    const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const DWORD colours = header->biClrUsed != 0 ? header->biClrUsed : 1u << header->biBitCount;
    // A full 8-bit table puts the bits at 40 + 256 * 4 = 1064. The shift above suits pictures of
    // at most 8 bits, which must be checked before the call.
    const BYTE* bits = static_cast<const BYTE*>(packed) + header->biSize + colours * sizeof(RGBQUAD);
    HDC window_dc = GetDC(window);
    HDC memory = window_dc != nullptr ? CreateCompatibleDC(window_dc) : nullptr;
    HBITMAP bitmap = nullptr;
    if (memory != nullptr) {
        HPALETTE previous = SelectPalette(memory, palette, FALSE);
        RealizePalette(memory);
        // Made from the window's DC on purpose: a new memory DC holds a 1 by 1 monochrome bitmap,
        // and a bitmap compatible with it would be monochrome too.
        bitmap = CreateCompatibleBitmap(window_dc, header->biWidth, height);
        // SetDIBits translates the colours through the palette realized in `memory`, and wants the
        // bitmap unselected, as it is here. Fewer lines than asked count as failure, so no
        // half-filled picture is returned.
        if (bitmap != nullptr &&
            SetDIBits(memory, bitmap, 0, static_cast<UINT>(height), bits, reinterpret_cast<const BITMAPINFO*>(header),
                      DIB_RGB_COLORS) != height) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
        // Deselecting the palette before the DC goes leaves its owner free to delete it.
        if (previous != nullptr)
            SelectPalette(memory, previous, FALSE);
        DeleteDC(memory);
    }
    if (window_dc != nullptr)
        ReleaseDC(window, window_dc);
    return bitmap;
}

WORD LoadResourceBitmap(HINSTANCE module, HWND window, int id, HPALETTE* palette, HBITMAP* bitmap)
{
    if (palette == nullptr || bitmap == nullptr)
        return PICTURE_FAILED;
    *bitmap = nullptr;
    HGLOBAL handle = nullptr;
    DWORD size = 0;
    const BITMAPINFOHEADER* header = FindBitmapResource(module, id, &handle, &size);
    if (header == nullptr)
        return PICTURE_NO_RESOURCE;
    DibLayout layout;
    WORD answer = PICTURE_FAILED;
    // LoadBitmapW reads the resource again by itself; for those pictures the header serves only
    // this check and the choice of route.
    if (packed_layout(header, size, &layout)) {
        if (is_palette_picture(header)) {
            answer = make_bitmap(window, header, layout, palette, bitmap);
        } else {
            *bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
            answer = *bitmap != nullptr ? PICTURE_OK : PICTURE_FAILED;
        }
    }
    FreeBitmapResource(handle);
    return answer;
}

WORD CreateBitmapFromDib(HINSTANCE, HWND window, const void* packed, DWORD size, HPALETTE* palette, HBITMAP* bitmap)
{
    if (palette == nullptr || bitmap == nullptr)
        return PICTURE_FAILED;
    *bitmap = nullptr;
    DibLayout layout;
    if (!packed_layout(packed, size, &layout))
        return PICTURE_FAILED;
    return make_bitmap(window, packed, layout, palette, bitmap);
}

WORD LoadCtrlBitmap(HINSTANCE module, HWND page, int ctrl_id, int bitmap_id, BitmapLayer** layers,
                    HPALETTE* palette)
{
    if (layers == nullptr)
        return PICTURE_FAILED;
    *layers = nullptr;
    HWND control = GetDlgItem(page, ctrl_id);
    if (control == nullptr || bitmap_id == 0)
        return PICTURE_FAILED;
    HBITMAP bitmap = nullptr;
    const WORD answer = LoadResourceBitmap(module, control, bitmap_id, palette, &bitmap);
    // A missing resource is reported as PICTURE_FAILED, because PICTURE_NO_RESOURCE tells the
    // painter that some layers were made, and here there is no list at all.
    if (answer != PICTURE_OK)
        return answer == PICTURE_NO_MEMORY ? PICTURE_NO_MEMORY : PICTURE_FAILED;
    *layers = one_layer(bitmap);
    return *layers != nullptr ? PICTURE_OK : PICTURE_NO_MEMORY;
}

WORD LoadTabCtrlBitmap(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    int tab_id = kNoCtrlTable;
    // SendMessageW returns only after the page has handled the message, so it can write straight
    // into the local. The preset value survives when the page does not answer.
    SendMessageW(page, UIM_GETTABID, 0, reinterpret_cast<LPARAM>(&tab_id));
    if (tab_id == kNoCtrlTable)
        return PICTURE_FAILED;
    const CtrlInfo* ctrl = FindCtrlInfo(page, tab_id, ctrl_id);
    // The kind is tested before the cast, since the descriptor has the type BitmapCtrlDesc only
    // for controls of that kind.
    const auto* desc = ctrl != nullptr && ctrl->kind == CTRL_KIND_BITMAP
                           ? static_cast<const BitmapCtrlDesc*>(ctrl->descriptor)
                           : nullptr;
    if (desc == nullptr)
        return PICTURE_FAILED;
    return LoadCtrlBitmap(module, page, ctrl_id, static_cast<int>(desc->bitmap_id), layers, palette);
}

WORD LoadModelInfoBitmap(HINSTANCE module, HWND ctrl, const SheetState* state, WORD info_item, BitmapLayer** layers,
                         HPALETTE* palette)
{
    if (layers == nullptr)
        return PICTURE_FAILED;
    *layers = nullptr;
    if (state == nullptr || state->model == nullptr)
        return PICTURE_FAILED;
    DWORD size = 0;
    BYTE* packed = ddd_GetInfoText(&state->model->primary, &state->model->base, info_item, nullptr, nullptr,
                                   &size);
    if (packed == nullptr)
        return PICTURE_FAILED;
    HBITMAP bitmap = nullptr;
    const WORD answer = CreateBitmapFromDib(module, ctrl, packed, size, palette, &bitmap);
    // The bitmap holds its own copy of the pixels, so the buffer is freed at once, before the
    // result is examined and on both outcomes.
    std::free(packed);
    if (answer != PICTURE_OK)
        return answer;
    *layers = one_layer(bitmap);
    return *layers != nullptr ? PICTURE_OK : PICTURE_NO_MEMORY;
}

// The source bitmap stays with the caller and must not be selected into another DC during the
// call; the copy is a second bitmap to delete.
HBITMAP MirrorBitmap(HBITMAP bitmap)
{
    BITMAP shape{};
    if (GetObjectW(bitmap, sizeof shape, &shape) != sizeof shape)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP mirrored = CreateCompatibleBitmap(screen, shape.bmWidth, shape.bmHeight);
    ReleaseDC(nullptr, screen);
    bool done = false;
    if (from != nullptr && to != nullptr && mirrored != nullptr) {
        HGDIOBJ old_from = SelectObject(from, bitmap);
        HGDIOBJ old_to = SelectObject(to, mirrored);
        // Drawn into a right-to-left DC, the picture lands mirrored.
        done = old_from != nullptr && old_to != nullptr && SetLayout(to, LAYOUT_RTL) != GDI_ERROR &&
               BitBlt(to, 0, 0, shape.bmWidth, shape.bmHeight, from, 0, 0, SRCCOPY);
        if (old_from != nullptr)
            SelectObject(from, old_from);
        if (old_to != nullptr)
            SelectObject(to, old_to);
    }
    DeleteDC(from);
    DeleteDC(to);
    // Deleted only now, after the bitmap has been deselected and its DC removed.
    if (!done && mirrored != nullptr) {
        DeleteObject(mirrored);
        mirrored = nullptr;
    }
    return mirrored;
}
