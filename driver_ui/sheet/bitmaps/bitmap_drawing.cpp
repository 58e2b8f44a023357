// Layers drawn opaque or through a magenta mask, and the backgrounds below them.
#include "driver_ui/sheet/bitmaps/bitmap_drawing.h"

#include <vector>

#include "driver_ui/sheet/sheet_services.h"
#include "platform/gdi/memory/memory.h"
#include "platform/gdi/printer/printing.h"
#include "platform/ui/images.h"
#include "platform/ui/window.h"

namespace {

// Paints a control's pictures with GDI raster operations. DrawBitmapLayersToWindow finds the
// client area and a DC and hands both to DrawBitmapLayers, which has PaintCtrlBackground fill the
// area when asked and then passes the layers in turn to DrawBitmapLayer. A transparent layer gets
// a mask from BuildTransparencyMask, made anew for every draw and deleted afterwards. GDI lets a
// bitmap be selected into only one memory DC at a time, so a DC is released before its bitmap is
// selected elsewhere, read as a DIB or deleted.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// GetObjectW returns the number of bytes it wrote, so a null handle or one that is no bitmap fails
// the size comparison and leaves *size untouched.
bool bitmap_size(HBITMAP bitmap, SIZE* size)
{
    BITMAP shape{};
    if (GetObjectW(bitmap, sizeof shape, &shape) != sizeof shape)
        return false;
    *size = SIZE{shape.bmWidth, shape.bmHeight};
    return true;
}

// A memory DC holding the bitmap; its previous bitmap in *previous.
HDC dc_with(HDC like, HBITMAP bitmap, HGDIOBJ* previous)
{
    HDC dc = CreateCompatibleDC(like);
    *previous = dc != nullptr ? SelectObject(dc, bitmap) : nullptr;
    // SelectObject gives null when the bitmap cannot be selected, for instance because another DC
    // still holds it. The DC is deleted here, so a caller sees either a usable pair or null.
    if (dc != nullptr && *previous == nullptr) {
        DeleteDC(dc);
        return nullptr;
    }
    return dc;
}

// Undoes dc_with. The old bitmap goes back first, because the caller's bitmap cannot be deleted
// while a DC holds it. A null DC is accepted, which lets callers release on every path.
void release_dc(HDC dc, HGDIOBJ previous)
{
    if (dc == nullptr)
        return;
    SelectObject(dc, previous);
    DeleteDC(dc);
}

// Every pixel of the 32-bit work picture that is not white made black: the mask of a display
// of 16 or 32 bits.
bool mask_non_white_pixels(HDC dc, HBITMAP work, SIZE size)
{
    BITMAPINFO info{};
    // The negative height asks for rows from the top down. At 32 bits a pixel the rows need no
    // padding, so width times height DWORDs hold the picture exactly.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> pixels(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
    if (GetDIBits(dc, work, 0, static_cast<UINT>(size.cy), pixels.data(), &info, DIB_RGB_COLORS) != size.cy)
        return false;
    // The top byte is no part of the colour and is masked off before the comparison: 0xFF00FFFF
    // becomes 0x00FFFF and turns black, while 0xFFFFFFFF counts as white.
    for (DWORD& p : pixels)
        p = (p & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
    return SetDIBits(dc, work, 0, static_cast<UINT>(size.cy), pixels.data(), &info, DIB_RGB_COLORS) == size.cy;
}

}  // namespace

HBITMAP BuildTransparencyMask(HDC dc, HBITMAP bitmap, SIZE size)
{
    if (bitmap == nullptr || size.cx <= 0 || size.cy <= 0)
        return nullptr;
    HBITMAP work = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
    HGDIOBJ work_previous = nullptr, picture_previous = nullptr;
    HDC work_dc = work != nullptr ? dc_with(dc, work, &work_previous) : nullptr;
    HDC picture_dc = work_dc != nullptr ? dc_with(dc, bitmap, &picture_previous) : nullptr;
    bool done = false;
    if (picture_dc != nullptr) {
        // Magenta inverted is green; green XOR the picture is white exactly where it is magenta.
        RECT all{0, 0, size.cx, size.cy};
        HBRUSH magenta = CreateSolidBrush(kTransparentColour);
        // Worked per channel: magenta (255, 0, 255) inverts to (0, 255, 0), and XOR with a magenta
        // pixel gives (255, 255, 255). A near miss such as (254, 0, 255) gives (254, 255, 255),
        // which is not white, so only exact magenta becomes transparent.
        done = magenta != nullptr && FillRect(work_dc, &all, magenta) &&
               PatBlt(work_dc, 0, 0, size.cx, size.cy, DSTINVERT) &&
               BitBlt(work_dc, 0, 0, size.cx, size.cy, picture_dc, 0, 0, SRCINVERT);
        DeleteObject(magenta);
    }
    // The caller's bitmap must leave this DC here, since DrawBitmapLayer selects the same bitmap
    // again once it has the mask.
    release_dc(picture_dc, picture_previous);
    HDC screen = GetDC(nullptr);
    const int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = nullptr;
    if (done && (depth == 16 || depth == 32)) {
        // GetDIBits and SetDIBits require a bitmap that is not selected into a DC. Clearing
        // work_dc also turns the common release further down into a no-op.
        release_dc(work_dc, work_previous);
        work_dc = nullptr;
        if (mask_non_white_pixels(dc, work, size)) {
            // The work bitmap itself becomes the mask and passes to the caller; the null in `work`
            // keeps the cleanup below from deleting it.
            mask = work;
            work = nullptr;
        }
    } else if (done) {
        // Other displays: a monochrome copy, white where the work picture is white.
        HBITMAP mono = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
        HGDIOBJ mono_previous = nullptr;
        HDC mono_dc = mono != nullptr ? dc_with(dc, mono, &mono_previous) : nullptr;
        // In a copy from colour to monochrome, GDI writes white for pixels equal to the source
        // DC's background colour and black for all others. The colour therefore has to be set
        // before the BitBlt.
        SetBkColor(work_dc, kWhite);
        if (mono_dc != nullptr && BitBlt(mono_dc, 0, 0, size.cx, size.cy, work_dc, 0, 0, SRCCOPY))
            mask = mono;
        release_dc(mono_dc, mono_previous);
        if (mask == nullptr && mono != nullptr)
            DeleteObject(mono);
    }
    release_dc(work_dc, work_previous);
    if (work != nullptr)
        DeleteObject(work);
    return mask;
}

BOOL DrawBitmapLayer(HDC dc, const BitmapLayer* layer, BOOL transparent)
{
    SIZE size{};
    // This also refuses the terminating layer of a list, whose bitmap is null.
    if (dc == nullptr || layer == nullptr || !bitmap_size(layer->bitmap, &size))
        return FALSE;
    if (!transparent) {
        HGDIOBJ previous = nullptr;
        HDC picture_dc = dc_with(dc, layer->bitmap, &previous);
        const BOOL done = picture_dc != nullptr &&
                          BitBlt(dc, layer->x, layer->y, size.cx, size.cy, picture_dc, 0, 0, SRCCOPY);
        release_dc(picture_dc, previous);
        return done;
    }
    HBITMAP mask = BuildTransparencyMask(dc, layer->bitmap, size);
    HGDIOBJ mask_previous = nullptr, picture_previous = nullptr;
    HDC mask_dc = mask != nullptr ? dc_with(dc, mask, &mask_previous) : nullptr;
    HDC picture_dc = mask_dc != nullptr ? dc_with(dc, layer->bitmap, &picture_previous) : nullptr;
    BOOL done = FALSE;
    if (picture_dc != nullptr) {
        // A monochrome mask reaches a colour DC as black (0) and white (1).
        const COLORREF text = SetTextColor(dc, 0);
        const COLORREF back = SetBkColor(dc, kWhite);
        // The destination cleared where the layer is opaque, the layer's magenta made black,
        // and the two added.
        done = BitBlt(dc, layer->x, layer->y, size.cx, size.cy, mask_dc, 0, 0, SRCAND) &&
               PatBlt(mask_dc, 0, 0, size.cx, size.cy, DSTINVERT) &&
               BitBlt(mask_dc, 0, 0, size.cx, size.cy, picture_dc, 0, 0, SRCAND) &&
               BitBlt(dc, layer->x, layer->y, size.cx, size.cy, mask_dc, 0, 0, SRCPAINT);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
    }
    release_dc(picture_dc, picture_previous);
    release_dc(mask_dc, mask_previous);
    if (mask != nullptr)
        DeleteObject(mask);
    return done;
}

void PaintCtrlBackground(HINSTANCE module, HWND control, HDC dc, const RECT* rect, COLORREF colour, HPALETTE)
{
    if (dc == nullptr || rect == nullptr)
        return;
    if (colour == kPatternBackground) {
        HBITMAP pattern = LoadBitmapW(module, MAKEINTRESOURCEW(kBackgroundPatternBitmap));
        HBRUSH brush = pattern != nullptr ? CreatePatternBrush(pattern) : nullptr;
        const bool filled = brush != nullptr && FillRect(dc, rect, brush);
        // The brush goes before its bitmap, and both before the result is looked at, so the
        // fallback path holds neither.
        DeleteObject(brush);
        DeleteObject(pattern);
        if (filled)
            return;
    } else if (colour == kCapturedBackground) {
        const BitmapEntry* entry = FindBitmapEntry(control);
        if (entry != nullptr && BitBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                                       entry->dc, 0, 0, SRCCOPY))
            return;
    }
    // Reached for every other colour, and also when the pattern cannot be loaded or the control
    // has no captured entry. The system owns this brush, so it is not deleted.
    FillRect(dc, rect, GetSysColorBrush(COLOR_BTNFACE));
}

WORD DrawBitmapLayers(HINSTANCE module, HWND control, HDC dc, const RECT* rect, const BitmapLayer* layers,
                      HPALETTE palette, BOOL composed, BOOL with_background, COLORREF colour)
{
    if (dc == nullptr || rect == nullptr || layers == nullptr)
        return PICTURE_BAD_ARGUMENT;
    const LONG width = rect->right - rect->left, height = rect->bottom - rect->top;
    HPALETTE previous_palette = palette != nullptr ? SelectPalette(dc, palette, FALSE) : nullptr;
    if (palette != nullptr)
        RealizePalette(dc);
    HDC target = dc;
    RECT area = *rect;
    POINT shift{0, 0};
    HBITMAP picture = nullptr;
    HGDIOBJ picture_previous = nullptr;
    bool ok = true;
    if (composed) {
        // An empty rectangle is refused here because CreateBitmap answers a zero size with a 1 by
        // 1 monochrome bitmap instead of failing.
        picture = width > 0 && height > 0 ? CreateBitmap(width, height, 1, 32, nullptr) : nullptr;
        target = picture != nullptr ? dc_with(dc, picture, &picture_previous) : nullptr;
        area = RECT{0, 0, width, height};
        // The memory picture starts at (0, 0), so the rectangle's corner is taken off each layer
        // and returns with the final copy. With rect->left 10, a layer at x 30 is drawn at 20 and
        // lands at 30.
        shift = POINT{rect->left, rect->top};
        ok = target != nullptr;
    }
    if (ok && with_background)
        PaintCtrlBackground(module, control, target, &area, colour, palette);
    // `ok` is tested before the next layer is read, so a failure ends the walk. The list needs its
    // null bitmap at the end, as no count is passed.
    for (const BitmapLayer* layer = layers; ok && layer->bitmap != nullptr; ++layer) {
        const BitmapLayer placed{layer->bitmap, layer->x - shift.x, layer->y - shift.y};
        ok = DrawBitmapLayer(target, &placed, composed) != FALSE;
    }
    if (composed && target != nullptr) {
        // What was composed reaches the control even when a layer failed.
        if (!BitBlt(dc, rect->left, rect->top, width, height, target, 0, 0, SRCCOPY))
            ok = false;
        release_dc(target, picture_previous);
    }
    if (picture != nullptr)
        DeleteObject(picture);
    // The caller's palette is selected again, so that the one used here is no longer held by the
    // DC and can be deleted by its owner.
    if (previous_palette != nullptr)
        SelectPalette(dc, previous_palette, FALSE);
    return ok ? PICTURE_OK : PICTURE_FAILED;
}

WORD DrawBitmapLayersToWindow(HINSTANCE module, HWND control, const BitmapLayer* layers, HPALETTE palette,
                              BOOL composed, BOOL with_background, COLORREF colour)
{
    RECT client{};
    if (control == nullptr || !GetClientRect(control, &client))
        return PICTURE_BAD_ARGUMENT;
    // A client area starts at (0, 0), so layer positions are used unshifted. A null DC is turned
    // into PICTURE_BAD_ARGUMENT by DrawBitmapLayers.
    HDC dc = GetDC(control);
    const WORD answer =
        DrawBitmapLayers(module, control, dc, &client, layers, palette, composed, with_background, colour);
    ReleaseDC(control, dc);
    return answer;
}
