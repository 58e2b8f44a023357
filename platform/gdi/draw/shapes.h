// The figures of the shapes, and where they go: drawn at once, or into the path bracket.
#pragma once

#include <vector>

#include "platform/gdi/draw/draw_objects.h"

namespace gdi {

// Draws figures with the pen and/or brush (`parts`), or adds them to the open path.
BOOL draw_figures(HDC dc, std::vector<Figure> figures, int parts, FLONG flags);
// Lines or Bézier curves from the current position, which moves to their end.
BOOL draw_from_position(HDC dc, const POINT* points, std::size_t count, bool bezier);

// A rectangle's figure through its four corners (device units), beginning with its top edge.
Figure rectangle_figure(LONG left, LONG top, LONG right, LONG bottom);
// An ellipse's figure inside a box (device units): four Bézier curves from its right end,
// upwards first.
Figure ellipse_figure(LONG left, LONG top, LONG right, LONG bottom);

}  // namespace gdi
