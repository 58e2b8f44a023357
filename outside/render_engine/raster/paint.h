// What a mark is painted with: a solid colour, a hatch, a 1-bit mask pattern or a raster
// pattern, one for the pen and one for the brush.
#pragma once

#include <vector>

#include "outside/render_engine/raster/colour.h"

namespace hbre {

enum class PaintKind { solid, hatch, mask, raster };

// Hatch codes (the low nibble of the module's hatch byte).
constexpr int kHatchHorizontal = 2;
constexpr int kHatchVertical = 3;
constexpr int kHatchForwardDiagonal = 4;
constexpr int kHatchBackwardDiagonal = 5;
constexpr int kHatchCross = 6;
constexpr int kHatchDiagonalCross = 7;
constexpr int kHatchCell = 8;  // pattern pixels a side

// Background modes as they arrive.
constexpr WORD kBackgroundTransparent = 1;
constexpr WORD kBackgroundOpaque = 2;

struct Paint {
    PaintKind kind = PaintKind::solid;
    Rgb colour = kBlack;       // solid colour, hatch lines, 0 bits of a mask pattern
    Rgb background = kWhite;   // hatch and mask patterns
    bool opaque = true;        // whether their background is painted
    int hatch = 0;
    int origin_x = 0;          // device dots where the pattern's first pixel lies
    int origin_y = 0;
    int width = 0;             // mask and raster patterns, in pattern pixels
    int height = 0;
    std::vector<BYTE> bits;    // mask rows, (width + 7) / 8 bytes each
    std::vector<Rgb> pixels;   // raster pattern, width x height
};

// How pattern pixels relate to device dots: a pattern pixel covers device / pattern dots.
struct PatternScale {
    int device_x = 600;
    int device_y = 600;
    int pattern = 0;           // 0: one dot a pattern pixel
};

// The paint's colour at device dot (x, y) in `*out`; false where a transparent background
// shows (the colour is then the background's).
bool paint_at(const Paint& paint, const PatternScale& scale, int x, int y, Rgb* out);

}  // namespace hbre
