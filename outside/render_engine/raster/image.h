// Drawing images, image masks and bitmap glyphs: every dot of the sheet under the image is
// mapped back through the axis and the placement to the source pixel it shows.
#pragma once

#include <cairo.h>

#include "outside/render_engine/raster/canvas.h"
#include "outside/render_engine/raster/rop.h"

namespace hbre {

// Source pixel = (point - (x, y)) x [m11 m12; m21 m22] + (dx, dy), the point in axis units.
struct Placement {
    double x = 0, y = 0;
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    double dx = 0, dy = 0;
};

enum class PixelForm { none, gray, triplet, indexed };

struct ImageSource {
    int width = 0;
    int height = 0;
    PixelForm form = PixelForm::none;
    int bits = 8;                  // bits a pixel of indexed rows
    const BYTE* rows = nullptr;
    std::size_t row_bytes = 0;
    Rgb palette[256] = {};
    const BYTE* mask = nullptr;    // 1-bit rows, (width + 7) / 8 bytes each
    bool mask_inverted = false;    // select the 0 bits instead of the 1 bits
};

struct ImageMark {
    Placement placement;
    ImageSource source;
    RopPlan rop;
    bool mask_background = false;  // dots the mask does not select take the ROP's background byte
    // Paints the brush where the mask selects (image masks, bitmap glyphs) instead of
    // showing pixels.
    bool paint_brush = false;
    const Paint* brush = nullptr;
    PatternScale scale;
    bool image_rows = false;       // marks the rows it paints as holding image pixels
};

// Draws the mark under `axis` within the canvas's clip; false when the placement cannot be
// inverted.
bool draw_image_mark(Sheet& sheet, Canvas& canvas, const cairo_matrix_t& axis, const ImageMark& mark);

}  // namespace hbre
