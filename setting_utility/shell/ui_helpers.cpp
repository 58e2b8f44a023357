// CFontHelper and CBitmapPainter.
#include "setting_utility/shell/ui_helpers.h"

#include <cstring>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/printer/printing.h"
#include "platform/ui/images.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"

namespace {

// Sets fonts on controls, fits controls to their text, and draws bitmap resources with magenta as
// the transparent colour. SetControlFont derives a font from the control's present one and can
// hand over to FitToText for the size. DrawBMP works on its own: it copies the packed bitmap,
// builds a one-bit mask from the magenta pixels and combines both with the target. The painter
// keeps a palette between draws, while fonts pass to the caller.
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

}  // namespace

// Returns a new CFont that the caller owns and must keep for as long as the control uses it, or
// null with the control's former font in place. Face and character set come from the current font,
// so a control without one is refused.
CFont* CFontHelper::SetControlFont(CWnd* control, BYTE underline, LONG height, LONG weight, BOOL fit_to_text)
{
    if (control == nullptr || control->m_hWnd == nullptr)
        return nullptr;
    auto* font = new CFont;
    LOGFONTW description{};
    HFONT current = control->GetFont();
    if (current == nullptr || GetObjectW(current, sizeof description, &description) == 0) {
        delete font;
        return nullptr;
    }
    description.lfUnderline = underline;
    description.lfHeight = height;
    description.lfWeight = weight;
    if (!font->CreateFontIndirect(&description)) {
        delete font;
        return nullptr;
    }
    control->SetFont(*font, TRUE);
    if (fit_to_text) {
        CString text;
        control->GetWindowText(text);
        // The new font is already set, because FitToText measures with the control's font. The 4
        // pixels leave some room above the bare text height.
        if (!FitToText(control, text, 0, 4)) {
            // The old font goes back before the new one is deleted, or the control would be left
            // with a dead handle.
            control->SetFont(current, TRUE);
            delete font;
            return nullptr;
        }
    }
    return font;
}

// Resizes without moving the control: a text of 120 by 16 pixels with extras 0 and 4 gives 120 by
// 20.
BOOL CFontHelper::FitToText(CWnd* control, const CString& text, int extra_width, int extra_height)
{
    if (control == nullptr || control->m_hWnd == nullptr)
        return FALSE;
    HFONT font = control->GetFont();
    HDC dc = control->GetDC();
    if (dc == nullptr || font == nullptr) {
        if (dc != nullptr)
            control->ReleaseDC(dc);
        return FALSE;
    }
    // A window's DC doesn't carry the control's font by itself, so it is selected for measuring
    // and taken out again before the release.
    HGDIOBJ before = SelectObject(dc, font);
    SIZE extent{};
    const BOOL measured = GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
    SelectObject(dc, before);
    control->ReleaseDC(dc);
    if (!measured)
        return FALSE;
    return control->SetWindowPos(nullptr, 0, 0, extent.cx + extra_width, extent.cy + extra_height,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CBitmapPainter::~CBitmapPainter()
{
    if (palette_ != nullptr)
        DeleteObject(palette_);
}

// Draws at x, y and leaves out trim_width columns at the right and trim_height rows at the bottom.
// The unnamed parameter is ignored. FALSE means that the resource was missing or too short, or
// that memory ran out, and nothing was drawn.
BOOL CBitmapPainter::DrawBMP(HDC dc, UINT bitmap_id, int x, int y, int, int trim_width, int trim_height)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(bitmap_id), RT_BITMAP);
    const void* locked = found != nullptr ? LockResource(LoadResource(module, found)) : nullptr;
    const DWORD size = found != nullptr ? SizeofResource(module, found) : 0;
    if (locked == nullptr || size < sizeof(BITMAPINFOHEADER))
        return FALSE;
    // A copy of the packed DIB in memory of its own.
    HGLOBAL copy = GlobalAlloc(GHND, size);
    auto* packed = static_cast<BYTE*>(GlobalLock(copy));
    if (packed == nullptr) {
        GlobalFree(copy);
        return FALSE;
    }
    std::memcpy(packed, locked, size);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(packed);
    // Zero in biClrUsed means the full table for up to 8 bits per pixel, so 8 bits give 256
    // entries. Deeper images then have none.
    DWORD colours = header->biClrUsed;
    if (colours == 0 && header->biBitCount <= 8)
        colours = 1u << header->biBitCount;
    const DWORD masks = header->biCompression == BI_BITFIELDS ? 3 : 0;
    // The pixels start behind this table: with a 40-byte header and 256 entries of 4 bytes, at
    // offset 40 + 1024 = 1064.
    const DWORD table_bytes = (colours + masks) * sizeof(RGBQUAD);
    if (header->biSize + table_bytes > size) {
        GlobalUnlock(copy);
        GlobalFree(copy);
        return FALSE;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(packed);
    const BYTE* bits = packed + header->biSize + table_bytes;

    HPALETTE previous_palette = nullptr;
    if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) && colours > 0) {
        // Built once, from the colour table of the bitmap at hand, and kept for later draws until
        // the destructor deletes it. Only palette devices come here.
        if (palette_ == nullptr) {
            // LOGPALETTE already contains one entry, so the buffer has room for one more than
            // needed.
            std::vector<BYTE> storage(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
            auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
            logical->palVersion = 0x300;
            logical->palNumEntries = static_cast<WORD>(colours);
            const auto* table = reinterpret_cast<const RGBQUAD*>(packed + header->biSize);
            for (DWORD i = 0; i < colours; ++i)
                logical->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
            palette_ = CreatePalette(logical);
        }
        if (palette_ != nullptr) {
            previous_palette = SelectPalette(dc, palette_, FALSE);
            RealizePalette(dc);
        }
    }
    HBITMAP image = CreateDIBitmap(dc, header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    // A negative height marks a top-down bitmap; the blits need the plain number of rows.
    const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const int width = header->biWidth - trim_width, shown_height = height - trim_height;

    HDC image_dc = CreateCompatibleDC(dc);
    HDC mask_dc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(header->biWidth, height, 1, 1, nullptr);
    HGDIOBJ image_before = SelectObject(image_dc, image);
    HGDIOBJ mask_before = SelectObject(mask_dc, mask);
    // The mask: white where the image is magenta, black elsewhere.
    PatBlt(mask_dc, 0, 0, header->biWidth, height, WHITENESS);
    SetBkColor(image_dc, kMagenta);
    // Copying colour to one bit turns pixels of the source's background colour into 1 and all
    // others into 0, hence the magenta background set just before.
    BitBlt(mask_dc, 0, 0, header->biWidth, height, image_dc, 0, 0, SRCAND);
    // The target keeps its pixels under the mask's white; the image's magenta becomes black.
    const COLORREF target_bk = SetBkColor(dc, kWhite), target_text = SetTextColor(dc, kBlack);
    // On the way back to colour, 1 takes the target's background colour and 0 its text colour.
    // With white and black set, AND keeps the target where the image is magenta and blackens the
    // rest.
    BitBlt(dc, x, y, width, shown_height, mask_dc, 0, 0, SRCAND);
    // The opposite colours for the image: its magenta pixels are ANDed with black and the others
    // with white, which keeps them.
    SetBkColor(image_dc, kBlack);
    SetTextColor(image_dc, kWhite);
    BitBlt(image_dc, 0, 0, header->biWidth, height, mask_dc, 0, 0, SRCAND);
    // At each pixel one side is now black, so OR joins image and target without mixing them.
    BitBlt(dc, x, y, width, shown_height, image_dc, 0, 0, SRCPAINT);
    SetBkColor(dc, target_bk);
    SetTextColor(dc, target_text);

    // Bitmaps must be out of their DCs before they can be deleted, so the former ones are selected
    // back first.
    SelectObject(mask_dc, mask_before);
    SelectObject(image_dc, image_before);
    DeleteObject(mask);
    DeleteObject(image);
    DeleteDC(mask_dc);
    DeleteDC(image_dc);
    // The palette belongs to the painter, so the caller's DC must not go on holding it.
    if (previous_palette != nullptr)
        SelectPalette(dc, previous_palette, FALSE);
    GlobalUnlock(copy);
    GlobalFree(copy);
    return TRUE;
}
