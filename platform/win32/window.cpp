// The table of windows behind IsWindow, GetParent and GetWindowLongPtrW.
#include "platform/win32/window.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/last_error.h"

namespace {

// Keeps a process-wide table from window handles to their parent and instance, which window_create
// fills and window_destroy empties. The query functions only look handles up in it; no real window
// stands behind them. Each function holds the table's lock for its whole run, so none of them may
// call another while holding it.
struct Window {
    HWND parent;
    HINSTANCE instance;
};

struct Windows {
    std::mutex lock;
    std::map<HWND, Window> table;
    // Handles start at 0x10010 and rise by 0x10 without reuse, so a destroyed window's handle does
    // not come to mean a newer window.
    UINT_PTR next = 0x10010;
};

Windows& windows()
{
    // Allocated once and not deleted, so the table is still there for calls made while static
    // objects are being destroyed.
    static Windows* w = new Windows;
    return *w;
}

}  // namespace

BOOL IsWindow(HWND window)
{
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    return w.table.count(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    auto it = w.table.find(window);
    if (it == w.table.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Null here means a top-level window, and the last error is left as it was; an unknown handle
    // also returns null but sets the error.
    return it->second.parent;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    auto it = w.table.find(window);
    if (it == w.table.end() || index != GWLP_HINSTANCE) {
        SetLastError(it == w.table.end() ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    return reinterpret_cast<LONG_PTR>(it->second.instance);
}

namespace win32 {

HWND window_create(HWND parent, HINSTANCE instance)
{
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    HWND window = reinterpret_cast<HWND>(w.next);
    w.next += 0x10;
    w.table[window] = {parent, instance};
    return window;
}

void window_destroy(HWND window)
{
    Windows& w = windows();
    std::lock_guard<std::mutex> guard(w.lock);
    std::vector<HWND> doomed{window};
    // Goes by index because the list grows during the loop: children found for one window are
    // appended and handled in their turn, so grandchildren go too. The record is erased only after
    // the scan, since erasing inside it could invalidate the iterator.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        for (const auto& [handle, record] : w.table)
            if (record.parent == doomed[i])
                doomed.push_back(handle);
        w.table.erase(doomed[i]);
    }
}

}  // namespace win32
