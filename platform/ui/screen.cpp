// The screen the windows would be on: its metrics and the cursor.
#include <atomic>

#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"

namespace {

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

}  // namespace

extern "C" int GetSystemMetrics(int index)
{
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

extern "C" BOOL SystemParametersInfoW(UINT action, UINT, void* data, UINT)
{
    if (action != SPI_GETWORKAREA || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(data) = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - kTaskBarHeight};
    return TRUE;
}
