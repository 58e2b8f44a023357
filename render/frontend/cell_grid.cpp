// Placing one cell of a grid: the cell's grid position from its number, checked against a
// walk through the grid from the first cell, the same way the composition steps through it.
#include "render/cell_grid.h"

#include <cstring>

namespace {

// The walk from the first cell, n steps; true when it reaches (x, y).
bool walk_reaches(const CellGrid& g, WORD n, SHORT x, SHORT y)
{
    SHORT wx = g.column_start, wy = g.row_start;
    for (WORD step = 0; step < n; ++step) {
        if (g.order != 0) {
            if (wx == g.column_end) {
                wx = g.column_start;
                if (wy == g.row_end)
                    break;
                wy = static_cast<SHORT>(wy + g.row_step);
            } else {
                wx = static_cast<SHORT>(wx + g.column_step);
            }
        } else {
            if (wy == g.row_end) {
                wy = g.row_start;
                if (wx == g.column_end)
                    break;
                wx = static_cast<SHORT>(wx + g.column_step);
            } else {
                wy = static_cast<SHORT>(wy + g.row_step);
            }
        }
    }
    return wx == x && wy == y;
}

}  // namespace

int geo_PlaceCell(float out[6], const CellGrid* grid, WORD n)
{
    if (!out || !grid || n >= static_cast<DWORD>(grid->columns) * grid->rows)
        return -1;
    const WORD column = grid->order != 0 ? n % grid->columns : n / grid->rows;
    const WORD row = grid->order != 0 ? n / grid->columns : n % grid->rows;
    const auto x = static_cast<SHORT>(grid->column_start + grid->column_step * column);
    const auto y = static_cast<SHORT>(grid->row_start + grid->row_step * row);
    if (x < 0 || y < 0 || !walk_reaches(*grid, n, x, y))
        return -1;
    float placed[6];
    std::memcpy(placed, grid->base, sizeof placed);
    placed[4] = grid->base[4] - static_cast<float>(x) * grid->column_pitch;
    placed[5] = grid->base[5] - static_cast<float>(y) * grid->row_pitch;
    std::memcpy(out, placed, sizeof placed);
    return 0;
}
