// Placing cells of a grid: row and column orders, reversed rows, negative positions, ends that
// disagree with the counts, and the cells beyond the grid.
#include <gtest/gtest.h>

#include <vector>

#include "render/device/cell_grid.h"

namespace {

// Checks geo_PlaceCell, which copies a grid's base transform and moves its translation back by one
// pitch for each column and row the cell lies from the origin. A test takes the grid of
// two_by_two, bends its walk, and passes expect_placements a table of cells with the answer
// wanted: 0 for placed, -1 for refused. The output is filled with a sentinel first, so a write by
// a refused call shows.
constexpr float kUntouched = -999.0f;

// A 2 x 2 grid from (0, 0) to (1, 1) with steps 1, a base transform of its own and pitches 100
// across and 200 down.
CellGrid two_by_two(LONG order)
{
    CellGrid g{};
    const float base[6] = {0.5f, 0.0f, 0.0f, 0.5f, 1000.0f, 2000.0f};
    std::copy(base, base + 6, g.base);
    g.column_pitch = 100.0f;
    g.row_pitch = 200.0f;
    g.columns = g.rows = 2;
    g.order = order;
    g.column_start = 0, g.column_end = 1, g.column_step = 1;
    g.row_start = 0, g.row_end = 1, g.row_step = 1;
    return g;
}

struct Placement {
    WORD cell;
    int result;
    float dx, dy;  // when placed
};

void expect_placements(const CellGrid& grid, const std::vector<Placement>& cases)
{
    for (const Placement& c : cases) {
        float out[6] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(geo_PlaceCell(out, &grid, c.cell), c.result) << "cell " << c.cell;
        if (c.result != 0) {
            EXPECT_EQ(out[4], kUntouched) << "a refused cell leaves the output alone";
            continue;
        }
        EXPECT_EQ(out[0], grid.base[0]);
        EXPECT_EQ(out[3], grid.base[3]);
        EXPECT_FLOAT_EQ(out[4], c.dx) << "cell " << c.cell;
        EXPECT_FLOAT_EQ(out[5], c.dy) << "cell " << c.cell;
    }
}

TEST(CellGrid, RowByRowMovesAcrossFirstThenDown)
{
    // Cell 3 is column 1 of row 1: 1000 - 100 = 900 and 2000 - 200 = 1800. Cell 4 is the first
    // past the four cells; its zeros are fillers that are not compared.
    expect_placements(two_by_two(1), {{0, 0, 1000, 2000}, {1, 0, 900, 2000}, {2, 0, 1000, 1800}, {3, 0, 900, 1800},
                                      {4, -1, 0, 0}});
}

TEST(CellGrid, ColumnByColumnMovesDownFirst)
{
    expect_placements(two_by_two(0), {{0, 0, 1000, 2000}, {1, 0, 1000, 1800}, {2, 0, 900, 2000}, {3, 0, 900, 1800}});
}

TEST(CellGrid, ReversedRowsStartAtTheLastRow)
{
    CellGrid g = two_by_two(1);
    // Cell 0 now lies in row 1, hence 2000 - 200 = 1800, and cell 2 steps back to row 0.
    g.row_start = 1, g.row_end = 0, g.row_step = -1;
    expect_placements(g, {{0, 0, 1000, 1800}, {1, 0, 900, 1800}, {2, 0, 1000, 2000}, {3, 0, 900, 2000}});
}

TEST(CellGrid, RowsThatRunNegativeFailBeyondTheFirstRow)
{
    CellGrid g = two_by_two(1);
    // The start stays 0, so cells 2 and 3 would fall in row -1.
    g.row_step = -1;
    expect_placements(g, {{0, 0, 1000, 2000}, {1, 0, 900, 2000}, {2, -1, 0, 0}, {3, -1, 0, 0}});
}

TEST(CellGrid, EndsThatDisagreeWithTheCountsFailWhereTheWalkGoesElsewhere)
{
    CellGrid g = two_by_two(1);
    g.column_end = 2;
    expect_placements(g, {{0, 0, 1000, 2000}, {1, 0, 900, 2000}, {2, -1, 0, 0}, {3, -1, 0, 0}});
}

TEST(CellGrid, MissingArgumentsAndEmptyGridsFail)
{
    CellGrid g = two_by_two(1);
    float out[6];
    EXPECT_EQ(geo_PlaceCell(nullptr, &g, 0), -1);
    EXPECT_EQ(geo_PlaceCell(out, nullptr, 0), -1);
    g.rows = 0;
    EXPECT_EQ(geo_PlaceCell(out, &g, 0), -1);
}

}  // namespace
