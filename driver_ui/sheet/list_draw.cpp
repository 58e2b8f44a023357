// The default drawing of an owner-drawn list's entry, and icons in right-to-left layouts.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/dialog.h"
#include "platform/ui/images.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui.h"

namespace {

// Paints one entry of an owner-drawn list in a fixed order: background, state icon or swatch, hook
// icon, then text. The entry's item data is an icon handle or a colour, depending on the list's
// flags, and those flags also fix where the text starts. Icons go through DrawIconForLayout, which
// on a right-to-left DC draws a temporary mirrored copy and falls back to the icon itself when no
// copy can be made. The DC belongs to the caller, so its text colours are put back at the end.
constexpr int kIconMaskSide = 32;
constexpr int kMaskRowBytes = 4;
// Text offsets from the entry's left edge, before scaling to the device: 4 plain, 20 beside an
// icon or swatch, and 27 more with a hook icon, so 31 or 47.
constexpr int kTextWithIcon = 20;
constexpr int kTextPlain = 4;
constexpr int kTextAfterHookIcon = 27;
constexpr int kHookIconShiftX = 16;
constexpr int kHookIconShiftY = 6;
constexpr int kAxisX = 88;  // LOGPIXELSX
constexpr int kAxisY = 90;

// Bit 0 trades places with bit 7 and so on: 0x01 becomes 0x80 and 0x06 becomes 0x60.
BYTE reversed_bits(BYTE b)
{
    BYTE r = 0;
    for (int i = 0; i < 8; ++i)
        if ((b & (1 << i)) != 0)
            r = static_cast<BYTE>(r | (0x80 >> i));
    return r;
}

// The transparent columns at the right of a 32 x 32 mask.
int transparent_columns(const BYTE mask[kIconMaskSide * kMaskRowBytes])
{
    // A set mask bit is transparent. The result stays 16 only if all opaque pixels lie in the top
    // left 16 x 16, is 8 if they fit in the top left 24 x 24, and is 0 otherwise. Being a multiple
    // of 8, it lets the mask be moved by whole bytes.
    int a = 16;
    for (int row = 0; row < kIconMaskSide; ++row) {
        const BYTE* b = mask + row * kMaskRowBytes;
        const bool first_three = b[0] != 0xFF || b[1] != 0xFF || b[2] != 0xFF;
        if (row < 16 && b[2] != 0xFF)
            a = 8;
        if (row >= 16 && row < 24 && first_three)
            a = 8;
        if ((row >= 24 && first_three) || b[3] != 0xFF)
            return 0;
    }
    return a;
}

// A summary entry that joins its label and its value with a tab.
bool joins_with_tab(const ListDesc* desc)
{
    constexpr BYTE both = LIST_ENTRY_LABEL | LIST_ENTRY_VALUE;
    return desc->mode == LIST_MODE_SUMMARY && (desc->entry_flags & both) == both;
}

std::u16string entry_text(HWND list, int mode, UINT item)
{
    const UINT get_length = mode == COMBO_BOX ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT get_text = mode == COMBO_BOX ? CB_GETLBTEXT : LB_GETTEXT;
    const LRESULT length = SendMessageW(list, get_length, item, 0);
    if (length < 0)
        return {};
    // The reported length may exceed the real one, so the buffer is sized by it, with room for the
    // terminator, and then cut at the first null.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(list, get_text, item, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::char_traits<WCHAR>::length(text.c_str()));
    return text;
}

}  // namespace

HICON MirrorIcon(HICON icon)
{
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info))
        return nullptr;
    HICON mirrored = nullptr;
    BITMAP mask_shape{};
    // GetIconInfo hands over copies of both bitmaps, which are deleted at the end on each path. An
    // icon without a colour bitmap isn't mirrored.
    if (info.hbmMask != nullptr && info.hbmColor != nullptr &&
        GetObjectW(info.hbmMask, sizeof mask_shape, &mask_shape) == sizeof mask_shape &&
        mask_shape.bmWidth == kIconMaskSide && mask_shape.bmHeight == kIconMaskSide && mask_shape.bmBitsPixel == 1 &&
        mask_shape.bmPlanes == 1) {
        BYTE mask[kIconMaskSide * kMaskRowBytes];
        if (GetBitmapBits(info.hbmMask, sizeof mask, mask) == sizeof mask) {
            const int a = transparent_columns(mask);
            // Only the used part is flipped, so a small picture stays at the left of its 32
            // columns. With 16 empty columns two bytes are used: byte 0 lands in byte 1 with its
            // bits reversed, and pixel 0 moves to pixel 15. The rest of the new mask stays 0xFF,
            // which is transparent.
            const int used_bytes = kMaskRowBytes - a / 8;
            BYTE new_mask[kIconMaskSide * kMaskRowBytes];
            std::memset(new_mask, 0xFF, sizeof new_mask);
            for (int row = 0; row < kIconMaskSide; ++row)
                for (int k = 0; k < used_bytes; ++k)
                    new_mask[row * kMaskRowBytes + used_bytes - 1 - k] = reversed_bits(mask[row * kMaskRowBytes + k]);
            BITMAPINFO dib{};
            dib.bmiHeader.biSize = sizeof dib.bmiHeader;
            dib.bmiHeader.biWidth = kIconMaskSide;
            dib.bmiHeader.biHeight = -kIconMaskSide;  // top-down, as the mask's rows
            dib.bmiHeader.biPlanes = 1;
            dib.bmiHeader.biBitCount = 32;
            dib.bmiHeader.biCompression = BI_RGB;
            std::vector<DWORD> colour(kIconMaskSide * kIconMaskSide), moved(kIconMaskSide * kIconMaskSide, 0);
            HDC dc = CreateCompatibleDC(nullptr);
            const int rows = dc != nullptr ? GetDIBits(dc, info.hbmColor, 0, kIconMaskSide, colour.data(), &dib,
                                                       DIB_RGB_COLORS)
                                           : 0;
            if (dc != nullptr)
                DeleteDC(dc);
            if (rows == kIconMaskSide) {
                // The colours must move exactly as the mask does: column j goes to 31 - a - j, so
                // with a = 16 column 0 goes to 15. Columns beyond the used part stay 0, which
                // under a set mask bit leaves the background unchanged.
                for (int row = 0; row < kIconMaskSide; ++row)
                    for (int j = 0; j < kIconMaskSide - a; ++j)
                        moved[row * kIconMaskSide + (kIconMaskSide - 1 - a - j)] = colour[row * kIconMaskSide + j];
                HBITMAP new_mask_bitmap = CreateBitmap(kIconMaskSide, kIconMaskSide, 1, 1, new_mask);
                HBITMAP new_colour = CreateBitmap(kIconMaskSide, kIconMaskSide, 1, 32, moved.data());
                if (new_mask_bitmap != nullptr && new_colour != nullptr) {
                    ICONINFO made{TRUE, 0, 0, new_mask_bitmap, new_colour};
                    // CreateIconIndirect copies both bitmaps, so they are deleted afterwards
                    // whether or not it succeeds.
                    mirrored = CreateIconIndirect(&made);
                }
                if (new_mask_bitmap != nullptr)
                    DeleteObject(new_mask_bitmap);
                if (new_colour != nullptr)
                    DeleteObject(new_colour);
            }
        }
    }
    if (info.hbmMask != nullptr)
        DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr)
        DeleteObject(info.hbmColor);
    return mirrored;
}

void DrawIconForLayout(HDC dc, int x, int y, HICON icon)
{
    if (dc == nullptr || icon == nullptr)
        return;
    HICON mirrored = (GetLayout(dc) & LAYOUT_RTL) != 0 ? MirrorIcon(icon) : nullptr;
    // Zero sizes without DI_DEFAULTSIZE draw the icon at its own size. Only the mirrored copy is
    // destroyed here; the given icon stays the caller's.
    DrawIconEx(dc, x, y, mirrored != nullptr ? mirrored : icon, 0, 0, 0, nullptr, DI_NORMAL);
    if (mirrored != nullptr)
        DestroyIcon(mirrored);
}

int ValueIconDraw(int, const OptionItem* option, void*, void*)
{
    if (option == nullptr)
        return 0;
    // Only the low 16 bits of the value are compared. A result of 0 tells DrawListItem to draw no
    // icon.
    switch (static_cast<WORD>(option->value)) {
    case 0x0102: return 2425;
    case 0x0202: return 2379;
    case 0x0303: return 2380;
    case 0x0404: return 2381;
    default: return 0;
    }
}

LONG_PTR DrawListItem(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, const DRAWITEMSTRUCT* item,
                      int mode, ListTextDraw draw, const WCHAR* text, ULONG_PTR item_data)
{
    // An itemID of -1 means there is no entry to paint, and an action that only moves the focus is
    // not drawn.
    if (context == nullptr || ctrl == nullptr || desc == nullptr || item == nullptr || item->itemID == UINT(-1) ||
        (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0)
        return FALSE;
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    COLORREF fore = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
    // Disabled is tested first, so an entry that is both disabled and selected looks disabled.
    if ((item->itemState & ODS_DISABLED) != 0) {
        fore = GetSysColor(COLOR_GRAYTEXT);
        back = GetSysColor(mode == COMBO_BOX ? COLOR_BTNFACE : COLOR_WINDOW);
    } else if ((item->itemState & ODS_SELECTED) != 0) {
        fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = GetSysColor(COLOR_HIGHLIGHT);
    }
    HBRUSH fill = CreateSolidBrush(back);
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    const COLORREF old_fore = SetTextColor(dc, fore), old_back = SetBkColor(dc, back);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int font_height = metrics.tmHeight > 0 ? metrics.tmHeight : r.bottom - r.top;
    const WORD flags = desc->flags;
    // The item data is read as an icon here and as a colour for swatches. A null icon is skipped,
    // but a swatch takes 0 as well, since that is black.
    if ((flags & LIST_AVAILABILITY) != 0 && item_data != 0) {
        const int down = (flags & LIST_ICON_HOOK) != 0 ? ScaleToDevicePixels(dc, kHookIconShiftY, kAxisY) : 0;
        DrawIconForLayout(dc, r.left, r.top + down, reinterpret_cast<HICON>(item_data));
    } else if ((flags & LIST_CHECK_BOXES) != 0 && item_data != 0) {
        DrawIconForLayout(dc, r.left, r.top, reinterpret_cast<HICON>(item_data));
    } else if ((flags & LIST_SWATCHES) != 0) {
        const int top = r.top + (r.bottom - r.top - font_height) / 2;
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HBRUSH swatch = CreateSolidBrush(static_cast<COLORREF>(item_data));
        HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, swatch);
        Rectangle(dc, r.left, top, r.left + font_height, top + font_height);
        // The old objects go back first, because a pen or brush can't be properly deleted while it
        // is selected in a DC.
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
        DeleteObject(swatch);
    }
    HWND list = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
    // This text is also the key by which the icon hook's option is found, so a given text must be
    // the option's name for a hook icon to appear.
    const std::u16string own = text != nullptr ? std::u16string(text) : entry_text(list, mode, item->itemID);
    if ((flags & LIST_ICON_HOOK) != 0 && desc->icon_hook != nullptr) {
        const int left = r.left + ((flags & LIST_AVAILABILITY) != 0 ? ScaleToDevicePixels(dc, kHookIconShiftX, kAxisX) : 0);
        const int top = r.top + ScaleToDevicePixels(dc, 1, kAxisY);
        const OptionList* options = GetCtrlCurOptionList(MsgCtxGetWindow(context), ctrl);
        const LONG index = OptionList_FindName(options, own.c_str());
        const OptionItem* option = index >= 0 ? OptionList_GetItem(options, index) : nullptr;
        const int icon_id = option != nullptr ? desc->icon_hook(ctrl->ctrl_id, option, MsgCtxGetDevmode(context),
                                                                MsgCtxGetSettingsBlock(context))
                                              : 0;
        HICON icon = icon_id != 0 ? LoadIconW(GetResourceInstance(), MAKEINTRESOURCEW(icon_id)) : nullptr;
        if (icon != nullptr) {
            DrawIconForLayout(dc, left, top, icon);
            DestroyIcon(icon);
        }
    }
    // The flags decide the indent, not whether an icon was drawn, so texts stay aligned when an
    // entry has no picture.
    int x = (flags & (LIST_AVAILABILITY | LIST_CHECK_BOXES | LIST_SWATCHES)) != 0 ? kTextWithIcon : kTextPlain;
    if ((flags & LIST_ICON_HOOK) != 0)
        x += kTextAfterHookIcon;
    x = r.left + ScaleToDevicePixels(dc, x, kAxisX);
    const int y = r.top + (r.bottom - r.top - font_height) / 2;
    if (draw != nullptr) {
        draw(context, ctrl, item, mode, x, y);
    } else if (own.find(u'\t') != std::u16string::npos && joins_with_tab(desc)) {
        // A summary entry's value starts at the list's tab stop, as the list was told.
        RECT stop{desc->tab_stop, 0, 0, 0};
        MapDialogRect(MsgCtxGetWindow(context), &stop);
        // The stop is counted from the entry's left edge, given as the tab origin, and not from x,
        // so values line up however far the labels are indented.
        const INT at = stop.left;
        TabbedTextOutW(dc, x, y, own.c_str(), static_cast<int>(own.size()), 1, &at, r.left);
    } else {
        TextOutW(dc, x, y, own.c_str(), static_cast<int>(own.size()));
    }
    SetTextColor(dc, old_fore);
    SetBkColor(dc, old_back);
    return TRUE;
}
