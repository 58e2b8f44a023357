// Rectangles, enabled and visible state, focus and activation of windows.
#include <algorithm>

#include "platform/ui/placement.h"
#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"
#include "platform/win32/thread.h"

#include <mutex>
#include <utility>

using namespace ui_internal;

namespace {

// Focus and activation belong to the thread, as its input state does on Windows.
thread_local HWND t_focus = nullptr;
// Holds a root window, set by SetFocus or SetActiveWindow. Clearing the focus leaves it as it was.
thread_local HWND t_active = nullptr;

// The screen position of a window's client area; the caller holds the lock.
POINT client_origin(const Window& w)
{
    POINT offset = client_offset(w);
    POINT origin{w.rect.left + offset.x, w.rect.top + offset.y};
    // A child's rectangle is relative to its parent's client area, so the parents' origins add up
    // to the first top-level window. With a parent at (100, 50) whose offset is (3, 25), a child
    // at (10, 10) without an offset of its own starts at (113, 85).
    if (w.style & WS_CHILD) {
        if (const Window* parent = find_window(w.parent)) {
            POINT p = client_origin(*parent);
            origin.x += p.x;
            origin.y += p.y;
        }
    }
    return origin;
}

// The thread's stored handles can outlive their windows, so they are read through this check and a
// destroyed window counts as none.
HWND live(HWND window)
{
    return IsWindow(window) ? window : nullptr;
}

}  // namespace

namespace ui_internal {

void set_minimized(HWND window, bool minimized)
{
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        // Stopping when the state is unchanged matters: a second minimise would otherwise save the
        // icon's rectangle over the normal one.
        if (w == nullptr || (w->style & WS_CHILD) || w->minimized == minimized)
            return;
        w->minimized = minimized;
        if (minimized) {
            w->normal = w->rect;
            // The icon's rectangle comes to (-32000, -32000, -31840, -31972). The normal one must
            // be saved first, as this overwrites it.
            w->rect = {kIconicPosition, kIconicPosition, kIconicPosition + kIconicWidth, kIconicPosition + kIconicHeight};
            w->style |= WS_MINIMIZE;
        } else {
            w->rect = w->normal;
            w->style &= ~WS_MINIMIZE;
        }
    }
    // The lock is released by now because SendMessageW runs the window procedure; each helper here
    // takes it again for itself.
    RECT r{}, client{};
    GetWindowRect(window, &r);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    SendMessageW(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    SendMessageW(window, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                 minimized ? 0 : MAKELPARAM(client.right, client.bottom));
}

}  // namespace ui_internal

extern "C" BOOL GetWindowRect(HWND window, RECT* rect)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    // A bad window is reported ahead of a null pointer when both are wrong.
    if (w == nullptr || rect == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = w->rect;
    if (w->style & WS_CHILD) {
        if (const Window* parent = find_window(w->parent)) {
            POINT p = client_origin(*parent);
            rect->left += p.x;
            rect->right += p.x;
            rect->top += p.y;
            rect->bottom += p.y;
        }
    }
    return TRUE;
}

extern "C" BOOL GetClientRect(HWND window, RECT* rect)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr || rect == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const POINT offset = client_offset(*w);
    // The side offset counts twice, for left and right, and once more below as the bottom border.
    // A 200 by 100 window with offset (3, 25) has a client area of 194 by 72; a window smaller
    // than its borders gets 0, not a negative size.
    const LONG width = w->rect.right - w->rect.left - 2 * offset.x;
    const LONG height = w->rect.bottom - w->rect.top - offset.y - offset.x;
    *rect = {0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
    return TRUE;
}

namespace {

// A top-level window with a sizing frame (or an overlapped one) keeps the size its
// WM_GETMINMAXINFO allows, as the default WM_WINDOWPOSCHANGING handling does.
void limit_to_tracking_size(HWND window, int& width, int& height)
{
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // Children and popups without a sizing frame keep the size asked for and are sent no
    // WM_GETMINMAXINFO.
    if ((style & WS_CHILD) || !((style & WS_THICKFRAME) || !(style & WS_POPUP)))
        return;
    // Unanswered, the limits leave every size as asked.
    constexpr LONG kNoLimit = 0x7FFF;
    MINMAXINFO info{};
    info.ptMaxSize = {kNoLimit, kNoLimit};
    info.ptMaxTrackSize = {kNoLimit, kNoLimit};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The minimum is applied before the maximum, so the maximum wins if they conflict: limits of
    // 300 and 200 give 200. A maximum of zero or less is ignored.
    width = std::max<int>(width, info.ptMinTrackSize.x);
    height = std::max<int>(height, info.ptMinTrackSize.y);
    if (info.ptMaxTrackSize.x > 0)
        width = std::min<int>(width, info.ptMaxTrackSize.x);
    if (info.ptMaxTrackSize.y > 0)
        height = std::min<int>(height, info.ptMaxTrackSize.y);
}

}  // namespace

extern "C" BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags)
{
    bool resized = false, moved = false;
    RECT client{};
    // This sends a message, so it runs before the lock is taken. The window is looked up again
    // afterwards, since its procedure may have destroyed it.
    if (!(flags & SWP_NOSIZE) && IsWindow(window))
        limit_to_tracking_size(window, width, height);
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            const LONG dx = x - r.left, dy = y - r.top;
            moved = dx != 0 || dy != 0;
            // All four edges shift together, which keeps the size for a pure move. Moving (10, 10,
            // 110, 60) to 20, 30 gives (20, 30, 120, 80); a size of 150 by 50 then makes it (20,
            // 30, 170, 80).
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
        if (!(flags & SWP_NOSIZE)) {
            resized = (r.right - r.left) != width || (r.bottom - r.top) != height;
            r.right = r.left + width;
            r.bottom = r.top + height;
        }
        w->rect = r;
    }
    // The new rectangle is already stored, so handlers of the messages from here on see the final
    // position.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    if (moved) {
        POINT origin{0, 0};
        // WM_MOVE gives the client origin in the parent's client coordinates for a child and in
        // screen coordinates for a top-level window.
        if (window_style(window) & WS_CHILD)
            MapWindowPoints(window, GetParent(window), &origin, 1);
        else
            ClientToScreen(window, &origin);
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    // WM_SIZE carries the client size, not the window size. If an earlier handler destroyed the
    // window, GetClientRect fails and nothing is sent.
    if (resized && GetClientRect(window, &client))
        SendMessageW(window, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    return TRUE;
}

extern "C" BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

extern "C" BOOL ClientToScreen(HWND window, POINT* point)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    // Failure here, as in ScreenToClient, leaves the last error untouched.
    if (w == nullptr || point == nullptr)
        return FALSE;
    const POINT origin = client_origin(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

extern "C" BOOL ScreenToClient(HWND window, POINT* point)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr || point == nullptr)
        return FALSE;
    const POINT origin = client_origin(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

extern "C" int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    POINT a{0, 0}, b{0, 0};
    // A handle without a record keeps the origin (0, 0), which makes that side screen coordinates.
    if (const Window* w = find_window(from))
        a = client_origin(*w);
    if (const Window* w = find_window(to))
        b = client_origin(*w);
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed as dx in the low word and dy in the high word, 16 bits each, so callers
    // must read them as signed. It is returned even when points is null.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

extern "C" BOOL EnableWindow(HWND window, BOOL enable)
{
    bool was_disabled = false;
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        was_disabled = (w->style & WS_DISABLED) != 0;
        // True when a disabled window is being enabled or an enabled one disabled; repeating the
        // current state sends no message.
        changed = was_disabled == (enable != FALSE);
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (changed) {
        // The focus is given up before WM_ENABLE goes out. GetFocus sees only the calling thread's
        // focus, so another thread's is not cleared.
        if (!enable && GetFocus() == window)
            SetFocus(nullptr);
        SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    // The result is the earlier state, not success: FALSE means the window was enabled, or that it
    // does not exist.
    return was_disabled ? TRUE : FALSE;
}

extern "C" BOOL IsWindowEnabled(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    // Looks at the window's own style only; a disabled parent does not count.
    return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

extern "C" BOOL ShowWindow(HWND window, int command)
{
    bool was_visible = false;
    // Every command but SW_HIDE makes the window visible, the minimising ones included.
    const bool show = command != SW_HIDE;
    const bool minimise = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE;
    // Other showing commands, such as SW_SHOWNA, leave a minimised window minimised.
    const bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        was_visible = (w->style & WS_VISIBLE) != 0;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
    }
    // Sent only when visibility really changes, and after the style bit is updated, so the handler
    // sees the new state.
    if (was_visible != show)
        SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (minimise)
        set_minimized(window, true);
    else if (restore)
        set_minimized(window, false);
    return was_visible ? TRUE : FALSE;
}

extern "C" BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr)
        return FALSE;
    // Each link up to the top-level window must be visible, so one hidden parent hides all its
    // descendants. A child whose parent has no record passes on the links checked so far.
    while (w != nullptr) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD))
            return TRUE;
        w = find_window(w->parent);
    }
    return TRUE;
}

extern "C" HWND SetFocus(HWND window)
{
    HWND old = live(t_focus);
    if (window != nullptr && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Setting the focus where it already is sends no messages and does not touch the active
    // window.
    if (window == old)
        return old;
    // Stored before any message, so a WM_KILLFOCUS handler that calls GetFocus gets the new
    // window.
    t_focus = window;
    if (window != nullptr)
        t_active = GetAncestor(window, GA_ROOT);
    if (old != nullptr)
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window is not told it
    // has it.
    if (window != nullptr && t_focus == window)
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

extern "C" HWND GetFocus(void)
{
    return live(t_focus);
}

extern "C" HWND SetActiveWindow(HWND window)
{
    HWND old = live(t_active);
    // A child is replaced by its root, and no activation messages are sent.
    t_active = window == nullptr ? nullptr : GetAncestor(window, GA_ROOT);
    return old;
}

extern "C" HWND GetActiveWindow(void)
{
    return live(t_active);
}

extern "C" HWND GetForegroundWindow(void)
{
    // The foreground window is the calling thread's active one, so threads can get different
    // answers.
    return live(t_active);
}

extern "C" BOOL SetForegroundWindow(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    SetActiveWindow(window);
    return TRUE;
}

extern "C" DWORD GetWindowThreadProcessId(HWND window, LPDWORD process)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (process != nullptr)
        *process = GetCurrentProcessId();
    // This is the creating thread, whichever thread asks. The process is the current one, as the
    // table holds only its windows.
    return w->thread_id;
}

namespace {
// Separate from the table lock, as the attachment list touches no window record.
std::mutex g_attachments_lock;
std::vector<ui::InputAttachment> g_attachments;
}  // namespace

extern "C" BOOL AttachThreadInput(DWORD attach, DWORD attach_to, BOOL attach_input)
{
    if (attach == 0 || attach_to == 0 || attach == attach_to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_attachments_lock);
    // Requests are only recorded, in call order; a detach is an entry of its own and does not
    // remove the earlier attach.
    g_attachments.push_back({attach, attach_to, attach_input != FALSE});
    return TRUE;
}

namespace ui {
std::vector<InputAttachment> input_attachments_take()
{
    std::lock_guard<std::mutex> guard(g_attachments_lock);
    // Reading and emptying happen under one lock, so each request is handed out once and none is
    // lost between the two.
    return std::exchange(g_attachments, {});
}
}  // namespace ui

// There is no desktop window to draw on; null stands for the screen, as it does for
// MapWindowPoints.
extern "C" HWND GetDesktopWindow(void)
{
    return nullptr;
}
