// The placement of top-level windows: minimised state and the normal rectangle.
#include "platform/ui/placement.h"
#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"

using namespace ui_internal;

// Reads and writes a window's placement from the record's minimized flag and its two rectangles.
// While a window is minimised, rect is the icon's place and normal is the rectangle to come back
// to, so both directions choose between them by that flag. Queries finish under the table lock;
// the setter drops it before the calls that send messages.
extern "C" BOOL IsIconic(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    return w != nullptr && w->minimized ? TRUE : FALSE;
}

extern "C" BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr || placement == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = w->minimized ? POINT{kIconicPosition, kIconicPosition} : POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = w->minimized ? w->normal : w->rect;
    return TRUE;
}

extern "C" BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    if (placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT& r = placement->rcNormalPosition;
    bool minimized = false;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A minimised window only has its saved rectangle replaced; with SW_SHOWNORMAL the
        // ShowWindow below then copies it into rect.
        minimized = w->minimized;
        if (minimized)
            w->normal = r;
    }
    // A rectangle of (10, 20, 210, 120) becomes position 10, 20 and size 200 by 100.
    if (!minimized)
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, static_cast<int>(placement->showCmd));
    return TRUE;
}
