// Placing one cell of a grid: the cell's grid position from its number, checked against a
// walk through the grid from the first cell, the same way the composition steps through it.
#include "render/device/cell_grid.h"

#include <cstring>

namespace {

// The walk from the first cell, n steps; true when it reaches (x, y). The coordinate that runs
// fastest (x row by row, y column by column) goes back to its start at its end, and the other
// moves on, unless that one is at its end too: the walk stops there.
bool walk_reaches(const CellGrid& g, WORD n, SHORT x, SHORT y)
{
    SHORT wx = g.column_start, wy = g.row_start;
    const bool by_rows = g.order != 0;
    SHORT& fast = by_rows ? wx : wy;
    SHORT& slow = by_rows ? wy : wx;
    const SHORT fast_start = by_rows ? g.column_start : g.row_start;
    const SHORT fast_end = by_rows ? g.column_end : g.row_end;
    const SHORT fast_step = by_rows ? g.column_step : g.row_step;
    const SHORT slow_end = by_rows ? g.row_end : g.column_end;
    const SHORT slow_step = by_rows ? g.row_step : g.column_step;
    for (WORD step = 0; step < n; ++step) {
        if (fast != fast_end) {
            fast = static_cast<SHORT>(fast + fast_step);
            continue;
        }
        fast = fast_start;
        if (slow == slow_end)
            break;
        slow = static_cast<SHORT>(slow + slow_step);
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
