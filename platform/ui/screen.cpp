// The screen the windows would be on: its metrics and the cursor.
#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

#include "platform/ui/placement.h"
#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"

namespace {

// Answers the screen questions of the window code from memory, without a real display. The
// monitors, their work areas and the foreground lock timeout live in one Desktop, read and changed
// under its mutex; set_monitors replaces the list, and SystemParametersInfoW edits it in place.
// MonitorFromPoint and MonitorFromWindow reduce their input to a rectangle and leave the choice to
// MonitorFromRect, whose handle GetMonitorInfoW turns back into a list entry. The cursor is kept
// apart in two atomics and needs no lock.
struct Metric {
    int index;
    int value;
};
// A desktop of 1024 x 768 pixels at 96 dpi with plain frames and bars.
// clang-format off
static const Metric kMetrics[] = {
    {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768},  {SM_CXVSCROLL, 17},    {SM_CYHSCROLL, 17},   {SM_CYCAPTION, 23},
    {SM_CXBORDER, 1},    {SM_CYBORDER, 1},    {SM_CXDLGFRAME, 3},    {SM_CYDLGFRAME, 3},   {SM_CXICON, 32},
    {SM_CYICON, 32},     {SM_CXCURSOR, 32},   {SM_CYCURSOR, 32},     {SM_CYMENU, 20},      {SM_CYVSCROLL, 17},
    {SM_CXHSCROLL, 17},  {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4},   {SM_CMOUSEBUTTONS, 3}, {SM_CXEDGE, 2},
    {SM_CYEDGE, 2},      {SM_CXSMICON, 16},   {SM_CYSMICON, 16},     {SM_MIDEASTENABLED, 0},
};
// clang-format on

std::atomic<LONG> g_cursor_x{0};
std::atomic<LONG> g_cursor_y{0};

// The screen of the metrics above, less a 40-pixel task bar at the bottom.
constexpr LONG kTaskBarHeight = 40;
// The work area ends at 768 - 40 = 728.
const ui::Monitor kDefaultMonitor{{0, 0, 1024, 768}, {0, 0, 1024, 768 - kTaskBarHeight}};
constexpr DWORD kDefaultForegroundLockTimeout = 200000;

// The monitor list must never be empty: front() and handle_of(0) rely on a first entry, which is
// the primary monitor.
struct Desktop {
    std::mutex lock;
    std::vector<ui::Monitor> monitors{kDefaultMonitor};
    DWORD foreground_lock_timeout = kDefaultForegroundLockTimeout;
};

Desktop& desktop()
{
    static Desktop d;
    return d;
}

// Monitors are handed out as their place in the list plus one.
HMONITOR handle_of(std::size_t index)
{
    // Adding one keeps the first handle from being null, which means no monitor. A handle is only
    // a place, so after set_monitors it names whatever stands there now.
    return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(index + 1));
}

LONG overlap(const RECT& a, const RECT& b)
{
    const LONG w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const LONG h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// How far apart two rectangles are (0 when they touch or overlap), squared.
long long distance(const RECT& a, const RECT& b)
{
    // On each axis the gap is whichever difference is positive, else 0. With a.right 100, b.left
    // 130, a.top 100 and b.bottom 60 the gaps are 30 and 40, so the answer is 2500. The square
    // orders distances as well as the root would.
    const long long dx = std::max<long long>({0, b.left - a.right, a.left - b.right});
    const long long dy = std::max<long long>({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

namespace ui {

void set_monitors(const std::vector<Monitor>& monitors)
{
    std::lock_guard<std::mutex> guard(desktop().lock);
    // An empty list brings back the default monitor, which keeps the list from becoming empty.
    desktop().monitors = monitors.empty() ? std::vector<Monitor>{kDefaultMonitor} : monitors;
    desktop().foreground_lock_timeout = kDefaultForegroundLockTimeout;
}

std::vector<Monitor> monitors()
{
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().monitors;
}

}  // namespace ui

// The largest overlap wins, and the strict comparison gives a tie to the earlier monitor. The
// flags count only when nothing overlaps, which includes a rectangle of no area.
extern "C" HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (rect == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(desktop().lock);
    const std::vector<ui::Monitor>& list = desktop().monitors;
    std::size_t best = 0;
    LONG best_area = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (const LONG a = overlap(*rect, list[i].monitor); a > best_area) {
            best = i;
            best_area = a;
        }
    if (best_area > 0)
        return handle_of(best);
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return handle_of(0);
    // Neither primary nor nearest was asked for, so a rectangle off every monitor gets null.
    if (flags != MONITOR_DEFAULTTONEAREST)
        return nullptr;
    long long nearest = LLONG_MAX;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (const long long d = distance(*rect, list[i].monitor); d < nearest) {
            best = i;
            nearest = d;
        }
    return handle_of(best);
}

extern "C" HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    // An empty rectangle would overlap nothing, so the point becomes one pixel. At x = 1024 it
    // covers 1024..1025 and is already outside a monitor that ends at 1024.
    const RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&r, flags);
}

extern "C" HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT r{};
    // Without a window rectangle nothing can be nearest, so every flag but MONITOR_DEFAULTTONULL
    // asks for the primary.
    if (!GetWindowRect(window, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY);
    if (IsIconic(window)) {
        // A minimised window belongs where it will be restored.
        WINDOWPLACEMENT p{};
        p.length = sizeof p;
        GetWindowPlacement(window, &p);
        r = p.rcNormalPosition;
    }
    return MonitorFromRect(&r, flags);
}

extern "C" BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    // cbSize tells which of the two structures the caller has; it is checked before anything is
    // written.
    if (info == nullptr || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(desktop().lock);
    const std::size_t index = static_cast<std::size_t>(reinterpret_cast<ULONG_PTR>(monitor));
    if (index == 0 || index > desktop().monitors.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ui::Monitor& m = desktop().monitors[index - 1];
    info->rcMonitor = m.monitor;
    info->rcWork = m.work;
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = reinterpret_cast<MONITORINFOEXW*>(info);
        const std::u16string name = u"\\\\.\\DISPLAY" + std::u16string(1, static_cast<char16_t>(u'0' + index % 10));
        // The zeros put the terminator after the name, since the copy below brings only its
        // characters.
        std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), 0);
        std::copy(name.begin(), name.end(), ex->szDevice);
    }
    return TRUE;
}

extern "C" BOOL SystemParametersInfoW(UINT action, UINT ui_param, PVOID pv_param, UINT win_ini)
{
    std::lock_guard<std::mutex> guard(desktop().lock);
    switch (action) {
    case SPI_GETWORKAREA:
        if (pv_param == nullptr)
            break;
        *static_cast<RECT*>(pv_param) = desktop().monitors.front().work;
        return TRUE;
    case SPI_SETWORKAREA:
        if (pv_param == nullptr)
            break;
        // This edits the primary monitor's entry, so GetMonitorInfoW reports the new area too,
        // until set_monitors replaces the list.
        desktop().monitors.front().work = *static_cast<const RECT*>(pv_param);
        return TRUE;
    case SPI_GETFOREGROUNDLOCKTIMEOUT:
        if (pv_param == nullptr)
            break;
        *static_cast<DWORD*>(pv_param) = desktop().foreground_lock_timeout;
        return TRUE;
    case SPI_SETFOREGROUNDLOCKTIMEOUT:
        // The timeout is the pointer's own value, not something it points to, so null is a valid
        // timeout of 0.
        desktop().foreground_lock_timeout = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pv_param));
        return TRUE;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

extern "C" int GetSystemMetrics(int index)
{
    // The monitor count is the one metric taken from the live list; the others come from the fixed
    // table, and an index not found there answers 0.
    if (index == SM_CMONITORS) {
        std::lock_guard<std::mutex> guard(desktop().lock);
        return static_cast<int>(desktop().monitors.size());
    }
    for (const Metric& m : kMetrics)
        if (m.index == index)
            return m.value;
    return 0;
}

extern "C" BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    *point = POINT{g_cursor_x.load(), g_cursor_y.load()};
    return TRUE;
}

extern "C" BOOL SetCursorPos(int x, int y)
{
    g_cursor_x = x;
    g_cursor_y = y;
    return TRUE;
}
