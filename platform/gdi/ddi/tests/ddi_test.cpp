// The Eng services a driver calls: path enumeration, clips, brush realisation, translations,
// transforms, engine bitmaps and their erasing, palettes, glyph sets and memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/win32/code_page.h"

using namespace gdi::testing;

namespace {

// The expected tables below combine these; B | E | C marks a figure that begins, ends and closes
// within a single chunk.
constexpr FLONG B = PD_BEGINSUBPATH, E = PD_ENDSUBPATH, C = PD_CLOSEFIGURE, Z = PD_BEZIERS;

POINTFIX p(FIX x, FIX y) { return POINTFIX{x, y}; }

// Turns chunks into text such as "[1: 0,0 16,0]", flags first and in decimal, so that a failed
// comparison prints both sequences in full and PathChunk needs no equality operator.
std::string describe(const std::vector<PathChunk>& chunks)
{
    std::string out;
    for (const PathChunk& c : chunks) {
        out += "[" + std::to_string(c.flags) + ":";
        for (const POINTFIX& q : c.points) out += " " + std::to_string(q.x) + "," + std::to_string(q.y);
        out += "]";
    }
    return out;
}

TEST(DdiPaths, EnumerationHandsOutRunsInChunksThatKeepWholeCurves)
{
    // A chunk of 0 sets no limit on the points handed out at once, as the first case shows.
    struct Case {
        const char* what;
        ULONG chunk;
        std::vector<PathChunk> expected;
    };
    // A closed figure of four lines, then an open one of a line, two curves and a line.
    auto build = [](ULONG chunk) {
        TestPath path(chunk);
        path.move_to(0, 0).line_to(16, 0).line_to(16, 16).line_to(0, 16).close();
        path.move_to(100, 100).line_to(110, 100).bezier_to(p(1, 1), p(2, 2), p(3, 3)).bezier_to(p(4, 4), p(5, 5), p(6, 6));
        path.line_to(200, 200);
        return path;
    };
    // A limit of 3 cuts the four points of the closed figure into 3 and 1. B stays on the first
    // piece and E | C moves to the last, because they describe the figure's ends. Curves stay in
    // runs of three points: two control points and an end point, starting from the point before
    // them. With a limit of 1 the opening chunk still holds two points, since a start point alone
    // draws nothing.
    const Case cases[] = {
        {"whole runs", 0,
         {{B | E | C, {p(0, 0), p(16, 0), p(16, 16), p(0, 16)}},
          {B, {p(100, 100), p(110, 100)}},
          {Z, {p(1, 1), p(2, 2), p(3, 3), p(4, 4), p(5, 5), p(6, 6)}},
          {E, {p(200, 200)}}}},
        {"three points a chunk", 3,
         {{B, {p(0, 0), p(16, 0), p(16, 16)}},
          {E | C, {p(0, 16)}},
          {B, {p(100, 100), p(110, 100)}},
          {Z, {p(1, 1), p(2, 2), p(3, 3)}},
          {Z, {p(4, 4), p(5, 5), p(6, 6)}},
          {E, {p(200, 200)}}}},
        {"one point a chunk: each still draws a line or a curve", 1,
         {{B, {p(0, 0), p(16, 0)}},
          {0, {p(16, 16)}},
          {E | C, {p(0, 16)}},
          {B, {p(100, 100), p(110, 100)}},
          {Z, {p(1, 1), p(2, 2), p(3, 3)}},
          {Z, {p(4, 4), p(5, 5), p(6, 6)}},
          {E, {p(200, 200)}}}},
    };
    for (const Case& c : cases) {
        // The limit is fixed when the path is built, so every case builds its own.
        TestPath path = build(c.chunk);
        const std::vector<PathChunk>& expected = c.expected;
        PATHOBJ* ppo = path.get();
        EXPECT_EQ(describe(enumerate(ppo)), describe(expected)) << c.what;
        EXPECT_EQ(describe(enumerate(ppo)), describe(expected)) << c.what << ": a new enumeration starts over";
        EXPECT_EQ(ppo->fl, PO_BEZIERS) << c.what;
        // The closed figure gives three drawn lines and the closing one, 4 in all; the open figure
        // gives two lines and two curves.
        EXPECT_EQ(ppo->cCurves, 4u + 2u + 2u) << c.what << ": lines, the closing line and curves";
    }
}

TEST(DdiPaths, BezierChunkWithTheBeginPointHoldsWholeCurves)
{
    // Here the curve follows the start point directly, so the first chunk takes four points in
    // spite of the limit of 3: stopping at three would cut the curve before its end point. The
    // second curve then goes alone and carries the closing flags.
    TestPath path(3);
    path.move_to(0, 0).bezier_to(p(1, 0), p(2, 0), p(3, 0)).bezier_to(p(4, 0), p(5, 0), p(6, 0)).close().ellipse();
    const std::vector<PathChunk> expected = {{B | Z, {p(0, 0), p(1, 0), p(2, 0), p(3, 0)}},
                                             {Z | E | C, {p(4, 0), p(5, 0), p(6, 0)}}};
    PATHOBJ* ppo = path.get();
    EXPECT_EQ(describe(enumerate(ppo)), describe(expected));
    // The ellipse mark is a hint in fl beside the curve flag; the points handed out are the same
    // as without it.
    EXPECT_EQ(ppo->fl, PO_BEZIERS | PO_ELLIPSE);
}

TEST(DdiPaths, BoundsCoverEveryPointAndAnEmptyPathEnumeratesNothing)
{
    TestPath path;
    // The second figure in y comes from a control point: 500 belongs to the first handle of the
    // curve, which the curve itself does not reach. The bounds take in control points too, so
    // yBottom is 500.
    path.move_to(-32, 40).line_to(160, -8).bezier_to(p(5, 500), p(6, 7), p(8, 9));
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path.get(), &bounds);
    EXPECT_EQ(bounds.xLeft, -32);
    EXPECT_EQ(bounds.yTop, -8);
    EXPECT_EQ(bounds.xRight, 160);
    EXPECT_EQ(bounds.yBottom, 500);

    TestPath empty;
    empty.move_to(5, 5);  // a figure with nothing drawn from its start is no figure
    // Count starts at 1 so that the 0 expected below can only come from the call itself.
    PATHDATA data{1, 1, nullptr};
    PATHOBJ* ppo = empty.get();
    PATHOBJ_vEnumStart(ppo);
    EXPECT_FALSE(PATHOBJ_bEnum(ppo, &data));
    EXPECT_EQ(data.count, 0u);
    EXPECT_EQ(ppo->cCurves, 0u);
}

TEST(DdiClips, ComplexClipIsItsRectanglesAsClosedSubpathsAndAList)
{
    // The bounds are the union of the three: right 100 comes from the second rectangle and bottom
    // 99 from the third.
    TestClip clip = TestClip::complex({{10, 10, 50, 90}, {60, 10, 100, 90}, {10, 95, 20, 99}});
    CLIPOBJ* pco = clip.get();
    EXPECT_EQ(pco->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(pco->iFComplexity, FC_RECT4);
    EXPECT_EQ(pco->rclBounds.left, 10);
    EXPECT_EQ(pco->rclBounds.top, 10);
    EXPECT_EQ(pco->rclBounds.right, 100);
    EXPECT_EQ(pco->rclBounds.bottom, 99);

    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
    ASSERT_NE(ppo, nullptr);
    // Path points are in 28.4 fixed point, sixteen units to the pixel, so 10 becomes 160 and 99
    // becomes 1584. Every rectangle runs left-top, right-top, right-bottom, left-bottom, and the
    // closing flag supplies the fourth side.
    const std::vector<PathChunk> expected = {
        {B | E | C, {p(160, 160), p(800, 160), p(800, 1440), p(160, 1440)}},
        {B | E | C, {p(960, 160), p(1600, 160), p(1600, 1440), p(960, 1440)}},
        {B | E | C, {p(160, 1520), p(320, 1520), p(320, 1584), p(160, 1584)}},
    };
    EXPECT_EQ(describe(enumerate(ppo)), describe(expected));
    EngDeletePath(ppo);  // the sanitizer build finds it leaked otherwise

    // Room for two rectangles a call: two, then the third.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0), 3u);
    // A limit below the number of rectangles answers all ones in place of a count, while the limit
    // of 0 above gave the true 3. The start still takes effect, and the calls below read from the
    // first rectangle.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 2), 0xFFFFFFFFu);
    // An ENUMRECTS is a count followed by rectangles of four LONGs, so room for two takes 1 + 2 *
    // 4 ULONGs. Index 1 is then the first rectangle's left, 2 its top and 5 the second one's left.
    ULONG buffer[1 + 2 * 4] = {};
    auto* rects = reinterpret_cast<ENUMRECTS*>(buffer);
    EXPECT_TRUE(CLIPOBJ_bEnum(pco, sizeof buffer, buffer));
    EXPECT_EQ(rects->c, 2u);
    EXPECT_EQ(buffer[1 + 4], 60u) << "the second rectangle's left";
    // The call that delivers the last rectangles already returns FALSE. A driver's loop therefore
    // has to use the batch before it looks at the result, or it loses the third rectangle.
    EXPECT_FALSE(CLIPOBJ_bEnum(pco, sizeof buffer, buffer));
    EXPECT_EQ(rects->c, 1u);
    EXPECT_EQ(buffer[2], 95u);

    EXPECT_EQ(TestClip::rect({1, 2, 3, 4}).get()->iDComplexity, DC_RECT);
    EXPECT_EQ(TestClip::trivial({0, 0, 8, 8}).get()->iDComplexity, DC_TRIVIAL);
}

// A driver's brush realisation that records what it was given.
struct Realized {
    ULONG hatch;
    BYTE rows[8];
    ULONG entries[2];
};
// The realisation function is a plain callback with no context argument of its own, so it leaves
// what it saw in these globals. A test that counts calls has to reset the counter first.
int g_realize_calls = 0;
BOOL g_realize_answer = TRUE;
SURFOBJ* g_realize_target = nullptr;
FLONG g_realize_xlate_flags = 0;

// Runs from inside BRUSHOBJ_pvGetRbrush. It copies what it needs out of the pattern and the
// translation into the realisation, and the test inspects that copy afterwards.
BOOL realize_brush(BRUSHOBJ* pbo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch)
{
    ++g_realize_calls;
    g_realize_target = target;
    g_realize_xlate_flags = pxlo->flXlate;
    // The memory is requested through the brush object, and this function does not free it; the
    // test later finds the same address in pvRbrush.
    auto* r = static_cast<Realized*>(BRUSHOBJ_pvAllocRbrush(pbo, sizeof(Realized)));
    r->hatch = iHatch;
    // Rows are lDelta bytes apart, not one, because of their padding. Eight pixels at one bit each
    // fill just the first byte of a row.
    for (int y = 0; y < 8; ++y) r->rows[y] = static_cast<const BYTE*>(pattern->pvScan0)[y * pattern->lDelta];
    EXPECT_EQ(pattern->iBitmapFormat, BMF_1BPP);
    EXPECT_EQ(pattern->sizlBitmap.cx, 8);
    EXPECT_EQ(pxlo->cEntries, 2u);
    // A pattern bit of 0 or 1 is an index into the two-entry translation, which yields the colour
    // to draw for it.
    r->entries[0] = XLATEOBJ_iXlate(pxlo, 0);
    r->entries[1] = XLATEOBJ_iXlate(pxlo, 1);
    // The refusal comes after the allocation, so the FALSE case also covers a brush that already
    // has realisation memory.
    return g_realize_answer;
}

TEST(DdiBrushes, HatchIsRealisedOnceWithItsPatternAndTwoColours)
{
    g_realize_calls = 0;
    g_realize_answer = TRUE;
    SURFOBJ target{};
    TestBrush brush = TestBrush::hatch(HS_DIAGCROSS, 0x00FFFFFF, 0x00FF0000, realize_brush, &target);
    BRUSHOBJ* pbo = brush.get();
    // All ones in iSolidColor tells a driver that the brush has no single colour and must be
    // realised. The realisation is made on demand, so pvRbrush is still null here.
    EXPECT_EQ(pbo->iSolidColor, 0xFFFFFFFFu);
    EXPECT_EQ(pbo->pvRbrush, nullptr);
    auto* r = static_cast<Realized*>(BRUSHOBJ_pvGetRbrush(pbo));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(pbo), r) << "the realisation is kept";
    EXPECT_EQ(g_realize_calls, 1);
    EXPECT_EQ(pbo->pvRbrush, r);
    EXPECT_EQ(g_realize_target, &target);
    EXPECT_EQ(g_realize_xlate_flags, XO_TABLE);
    EXPECT_EQ(r->hatch, static_cast<ULONG>(HS_DIAGCROSS));
    const BYTE diagonal_cross[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    EXPECT_EQ(std::memcmp(r->rows, diagonal_cross, 8), 0);
    EXPECT_EQ(r->entries[0], 0x00FFFFFFu) << "background first";
    EXPECT_EQ(r->entries[1], 0x00FF0000u) << "then the hatch colour";

    // The callback still fills its memory but now answers FALSE, and neither the returned pointer
    // nor pvRbrush may show that memory.
    g_realize_answer = FALSE;
    TestBrush refused = TestBrush::hatch(HS_CROSS, 0, 1, realize_brush, &target);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(refused.get()), nullptr) << "a realisation the driver refused is not kept";
    EXPECT_EQ(refused.get()->pvRbrush, nullptr);

    TestBrush solid = TestBrush::solid(0x00123456);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid.get()), nullptr) << "a solid brush is never realised";
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid.get()), 0x00123456u);
}

TEST(DdiBrushes, HatchPatternsDrawTheirLinesWithSetBits)
{
    // Indexed by the hatch number, with one byte for each of the eight rows.
    const BYTE expected[6][8] = {
        {0xFF, 0, 0, 0, 0, 0, 0, 0},
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
        {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    };
    for (ULONG hatch = 0; hatch < 6; ++hatch) {
        // Eight rows of four bytes, as a one-bit bitmap aligns its rows to 32 bits. The array is
        // left uninitialised, so the padding bytes have to be written by the function and not just
        // skipped.
        BYTE rows[32];
        gdi::hatch_pattern_rows(hatch, rows);
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(rows[4 * y], expected[hatch][y]) << "hatch " << hatch << " row " << y;
            EXPECT_EQ(rows[4 * y + 1] | rows[4 * y + 2] | rows[4 * y + 3], 0) << "rows are padded to 4 bytes";
        }
    }
}

TEST(DdiTranslations, TablesTranslateIndexesAndTheTrivialOneKeepsColours)
{
    // With two entries the valid indexes are 0 and 1; index 2 has to give 0 and not read beyond
    // the table.
    TestXlate table({0x00FF0000, 0x0000FF00});
    EXPECT_EQ(table.get()->flXlate, XO_TABLE);
    EXPECT_EQ(table.get()->iSrcType, PAL_INDEXED);
    EXPECT_EQ(XLATEOBJ_iXlate(table.get(), 1), 0x0000FF00u);
    EXPECT_EQ(XLATEOBJ_iXlate(table.get(), 2), 0u) << "an index past the table";
    TestXlate trivial;
    EXPECT_EQ(trivial.get()->flXlate, XO_TRIVIAL);
    EXPECT_EQ(XLATEOBJ_iXlate(trivial.get(), 0x00ABCDEF), 0x00ABCDEFu);
}

TEST(DdiTransforms, ComplexityAndMatrixOfTheTransform)
{
    struct Case {
        XFORML matrix;
        ULONG complexity;
    };
    // The answer names the most complex part of the matrix. A scale of 2 by 3 with an offset of 5
    // is still GX_SCALE, and a single off-diagonal 0.5 makes it GX_GENERAL.
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
        {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
        {{2, 0, 0, 3, 5, 0}, GX_SCALE},
        {{1, 0.5f, 0, 1, 0, 0}, GX_GENERAL},
    };
    for (const Case& c : cases) {
        TestXform xform(c.matrix);
        XFORML out{};
        EXPECT_EQ(XFORMOBJ_iGetXform(xform.get(), &out), c.complexity);
        // Comparing bytes is enough here: the matrix is six floats without padding, and it should
        // come back unchanged, not recomputed.
        EXPECT_EQ(std::memcmp(&out, &c.matrix, sizeof out), 0);
        FLOATOBJ_XFORM fout{};
        EXPECT_EQ(XFORMOBJ_iGetFloatObjXform(xform.get(), &fout), c.complexity);
        EXPECT_EQ(fout.eM22, c.matrix.eM22);
    }
    EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), DDI_ERROR);
}

// Takes the number of live GDI objects before a test and expects the same number after it. A test
// on this fixture must delete whatever it creates, devices included; one that stops early at a
// failed ASSERT can report a second failure here for what it left behind.
class DdiSurfaces : public ::testing::Test {
protected:
    void SetUp() override { baseline = gdi::live_objects(); }
    void TearDown() override { EXPECT_EQ(gdi::live_objects(), baseline) << "every surface made here is gone"; }
    std::size_t baseline = 0;
};

TEST_F(DdiSurfaces, ErasingFillsExactlyTheRectangleOfThePictureAtEveryDepth)
{
    struct Case {
        ULONG format;
        ULONG colour;
        std::vector<BYTE> pixel;  // one pixel's bytes, or the bits of the first byte for 1 and 4
        int bits;
    };
    // Pixel bytes are listed in memory order, low byte first: 0x7C1F is stored as 0x1F, 0x7C, and
    // 0x00112233 at 24 bits as 0x33, 0x22, 0x11.
    const Case cases[] = {
        {BMF_1BPP, 1, {}, 1},
        {BMF_4BPP, 0xA, {}, 4},
        {BMF_8BPP, 0x5C, {0x5C}, 8},
        {BMF_16BPP, 0x7C1F, {0x1F, 0x7C}, 16},
        {BMF_24BPP, 0x00112233, {0x33, 0x22, 0x11}, 24},
        {BMF_32BPP, 0x00112233, {0x33, 0x22, 0x11, 0x00}, 32},
    };
    for (const Case& c : cases) {
        for (FLONG orientation : {FLONG{0}, BMF_TOPDOWN}) {
            const SIZEL size{10, 6};
            // A row width of 0 leaves the stride to the engine, and a null pointer leaves it to
            // allocate the bits.
            HSURF surface = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, c.format, orientation, nullptr));
            ASSERT_NE(surface, nullptr);
            SURFOBJ* so = EngLockSurface(surface);
            ASSERT_NE(so, nullptr);
            EXPECT_EQ(so->iType, STYPE_BITMAP);
            // Rows round up to whole 32-bit units. Ten pixels at 24 bits are 240 bits, (240 + 31)
            // / 32 = 8 units, hence 32 bytes.
            const LONG stride = (10 * c.bits + 31) / 32 * 4;
            EXPECT_EQ(so->lDelta, orientation ? stride : -stride);
            // Right and bottom are exclusive. At 1 bit the three columns share byte 0 with their
            // neighbours, and at 4 bits column 4 shares byte 2 with column 5, so the fill has to
            // leave part of a byte alone.
            RECTL rect{2, 1, 5, 3};  // columns 2 to 4 of the picture's rows 1 and 2
            ASSERT_TRUE(EngEraseSurface(so, &rect, c.colour));
            for (LONG y = 0; y < size.cy; ++y) {
                // The picture's top row is at pvScan0 in both orientations, and the sign of lDelta
                // leads down the picture, so one formula serves both.
                const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
                for (LONG x = 0; x < size.cx; ++x) {
                    const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                    ULONG value = 0;
                    // Packed pixels start at the high end of a byte. At 4 bits x = 2 is the high
                    // half of byte 1 and x = 3 the low half. Deeper formats compare the pixel's
                    // whole byte sequence, so a partly written pixel inside the rectangle counts
                    // as 0 and fails.
                    if (c.bits == 1)
                        value = (row[x / 8] >> (7 - x % 8)) & 1;
                    else if (c.bits == 4)
                        value = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                    else
                        value = std::memcmp(row + x * c.bits / 8, c.pixel.data(), c.pixel.size()) == 0 ? c.colour : 0;
                    EXPECT_EQ(value, inside ? c.colour : 0u)
                        << "format " << c.format << (orientation ? " top-down" : " bottom-up") << " at " << x << "," << y;
                }
            }
            EngUnlockSurface(so);
            EXPECT_TRUE(EngDeleteSurface(surface));
        }
    }
}

TEST_F(DdiSurfaces, ErasingIsClippedToTheBitmapAndRefusedOnADeviceSurface)
{
    HSURF bitmap = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_32BPP, BMF_TOPDOWN, nullptr));
    SURFOBJ* so = EngLockSurface(bitmap);
    // Clipped to the 4 by 4 bitmap this leaves the whole of rows 0 and 1, which are pixels 0 to 7.
    // Pixel 8 opens row 2 and must stay 0.
    RECTL beyond{-5, -5, 100, 2};
    EXPECT_TRUE(EngEraseSurface(so, &beyond, 0x00FFFFFF));
    const ULONG* pixels = static_cast<const ULONG*>(so->pvBits);
    EXPECT_EQ(pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(pixels[7], 0x00FFFFFFu);
    EXPECT_EQ(pixels[8], 0u);

    // The driver's handle is an arbitrary value; the test only expects to get it back in dhsurf.
    HSURF device = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x1234), SIZEL{100, 200}, BMF_24BPP);
    SURFOBJ* dso = EngLockSurface(device);
    ASSERT_NE(dso, nullptr);
    EXPECT_EQ(dso->iType, STYPE_DEVICE);
    EXPECT_EQ(dso->dhsurf, reinterpret_cast<DHSURF>(0x1234));
    EXPECT_EQ(dso->hsurf, device);
    EXPECT_EQ(dso->pvBits, nullptr);
    RECTL all{0, 0, 10, 10};
    EXPECT_FALSE(EngEraseSurface(dso, &all, 0)) << "GDI has no bits of a device surface to erase";
    EXPECT_TRUE(EngDeleteSurface(device));
    // A second deletion of the same handle has to fail and not touch another object.
    EXPECT_FALSE(EngDeleteSurface(device));
    EXPECT_TRUE(EngDeleteSurface(bitmap));
}

TEST_F(DdiSurfaces, BitmapsInTheCallersMemoryAndBadShapesAreRefused)
{
    // Two pixels of three bytes are 6 bytes, padded to a row of 8, for three rows. The array is on
    // the stack and belongs to the test, so deleting the bitmap must not free it.
    BYTE memory[3 * 8] = {};
    HSURF bitmap = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{2, 3}, 8, BMF_24BPP, 0, memory));
    SURFOBJ* so = EngLockSurface(bitmap);
    EXPECT_EQ(so->pvBits, memory);
    EXPECT_EQ(so->pvScan0, memory + 16) << "a bottom-up picture starts with the last row in memory";
    // The picture's row 0 lies at byte 16, the last row in memory. Its first byte is the low byte
    // of the colour, 0x03, while memory[0] belongs to the bottom row and stays 0.
    RECTL top_row{0, 0, 2, 1};
    EngEraseSurface(so, &top_row, 0x00010203);
    EXPECT_EQ(memory[16], 0x03);
    EXPECT_EQ(memory[0], 0x00);
    EXPECT_TRUE(EngDeleteSurface(bitmap));

    // The refusals in turn: no width, an unknown format, a stride of 4 bytes where ten 8-bit
    // pixels need 10, and a picture of 2^28 pixels, which would take 1 GiB at four bytes each.
    EXPECT_EQ(EngCreateBitmap(SIZEL{0, 3}, 0, BMF_8BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap(SIZEL{2, 3}, 0, 42, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap(SIZEL{10, 3}, 4, BMF_8BPP, 0, nullptr), nullptr) << "rows narrower than the pixels";
    EXPECT_EQ(EngCreateBitmap(SIZEL{1 << 14, 1 << 14}, 0, BMF_32BPP, 0, nullptr), nullptr);
}

TEST_F(DdiSurfaces, AssociationTiesTheSurfaceToThePdevAndKeepsTheHooks)
{
    auto device = std::make_unique<gdi::Device>();
    device->dhpdev = reinterpret_cast<DHPDEV>(0xABC0);
    // The object table takes ownership of the device and returns the handle, which the test has to
    // remove itself at the end.
    HDEV hdev = static_cast<HDEV>(gdi::add(std::move(device)));
    HSURF surface = EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, BMF_24BPP);
    const FLONG hooks = HOOK_BITBLT | HOOK_STROKEPATH | HOOK_FILLPATH;
    ASSERT_TRUE(EngAssociateSurface(surface, hdev, hooks));
    SURFOBJ* so = EngLockSurface(surface);
    EXPECT_EQ(so->hdev, hdev);
    // The association also brings the driver's own handle from the device into the SURFOBJ, which
    // had no device when it was created.
    EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(0xABC0));
    EXPECT_EQ(gdi::surface_hooks(surface), hooks);
    // The handle is a live one but of another kind, so the check has to look at the kind of object
    // and not only at whether it exists.
    EXPECT_FALSE(EngAssociateSurface(surface, reinterpret_cast<HDEV>(surface), 0)) << "a surface is no PDEV";
    EXPECT_TRUE(EngDeleteSurface(surface));
    // The device was added after the fixture took its count, so it has to go before TearDown
    // compares.
    EXPECT_TRUE(gdi::remove(hdev, gdi::Kind::Device));
}

TEST(DdiPalettes, DeviceColoursFollowThePalettesMode)
{
    struct Case {
        const char* what;
        ULONG mode;
        std::vector<ULONG> colours;
        FLONG masks[3];
        COLORREF in;
        ULONG out;
    };
    // A COLORREF holds red in its low byte, so RGB(0x12, 0x34, 0x56) is 0x00563412 and the BGR
    // mode swaps its ends. For 5-6-5, red 255 becomes 31 in the top five bits, 0xF800, and blue 8
    // becomes 8 >> 3 = 1, giving 0xF801. In the indexed case the colour differs from red in entry
    // 1 by 55, 10 and 10, but from black by 200, 10 and 10.
    const Case cases[] = {
        {"BGR: red high", PAL_BGR, {}, {0, 0, 0}, RGB(0x12, 0x34, 0x56), 0x00123456},
        {"RGB: as the colour", PAL_RGB, {}, {0, 0, 0}, RGB(0x12, 0x34, 0x56), 0x00563412},
        {"5-6-5 bit fields", PAL_BITFIELDS, {}, {0xF800, 0x07E0, 0x001F}, RGB(255, 0, 8), 0xF801},
        {"indexed: the nearest entry", PAL_INDEXED, {0x000000, 0x0000FF, 0xFFFFFF}, {0, 0, 0}, RGB(200, 10, 10), 1},
    };
    for (const Case& c : cases) {
        // The call takes a pointer to non-const entries, so the const case is copied.
        std::vector<ULONG> colours = c.colours;
        HPALETTE palette = EngCreatePalette(c.mode, static_cast<ULONG>(colours.size()),
                                            colours.empty() ? nullptr : colours.data(), c.masks[0], c.masks[1], c.masks[2]);
        ASSERT_NE(palette, nullptr) << c.what;
        gdi::ColourFormat format;
        ASSERT_TRUE(gdi::palette_format(palette, &format)) << c.what;
        EXPECT_EQ(gdi::device_colour(format, c.in), c.out) << c.what;
        // PALETTERGB marks a colour with 2 in the high byte; that byte must not reach the device
        // colour or change the match.
        EXPECT_EQ(gdi::device_colour(format, c.in | 0x02000000), c.out) << c.what << ": index flags are ignored";
        EXPECT_TRUE(EngDeletePalette(palette)) << c.what;
        EXPECT_FALSE(EngDeletePalette(palette)) << c.what;
    }
    // An indexed palette needs at least one entry, and bit fields need all three masks; here green
    // is 0.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0, 0x1F), nullptr);
    EXPECT_FALSE(EngDeletePalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE))))
        << "an application's palette is no engine palette";
}

TEST(DdiGlyphSets, AnsiGlyphSetMapsEveryDefinedCodeInUnicodeRuns)
{
    ASSERT_TRUE(win32::set_ansi_code_page(1252));
    FD_GLYPHSET* set = EngComputeGlyphSet(0, 0, 256);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->flAccel, GS_8BIT_HANDLES);
    // Every code maps to a character of its own (the five 1252 leaves open to the C1 controls).
    EXPECT_EQ(set->cGlyphsSupported, 256u);
    const WCRUN* runs = set->awcrun;
    ULONG total = 0;
    HGLYPH euro = 0;
    // Runs are ordered by Unicode character, while the handles in phg are the ANSI codes. That is
    // why the euro sign, U+20AC, is searched for by character and its handle read from the run.
    for (ULONG r = 0; r < set->cRuns; ++r) {
        if (r > 0) {
            EXPECT_GT(runs[r].wcLow, runs[r - 1].wcLow + runs[r - 1].cGlyphs - 1) << "runs ascend without overlap";
        }
        for (USHORT g = 0; g < runs[r].cGlyphs; ++g)
            if (runs[r].wcLow + g == 0x20AC)
                euro = runs[r].phg[g];
        total += runs[r].cGlyphs;
    }
    EXPECT_EQ(total, set->cGlyphsSupported);
    EXPECT_EQ(runs[0].wcLow, 0);
    // Code 0x80 is the euro sign, so no code maps to U+0080 and the first run has to stop at 0x7F.
    EXPECT_EQ(runs[0].cGlyphs, 0x80) << "ASCII is one run";
    EXPECT_EQ(runs[0].phg[0x41], 0x41u);
    EXPECT_EQ(euro, 0x80u) << "the euro sign is code 0x80";
    // The set is one block: the header up to awcrun, then the runs, then all the handles. That is
    // why offsetof is used and not the size of the structure, and why a single EngFreeMem releases
    // it.
    EXPECT_EQ(set->cjThis, offsetof(FD_GLYPHSET, awcrun) + set->cRuns * sizeof(WCRUN) + total * sizeof(HGLYPH));
    EngFreeMem(set);
    win32::set_ansi_code_page(0);

    // An empty range gives no set, nor does one that runs past the last 16-bit character: 0xFFFF
    // plus 2 characters.
    EXPECT_EQ(EngComputeGlyphSet(0, 0, 0), nullptr);
    EXPECT_EQ(EngComputeGlyphSet(0, 0xFFFF, 2), nullptr);
}

TEST(DdiText, AFontsGlyphsComeOneAtATimeWithTheirMetrics)
{
    using gdi::testing::TestFont;
    using gdi::testing::TestPath;
    // A glyph of five operations: begin, two lines, a curve, close.
    TestPath outline;
    // Outline points are 28.4 with y growing downwards, so 160 is 10 pixels to the right and -320
    // is 20 pixels above the baseline.
    outline.move_to(0, 0).line_to(160, 0).line_to(160, -320).bezier_to({120, -360}, {40, -360}, {0, -320}).close();
    TestFont font;
    // The advance of 192 is 12 pixels and the ink box is 10 wide and 20 high. A row of ten one-bit
    // pixels takes two bytes, so the two given are the first row. The matrix turns 1000 units into
    // 10 pixels and flips y, since font units count upwards and device rows downwards.
    font.glyph(0x41, POINTFIX{192, 0}, RECTL{0, -20, 10, 0}, outline, {0xFF, 0xC0})
        .xform(XFORML{0.01f, 0.0f, 0.0f, -0.01f, 0.0f, 0.0f})
        .face(2, FO_TYPE_DEVICE | FO_SIM_BOLD, 7);
    IFIMETRICS ifi{};
    ifi.fwdUnitsPerEm = 1000;
    font.metrics(ifi);
    FONTOBJ* pfo = font.get();
    EXPECT_EQ(pfo->iFace, 2u);
    EXPECT_EQ(FONTOBJ_pifi(pfo)->fwdUnitsPerEm, 1000);

    HGLYPH hg = 0x41;
    GLYPHDATA* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&data)), 1u);
    EXPECT_EQ(data->fxD, 192);
    // The same advance in a wider fixed-point form: its upper 32 bits hold the 28.4 value.
    EXPECT_EQ(data->ptqD.x >> 32, 192);
    // The box's top of -20 becomes 20 * 16 = 320 with its sign turned, and its right edge of 10
    // becomes 160 in fxAB.
    EXPECT_EQ(data->fxInkTop, 320) << "ink above the baseline counts up";
    EXPECT_EQ(data->fxAB, 160);
    const std::vector<gdi::testing::PathChunk> chunks = gdi::testing::enumerate(data->gdf.ppo);
    // The curve flag applies to a whole chunk, so the lines and the curve come separately, and the
    // closing flags go with the curve as the last piece.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].flags, PD_BEGINSUBPATH);
    EXPECT_EQ(chunks[0].points.size(), 3u) << "the start and two lines";
    EXPECT_EQ(chunks[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    // The mode asked for decides which member of gdf is valid: ppo for outlines, pgb for bits. The
    // origin of the bits keeps the downward sign, -20, unlike fxInkTop.
    ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&data)), 1u);
    EXPECT_EQ(data->gdf.pgb->sizlBitmap.cx, 10);
    EXPECT_EQ(data->gdf.pgb->ptlOrigin.y, -20);
    EXPECT_EQ(data->gdf.pgb->aj[1], 0xC0);
    // The count returned is 0 both for a glyph the font does not have and for a mode that asks for
    // handles only.
    HGLYPH other = 0x42;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &other, reinterpret_cast<PVOID*>(&data)), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_HGLYPHS, 1, &hg, reinterpret_cast<PVOID*>(&data)), 0u);

    // The transform: notional units to pixels, to 28.4 and back.
    XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
    struct Case {
        ULONG mode;
        POINTL in, out;
    };
    // With 0.01 and -0.01 on the diagonal, (1000, 500) becomes (10, -5) in pixels and sixteen
    // times that, (160, -80), in 28.4. The two inverse modes take those results back to the units.
    const Case cases[] = {
        {XF_LTOL, {1000, 500}, {10, -5}},
        {XF_LTOFX, {1000, 500}, {160, -80}},
        {XF_INV_LTOL, {10, -5}, {1000, 500}},
        {XF_INV_FXTOL, {160, -80}, {1000, 500}},
    };
    for (const Case& c : cases) {
        POINTL out{};
        ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, c.mode, 1, const_cast<POINTL*>(&c.in), &out)) << c.mode;
        EXPECT_EQ(out.x, c.out.x) << c.mode;
        EXPECT_EQ(out.y, c.out.y) << c.mode;
    }
    // The second row is all zeros, so every y lands on 0, the determinant is 0 and the way back
    // cannot be computed.
    gdi::testing::TestXform flat(XFORML{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    POINTL p{1, 1};
    EXPECT_FALSE(XFORMOBJ_bApplyXform(flat.get(), XF_INV_LTOL, 1, &p, &p)) << "no inverse";
}

TEST(DdiText, AStringsPositionsComeInBatches)
{
    std::vector<GLYPHPOS> glyphs;
    // Five glyphs, 10 pixels apart, with handles 0 to 4, so both order and position can be checked
    // afterwards.
    for (LONG i = 0; i < 5; ++i) glyphs.push_back(GLYPHPOS{static_cast<HGLYPH>(i), nullptr, POINTL{10 * i, 0}});
    gdi::testing::TestString whole(glyphs, u"abcde");
    EXPECT_NE(whole.get()->pgp, nullptr);
    EXPECT_EQ(std::u16string(whole.get()->pwszOrg, 5), u"abcde");
    gdi::testing::TestString batched(glyphs, u"", 2);
    batched.placed(10, SO_HORIZONTAL | SO_REVERSED);
    STROBJ* pstro = batched.get();
    // A null pgp tells the driver that the positions are not all at hand and must be fetched
    // through STROBJ_bEnum.
    EXPECT_EQ(pstro->pgp, nullptr);
    EXPECT_EQ(pstro->pwszOrg, nullptr) << "glyph indexes without text";
    EXPECT_EQ(pstro->ulCharInc, 10u);
    std::vector<std::size_t> counts;
    std::vector<LONG> xs;
    for (const std::vector<GLYPHPOS>& batch : gdi::testing::enumerate(pstro)) {
        counts.push_back(batch.size());
        for (const GLYPHPOS& g : batch) xs.push_back(g.ptl.x);
    }
    // Five glyphs in batches of two leave a last batch of one; the positions show that none is
    // skipped or repeated at a seam.
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 2, 1}));
    EXPECT_EQ(xs, (std::vector<LONG>{0, 10, 20, 30, 40}));
    // Starts at 1 so that the 0 below is known to be written by the call.
    ULONG count = 1;
    GLYPHPOS* batch = nullptr;
    EXPECT_FALSE(STROBJ_bEnum(pstro, &count, &batch));
    EXPECT_EQ(count, 0u) << "after the last batch nothing is left";
    STROBJ_vEnumStart(pstro);
    EXPECT_TRUE(STROBJ_bEnum(pstro, &count, &batch));
    EXPECT_EQ(batch[0].hg, 0u) << "a new enumeration starts from the first glyph";
    EXPECT_FALSE(STROBJ_bEnum(nullptr, &count, &batch));
}

TEST(DdiMemory, ZeroedMemoryOnRequest)
{
    auto* bytes = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x41414141));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0);
    EngFreeMem(bytes);
    // A request for no bytes yields null, so there is nothing to free.
    EXPECT_EQ(EngAllocMem(0, 0, 0), nullptr);
}

}  // namespace
