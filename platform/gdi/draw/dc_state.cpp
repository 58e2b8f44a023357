// The DC's saved states, its mapping mode and origins, and its text alignment.
#include "platform/gdi/draw/draw_objects.h"
#include "platform/win32/last_error.h"

using namespace gdi;

namespace {

// Sets ERROR_INVALID_HANDLE itself when there is no DC, so callers only return their own failure
// value. The DC keeps ownership of the state.
DcDrawing* drawing_of(HDC dc)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return d->drawing.get();
}

// Copies the region itself, so later changes to the DC's clip do not reach a saved one; null stays
// null, meaning no clip.
std::unique_ptr<RegionShape> copy_clip(const std::unique_ptr<RegionShape>& clip)
{
    return clip ? std::make_unique<RegionShape>(*clip) : nullptr;
}

// Keeps only the DcModes part and the clip: the path, the cached brushes and the stack of saved
// states are left out.
DcSavedState save(const DcDrawing& s)
{
    return DcSavedState{static_cast<const DcModes&>(s), copy_clip(s.clip)};
}

// Moves the clip out of the saved state, which is then used up and must be dropped, as RestoreDC
// does.
void restore(DcDrawing& s, DcSavedState& k)
{
    static_cast<DcModes&>(s) = k.modes;
    s.clip = std::move(k.clip);
}

BOOL set_origin(HDC dc, POINT DcDrawing::*field, int x, int y, POINT* previous)
{
    DcDrawing* s = drawing_of(dc);
    if (!s)
        return FALSE;
    if (previous)
        *previous = s->*field;
    s->*field = POINT{x, y};
    return TRUE;
}

BOOL get_origin(HDC dc, POINT DcDrawing::*field, POINT* origin)
{
    DcDrawing* s = drawing_of(dc);
    if (!s || !origin) {
        // A bad handle has already set its own error, which must not be overwritten here.
        if (s)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *origin = s->*field;
    return TRUE;
}

}  // namespace

namespace gdi {

// With a window origin of 30 and a viewport origin of 50, logical x 100 becomes 120.
POINT device_point(const DcDrawing& s, POINT logical)
{
    return POINT{logical.x - s.window_origin.x + s.viewport_origin.x, logical.y - s.window_origin.y + s.viewport_origin.y};
}

}  // namespace gdi

extern "C" {

int SaveDC(HDC dc)
{
    DcDrawing* s = drawing_of(dc);
    if (!s)
        return 0;
    s->saved.push_back(save(*s));
    return static_cast<int>(s->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    DcDrawing* s = drawing_of(dc);
    if (!s)
        return FALSE;
    const int depth = static_cast<int>(s->saved.size());
    // With 3 states saved, -1 gives 3, the newest, and -3 gives 1, the oldest; -4 gives 0 and is
    // refused below.
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (saved == 0 || target < 1 || target > depth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    restore(*s, s->saved[static_cast<std::size_t>(target - 1)]);
    // Must follow the restore, which reads from this vector. Target 2 of 3 restores the second
    // state and leaves one, so the next SaveDC returns 2.
    s->saved.resize(static_cast<std::size_t>(target - 1));
    return TRUE;
}

int SetMapMode(HDC dc, int mode)
{
    DcDrawing* s = drawing_of(dc);
    if (!s)
        return 0;
    if (mode != MM_TEXT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    const int previous = s->map_mode;
    s->map_mode = mode;
    return previous;
}

int GetMapMode(HDC dc)
{
    DcDrawing* s = drawing_of(dc);
    return s ? s->map_mode : 0;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return set_origin(dc, &DcDrawing::viewport_origin, x, y, previous);
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    return get_origin(dc, &DcDrawing::viewport_origin, origin);
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return set_origin(dc, &DcDrawing::window_origin, x, y, previous);
}

BOOL GetWindowOrgEx(HDC dc, POINT* origin)
{
    return get_origin(dc, &DcDrawing::window_origin, origin);
}

UINT SetTextAlign(HDC dc, UINT align)
{
    DcDrawing* s = drawing_of(dc);
    if (!s || (align & ~TA_MASK) != 0) {
        if (s)
            SetLastError(ERROR_INVALID_PARAMETER);
        // Zero is a valid alignment (TA_LEFT with TA_TOP), so failure needs a value of its own.
        return GDI_ERROR_ALIGN;
    }
    const UINT previous = s->text_align;
    s->text_align = align;
    return previous;
}

UINT GetTextAlign(HDC dc)
{
    DcDrawing* s = drawing_of(dc);
    return s ? s->text_align : GDI_ERROR_ALIGN;
}

}  // extern "C"
