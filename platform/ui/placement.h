// Where windows sit: minimised and restored state, the window placement, the monitors with
// their work areas, the system parameters of the desktop and the window icons.
//
// A minimised top-level window keeps its normal rectangle and sits at (-32000, -32000), 160 x
// 28 pixels, as on Windows; minimising sends WM_MOVE and WM_SIZE with SIZE_MINIMIZED, restoring
// puts the normal rectangle back and sends WM_MOVE and WM_SIZE with SIZE_RESTORED. The desktop
// is one monitor of 1024 x 768 pixels whose work area leaves a 40-pixel bar at the bottom,
// unless a test sets other monitors (ui::set_monitors). WM_SETICON keeps a window's small and
// big icon (the caller still owns them) and WM_GETICON answers them.
#pragma once

#include <vector>

#include "platform/ui/window.h"

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_RESTORE = 9;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;

constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr WPARAM ICON_SMALL2 = 2;

constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCPAINT = 0x0085;

constexpr int SM_CMONITORS = 80;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

constexpr UINT SPI_SETWORKAREA = 0x002F;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETFOREGROUNDLOCKTIMEOUT = 0x2000;
constexpr UINT SPI_SETFOREGROUNDLOCKTIMEOUT = 0x2001;
constexpr UINT SPIF_UPDATEINIFILE = 0x01;
constexpr UINT SPIF_SENDCHANGE = 0x02;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
static_assert(sizeof(MONITORINFO) == 40);

struct MONITORINFOEXW {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
    WCHAR szDevice[32];
};
static_assert(sizeof(MONITORINFOEXW) == 104);

extern "C" {
BOOL IsIconic(HWND window);
// showCmd answers SW_SHOWMINIMIZED for a minimised window, else SW_SHOWNORMAL; the normal
// rectangle is the one a minimised window goes back to. `length` must be 44.
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// Sets the normal rectangle (the window moves there unless it is minimised), then the show
// command as ShowWindow does.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

// The monitor that holds most of the rectangle, else as the flags say (nearest, primary, none).
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// cbSize 40 (MONITORINFO) or 104 (MONITORINFOEXW, with the device name "\\.\DISPLAYn").
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
// SPI_GETWORKAREA (the primary monitor's, a RECT), SPI_SETWORKAREA, and the foreground lock
// time-out (SPI_GETFOREGROUNDLOCKTIMEOUT into a DWORD, SPI_SETFOREGROUNDLOCKTIMEOUT from the
// pointer's value), 200000 ms at first; anything else fails with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT ui_param, PVOID pv_param, UINT win_ini);
}

namespace ui {

struct Monitor {
    RECT monitor;
    RECT work;
};
// The desktop's monitors, the primary one first; an empty list puts the default back.
void set_monitors(const std::vector<Monitor>& monitors);
std::vector<Monitor> monitors();

}  // namespace ui
