// Where the window goes on the monitors, and bringing it to the front.
#include <algorithm>

#include "status_window/psw_context.h"

namespace {

// Computes window rectangles in screen coordinates and moves windows to them. PlaceInWorkArea only
// rewrites the caller's rectangle against the primary monitor, while KeepCaptionOnScreen and
// CentreOverParent also move the window and may pick another monitor. They share clamp_into, which
// changes a position but keeps the size. ForceForeground stands apart: it changes input attachment
// and a system setting for the length of one call, then puts both back.
RECT primary_work_area()
{
    // The full screen size remains as the answer if both queries below fail.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const POINT origin{0, 0};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info))
        work = info.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Shifts the rectangle into the area: right edge, left edge, bottom edge, top edge, in turn.
void clamp_into(RECT* rect, const RECT& area)
{
    // Left and top are tested last, so they win when the rectangle is larger than the area. Width
    // 500 in an area from 0 to 400: left becomes -100, then 0, and right ends at 500.
    const LONG width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (rect->right > area.right)
        rect->left = area.right - width;
    if (rect->left < area.left)
        rect->left = area.left;
    if (rect->top + height > area.bottom)
        rect->top = area.bottom - height;
    if (rect->top < area.top)
        rect->top = area.top;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
}

bool intersects(const RECT& a, const RECT& b)
{
    // Strict comparisons: rectangles that merely share an edge do not intersect, nor does an empty
    // one.
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

// Mode 1 centres, 3 takes the bottom right corner, 2 only clamps, and another value leaves the
// rectangle as it was. Centring width 300 in 0 to 1920 gives left 960 - 150 = 810.
void PlaceInWorkArea(RECT* rect, int mode)
{
    const RECT work = primary_work_area();
    const LONG width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (mode == 1) {
        rect->left = work.left + (work.right - work.left) / 2 - width / 2;
        rect->top = work.top + (work.bottom - work.top) / 2 - height / 2;
    } else if (mode == 3) {
        rect->left = work.right - width;
        rect->top = work.bottom - height;
    } else if (mode == 2) {
        clamp_into(rect, work);
        return;
    }
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
}

void KeepCaptionOnScreen(HWND window, RECT* rect)
{
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    int frame = 1;
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXDLGFRAME) + 1;
    else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    const int button = GetSystemMetrics(SM_CYCAPTION);
    // Either box style makes room for both buttons beside the close button, so the count is 1 or
    // 3.
    int buttons = 1 + ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) ? 2 : 0);
    // The caption between its icon and its buttons. With left 100, right 400, frame 4, button 20
    // and three buttons it runs from 124 to 336.
    RECT strip{rect->left + frame + button, rect->top + frame, rect->right - frame - buttons * button,
               rect->top + frame + GetSystemMetrics(SM_CYCAPTION)};
    // A very narrow window would give an empty strip, which could never count as on screen.
    if (strip.right <= strip.left)
        strip.right = strip.left + 1;
    RECT target = *rect;
    bool clamp = false;
    if (GetSystemMetrics(SM_CMONITORS) > 1) {
        // Null means the strip lies on no monitor; the nearest one is then chosen by the whole
        // rectangle.
        if (MonitorFromRect(&strip, MONITOR_DEFAULTTONULL) == nullptr) {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST), &info)) {
                clamp_into(&target, info.rcWork);
                clamp = true;
            }
        }
    } else {
        const RECT work = primary_work_area();
        if (!intersects(strip, work)) {
            clamp_into(&target, work);
            clamp = true;
        }
    }
    if (!clamp)
        return;
    *rect = target;
    MoveWindow(window, target.left, target.top, target.right - target.left, target.bottom - target.top, TRUE);
}

void CentreOverParent(HWND window)
{
    // Without an owner, or if either rectangle cannot be read, the window stays where it is.
    HWND owner = GetWindow(window, GW_OWNER);
    RECT around{}, r{};
    if (owner == nullptr || !GetWindowRect(owner, &around) || !GetWindowRect(window, &r))
        return;
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    RECT placed{around.left + (around.right - around.left - width) / 2,
                around.top + (around.bottom - around.top - height) / 2, 0, 0};
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The clamp uses the owner's monitor, so the window does not land on a different one.
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &info))
        clamp_into(&placed, info.rcWork);
    MoveWindow(window, placed.left, placed.top, width, height, TRUE);
}

void ForceForeground(HWND window)
{
    const DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const DWORD mine = GetWindowThreadProcessId(window, nullptr);
    // Sharing input state with the foreground thread helps SetForegroundWindow succeed. A
    // foreground thread of 0 means there is none to attach to.
    const bool attached = foreground != 0 && foreground != mine && AttachThreadInput(mine, foreground, TRUE);
    DWORD timeout = 0;
    // True only if a nonzero timeout was read and then set to 0, so the restore below has a real
    // value to put back.
    const bool changed = SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0) && timeout != 0 &&
                         SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    SetForegroundWindow(window);
    if (changed)
        SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(timeout)),
                              SPIF_SENDCHANGE);
    if (attached)
        AttachThreadInput(mine, foreground, FALSE);
}
