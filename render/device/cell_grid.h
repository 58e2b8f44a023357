// A grid of equal cells on a sheet, as the sheet composition describes it, and the placement
// of one cell: the composition asks for the transform of each cell in turn and replays the
// page drawn for it under that transform.
#pragma once

#include "platform/win32/types.h"

struct CellGrid {
    float base[6];       // the cell at grid (0, 0): m11, m12, m21, m22, dx, dy
    float column_pitch;  // between the origins of neighbouring cells along x
    float row_pitch;     // the same along y
    WORD columns;
    WORD rows;
    LONG order;          // non-zero: row by row (the column runs fastest); 0: column by column
    SHORT column_start;
    SHORT column_end;
    SHORT row_end;
    SHORT column_step;
    SHORT row_start;
    SHORT row_step;
};

// The transform of cell n: the base with its translation moved back by the cell's grid
// position times the pitches. 0, or -1 (out left as it was) for a missing argument, a cell
// beyond the grid, a negative grid position or a walk through the grid that does not reach it.
int geo_PlaceCell(float out[6], const CellGrid* grid, WORD n);
