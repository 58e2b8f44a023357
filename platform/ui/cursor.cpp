// Cursors: the system's cursors as handles that are never drawn, the thread's cursor, the
// record of each change, and what WM_SETCURSOR does by default.
#include <mutex>
#include <vector>

#include "platform/ui/images.h"
#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"

namespace {

// One handle per system cursor: the address of its row.
struct SystemCursor {
    ULONG_PTR id;
};
static const SystemCursor kCursors[] = {
    {32512}, {32513}, {32514}, {32515}, {32516}, {32646}, {32648}, {32649}, {32650}, {32651},
};

thread_local HCURSOR t_cursor = nullptr;

struct ShownLog {
    std::mutex lock;
    std::vector<WORD> ids;
};

ShownLog& shown_log()
{
    static auto* log = new ShownLog;
    return *log;
}

}  // namespace

namespace ui_internal {

// The class cursor of a window for a click or move in its client area, after its parent
// had the first word.
LRESULT default_set_cursor(HWND window, HWND under, LPARAM lparam)
{
    HCURSOR cursor = nullptr;
    HWND parent = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(window);
        if (w == nullptr)
            return FALSE;
        if (w->style & WS_CHILD)
            parent = w->parent;
        if (const WindowClass* c = find_class(w->class_name.c_str(), w->instance))
            cursor = c->cursor;
    }
    if (parent != nullptr && SendMessageW(parent, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), lparam))
        return TRUE;
    if (static_cast<SHORT>(LOWORD(lparam)) != HTCLIENT)
        return FALSE;
    SetCursor(cursor != nullptr ? cursor : LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

}  // namespace ui_internal

extern "C" HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name)
{
    if (module == nullptr)
        for (const SystemCursor& c : kCursors)
            if (c.id == reinterpret_cast<ULONG_PTR>(name))
                return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&c));
    // A module's own cursors are not kept.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = t_cursor;
    t_cursor = cursor;
    ShownLog& log = shown_log();
    std::lock_guard<std::mutex> guard(log.lock);
    log.ids.push_back(ui::cursor_id(cursor));
    return previous;
}

extern "C" HCURSOR GetCursor(void)
{
    return t_cursor;
}

namespace ui {

WORD cursor_id(HCURSOR cursor)
{
    for (const SystemCursor& c : kCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&c)) == cursor)
            return static_cast<WORD>(c.id);
    return 0;
}

std::vector<WORD> cursors_shown_take()
{
    ShownLog& log = shown_log();
    std::lock_guard<std::mutex> guard(log.lock);
    std::vector<WORD> out;
    out.swap(log.ids);
    return out;
}

}  // namespace ui
