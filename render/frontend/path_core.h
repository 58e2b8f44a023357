// The path marks: DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath as one core that sets the
// clip for the path's pixel bounds, recognises the two shapes the engine draws directly (an
// ellipse and an axis rectangle), sets the line attributes and brushes, and draws.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"

struct PDEV;

// Drawing kinds, also the engine's draw modes.
constexpr int PATH_STROKE = 1;
constexpr int PATH_FILL = 2;
constexpr int PATH_STROKE_AND_FILL = 3;

// Path classes.
constexpr int PATH_CLASS_ELLIPSE = 1;
constexpr int PATH_CLASS_RECTANGLE = 2;
constexpr int PATH_CLASS_GENERAL = 3;

// Draws a path mark of `kind`: TRUE, FALSE (GDI may draw it by simpler calls) or DDI_ERROR (an
// invalid or failed PDEV, a failed image-queue flush or mark preparation).
BOOL ddi_PathCore(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke_brush,
                  LINEATTRS* attributes, BRUSHOBJ* fill_brush, POINTL* brush_origin, MIX mix, FLONG fill_options,
                  int kind);

// The path's bounds in device pixels: left and top rounded down, right and bottom up by one.
RECTL path_PixelBounds(PATHOBJ* path);
// The clip of a path mark: left alone inside an overlay; dropped for a fill the rectangle
// intersection serves instead. 1, or 0 on failure.
int path_SetClipForBounds(PDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind);
// True when a rectangular clip cuts `bounds` (device pixels) and, when a path is given, the
// path is one axis rectangle, so the rectangle can be intersected with the clip instead.
bool path_CanClipByRect(PATHOBJ* path, const CLIPOBJ* clip, const RECTL& bounds);
// The class of a path for a drawing kind (PATH_CLASS_*).
int path_Classify(PATHOBJ* path, LINEATTRS* attributes, XFORMOBJ* transform, int kind);
// The stroke attributes of a pen: join, cap and miter limit of a geometric pen, the width, and
// the dash list. 1, or 0 when one failed to go out.
int path_SetLineAttrs(PDEV* pdev, const LINEATTRS* attributes);
