// The sheet of one page: its pixels (colour, or gray as luminance), which rows hold image
// pixels, and painting a mark's coverage onto it through a raster operation. Each row holds
// pixels only in the span of dots drawn on it; the rest is white paper that was never written,
// so a page touches (and the printer data codes) only the memory of what was drawn.
#pragma once

#include <cairo.h>

#include <vector>

#include "outside/render_engine/raster/paint.h"

namespace hbre {

// A rectangle of device dots, right and bottom outside it.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
Box box_intersect(const Box& a, const Box& b);
Box box_union(const Box& a, const Box& b);  // an empty box adds nothing

struct Sheet {
    int width = 0;
    int height = 0;
    bool gray = false;
    cairo_surface_t* surface = nullptr;  // RGB24 (0x00RRGGBB words), or A8 holding luminance
    unsigned char* data = nullptr;
    int stride = 0;
    std::vector<BYTE> image_rows;        // 1 for each row that holds pixels of an image
    std::vector<int> span_x0, span_x1;   // each row's drawn dots [x0, x1); x0 >= x1: none
};

// A white sheet; false when its memory cannot be had. The memory of `spare` (a sheet of a page
// before) is taken when it has the size and kind asked for, so that a page does not fault in
// its sheet afresh; `spare` is closed either way. Neither is cleared here: rows are made white
// where they are first drawn.
bool sheet_open(Sheet* sheet, int width, int height, bool gray, Sheet* spare = nullptr);
void sheet_close(Sheet* sheet);

// Makes the dots [x0, x1) of row `y` part of the row's span, white where they were not yet.
// Pixels are read and written only inside a row's span.
void sheet_widen(Sheet& sheet, int y, int x0, int x1);
// Every row white wherever it was not drawn, for a reader of the whole surface; the spans
// are left as they are.
void sheet_fill_paper(Sheet& sheet);
inline bool sheet_row_drawn(const Sheet& sheet, int y) { return sheet.span_x0[y] < sheet.span_x1[y]; }

// The colour as the sheet holds it: gray sheets keep the luminance only.
inline Rgb sheet_tone(const Sheet& sheet, Rgb colour)
{
    return sheet.gray ? luminance(colour) * 0x010101u : colour;
}

inline Rgb sheet_get(const Sheet& sheet, int x, int y)
{
    const unsigned char* row = sheet.data + static_cast<size_t>(y) * sheet.stride;
    if (sheet.gray)
        return row[x] * 0x010101u;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

inline void sheet_put(Sheet& sheet, int x, int y, Rgb colour)
{
    unsigned char* row = sheet.data + static_cast<size_t>(y) * sheet.stride;
    if (sheet.gray)
        row[x] = luminance(colour);
    else
        reinterpret_cast<std::uint32_t*>(row)[x] = colour & 0xFFFFFF;
}

// Paints every dot of `box` whose coverage (A8 rows from `cover`) is set with `paint`
// through the ROP3 `rop`; the paint stands in for the source.
void sheet_paint_coverage(Sheet& sheet, const unsigned char* cover, int cover_stride, const Box& box,
                          const Paint& paint, const PatternScale& scale, BYTE rop);

}  // namespace hbre
