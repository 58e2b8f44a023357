// The DC's saved states, its mapping mode and origins, and its text alignment.
#include "platform/gdi/draw/draw_objects.h"
#include "platform/win32/last_error.h"

using namespace gdi;

namespace {

DcDrawing* drawing_of(HDC dc)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return d->drawing.get();
}

std::unique_ptr<RegionShape> copy_clip(const std::unique_ptr<RegionShape>& clip)
{
    return clip ? std::make_unique<RegionShape>(*clip) : nullptr;
}

DcSavedState save(const DcDrawing& s)
{
    DcSavedState k;
    k.pen = s.pen;
    k.brush = s.brush;
    k.font = s.font;
    k.rop2 = s.rop2;
    k.fill_mode = s.fill_mode;
    k.background_mode = s.background_mode;
    k.background = s.background;
    k.text_colour = s.text_colour;
    k.position = s.position;
    k.brush_origin = s.brush_origin;
    k.miter_limit = s.miter_limit;
    k.clip = copy_clip(s.clip);
    k.map_mode = s.map_mode;
    k.text_align = s.text_align;
    k.viewport_origin = s.viewport_origin;
    k.window_origin = s.window_origin;
    return k;
}

void restore(DcDrawing& s, DcSavedState& k)
{
    s.pen = k.pen;
    s.brush = k.brush;
    s.font = k.font;
    s.rop2 = k.rop2;
    s.fill_mode = k.fill_mode;
    s.background_mode = k.background_mode;
    s.background = k.background;
    s.text_colour = k.text_colour;
    s.position = k.position;
    s.brush_origin = k.brush_origin;
    s.miter_limit = k.miter_limit;
    s.clip = std::move(k.clip);
    s.map_mode = k.map_mode;
    s.text_align = k.text_align;
    s.viewport_origin = k.viewport_origin;
    s.window_origin = k.window_origin;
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
        if (s)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *origin = s->*field;
    return TRUE;
}

}  // namespace

namespace gdi {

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
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (saved == 0 || target < 1 || target > depth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    restore(*s, s->saved[static_cast<std::size_t>(target - 1)]);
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
