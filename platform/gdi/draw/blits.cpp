// Pattern blits: PatBlt with the DC's brush and FillRect with a given one, as the driver's
// DrvBitBlt of pattern and destination.
#include <algorithm>

#include "platform/gdi/draw/paint.h"
#include "platform/gdi/memory/memory.h"
#include "platform/win32/last_error.h"

using namespace gdi;

extern "C" {

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A negative extent reaches left or up from the point.
    const POINT at = device_point(*d->drawing, POINT{x, y});
    x = at.x;
    y = at.y;
    const RECTL rect{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
    return paint_rect(*d, rect, d->drawing->brush, static_cast<BYTE>(rop >> 16));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    Dc* d = find_dc(dc);
    if (!d || !rect || !brush) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    const POINT a = device_point(*d->drawing, POINT{rect->left, rect->top});
    const POINT b = device_point(*d->drawing, POINT{rect->right, rect->bottom});
    // A small number is a system colour plus one.
    const auto number = reinterpret_cast<ULONG_PTR>(brush);
    if (number <= static_cast<ULONG_PTR>(COLOR_MENUBAR) + 1)
        brush = GetSysColorBrush(static_cast<int>(number) - 1);
    return paint_rect(*d, RECTL{a.x, a.y, b.x, b.y}, brush, static_cast<BYTE>(PATCOPY >> 16));
}

}  // extern "C"
