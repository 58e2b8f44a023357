// Glyph records of the data-font call: checked, and outlines turned into a path.
#pragma once

#include <cairo.h>

#include "outside/render_engine/hb_records.h"

namespace hbre {

struct Glyph {
    BYTE type = 0;             // HB_GLYPH_OUTLINE or HB_GLYPH_BITMAP
    double embolden = 0;       // outlines: extra width, axis units (0 none)
    bool italic = false;
    const BYTE* record = nullptr;
    // Bitmaps.
    double origin_x = 0, origin_y = 0;
    int width = 0, height = 0;
    const BYTE* rows = nullptr;
};

// Reads the record's head; false when it is of an unknown type or its lengths do not add up.
bool glyph_read(const BYTE* record, Glyph* glyph);

// Appends the outline, placed at (x, y) and slanted when italic, to the path of `cr`; false
// when its operations run past its points or name no operation.
bool glyph_outline_path(cairo_t* cr, const Glyph& glyph, double x, double y);

}  // namespace hbre
