// Which child window holds a point.
#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"

using namespace ui_internal;

// Finds the direct child under a point given in the parent's client coordinates. A point outside
// the client area gives null, and a point over no accepted child gives the parent itself. Where
// children overlap, the one created first wins, since the list is in creation order.
extern "C" HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(parent);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    RECT client{};
    GetClientRect(parent, &client);
    if (point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom)
        return nullptr;
    for (HWND child : w->children) {
        const Window* c = find_window(child);
        if (c == nullptr)
            continue;
        // A filtered child is passed over, so a later sibling under the same point can still be
        // returned.
        if (((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) ||
            ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) ||
            ((flags & CWP_SKIPTRANSPARENT) && (c->ex_style & WS_EX_TRANSPARENT)))
            continue;
        // A child's rectangle is in its parent's client coordinates.
        if (point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top && point.y < c->rect.bottom)
            return child;
    }
    return parent;
}

extern "C" HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}
