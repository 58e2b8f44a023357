// The poster: one page enlarged over a grid of sheet sides. The page is placed on a virtual
// sheet as large as the grid; each tile is that placement moved back by its column and row, and
// its sheet side may carry marks where the tiles overlap.
#pragma once

#include "platform/win32/types.h"
#include "render/device/cell_grid.h"

struct PDEV;
struct SheetPlacement;

// The tiles of the page `placement` describes: its axis on the whole poster, the tile size in
// dots, the grid and its walk. 0, or -1 without a walk (see lay_TileStepping).
int lay_PosterTiles(const SheetPlacement* placement, CellGrid* tiles, PDEV* pdev);
// The walk through the grid of `tiles` from its axis: only an axis-aligned or quarter-turned
// axis has one (else -1), a mirrored quarter turn walks the rows backwards and by columns.
int lay_TileStepping(CellGrid* tiles);
// The overlap marks of the current tile: ten-millimetre corner and centre lines in dashes,
// drawn with every cached value sent, then the identity axis and a page reset. 0 or -1.
int lay_DrawPosterMarks(PDEV* pdev);
