// The imposition: the parameters in dots, the placement transform of a page (binding margin,
// image shift, half turn, N-up cell, alignment), the engine axis, the back-side turn, the slot
// rectangles, the variants for page frames and marks, and the booklet's side count.
#include "render/compose/imposition.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "render/base/model_records.h"
#include "render/compose/paper_decisions.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

// Computes where a page lands on its sheet, as a transform in dots. lay_BuildImpositionParams
// turns the placement record into dots, lay_BuildPlacementTransform chains the moves with y
// running up, lay_ToEngineAxis turns the result to y running down, and lay_PageTransform joins the
// three and adds the half turn of a back side. The job_ functions feed it the slot and side of the
// running job, while the variants work on a changed copy, so the job's own placement stays as it
// was. Slots and sides count from 0 outside, pages and sides from 1 inside.
constexpr int kAxisX = 1;
constexpr int kAxisY = 0;
constexpr int kSlots = 32;
constexpr size_t kPaperHeadBytes = 32;  // the part both paper records share

// Where the pages of a grid go: the order state of a grid by pages per sheet, rotate slots and
// class C (job_BuildPlacement admits 0 to 6; below 3 a grid of four or more takes 3's order).
int order_state(WORD pages_per_sheet, bool rotate_slots, DWORD class_c)
{
    if (pages_per_sheet == 1)
        return 4;
    // Two pages have only two orders, and turned slots exchange them: class C 1 gives state 5
    // upright and 1 turned, class C 2 gives 1 upright and 5 turned.
    if (pages_per_sheet == 2) {
        const bool first_row_on_top = class_c == 1 || class_c == 3 || class_c == 4;
        return first_row_on_top != rotate_slots ? 5 : 1;
    }
    static const int kUpright[] = {4, 5, 6, 7};
    static const int kTurned[] = {1, 0, 5, 4};
    // Class C 3 to 6 become indexes 0 to 3, so 6 is the highest value the two tables hold.
    const DWORD c = class_c < 3 ? 0 : class_c - 3;
    return rotate_slots ? kTurned[c] : kUpright[c];
}

// The column and row of grid index i (0 from the first slot) in a grid of C by R.
void grid_position(int state, int i, int C, int R, int* column, int* row)
{
    // The state works as three bits: 1 fills columns before rows, 2 starts at the right, 4 starts
    // at the top row. Row 0 is the lowest, as the cells are measured up from the sheet's bottom.
    // In a 2 by 2 grid state 4 puts index 0 at column 0, row 1 and index 2 at column 0, row 0.
    switch (state) {
    case 0: *column = i % C; *row = i / C; break;
    case 1: *column = i / R; *row = i % R; break;
    case 2: *column = C - 1 - i % C; *row = i / C; break;
    case 3: *column = C - 1 - i / R; *row = i % R; break;
    case 4: *column = i % C; *row = R - 1 - i / C; break;
    case 5: *column = i / R; *row = R - 1 - i % R; break;
    case 6: *column = C - 1 - i % C; *row = R - 1 - i / C; break;
    default: *column = C - 1 - i / R; *row = R - 1 - i % R; break;
    }
}

struct Cell {
    float left, top, right, bottom;
};

// The binding margin moves the sheet's printable rectangle away from the binding edge; on a
// back side it takes the second value, at the mirrored edge where the paper turns over it.
void apply_binding_margin(ImpositionParams* p, int side)
{
    enum Edge { NONE, LEFT, RIGHT, TOP, BOTTOM } edge = NONE;
    bool mirror = false;
    // Duplex kind 2 mirrors a left or right binding and kind 1 a top or bottom one; with the other
    // kind the binding edge stays where it is on the back.
    switch (p->class_b) {
    case 1: edge = LEFT; mirror = p->duplex_kind == 2; break;
    case 2: edge = RIGHT; mirror = p->duplex_kind == 2; break;
    case 3: edge = TOP; mirror = p->duplex_kind == 1; break;
    case 4: edge = BOTTOM; mirror = p->duplex_kind == 1; break;
    default: return;
    }
    float v = p->class_b_values[0];
    // Sides count from 1 here, so an even one is a back. It takes the second value even when its
    // edge is not mirrored.
    if (side % 2 == 0 && p->duplex_kind != 0) {
        v = p->class_b_values[1];
        if (mirror)
            edge = edge == LEFT ? RIGHT : edge == RIGHT ? LEFT : edge == TOP ? BOTTOM : TOP;
    }
    // With option 0 both opposite edges move and the rectangle keeps its size; otherwise only the
    // binding edge moves and the area for the cells shrinks.
    const bool whole = p->placement_option == 0;
    float d = 0;
    switch (edge) {
    case LEFT:
        // The binding value counts from the paper's edge and takes effect only beyond the margin
        // already there: with sheet_left 50, a value of 80 moves the edge by 30 and a value of 40
        // changes nothing.
        if (v > p->sheet_left) {
            d = v - p->sheet_left;
            p->sheet_left = v;
            if (whole)
                p->sheet_right += d;
        }
        break;
    case TOP:
        // The top margin is what lies above the rectangle: height 7000 and top 6950 leave 50, so a
        // value of 80 lowers the top by 30 to 6920.
        d = v - (p->sheet_height - p->sheet_top);
        if (d > 0) {
            p->sheet_top -= d;
            if (whole)
                p->sheet_bottom -= d;
        }
        break;
    case BOTTOM:
        if (v > p->sheet_bottom) {
            d = v - p->sheet_bottom;
            p->sheet_bottom = v;
            if (whole)
                p->sheet_top += d;
        }
        break;
    case RIGHT:
        d = v - (p->sheet_width - p->sheet_right);
        if (d > 0) {
            p->sheet_right -= d;
            if (whole)
                p->sheet_left -= d;
        }
        break;
    default: break;
    }
}

void apply_image_shift(ImpositionParams* p)
{
    // The shift is given in the reader's directions, and grids of 2, 8 and 32 lie across the sheet
    // compared with the other counts. With nup_landscape 0, one page moves right by the first
    // value and up by the second; two pages move up by the first and left by the second. The
    // rectangle keeps its size.
    bool f = p->nup_landscape == 0;
    if (p->pages_per_sheet == 2 || p->pages_per_sheet == 8 || p->pages_per_sheet == 32)
        f = !f;
    const float a = p->class_e_values[0], b = p->class_e_values[1];
    if (f) {
        p->sheet_left += a;
        p->sheet_right += a;
        p->sheet_top += b;
        p->sheet_bottom += b;
    } else {
        p->sheet_left -= b;
        p->sheet_right -= b;
        p->sheet_top += a;
        p->sheet_bottom += a;
    }
}

float fit_scale(const ImpositionParams& p)
{
    return p.scaling ? static_cast<float>(p.scale) / 100.0f : 1.0f;
}

float cell_fit_scale(const ImpositionParams& p, const Cell& cell)
{
    // A scale set by percentage replaces the fit: fit_scale then carries the percentage and this
    // gives 1. Without it fit_scale gives 1 and the fit comes from here, so the two can be
    // multiplied in either case.
    if (p.scaling)
        return 1.0f;
    const float printable_width = p.page_right - p.page_left, printable_height = p.page_top - p.page_bottom;
    // The parameters of a landscape page have width and height exchanged; this undoes it, so a is
    // the printable height of the upright paper and b its width.
    const float a = std::fabs(p.landscape ? printable_width : printable_height);
    const float b = std::fabs(p.landscape ? printable_height : printable_width);
    const float cell_width = std::fabs(cell.right - cell.left), cell_height = std::fabs(cell.top - cell.bottom);
    const bool along = (p.rotate_slots != 0) == (p.nup_landscape != 0);
    const float c = along ? cell_height : cell_width;
    const float d = along ? cell_width : cell_height;
    const float by_c = c / a, by_d = d / b;
    // The smaller ratio keeps the whole page inside the cell: a page 4800 wide and 6600 high in an
    // upright cell of 2400 by 2640 gives 0.5 and 0.4, so 0.4.
    return by_c < by_d ? by_c : by_d;
}

// The transform that puts the page into its N-up cell, and the cell.
Transform place_nup_cell(const ImpositionParams& p, int page, float scale, Cell* cell, GridRecord* grid)
{
    Transform base;
    // Each base brings one corner of the printable area to the origin, with the area reaching
    // right and down from it. When the page's orientation differs from the grid's, a quarter turn
    // is included.
    if (p.nup_landscape == 0 && p.landscape == 1)
        base = Transform{{0, 1, -1, 0, p.page_top, -p.page_right}};
    else if (p.nup_landscape == 1 && p.landscape == 0)
        base = Transform{{0, -1, 1, 0, -p.page_bottom, p.page_left}};
    else
        base = geo_Translate(-p.page_left, -p.page_top);
    // The offsets are scaled too, which keeps that corner at the origin.
    for (float& v : base.m)
        v *= scale;

    *grid = GridRecord{static_cast<WORD>(p.pages_per_sheet), p.class_c, p.nup_landscape, p.columns, p.rows,
                       p.rotate_slots, order_state(static_cast<WORD>(p.pages_per_sheet), p.rotate_slots != 0, p.class_c)};
    const int C = p.columns ? p.columns : 1, R = p.rows ? p.rows : 1;
    // Pages count from 1 and wrap at the grid's size: in a 2 by 2 grid page 5 takes index 0 again.
    const int i = (page - 1) % (C * R);
    int column = 0, row = 0;
    grid_position(grid->order_state, i, C, R, &column, &row);
    const float w = (p.sheet_right - p.sheet_left) / static_cast<float>(C);
    const float h = (p.sheet_top - p.sheet_bottom) / static_cast<float>(R);
    cell->left = static_cast<float>(column) * w + p.sheet_left;
    cell->right = static_cast<float>(column + 1) * w + p.sheet_left;
    cell->bottom = static_cast<float>(row) * h + p.sheet_bottom;
    cell->top = static_cast<float>(row + 1) * h + p.sheet_bottom;
    const float D = cell_fit_scale(p, *cell);
    // An upright page hangs from the cell's upper left corner. A turned one starts at the lower
    // left, because the quarter turn makes the area reach right and up. align_in_cell relies on
    // these two starting corners.
    const Transform into = p.rotate_slots ? Transform{{0, D, -D, 0, cell->left, cell->bottom}}
                                          : Transform{{D, 0, 0, D, cell->left, cell->top}};
    return geo_Compose(base, into);
}

// The offset that aligns the page in its cell by class D, mirrored on a back side.
Transform align_in_cell(const ImpositionParams& p, float scale, int side, const Cell& cell)
{
    DWORD k = p.class_d;
    const bool rotate = p.rotate_slots != 0;
    // Values 0 to 3 are corners, clockwise from the upper left of an upright cell, and change
    // places on a back side so that the page stays against the same paper edge. 4 is the middle
    // and needs no change; larger values count as 0.
    if (side % 2 == 0 && p.duplex_kind != 0 && k < 4) {
        static const DWORD kAcross[] = {1, 0, 3, 2};  // left and right change places
        static const DWORD kAlong[] = {3, 2, 1, 0};   // top and bottom change places
        // In turned slots the page's own left and right run along the sheet's height, so the kind
        // of duplex that exchanges them is the other one.
        const bool across = (p.duplex_kind == 2) != rotate;
        k = across ? kAcross[k] : kAlong[k];
    }
    static const float kSignsUpright[5][2] = {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {1, -1}};
    static const float kSignsTurned[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 1}};
    const float* signs = rotate ? kSignsTurned[k > 4 ? 0 : k] : kSignsUpright[k > 4 ? 0 : k];
    const float t = cell_fit_scale(p, cell);
    const float printable_width = p.page_right - p.page_left, printable_height = p.page_top - p.page_bottom;
    const float u = p.landscape ? printable_width : printable_height;
    const float v = p.landscape ? printable_height : printable_width;
    const float C = p.columns ? p.columns : 1, R = p.rows ? p.rows : 1;
    // What the scaled page leaves of its cell. The page of 4800 by 6600 at 0.4 fills 1920 by 2640
    // of a 2400 by 2640 cell, leaving 480 across and 0 along; the middle then moves it by 240. A
    // percentage can make the page larger than the cell, and the rest is then negative.
    const float free_x = (p.sheet_right - p.sheet_left) / C - scale * (p.not_square ? u : v) * t;
    const float free_y = (p.sheet_top - p.sheet_bottom) / R - scale * (p.not_square ? v : u) * t;
    float dx = signs[0] * free_x, dy = signs[1] * free_y;
    if (k == 4) {
        dx /= 2;
        dy /= 2;
    }
    return geo_Translate(dx, dy);
}

float dots(const SheetPlacement* placement, LONG value, int axis)
{
    return lay_ToDotsF(placement, value, axis);
}

// A copy of the placement whose document paper is its output paper, for the variants.
SheetPlacement on_output_paper(const SheetPlacement& placement)
{
    SheetPlacement copy = placement;
    // Only the shared head is copied, so the imposition margins are still the document's and each
    // variant sets them itself.
    std::memcpy(&copy.document_paper, &copy.output_paper, kPaperHeadBytes);
    return copy;
}

void one_page_per_sheet(SheetPlacement* p)
{
    // The numbers of columns and rows are left alone; a variant that needs a single cell sets them
    // to 1.
    p->document_paper.landscape = 0;
    p->class_a = 0;
    p->class_b = p->class_c = 0;
    p->scaling = 0;
    p->scale = 100;
    p->pages_per_sheet = 1;
    p->grid_not_square = 0;
}

bool fits_short(long long value)
{
    return value >= SHRT_MIN && value <= SHRT_MAX;
}

// The offset variant's copy: the output paper's margins moved by (x, y) dots, the document's
// margins those of the output paper before the move. False when the move or the margins it
// gives leave 16 bits: the dots come from an application.
bool offset_copy(const PDEV* pdev, LONG x, LONG y, DWORD landscape, SheetPlacement* made)
{
    const SheetPlacement& placement = pdev->job.placement;
    SheetPlacement p = on_output_paper(placement);
    const long long h = placement.x_resolution ? placement.x_resolution : 1;
    const long long v = placement.y_resolution ? placement.y_resolution : 1;
    // The inverse of lay_ToDots, 254 units to the inch: 600 dots at 600 dots per inch are 254
    // units. The product is formed in 64 bits because a large dot count times 254 does not fit 32.
    const long long dx = x * 254LL / h, dy = y * 254LL / v;
    OutputPaperRecord& out = p.output_paper;
    const SHORT left = out.left_margin, top = out.top_margin;
    // Upright, x moves the left margin and y lowers the top one; in landscape y moves the left
    // margin and x raises the top one. With dx 254 and dy 127 the changes are +254 and -127
    // upright, +127 and +254 in landscape.
    const long long new_left = left + (landscape == 0 ? dx : dy);
    const long long new_top = landscape == 0 ? top - dy : top + dx;
    if (!fits_short(dx) || !fits_short(dy) || !fits_short(new_left) || !fits_short(new_top))
        return false;
    out.left_margin = static_cast<SHORT>(new_left);
    out.top_margin = static_cast<SHORT>(new_top);
    DocumentPaperRecord& doc = p.document_paper;
    // The document paper was copied before the move and keeps the old margins. With the imposition
    // margins equal to them, the page's own margins add no horizontal shift upright, and the move
    // comes from the output paper alone.
    doc.imposition_left = doc.imposition_right = left;
    doc.imposition_top = doc.imposition_bottom = top;
    one_page_per_sheet(&p);
    // This has to follow one_page_per_sheet, which sets landscape to 0.
    p.document_paper.landscape = landscape;
    *made = p;
    return true;
}

}  // namespace

int lay_ToDots(const SheetPlacement* placement, LONG value, int axis, float* out)
{
    if (!placement || !out)
        return -1;
    const WORD resolution = axis == kAxisX ? placement->x_resolution : placement->y_resolution;
    if (resolution == 0)
        return -1;
    *out = static_cast<float>(value) * static_cast<float>(resolution) / 254.0f;
    return 0;
}

float lay_ToDotsF(const SheetPlacement* placement, LONG value, int axis)
{
    // A missing placement or a resolution of 0 leaves this at 0, so callers get 0 dots instead of
    // an error.
    float out = 0;
    lay_ToDots(placement, value, axis, &out);
    return out;
}

LONG lay_ToDotsInt(const SheetPlacement* placement, LONG value, int axis)
{
    // The cast drops the fraction toward zero: 100 units at 600 dots per inch are 236.2 dots and
    // give 236.
    return static_cast<LONG>(lay_ToDotsF(placement, value, axis));
}

int lay_BuildImpositionParams(ImpositionParams* out, const SheetPlacement* placement)
{
    if (!out || !placement)
        return -1;
    const SheetPlacement* s = placement;
    const DocumentPaperRecord& doc = s->document_paper;
    const OutputPaperRecord& sheet = s->output_paper;
    ImpositionParams p{};
    p.landscape = doc.landscape;
    p.nup_landscape = s->nup_landscape;
    p.duplex_kind = s->duplex_kind;
    p.class_a = s->class_a;
    p.class_c = s->class_c;
    p.pages_per_sheet = static_cast<SHORT>(s->pages_per_sheet);
    p.not_square = s->grid_not_square;
    p.columns = static_cast<WORD>(s->grid_columns);
    p.rows = static_cast<WORD>(s->grid_rows);
    p.rotate_slots = s->rotate_slots;
    p.class_b = s->class_b;
    p.placement_option = s->placement_option;
    p.scaling = s->scaling;
    p.scale = s->scale;
    p.class_d = s->class_d;
    p.class_e = s->class_e;
    const bool turned = doc.landscape != 0;
    // A landscape page lies across the engine's axes, so its left and right margins are measured
    // with the y resolution and its top and bottom ones with the x resolution.
    const int lr = turned ? kAxisY : kAxisX, tb = turned ? kAxisX : kAxisY;
    p.margin_left = dots(s, doc.imposition_left, lr);
    p.margin_right = dots(s, doc.imposition_right, lr);
    p.margin_top = dots(s, doc.imposition_top, tb);
    p.margin_bottom = dots(s, doc.imposition_bottom, tb);
    p.class_b_values[0] = dots(s, s->class_b_values[0], kAxisX);
    p.class_b_values[1] = dots(s, s->class_b_values[1], kAxisX);
    p.class_e_values[0] = dots(s, s->class_e_values[0], kAxisX);
    p.class_e_values[1] = dots(s, s->class_e_values[1], kAxisX);
    if (!turned) {
        p.page_width = dots(s, doc.width, kAxisX);
        p.page_height = dots(s, doc.height, kAxisY);
        p.page_left = dots(s, doc.left_margin, kAxisX);
        p.page_bottom = dots(s, doc.top_margin, kAxisY);
        p.page_right = dots(s, doc.left_margin + doc.printable_width, kAxisX);
        p.page_top = dots(s, doc.top_margin + doc.printable_height, kAxisY);
    } else {
        // In landscape the paper's height becomes the page's width: 2970 units high at 600 dots
        // per inch give a page_width of about 7016. The sheet below is never exchanged, as it
        // keeps its upright position whatever the page does.
        p.page_width = dots(s, doc.height, kAxisX);
        p.page_height = dots(s, doc.width, kAxisY);
        p.page_left = dots(s, doc.top_margin, kAxisX);
        p.page_bottom = dots(s, doc.left_margin, kAxisY);
        p.page_right = dots(s, doc.top_margin + doc.printable_height, kAxisX);
        p.page_top = dots(s, doc.left_margin + doc.printable_width, kAxisY);
    }
    p.sheet_width = dots(s, sheet.width, kAxisX);
    p.sheet_height = dots(s, sheet.height, kAxisY);
    p.sheet_left = dots(s, sheet.left_margin, kAxisX);
    p.sheet_bottom = dots(s, sheet.top_margin, kAxisY);
    p.sheet_right = dots(s, sheet.left_margin + sheet.printable_width, kAxisX);
    p.sheet_top = dots(s, sheet.top_margin + sheet.printable_height, kAxisY);
    *out = p;
    return 0;
}

bool lay_ClassARotates(BYTE class_a, DWORD landscape)
{
    return (class_a == 1 && landscape == 1) || (class_a == 2 && landscape == 0) || class_a == 3;
}

int lay_BuildPlacementTransform(Transform* out, const ImpositionParams& params, int page, int side,
                                CellRectangle* cell_out)
{
    if (!out)
        return -1;
    // The binding margin and the image shift change the sheet rectangle, so they work on a copy
    // and must come before place_nup_cell, which divides that rectangle into cells.
    ImpositionParams p = params;
    Transform m = p.landscape ? geo_Translate(p.margin_bottom - p.page_left, p.page_height - p.margin_left - p.page_top)
                              : geo_Translate(p.margin_left - p.page_left, p.page_height - p.margin_top - p.page_top);
    if (p.class_b != 0)
        apply_binding_margin(&p, side);
    if (p.class_e != 0)
        apply_image_shift(&p);
    // A half turn about the middle of the printable area, which therefore covers the same place:
    // with edges 100 and 4860, x 100 becomes 4860 and 4860 becomes 100.
    if (lay_ClassARotates(p.class_a, p.landscape))
        geo_Multiply(&m, Transform{{-1, 0, 0, -1, p.page_right + p.page_left, p.page_top + p.page_bottom}});
    const float scale = fit_scale(p);
    Cell cell{};
    GridRecord grid{};
    geo_Multiply(&m, place_nup_cell(p, page, scale, &cell, &grid));
    geo_Multiply(&m, align_in_cell(p, scale, side, cell));
    // The cell goes out with y running down from the sheet's top, so its upper edge is the smaller
    // number; fractions are dropped.
    if (cell_out)
        *cell_out = CellRectangle{static_cast<LONG>(cell.left), static_cast<LONG>(p.sheet_height - cell.top),
                                  static_cast<LONG>(cell.right), static_cast<LONG>(p.sheet_height - cell.bottom)};
    *out = m;
    return 0;
}

Transform lay_ToEngineAxisExplicit(const Transform& placement, float page_height, float printable_left,
                                   float printable_bottom, float sheet_height)
{
    const Transform flip_sheet{{1, 0, 0, -1, 0, sheet_height}};
    const Transform flip_page{{1, 0, 0, -1, 0, page_height}};
    // Applied from left to right: the page is turned to y running up, placed, then turned back to
    // y running down on the sheet.
    Transform e = geo_Compose(geo_Compose(flip_page, placement), flip_sheet);
    geo_PixelCorrect(&e);
    // Put in front of the chain because the engine's coordinates start at the corner of the
    // printable area, while the placement counts from the paper's edge.
    return geo_Compose(geo_Translate(printable_left, printable_bottom), e);
}

Transform lay_ToEngineAxis(const ImpositionParams& params, const Transform& placement)
{
    return lay_ToEngineAxisExplicit(placement, params.page_height, params.page_left, params.page_bottom,
                                    params.sheet_height);
}

Transform lay_Rotate180OnSheet(const SheetPlacement* placement, const Transform& axis)
{
    const float w = dots(placement, placement->output_paper.width, kAxisX);
    const float h = dots(placement, placement->output_paper.height, kAxisY);
    // Appended after the axis, so it turns the finished sheet: a point (x, y) goes to (w - x, h -
    // y).
    return geo_Compose(axis, Transform{{-1, 0, 0, -1, w, h}});
}

int lay_PaperFeedFlag(PDEV* pdev, const SheetPlacement* placement)
{
    if (!pdev || !placement)
        return 0;
    const SHORT tray = placement->input_tray;
    if (tray != kTrayManual)
        return dm_NumberOf(FUNC_PAPER_FEED_TURNED, pdev->settings_image, pdev->settings_block) != 0 ? 1 : 0;
    // An output paper that follows the document has no code of its own to look up, so the
    // document's is used.
    const SHORT code = placement->output_paper.paper_code == kOutputPaperOfDocument
                           ? placement->document_paper.paper_code
                           : placement->output_paper.paper_code;
    // Only a manual feed asks the model: 2 means turned, 0 and 3 leave it to the user's direction
    // setting, where any value but 1 means turned, and the rest mean not turned.
    switch (ddd_GetTrayPaperFeed(pdev->model, tray, code)) {
    case 0:
    case 3: return dm_NumberOf(FUNC_FEED_DIRECTION, pdev->settings_image, pdev->settings_block) != 1 ? 1 : 0;
    case 2: return 1;
    default: return 0;
    }
}

int lay_PageTransform(Transform* axis, const SheetPlacement* placement, int slot, int side, PDEV* pdev)
{
    if (!axis || !placement || slot < 0 || slot >= kSlots || (side != 0 && side != 1))
        return -1;
    ImpositionParams p{};
    lay_BuildImpositionParams(&p, placement);
    Transform m{};
    lay_BuildPlacementTransform(&m, p, slot + 1, side + 1, nullptr);
    Transform a = lay_ToEngineAxis(p, m);
    if (side == 1) {
        const int feed = lay_PaperFeedFlag(pdev, placement);
        // Whether the back needs a half turn depends on duplex kind and feed together: kind 2
        // needs it with flag 0, kind 1 with flag 1. Without a PDEV the flag is 0, so only kind 2
        // turns.
        if ((placement->duplex_kind == 2 && feed == 0) || (placement->duplex_kind == 1 && feed == 1))
            a = lay_Rotate180OnSheet(placement, a);
    }
    *axis = a;
    return 0;
}

int job_PageTransform(PDEV* pdev, Transform* axis)
{
    if (!pdev)
        return -1;
    return lay_PageTransform(axis, &pdev->job.placement, pdev->job.state.pages_on_side, pdev->job.state.side, pdev);
}

int lay_SlotRectangle(CellRectangle* out, const SheetPlacement* placement, int slot, int side)
{
    if (!out || !placement || slot < 0 || slot >= kSlots || (side != 0 && side != 1))
        return -1;
    ImpositionParams p{};
    lay_BuildImpositionParams(&p, placement);
    Transform m{};
    // The transform is dropped and only the cell kept. The half turn of a back side is not in it,
    // since lay_PageTransform adds that later.
    return lay_BuildPlacementTransform(&m, p, slot + 1, side + 1, out);
}

int job_SlotRectangle(PDEV* pdev, CellRectangle* out, int slot)
{
    if (!pdev)
        return -1;
    return lay_SlotRectangle(out, &pdev->job.placement, slot, pdev->job.state.side);
}

int lay_UnitPageTransform(PDEV* pdev, Transform* axis)
{
    if (!pdev || !axis)
        return -1;
    SheetPlacement p = on_output_paper(pdev->job.placement);
    one_page_per_sheet(&p);
    p.grid_columns = p.grid_rows = 1;
    p.nup_landscape = p.rotate_slots = 0;
    p.class_d = 0;
    p.class_e = 0;
    p.class_e_values[0] = p.class_e_values[1] = 0;
    DocumentPaperRecord& doc = p.document_paper;
    // With both papers equal and no imposition margins the horizontal offsets cancel: on a front
    // side x 0 lands on the paper's edge, not on the printable edge, apart from the pixel
    // correction.
    doc.imposition_left = doc.imposition_right = doc.imposition_top = doc.imposition_bottom = 0;
    // Slot 1 is page 2, which in a grid of one cell wraps to index 0, so the result is that of
    // slot 0.
    return lay_PageTransform(axis, &p, 1, pdev->job.state.side, pdev);
}

int lay_OffsetPageTransform(PDEV* pdev, Transform* axis, LONG x, LONG y, DWORD landscape)
{
    if (!pdev || !axis)
        return -1;
    SheetPlacement p{};
    if (!offset_copy(pdev, x, y, landscape, &p))
        return -1;
    return lay_PageTransform(axis, &p, pdev->job.state.pages_on_side, pdev->job.state.side, pdev);
}

int lay_SetMarkOrigin(PDEV* pdev, Transform* axis, LONG x, LONG y, DWORD landscape)
{
    if (!pdev || !axis)
        return -1;
    SheetPlacement p{};
    if (!offset_copy(pdev, x, y, landscape, &p))
        return -1;
    p.grid_columns = p.grid_rows = 1;
    // Setting both together gives a landscape mark exactly one quarter turn: the base sees equal
    // orientations and only moves, and the turned slot does the turning.
    p.nup_landscape = p.rotate_slots = landscape ? 1 : 0;
    p.class_e = 0;
    Transform a{};
    if (lay_PageTransform(&a, &p, 0, pdev->job.state.side, pdev) != 0)
        return -1;
    const SheetPlacement& own = pdev->job.placement;
    int turns = 0;
    // offset_copy cleared class A, so its half turn is made up here on the whole sheet. In a
    // booklet an upright mark gets one turn and binding 2 another; both together cancel out.
    if (pdev->job.plan.booklet)
        turns = (landscape == 0 ? 1 : 0) + (own.binding == 2 ? 1 : 0);
    else if (own.pages_per_sheet == 1 && lay_ClassARotates(own.class_a, landscape))
        turns = 1;
    for (int i = 0; i < turns; ++i)
        a = lay_Rotate180OnSheet(&p, a);
    *axis = a;
    return 0;
}

int job_IsFlippedSide(PDEV* pdev)
{
    if (!pdev)
        return 0;
    const SheetPlacement& s = pdev->job.placement;
    const bool booklet = pdev->job.plan.booklet != 0;
    const bool a = booklet ? s.nup_landscape != 0 : s.document_paper.landscape != 0;
    // A grid that is not square counts as flipped when nup_landscape is 0, other grids when it is
    // not; a single page outside a booklet goes by its own landscape. A booklet reverses the
    // answer.
    const bool r = s.grid_not_square ? s.nup_landscape == 0 : (s.pages_per_sheet == 1 ? a : s.nup_landscape != 0);
    return (booklet ? !r : r) ? 1 : 0;
}

WORD lay_BookletSideCount(WORD first, WORD last, int short_first_part)
{
    const int f = first, l = last;
    // Four pages share a sheet of two sides, and a started sheet counts whole: pages 1 to 5 give 2
    // sheets, 4 sides. A short first part starting at 0 leaves out one side with its two places:
    // pages 0 to 5 give 11 / 4 = 2 sheets, less one side, 3.
    const int count = short_first_part && f == 0 ? ((l + 6) / 4) * 2 - 1 : ((l - f + 4) / 4) * 2;
    return static_cast<WORD>(count);
}
