// The modes and colours of a DC's drawing state.
#include "platform/gdi/draw/draw_objects.h"
#include "platform/win32/last_error.h"

using namespace gdi;

namespace {

// Sets one field of a DC's drawing state when the value is allowed; the previous value, or
// `failed` (ERROR_INVALID_PARAMETER or ERROR_INVALID_HANDLE).
template <typename T, typename Field>
T swap_field(HDC dc, T value, Field field, bool allowed, T failed)
{
    Dc* d = find_dc(dc);
    // When both the handle and the value are bad, the handle is what gets reported; a refused
    // value leaves the field as it was.
    if (!d || !allowed) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return failed;
    }
    // The accessor returns a reference into the drawing state, so writing the slot changes the DC
    // itself. The setters' lambdas therefore spell out a reference return type: a plain lambda
    // would return a copy, which cannot bind here.
    T& slot = field(*d->drawing);
    const T previous = slot;
    slot = value;
    return previous;
}

// Reads one field through an accessor that may return by value, since nothing is stored; a handle
// that is no DC gives the caller's `failed` value.
template <typename T, typename Field>
T read_field(HDC dc, Field field, T failed)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    return field(*d->drawing);
}

}  // namespace

extern "C" {

// Accepts 1 (R2_BLACK) to 16 (R2_WHITE), which leaves 0 free to mean failure.
int SetROP2(HDC dc, int rop2)
{
    return swap_field(dc, rop2, [](DcDrawing& s) -> int& { return s.rop2; }, rop2 >= R2_BLACK && rop2 <= R2_WHITE, 0);
}

int GetROP2(HDC dc)
{
    return read_field(dc, [](DcDrawing& s) { return s.rop2; }, 0);
}

int SetPolyFillMode(HDC dc, int mode)
{
    return swap_field(dc, mode, [](DcDrawing& s) -> int& { return s.fill_mode; }, mode == ALTERNATE || mode == WINDING,
                      0);
}

int GetPolyFillMode(HDC dc)
{
    return read_field(dc, [](DcDrawing& s) { return s.fill_mode; }, 0);
}

int SetStretchBltMode(HDC dc, int mode)
{
    return swap_field(dc, mode, [](DcDrawing& s) -> int& { return s.stretch_mode; },
                      mode >= STRETCH_ANDSCANS && mode <= STRETCH_HALFTONE, 0);
}

int GetStretchBltMode(HDC dc)
{
    return read_field(dc, [](DcDrawing& s) { return s.stretch_mode; }, 0);
}

int SetBkMode(HDC dc, int mode)
{
    return swap_field(dc, mode, [](DcDrawing& s) -> int& { return s.background_mode; },
                      mode == TRANSPARENT || mode == OPAQUE, 0);
}

int GetBkMode(HDC dc)
{
    return read_field(dc, [](DcDrawing& s) { return s.background_mode; }, 0);
}

// Every colour value is accepted, so only a bad handle fails. Black is 0, so failure is 0xFFFFFFFF
// instead.
COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    return swap_field(dc, colour, [](DcDrawing& s) -> COLORREF& { return s.background; }, true,
                      static_cast<COLORREF>(0xFFFFFFFF));
}

COLORREF GetBkColor(HDC dc)
{
    return read_field(dc, [](DcDrawing& s) { return s.background; }, static_cast<COLORREF>(0xFFFFFFFF));
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    return swap_field(dc, colour, [](DcDrawing& s) -> COLORREF& { return s.text_colour; }, true,
                      static_cast<COLORREF>(0xFFFFFFFF));
}

COLORREF GetTextColor(HDC dc)
{
    return read_field(dc, [](DcDrawing& s) { return s.text_colour; }, static_cast<COLORREF>(0xFFFFFFFF));
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The old origin has to be copied out before the store below replaces it; a null `previous`
    // skips the copy.
    if (previous)
        *previous = d->drawing->brush_origin;
    d->drawing->brush_origin = POINT{x, y};
    return TRUE;
}

BOOL SetMiterLimit(HDC dc, FLOAT limit, FLOAT* previous)
{
    Dc* d = find_dc(dc);
    // A miter is never shorter than the line is wide, so a limit below 1 has no meaning: 1.0 is
    // accepted, 0.5 is refused and the old limit stays.
    if (!d || limit < 1.0f) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (previous)
        *previous = d->drawing->miter_limit;
    d->drawing->miter_limit = limit;
    return TRUE;
}

}  // extern "C"
