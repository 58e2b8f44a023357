// The path bracket of a DC: figures collect between BeginPath and EndPath, then the path is
// stroked, filled or both, once.
#include "platform/gdi/draw/paint.h"
#include "platform/win32/last_error.h"

using namespace gdi;

namespace {

// A DC's path moves through states kept in its DcDrawing: BeginPath empties and opens it, EndPath
// makes it ready, and a stroke or fill call takes it and leaves it empty. Calls made in the wrong
// state fail with ERROR_INVALID_PARAMETER; BeginPath and AbortPath work in any state and drop what
// was collected.
DcDrawing* drawing_of(HDC dc)
{
    Dc* d = find_dc(dc);
    if (!d)
        SetLastError(ERROR_INVALID_HANDLE);
    return d ? d->drawing.get() : nullptr;
}

// The flags must fall together with the figures: CloseFigure trusts figure_open to mean that the
// path has a last figure.
void clear_path(DcDrawing& s)
{
    s.path.clear();
    s.path_open = false;
    s.path_ready = false;
    s.figure_open = false;
}

// Draws the finished path and discards it; filling closes every figure first.
BOOL use_path(HDC dc, int parts)
{
    Dc* d = find_dc(dc);
    if (!d || !d->drawing->path_ready) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The figures are moved out and the state reset before painting, so the path is used up even
    // when painting fails.
    std::vector<Figure> figures = std::move(d->drawing->path);
    clear_path(*d->drawing);
    if (parts & kFill)
        for (Figure& f : figures) f.closed = true;
    return paint_figures(*d, std::move(figures), parts, 0);
}

}  // namespace

extern "C" {

BOOL BeginPath(HDC dc)
{
    DcDrawing* s = drawing_of(dc);
    if (!s)
        return FALSE;
    clear_path(*s);
    s->path_open = true;
    return TRUE;
}

BOOL EndPath(HDC dc)
{
    DcDrawing* s = drawing_of(dc);
    if (!s || !s->path_open) {
        if (s)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s->path_open = false;
    s->path_ready = true;
    // A figure still open here is not closed, so StrokePath draws no line back to its start.
    s->figure_open = false;
    return TRUE;
}

BOOL AbortPath(HDC dc)
{
    DcDrawing* s = drawing_of(dc);
    if (!s)
        return FALSE;
    clear_path(*s);
    return TRUE;
}

BOOL CloseFigure(HDC dc)
{
    DcDrawing* s = drawing_of(dc);
    if (!s || !s->path_open || !s->figure_open) {
        if (s)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s->path.back().closed = true;
    s->figure_open = false;
    return TRUE;
}

BOOL StrokePath(HDC dc) { return use_path(dc, kStroke); }
BOOL FillPath(HDC dc) { return use_path(dc, kFill); }
BOOL StrokeAndFillPath(HDC dc) { return use_path(dc, kStroke | kFill); }

}  // extern "C"
