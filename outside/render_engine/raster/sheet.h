// The sheet of one page: its pixels (colour, or gray as luminance), which rows hold image
// pixels, and painting a mark's coverage onto it through a raster operation. The sheet holds
// each pixel inverted, so that its memory of zeros is white paper that was never written, in
// square tiles, so that a page touches only the memory around what it draws; each row's span of
// drawn dots tells the printer data what to code.
#pragma once

#include <cairo.h>

#include <vector>

#include "outside/render_engine/raster/page_memory.h"
#include "outside/render_engine/raster/paint.h"

namespace hbre {

// A rectangle of device dots, right and bottom outside it.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
Box box_intersect(const Box& a, const Box& b);
Box box_union(const Box& a, const Box& b);  // an empty box adds nothing

// A tile is kTileDots square, its rows one after another.
constexpr int kTileShift = 6;
constexpr int kTileDots = 1 << kTileShift;
constexpr int kTileMask = kTileDots - 1;

struct Sheet {
    int width = 0;
    int height = 0;
    bool gray = false;
    unsigned char* data = nullptr;       // tiles of inverted 0x00RRGGBB words, or of inverted luminance
    int tiles_across = 0;
    PageMemory memory;                   // what `data` lies in
    std::vector<BYTE> image_rows;        // 1 for each row that holds pixels of an image
    std::vector<int> span_x0, span_x1;   // each row's drawn dots [x0, x1); x0 >= x1: none
};

// A white sheet; false when its memory cannot be had. The mapping of `spare` (a sheet of a page
// before) is taken when it has the size and kind asked for, its pages given back, which makes
// it white; `spare` is closed either way.
bool sheet_open(Sheet* sheet, int width, int height, bool gray, Sheet* spare = nullptr);
void sheet_close(Sheet* sheet);

// Makes the dots [x0, x1) of row `y` part of the row's span: a painter calls it for the dots
// it may write.
void sheet_widen(Sheet& sheet, int y, int x0, int x1);
// The sheet as a picture of its colours (a new surface the caller destroys; in error when its
// memory cannot be had).
cairo_surface_t* sheet_picture(const Sheet& sheet);
inline bool sheet_row_drawn(const Sheet& sheet, int y) { return sheet.span_x0[y] < sheet.span_x1[y]; }

// The colour as the sheet holds it: gray sheets keep the luminance only.
inline Rgb sheet_tone(const Sheet& sheet, Rgb colour)
{
    return sheet.gray ? luminance(colour) * 0x010101u : colour;
}

// Where dot (x, y) lies, counted in pixels from the start of the sheet's memory.
inline size_t sheet_index(const Sheet& sheet, int x, int y)
{
    const size_t tile = static_cast<size_t>(y >> kTileShift) * sheet.tiles_across + (x >> kTileShift);
    return (tile << (2 * kTileShift)) + (static_cast<size_t>(y & kTileMask) << kTileShift) + (x & kTileMask);
}

inline Rgb sheet_get(const Sheet& sheet, int x, int y)
{
    const size_t at = sheet_index(sheet, x, y);
    if (sheet.gray)
        return static_cast<BYTE>(~sheet.data[at]) * 0x010101u;
    return ~reinterpret_cast<const std::uint32_t*>(sheet.data)[at] & 0xFFFFFF;
}

inline void sheet_put(Sheet& sheet, int x, int y, Rgb colour)
{
    const size_t at = sheet_index(sheet, x, y);
    if (sheet.gray)
        sheet.data[at] = static_cast<BYTE>(~luminance(colour));
    else
        reinterpret_cast<std::uint32_t*>(sheet.data)[at] = ~colour & 0xFFFFFF;
}

// Paints every dot of `box` whose coverage (A8 rows from `cover`) is set with `paint`
// through the ROP3 `rop`; the paint stands in for the source.
void sheet_paint_coverage(Sheet& sheet, const unsigned char* cover, int cover_stride, const Box& box,
                          const Paint& paint, const PatternScale& scale, BYTE rop);

}  // namespace hbre
