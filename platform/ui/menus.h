// Accelerator tables of modules and the system menu of windows.
//
// An accelerator table is resource type 9: 8-byte entries (flags, key, command, padding), the
// last with flag 0x80, as rescomp writes it. TranslateAcceleratorW turns a WM_KEYDOWN (or
// WM_SYSKEYDOWN) whose key an entry names into WM_COMMAND with the entry's command and 1 in
// the high word, sent to the window. No modifier key is ever held here, so entries asking for
// Shift, Ctrl or Alt never match.
//
// There are no menus to show; GetSystemMenu answers a handle for the window's system menu and
// DeleteMenu on it records the item taken away, for tests (ui::system_menu_deleted).
#pragma once

#include <vector>

#include "platform/ui/messages.h"
#include "platform/win32/resource.h"

struct HACCEL__;
using HACCEL = HACCEL__*;

inline LPCWSTR const RT_ACCELERATOR = MAKEINTRESOURCEW(9);

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

constexpr UINT WM_SYSKEYDOWN = 0x0104;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
static_assert(sizeof(ACCEL) == 6);

extern "C" {
// The table of the module (any language); null with ERROR_RESOURCE_NAME_NOT_FOUND.
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies at most `capacity` entries (all of them with a null buffer: answers the count).
int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int capacity);
// 1 when the message was a key of the table and its command was sent, else 0.
int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg);

// `revert` TRUE puts the default system menu back and answers null.
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
}

namespace ui {

// The commands taken from the window's system menu with DeleteMenu, in order.
std::vector<UINT> system_menu_deleted(HWND window);

}  // namespace ui
