// Pictures of modules: icons, bitmaps and cursors loaded by name, as GDI objects.
//
// An icon resource is a directory (type 14) naming its pictures (type 3, each a DIB or a PNG);
// LoadIconW takes the picture nearest the display's icon size (32 x 32) and LoadImageW the one
// nearest the size asked for, stretched to it. A bitmap resource (type 2) is a packed DIB,
// made a bitmap of the display. Each call makes a new object, which the caller deletes
// (DestroyIcon, DeleteObject). The system's icons (IDI_*, a null module) are drawn here once
// and shared; they outlive a DestroyIcon of theirs.
//
// Cursors are never shown: LoadCursorW answers one handle for each system cursor (IDC_*),
// SetCursor keeps it as the thread's cursor and GetCursor answers it; each change is recorded
// for tests.
#pragma once

#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"

struct HBITMAP__;
using HBITMAP = HBITMAP__*;

inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCEW(2);

inline LPCWSTR const IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDI_HAND = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDI_ASTERISK = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDI_WINLOGO = MAKEINTRESOURCEW(32517);
inline LPCWSTR const IDI_SHIELD = MAKEINTRESOURCEW(32518);
inline LPCWSTR const IDI_WARNING = IDI_EXCLAMATION;
inline LPCWSTR const IDI_ERROR = IDI_HAND;
inline LPCWSTR const IDI_INFORMATION = IDI_ASTERISK;

inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);
inline LPCWSTR const IDC_APPSTARTING = MAKEINTRESOURCEW(32650);
inline LPCWSTR const IDC_HELP = MAKEINTRESOURCEW(32651);

// LoadImageW kinds (IMAGE_BITMAP and IMAGE_ICON are in controls.h).
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

extern "C" {
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
// IMAGE_ICON or IMAGE_BITMAP of the module; cx and cy 0 take the picture's own size (the
// display's icon size with LR_DEFAULTSIZE). A bitmap is not stretched. Files are not read.
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);
}

namespace ui {

// The id of a system cursor's handle (32649 for IDC_HAND), 0 for none.
WORD cursor_id(HCURSOR cursor);
// The cursor of each SetCursor since the last take, as its id, oldest first.
std::vector<WORD> cursors_shown_take();

}  // namespace ui
