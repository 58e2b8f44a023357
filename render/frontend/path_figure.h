// The first figure of a path as the shape tests read it.
#pragma once

#include "platform/gdi/ddi/ddi.h"

struct PathFigure {
    POINTFIX points[4];      // the first four points (all of an axis rectangle)
    ULONG count;             // points of the figure
    FLONG flags;             // the PD_* bits of its runs together
    bool more;               // another figure follows
    // Four points, closed, no curves, starting with a horizontal edge and turning at each
    // corner along the axes.
    bool axis_rectangle;
};

PathFigure path_FirstFigure(PATHOBJ* path);
// A pen the engine's shapes stroke as GDI would: mode 1 for an ellipse, 2 for a rectangle.
bool path_PenIsPlain(const LINEATTRS* attributes, XFORMOBJ* transform, int mode);
