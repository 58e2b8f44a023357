// The mouse cursor: the system's cursors, the one shown and the record of each change.
#include "platform/ui/cursor.h"

#include <mutex>

#include "platform/win32/last_error.h"

namespace {

// The handle of a system cursor is its place in this table.
const WORD kSystemCursors[] = {kIdcArrow, kIdcIbeam, kIdcWait,        kIdcCross, kIdcSizeAll,
                               kIdcNo,    kIdcHand,  kIdcAppStarting, kIdcHelp};
constexpr std::size_t kCursorCount = sizeof kSystemCursors / sizeof kSystemCursors[0];
alignas(8) char g_cursor_objects[kCursorCount];

struct Shown {
    std::mutex lock;
    HCURSOR current = nullptr;
    std::vector<WORD> changes;
};

Shown& shown()
{
    static Shown* s = new Shown;
    return *s;
}

}  // namespace

extern "C" HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    const auto value = reinterpret_cast<ULONG_PTR>(name);
    if (instance == nullptr && (value >> 16) == 0)
        for (std::size_t i = 0; i < kCursorCount; ++i)
            if (kSystemCursors[i] == value)
                return reinterpret_cast<HCURSOR>(&g_cursor_objects[i]);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HCURSOR SetCursor(HCURSOR cursor)
{
    Shown& s = shown();
    std::lock_guard<std::mutex> guard(s.lock);
    HCURSOR before = s.current;
    s.current = cursor;
    s.changes.push_back(ui::cursor_id(cursor));
    return before;
}

extern "C" HCURSOR GetCursor(void)
{
    Shown& s = shown();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.current;
}

namespace ui {

WORD cursor_id(HCURSOR cursor)
{
    const auto* at = reinterpret_cast<const char*>(cursor);
    if (at < g_cursor_objects || at >= g_cursor_objects + kCursorCount)
        return 0;
    return kSystemCursors[at - g_cursor_objects];
}

std::vector<WORD> cursors_shown_take()
{
    Shown& s = shown();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<WORD> taken;
    taken.swap(s.changes);
    return taken;
}

}  // namespace ui
