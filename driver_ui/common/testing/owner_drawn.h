// An entry of an owner-drawn list box or combo box as its owner draws it: sent WM_DRAWITEM
// with a memory DC in the list's font, the entry's data and the given state, and read back
// pixel by pixel, so a test sees where the owner put its ink.
#pragma once

#include <vector>

#include "platform/gdi/memory/memory.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui.h"

namespace owner_drawn {

struct Entry {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // row by row

    COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Pixels of columns [from, to) that are not the paper colour.
    int inked(int from, int to, COLORREF paper) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = from; x < to && x < width; ++x)
                n += at(x, y) != paper ? 1 : 0;
        return n;
    }
};

// type is ODT_LISTBOX or ODT_COMBOBOX; the entry is drawn over width x height pixels.
inline Entry draw_entry(HWND owner, HWND list, UINT type, UINT index, UINT state, int width, int height)
{
    Entry out{width, height, {}};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    const UINT id = static_cast<UINT>(GetDlgCtrlID(list));
    DRAWITEMSTRUCT draw{type, id, index, ODA_DRAWENTIRE, state, list, dc, RECT{0, 0, width, height}, 0};
    draw.itemData = static_cast<ULONG_PTR>(
        SendMessageW(list, type == ODT_COMBOBOX ? CB_GETITEMDATA : LB_GETITEMDATA, index, 0));
    SendMessageW(owner, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&draw));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
}

}  // namespace owner_drawn
