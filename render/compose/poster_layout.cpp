// The poster's tiles and overlap marks.
#include "render/compose/poster_layout.h"

#include <cmath>

#include "render/compose/imposition.h"
#include "render/compose/mark_lines.h"
#include "render/device/graphics_state.h"
#include "render/pdev.h"

namespace {

// Lays an enlarged page over a grid of sheet sides and draws marks at the edges of the tiles.
// lay_PosterTiles builds a virtual sheet, stores the page's axis on it with the tile size, and has
// lay_TileStepping read that axis to fix the order of the tiles. lay_DrawPosterMarks stands apart:
// it works from the job's own placement.
constexpr int kAxisX = 1, kAxisY = 0;
constexpr LONG kTenMillimetres = 100;
constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};

bool nonzero(float v)
{
    return v != 0.0f;
}

}  // namespace

int lay_TileStepping(CellGrid* g)
{
    if (!g)
        return -1;
    const float* m = g->base;
    // The comparison is exact, so even a tiny residue left by a rotation counts as skew and the
    // page gets no walk.
    if (nonzero(m[0]) == nonzero(m[1]) || nonzero(m[2]) == nonzero(m[3]))
        return -1;
    g->order = 1;
    g->column_step = 1;
    g->row_step = 1;
    // Off-diagonal values of opposite sign turn the row walk round: with 3 rows it runs from row 2
    // down to 0 instead of from 0 up to 2.
    if ((m[1] > 0 && m[2] < 0) || (m[1] < 0 && m[2] > 0)) {
        g->row_step = -1;
        g->order = 0;
    }
    g->column_start = 0;
    g->column_end = static_cast<SHORT>(g->columns - 1);
    if (g->row_step == 1) {
        g->row_start = 0;
        g->row_end = static_cast<SHORT>(g->rows - 1);
    } else {
        g->row_start = static_cast<SHORT>(g->rows - 1);
        g->row_end = 0;
    }
    return g->columns >= 1 && g->row_start >= 0 ? 0 : -1;
}

int lay_PosterTiles(const SheetPlacement* placement, CellGrid* tiles, PDEV* pdev)
{
    if (!placement || !tiles)
        return -1;
    *tiles = CellGrid{};
    const SHORT columns = placement->poster_columns, rows = placement->poster_rows;
    if (columns < 1 || rows < 1)
        return -1;
    tiles->columns = static_cast<WORD>(columns);
    tiles->rows = static_cast<WORD>(rows);
    // Only the copy is enlarged. Margins count once round the whole poster: two columns of 2000
    // printable tenths with a left margin of 50 give a width of 4100, not 4200.
    SheetPlacement poster = *placement;
    OutputPaperRecord& out = poster.output_paper;
    out.printable_width = static_cast<SHORT>(placement->output_paper.printable_width * columns);
    out.printable_height = static_cast<SHORT>(placement->output_paper.printable_height * rows);
    out.width = static_cast<SHORT>(out.printable_width + 2 * out.left_margin);
    out.height = static_cast<SHORT>(out.printable_height + 2 * out.top_margin);
    Transform axis{};
    int result = lay_PageTransform(&axis, &poster, 0, 0, pdev);
    for (int i = 0; i < 6; ++i)
        tiles->base[i] = axis.m[i];
    // The pitch comes from the single sheet, since neighbouring tiles lie one printable area
    // apart.
    tiles->column_pitch = lay_ToDotsF(placement, placement->output_paper.printable_width, kAxisX);
    tiles->row_pitch = lay_ToDotsF(placement, placement->output_paper.printable_height, kAxisY);
    result |= lay_TileStepping(tiles);
    return result ? -1 : 0;
}

int lay_DrawPosterMarks(PDEV* pdev)
{
    if (!pdev || !pdev->objects.graphics_state)
        return -1;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    const SheetPlacement* s = &pdev->job.placement;
    const LONG saved = gs_SetStateWord(cache, 0);
    int result = gs_InitClip(cache);
    LONG x = lay_ToDotsInt(s, s->output_paper.printable_width, kAxisX);
    LONG y = lay_ToDotsInt(s, s->output_paper.printable_height, kAxisY);
    if (s->document_paper.landscape) {
        const LONG t = x;
        x = y;
        y = t;
    }
    const LONG hx = lay_ToDotsInt(s, kTenMillimetres, kAxisX), hy = lay_ToDotsInt(s, kTenMillimetres, kAxisY);
    const float u = lay_MarkLineWidth(s->x_resolution), v = lay_MarkLineWidth(s->y_resolution);
    result |= lay_SetMarkLineStyle(cache, static_cast<LONG>(u), static_cast<LONG>(v), s->x_resolution);
    // Half the line width, rounded up to whole dots, keeps the stroke inside the printable edge:
    // widths 1 and 2 give 1, width 3 gives 2.
    const auto i = static_cast<LONG>((u + 1.999f) * 0.5f), j = static_cast<LONG>((v + 1.999f) * 0.5f);
    const LONG b = y - j, r = x - i;
    const auto half = [](LONG value) { return static_cast<LONG>(static_cast<SHORT>(value) / 2); };
    const LONG lines[12][4] = {
        {i, b, i + hx, b},
        {i, b, i, b - hy},
        {i, j, i + hx, j},
        {i, j, i, j + hy},
        {r, b, r - hx, b},
        {r, b, r, b - hy},
        {r, j, r - hx, j},
        {r, j, r, j + hy},
        {half(x) - half(hx), b, half(x) + half(hx), b},
        {half(x) - half(hx), j, half(x) + half(hx), j},
        {i, half(y) + half(hy), i, half(y) - half(hy)},
        {r, half(y) + half(hy), r, half(y) - half(hy)},
    };
    // After a failure the remaining lines are skipped, but the axis, the state word and the page
    // are still put back below.
    for (const auto& line : lines)
        if (result == 0 && lay_DrawMarkLine(cache, line[0], line[1], line[2], line[3]) != 0)
            result = -1;
    int closing = gs_SetAxis(cache, kIdentity);
    gs_SetStateWord(cache, saved);
    closing |= gs_ResetPage(cache);
    return closing ? -1 : (result ? -1 : 0);
}
