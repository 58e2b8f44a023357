// Painting: what a window draws into a DC of the GDI substitute when it is painted, and the
// records of owner-drawn controls.
//
// There is no screen, so a window is painted in two cases. InvalidateRect marks it invalid, and
// the thread's queue hands it WM_PAINT once nothing is posted; BeginPaint then gives a memory
// DC the size of its client area whose drawing shows nowhere. A picture of a window (draw_png)
// paints it and every visible window inside it, parents first: each is sent WM_PAINT, and
// BeginPaint gives a memory DC over its part of the picture, erased through WM_ERASEBKGND
// (the default fills the class's background brush), so what the window draws there until
// EndPaint is what the picture shows. A window already valid gets a DC whose drawing is kept
// nowhere, as the empty update region clips it on Windows. The standard controls paint their
// plain look; owner-drawn ones (BS_OWNERDRAW, SS_OWNERDRAW, the owner-drawn list and combo
// boxes) also send their parent WM_DRAWITEM with that DC, one item at a time.
#pragma once

#include "platform/ui/window.h"

struct HDC__;
using HDC = HDC__*;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;    // the background still needs erasing: WM_ERASEBKGND answered 0
    RECT rcPaint;   // the client area when the window was invalid, else empty
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72);

// ---- Owner drawing -------------------------------------------------------------------------

// The control of WM_DRAWITEM and WM_MEASUREITEM.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;

// What to draw.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;

// The item's state.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
constexpr UINT ODS_NOACCEL = 0x0100;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;  // (UINT)-1 for an empty list
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;  // in the control's client coordinates
    ULONG_PTR itemData;
};
static_assert(sizeof(DRAWITEMSTRUCT) == 64);

extern "C" {
// The DC to paint into until EndPaint; the window becomes valid.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Marks the whole window invalid (the rectangle is not kept), with its background to erase
// when `erase` is set; a null window stands for every window and does nothing here.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// The client area when the window is invalid (TRUE), else an empty rectangle (FALSE).
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT now when the window is invalid.
BOOL UpdateWindow(HWND window);
// RDW_INVALIDATE marks the window invalid (its background erased with RDW_ERASE), RDW_VALIDATE
// valid; RDW_UPDATENOW then paints it at once. The rectangle and region stand for the whole
// window, as InvalidateRect takes it.
BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE region, UINT flags);
}

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
