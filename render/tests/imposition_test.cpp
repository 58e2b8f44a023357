// The imposition on sheet placements of our own: the transform algebra, where the pages of a
// grid land, the engine axis with its one-dot correction, binding margins on back sides, the
// back-side turn, the variants for frames and marks, flipped sides and booklet side counts.
#include "render/compose/imposition.h"

#include <gtest/gtest.h>

#include "render/pdev.h"
#include "render/setting_ids.h"
#include "render/tests/render_core_fixture.h"

namespace {

// Paper measures are in tenths of a millimetre and an inch has 254 of them, so at 600 dpi one
// tenth is about 2.362 dots; the A4 width of 2100 becomes about 4960.6 dots.
constexpr float kDotsPerTenth = 600.0f / 254.0f;

// A point through a transform.
void apply(const Transform& t, float x, float y, float* ox, float* oy)
{
    *ox = t.m[0] * x + t.m[2] * y + t.m[4];
    *oy = t.m[1] * x + t.m[3] * y + t.m[5];
}

// A4 on A4 at 600 dpi, margins of 5 mm all round, portrait.
SheetPlacement a4_placement()
{
    // Both papers are alike, so each test changes just the value it is about. The printable 2000 x
    // 2870 is the sheet less a margin of 50 on each edge: 2100 - 2 * 50 and 2970 - 2 * 50.
    SheetPlacement s{};
    s.document_paper = DocumentPaperRecord{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 1, 0};
    s.output_paper = OutputPaperRecord{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 1};
    s.scale = 100;
    s.pages_per_sheet = 1;
    s.grid_columns = s.grid_rows = 1;
    s.x_resolution = s.y_resolution = 600;
    s.poster_columns = s.poster_rows = 1;
    return s;
}

// class_c chooses the order in which pages fill the cells, and rotate tells whether a page lies on
// its side in its cell.
void grid(SheetPlacement* s, WORD pages, SHORT columns, SHORT rows, DWORD class_c, DWORD rotate)
{
    s->pages_per_sheet = pages;
    s->grid_columns = columns;
    s->grid_rows = rows;
    // Derived here so that a test cannot set it against the grid: 2 x 2 gives 0, 1 x 2 gives 1.
    s->grid_not_square = columns != rows;
    s->class_c = class_c;
    s->rotate_slots = rotate;
}

// Side 0 is the front and 1 the back. A failing call is reported but the test goes on, with the -1
// edges making an unfilled rectangle easy to see.
CellRectangle slot(const SheetPlacement& s, int n, int side = 0)
{
    CellRectangle r{-1, -1, -1, -1};
    EXPECT_EQ(lay_SlotRectangle(&r, &s, n, side), 0);
    return r;
}

// The order of the factors shows at the origin. Shifted first it goes to (10,0), which the quarter
// turn takes to (0,10); turned first it stays at (0,0) and ends at (10,0).
TEST(Transforms, AProductAppliesItsFirstFactorFirst)
{
    const Transform turn{{0, 1, -1, 0, 0, 0}};  // a quarter turn
    const Transform shift = geo_Translate(10, 0);
    float x = 0, y = 0;
    apply(geo_Compose(shift, turn), 0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 10) << "shifted, then turned";
    apply(geo_Compose(turn, shift), 0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 0);
    Transform t = turn;
    geo_PreTranslate(&t, 10, 0);
    apply(t, 0, 0, &x, &y);
    EXPECT_FLOAT_EQ(y, 10) << "a translation before the transform";
    // The flip comes before the translation already in t: (0,2) becomes (0,-2), then (10,-2), and
    // the turn takes that to x = 2.
    geo_PreFlipY(&t);
    apply(t, 0, 2, &x, &y);
    EXPECT_FLOAT_EQ(x, 2);
    // The six floats of a transform lie in 24 bytes, least significant byte first, so 0, 0, 128,
    // 63 is 0x3F800000.
    const BYTE block[24] = {0, 0, 128, 63};  // 1.0f, then zeros
    EXPECT_FLOAT_EQ(geo_LoadTransform(block).m[0], 1.0f);
}

// The table gives the rule by signs. On an upright or mirrored axis a negative m[3] takes one dot
// from m[4] and a negative m[0] one from m[5]. On a quarter turn a positive m[1] takes it from
// m[4] and a positive m[2] from m[5]. Other transforms keep their offsets.
TEST(Transforms, PixelCorrection)
{
    struct Row {
        Transform in;
        float m4, m5;
    } rows[] = {
        {{{1, 0, 0, 1, 10, 20}}, 10, 20},   {{{-1, 0, 0, -1, 10, 20}}, 9, 19}, {{{1, 0, 0, -1, 10, 20}}, 9, 20},
        {{{-1, 0, 0, 1, 10, 20}}, 10, 19},  {{{0, 1, -1, 0, 10, 20}}, 9, 20},  {{{0, -1, 1, 0, 10, 20}}, 10, 19},
        {{{0, 1, 1, 0, 10, 20}}, 9, 19},    {{{0, -1, -1, 0, 10, 20}}, 10, 20},
        {{{0.5f, 0.5f, 0, 1, 10, 20}}, 10, 20},  // neither axis-aligned nor a quarter turn
    };
    for (const Row& row : rows) {
        // Corrected on a copy, because row.in is still needed for the failure messages.
        Transform t = row.in;
        geo_PixelCorrect(&t);
        EXPECT_FLOAT_EQ(t.m[4], row.m4) << row.in.m[0] << "," << row.in.m[1] << "," << row.in.m[2];
        EXPECT_FLOAT_EQ(t.m[5], row.m5) << row.in.m[0] << "," << row.in.m[1] << "," << row.in.m[2];
    }
}

TEST(Imposition, OnePageOnItsOwnPaperIsMovedByItsMargins)
{
    const SheetPlacement s = a4_placement();
    Transform axis{};
    ASSERT_EQ(lay_PageTransform(&axis, &s, 0, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(axis.m[0], 1);
    EXPECT_FLOAT_EQ(axis.m[3], 1);
    // The page's own origin is the corner of its printable area, so a margin of 50 tenths moves it
    // by about 118.1 dots.
    EXPECT_NEAR(axis.m[4], 50 * kDotsPerTenth, 0.01);
    EXPECT_NEAR(axis.m[5], 50 * kDotsPerTenth, 0.01);
    // A slot of 32 and a side of 2 are out of range; both are refused with -1.
    EXPECT_EQ(lay_PageTransform(&axis, &s, 32, 0, nullptr), -1);
    EXPECT_EQ(lay_PageTransform(&axis, &s, 0, 2, nullptr), -1);
}

TEST(Imposition, FourUpInOrderFourFillsRowsFromTheTop)
{
    SheetPlacement s = a4_placement();
    grid(&s, 4, 2, 2, 3, 0);
    // The printable area starts at 50 and its half is 1000 wide and 1435 high, so the middle of
    // the grid lies at about dot 2480 across and 3507 down. The comparisons below allow one dot
    // for rounding.
    const LONG mid_x = static_cast<LONG>((50 + 1000) * kDotsPerTenth);
    const LONG mid_y = static_cast<LONG>((50 + 1435) * kDotsPerTenth);
    struct Row {
        int slot;
        bool right, bottom;
    } rows[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Row& row : rows) {
        const CellRectangle r = slot(s, row.slot);
        EXPECT_EQ(r.left >= mid_x - 1, row.right) << "page " << row.slot + 1;
        EXPECT_EQ(r.top >= mid_y - 1, row.bottom) << "page " << row.slot + 1;
        // The page's printable corners land inside its cell.
        Transform axis{};
        ASSERT_EQ(lay_PageTransform(&axis, &s, row.slot, 0, nullptr), 0);
        float x = 0, y = 0;
        // The corners are taken one dot inside the page and compared with one dot of tolerance,
        // since the transform is in fractions while the cell has whole dots.
        apply(axis, 1, 1, &x, &y);
        EXPECT_GE(x, r.left - 1);
        EXPECT_GE(y, r.top - 1);
        apply(axis, 2000 * kDotsPerTenth - 1, 2870 * kDotsPerTenth - 1, &x, &y);
        EXPECT_LE(x, r.right + 1);
        EXPECT_LE(y, r.bottom + 1);
    }
}

// One column of two cells, filled in both directions. Only class_c differs between the two halves:
// 1 puts the first page into the lower cell, 2 into the upper one.
TEST(Imposition, TwoUpRowsByOrder)
{
    SheetPlacement s = a4_placement();
    const LONG mid_y = static_cast<LONG>((50 + 1435) * kDotsPerTenth);
    grid(&s, 2, 1, 2, 1, 1);  // state 1: page 1 in row 0, the bottom row
    EXPECT_GE(slot(s, 0).top, mid_y - 1);
    EXPECT_LT(slot(s, 1).top, mid_y - 1);
    grid(&s, 2, 1, 2, 2, 1);  // state 5: page 1 in row 1
    EXPECT_LT(slot(s, 0).top, mid_y - 1);
    EXPECT_GE(slot(s, 1).top, mid_y - 1);
    // A turned slot holds its page on its side: the page's width runs down the sheet.
    Transform axis{};
    ASSERT_EQ(lay_PageTransform(&axis, &s, 0, 0, nullptr), 0);
    // A quarter turn carries its scale in m[1] and m[2], which leaves m[0] and m[3] at zero.
    EXPECT_FLOAT_EQ(axis.m[0], 0);
    EXPECT_FLOAT_EQ(axis.m[3], 0);
}

// The binding width takes the place of the margin on the bound edge, so the cell moves by the
// difference. In front that is 100 - 50 = 50 tenths to the right; on the back it is 150 - 50 = 100
// to the left, because a sheet turned over its long edge has its binding on the other side.
TEST(Imposition, LeftBindingOnALongEdgeBackSideMovesToTheRight)
{
    SheetPlacement s = a4_placement();
    s.class_b = 1;
    s.class_b_values[0] = 100;  // 10 mm front
    s.class_b_values[1] = 150;  // 15 mm back
    s.duplex_kind = 2;
    const CellRectangle front = slot(s, 0, 0), back = slot(s, 0, 1);
    EXPECT_NEAR(front.left, 100 * kDotsPerTenth, 1);
    EXPECT_NEAR(front.right, (2050 + 50) * kDotsPerTenth, 1) << "option 0 moves the whole rectangle";
    const LONG sheet = static_cast<LONG>(2100 * kDotsPerTenth);
    EXPECT_NEAR(sheet - back.right, 150 * kDotsPerTenth, 1) << "the back's binding is on the right";
    // The rectangle keeps its width of 2000 and is not clipped: its left edge ends at -50 tenths,
    // outside the sheet.
    EXPECT_NEAR(back.left, (50 - 100) * kDotsPerTenth, 1);
    s.placement_option = 1;
    EXPECT_NEAR(slot(s, 0, 1).left, 50 * kDotsPerTenth, 1) << "option 1 moves one edge only";
}

TEST(Imposition, AlignmentPutsAScaledPageIntoItsCorner)
{
    SheetPlacement s = a4_placement();
    s.scaling = 1;
    s.scale = 50;
    Transform axis{};
    float x = 0, y = 0;
    // The values go round the corners: 0 top left, 1 top right, 2 bottom right, 3 bottom left; 4
    // is the centre.
    for (DWORD d : {0u, 1u, 2u, 3u, 4u}) {
        s.class_d = d;
        ASSERT_EQ(lay_PageTransform(&axis, &s, 0, 0, nullptr), 0);
        EXPECT_FLOAT_EQ(axis.m[0], 0.5f);
        apply(axis, 0, 0, &x, &y);
        // At 50 percent the page takes half of the 2000 x 2870 area, so these are both its size
        // and the room left over. Aligned right it starts at 50 + 1000 tenths, about dot 2480;
        // centred at 50 + 500, about dot 1299.
        const float half_x = 1000 * kDotsPerTenth, half_y = 1435 * kDotsPerTenth;
        const float want_x = 50 * kDotsPerTenth + (d == 1 || d == 2 ? half_x : d == 4 ? half_x / 2 : 0);
        const float want_y = 50 * kDotsPerTenth + (d == 2 || d == 3 ? half_y : d == 4 ? half_y / 2 : 0);
        EXPECT_NEAR(x, want_x, 1.5) << d;
        EXPECT_NEAR(y, want_y, 1.5) << d;
    }
}

// The cases that need a device: its settings and its job state take part in the result, where the
// tests above pass no device at all.
class ImpositionOnAPdev : public render_test::OnOurPrinter {
protected:
    void SetUp() override
    {
        OnOurPrinter::SetUp();
        // A failed assertion in the base SetUp leaves only that function. Without this check the
        // lines below would use a pdev_ that may not be there.
        if (HasFatalFailure())
            return;
        pdev_->job.placement = a4_placement();
        pdev_->job.placement.input_tray = 1;
    }
};

// Two things decide the turn together: the duplex edge, 2 for long and 1 for short, and whether
// the paper feed turns the sheet itself. Long edge turns the back only with an unturned feed,
// short edge is seen to turn with a turned one.
TEST_F(ImpositionOnAPdev, BackSidesOfALongEdgeDuplexTurnHalfRound)
{
    SheetPlacement& s = pdev_->job.placement;
    s.duplex_kind = 2;
    Transform front{}, back{};
    ASSERT_EQ(lay_PageTransform(&front, &s, 0, 0, pdev_), 0);
    ASSERT_EQ(lay_PageTransform(&back, &s, 0, 1, pdev_), 0);
    EXPECT_FLOAT_EQ(back.m[0], -1);
    EXPECT_FLOAT_EQ(back.m[3], -1);
    // A half turn about the sheet mirrors the offset across its width: 4960.6 - 118.1 is about
    // 4842.5 dots.
    EXPECT_NEAR(back.m[4], 2100 * kDotsPerTenth - front.m[4], 0.01);
    set(FUNC_PAPER_FEED_TURNED, 1);  // the paper comes turned: the turn is its own
    ASSERT_EQ(lay_PageTransform(&back, &s, 0, 1, pdev_), 0);
    EXPECT_FLOAT_EQ(back.m[0], 1);
    s.duplex_kind = 1;
    ASSERT_EQ(lay_PageTransform(&back, &s, 0, 1, pdev_), 0);
    EXPECT_FLOAT_EQ(back.m[0], -1) << "short edge turns where the paper comes turned";
}

TEST_F(ImpositionOnAPdev, UnitAndMarkTransformsSitOnTheOutputPaper)
{
    SheetPlacement& s = pdev_->job.placement;
    grid(&s, 4, 2, 2, 3, 0);
    // The offset transform takes its slot from the job state, while the unit transform ignores the
    // grid and stays at full size.
    pdev_->job.state.pages_on_side = 3;
    Transform unit{}, offset{}, mark{};
    ASSERT_EQ(lay_UnitPageTransform(pdev_, &unit), 0);
    EXPECT_FLOAT_EQ(unit.m[0], 1) << "a 1:1 page whatever the grid";
    ASSERT_EQ(lay_OffsetPageTransform(pdev_, &offset, 0, 0, 0), 0);
    EXPECT_LT(offset.m[0], 1) << "the current slot of the grid";
    // 600 dots are 254 tenths of a millimetre. The move passes through margins in that unit, where
    // one step is more than two dots, hence the tolerance below.
    ASSERT_EQ(lay_OffsetPageTransform(pdev_, &mark, 600, 0, 0), 0);
    EXPECT_NEAR(mark.m[4] - offset.m[4], 600, 2) << "moved by an inch on the sheet";
    ASSERT_EQ(lay_SetMarkOrigin(pdev_, &mark, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(mark.m[0], 1);
    // A booklet turns its portrait marks once, and back again at a right binding.
    pdev_->job.plan.booklet = 1;
    // Binding 1 leaves the half turn of the booklet in place; binding 2 adds another, which
    // cancels it.
    s.binding = 1;
    ASSERT_EQ(lay_SetMarkOrigin(pdev_, &mark, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(mark.m[0], -1);
    s.binding = 2;
    ASSERT_EQ(lay_SetMarkOrigin(pdev_, &mark, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(mark.m[0], 1);
}

TEST_F(ImpositionOnAPdev, AMarkOriginBeyondSixteenBitMarginsIsRefused)
{
    // The dots come from an application's escape: a move whose margins leave 16 bits (or
    // whose product with 254 leaves 32) gives no transform.
    const struct {
        // Dots become tenths as dots * 254 / 600. 600 gives 254 and fits; 80000 gives 33866, past
        // the 32767 of a signed 16-bit margin; 20000000 * 254 already overflows 32 bits before the
        // division.
        LONG x, y;
        int result;
    } cases[] = {
        {600, -600, 0},
        {0x7FFFFFFF, 0, -1},
        {0, static_cast<LONG>(0x80000000u), -1},
        {20000000, 20000000, -1},
        {80000, 0, -1},
    };
    for (const auto& c : cases) {
        // Both orientations are tried, so that neither way of assigning the move to the margins
        // gets round the range check.
        for (DWORD landscape : {0u, 1u}) {
            Transform mark{};
            EXPECT_EQ(lay_SetMarkOrigin(pdev_, &mark, c.x, c.y, landscape), c.result) << c.x << " " << c.y;
            EXPECT_EQ(lay_OffsetPageTransform(pdev_, &mark, c.x, c.y, landscape), c.result) << c.x << " " << c.y;
        }
    }
}

// A single page follows the landscape flag of the document and ignores nup_landscape, with or
// without a booklet. Several pages follow nup_landscape, and a grid that is not square reverses
// it: two pages are flipped at 0, four pages at 1.
TEST_F(ImpositionOnAPdev, FlippedSides)
{
    SheetPlacement& s = pdev_->job.placement;
    struct Row {
        LONG booklet;
        WORD pages;
        DWORD not_square, nup_landscape, landscape;
        int flipped;
    } rows[] = {{0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0}, {0, 2, 1, 0, 0, 1}, {0, 2, 1, 1, 0, 0},
                {0, 4, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 0}, {1, 1, 0, 0, 1, 1}};
    for (const Row& row : rows) {
        pdev_->job.plan.booklet = row.booklet;
        s.pages_per_sheet = row.pages;
        s.grid_not_square = row.not_square;
        s.nup_landscape = row.nup_landscape;
        s.document_paper.landscape = row.landscape;
        EXPECT_EQ(job_IsFlippedSide(pdev_), row.flipped) << row.booklet << row.pages << row.nup_landscape;
    }
}

// The arguments are the first and last page, counted from 0 and both included, and the flag for a
// separate cover. A sheet takes four pages and has two sides, so 6 pages round up to two sheets, 4
// sides, and even a single page costs 2.
TEST(Booklet, SideCounts)
{
    EXPECT_EQ(lay_BookletSideCount(0, 7, 0), 4);   // 8 pages, two sheets
    EXPECT_EQ(lay_BookletSideCount(0, 5, 0), 4);   // 6 pages take two sheets too
    EXPECT_EQ(lay_BookletSideCount(0, 7, 1), 5);   // the cover alone
    EXPECT_EQ(lay_BookletSideCount(8, 9, 1), 2);   // a later part is never short
    EXPECT_EQ(lay_BookletSideCount(0, 0, 0), 2);
}

}  // namespace
