// The thin black lines the composition draws itself over a sheet side's marks: the frames round
// its page slots and a poster's overlap marks. Both use one style, solid or dashed.
#pragma once

#include "platform/win32/types.h"

struct GraphicsStateCache;

// The width of a quarter point along an axis of `resolution` dpi (600 when 0), in dots.
float lay_MarkLineWidth(WORD resolution);
// Line width (a + b + 1) / 2, round joins and caps, stroke, copy-pen and solid black; solid
// lines when `dash_resolution` is 0, else dashes of 40 and gaps of 10 dots at 600 dpi scaled to
// `dash_resolution`. 0 or -1.
int lay_SetMarkLineStyle(GraphicsStateCache* cache, LONG a, LONG b, WORD dash_resolution);
// One line from (x0, y0) to (x1, y1) in dots as its own path. 0 or -1.
int lay_DrawMarkLine(GraphicsStateCache* cache, LONG x0, LONG y0, LONG x1, LONG y1);
