// Where paths and the clip live and where cairo rasterises a mark's coverage: a cairo
// context over an A8 surface of the sheet's size, drawn without antialiasing so that a dot
// is covered exactly when its centre is inside.
#pragma once

#include <cairo.h>

#include <vector>

#include "outside/render_engine/raster/sheet.h"

namespace hbre {

struct StrokeStyle {
    double width = 1.0;  // axis units
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    double miter_limit = 10.0;
    std::vector<double> dashes;  // empty: solid
    double dash_offset = 0.0;
};

struct Canvas {
    int width = 0;
    int height = 0;
    cairo_surface_t* cover = nullptr;
    PageMemory memory;  // what the coverage lies in
    cairo_t* cr = nullptr;
    bool clipped = false;
};

// An empty coverage; false when its memory cannot be had. The surface of `spare` (a canvas of
// a page before) is taken, its memory given back (which clears it), when it has the size asked for, so that a page does not
// fault in its coverage afresh; `spare` is closed either way.
bool canvas_open(Canvas* canvas, int width, int height, Canvas* spare = nullptr);
void canvas_close(Canvas* canvas);

// The dots of the user rectangle (x0, y0)-(x1, y1) under the current axis, within the sheet
// and the clip.
Box canvas_device_box(Canvas& canvas, double x0, double y0, double x1, double y1);
Box canvas_clip_box(Canvas& canvas);

// Rasterises the current path filled or stroked into the coverage and answers the dots it
// may have touched; `keep` leaves the path for a second mark.
Box canvas_cover_fill(Canvas& canvas, cairo_fill_rule_t rule, bool keep);
Box canvas_cover_stroke(Canvas& canvas, const StrokeStyle& style, bool keep);
// The clip's coverage within `box` (everything when there is no clip).
Box canvas_cover_clip(Canvas& canvas, const Box& box);
// Clears the coverage of `box` after a mark was painted.
void canvas_clear(Canvas& canvas, const Box& box);

inline const unsigned char* canvas_cover_data(Canvas& canvas)
{
    cairo_surface_flush(canvas.cover);
    return cairo_image_surface_get_data(canvas.cover);
}
inline int canvas_cover_stride(Canvas& canvas)
{
    return cairo_image_surface_get_stride(canvas.cover);
}

// Clip: intersect with the current path (which is used up), or reset.
void canvas_clip_path(Canvas& canvas, cairo_fill_rule_t rule);
void canvas_reset_clip(Canvas& canvas);

// Sets the path aside and brings it back, for marks that build a path of their own.
cairo_path_t* canvas_take_path(Canvas& canvas);
void canvas_restore_path(Canvas& canvas, cairo_path_t* path);

}  // namespace hbre
