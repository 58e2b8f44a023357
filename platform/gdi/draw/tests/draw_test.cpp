// Drawing on a printer DC reaches the recording driver as path calls and blits: exact points
// and PD_ flags, clips, line attributes, brushes in the device palette's colours, modes.
#include <climits>

#include "platform/gdi/draw/tests/drawing_fixture.h"

namespace {

using namespace drawing_test;

// Runs the GDI drawing calls on a printer DC and compares, as text, what the recording driver was
// asked to do. The tests work on dc_, which the fixture opens inside a page, and take the record
// with drawn(), which also empties it, so an expectation covers just the calls since the last
// take. Path and clip points appear in 28.4 fixed point, sixteen units to a pixel, while blit
// rectangles stay in whole pixels. Tests that change the driver's hooks or capabilities close the
// DC first and open a new one afterwards. Created objects pass through made(), so that finish()
// can delete them once the DC is gone.
TEST_F(Drawing, ShapesReachTheDriverAsPathsUnderATwoRectangleClip)
{
    // Three points a chunk makes a four-point rectangle arrive as a chunk of three and a chunk of
    // one, so the records also show that B marks the first chunk and E and C the last. TearDown
    // puts the size back to 0.
    gdi::set_path_chunk_points(3);
    clip_two_rectangles();
    const std::string clip = std::string(" clip=") + kTwoRectangles;
    // One drawing call and the whole list of driver calls it must cause. The cases share one DC,
    // so what an earlier one selects or sets holds for the later ones until changed.
    struct Case {
        const char* what;
        std::function<BOOL(HDC)> draw;
        Calls expected;
    };
    HPEN red = made(CreatePen(PS_SOLID, 0, RGB(255, 0, 0)));
    HPEN dashed = made(CreatePen(PS_DASH, 1, RGB(0, 128, 0)));
    LOGBRUSH ink{BS_SOLID, RGB(0x12, 0x34, 0x56), 0};
    // Flat ends and mitred joins show in the record as cap=2 and join=2, where the pen from
    // CreatePen below has 0 for both.
    HPEN wide = made(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 8, &ink, 0, nullptr));
    HPEN round = made(CreatePen(PS_SOLID, 3, RGB(1, 2, 3)));
    HBRUSH blue = made(CreateSolidBrush(RGB(0, 0, 255)));
    HBRUSH hatch = made(CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0)));
    const Case cases[] = {
        {"a rectangle, inside its right and bottom edges",
         [&](HDC dc) {
             // The box 20,20 to 70,60 leaves out its last column and row, so the outline runs to
             // 69 and 59: 69 * 16 = 1104 and 59 * 16 = 944. With both a pen and a brush, outline
             // and fill go out in one call.
             SelectObject(dc, red);
             SelectObject(dc, blue);
             return Rectangle(dc, 20, 20, 70, 60);
         },
         {"DrvStrokeAndFillPath #1 [B: 320,320 1104,320 1104,944][EC: 320,944]" + clip +
          " pen=solid 0xFF0000 cosmetic fl=0x0 width=1 style=[] brush=solid 0x0000FF mix=0x0D0D mode=1"}},
        {"a winding polygon without a pen",
         [&](HDC dc) {
             SelectObject(dc, GetStockObject(NULL_PEN));
             // The winding mode shows as mode=2, where the rectangle had mode=1. It stays set,
             // which is why the ellipses at the end have mode=2 as well. The brush is still the
             // blue one of the first case.
             SetPolyFillMode(dc, WINDING);
             const POINT star[] = {{50, 10}, {70, 80}, {15, 35}, {85, 35}, {30, 80}};
             return Polygon(dc, star, 5);
         },
         {"DrvFillPath #1 [B: 800,160 1120,1280 240,560][EC: 1360,560 480,1280]" + clip +
          " brush=solid 0x0000FF origin=0,0 mix=0x0D0D mode=2"}},
        {"a dashed cosmetic polyline on a transparent background",
         [&](HDC dc) {
             SelectObject(dc, dashed);
             // A transparent background changes the high byte of the mix alone: 0x0B is R2_NOP, so
             // the gaps between the dashes leave the page as it is, and 0x0D is R2_COPYPEN for the
             // dashes.
             SetBkMode(dc, TRANSPARENT);
             const POINT line[] = {{12, 12}, {85, 12}, {85, 85}, {12, 85}};
             return Polyline(dc, line, 4);
         },
         {"DrvStrokePath #1 [B: 192,192 1360,192 1360,1360][E: 192,1360]" + clip +
          " pen=solid 0x008000 cosmetic fl=0x8 width=1 style=[3 1] mix=0x0B0D"}},
        {"a wide geometric line in another mix",
         [&](HDC dc) {
             SelectObject(dc, wide);
             SetBkMode(dc, OPAQUE);
             // R2_NOTXORPEN is 10, and on an opaque background it stands in both bytes of the mix,
             // giving 0x0A0A. The mode stays on the DC, so the next case has to set R2_COPYPEN
             // again.
             SetROP2(dc, R2_NOTXORPEN);
             MoveToEx(dc, 62, 20, nullptr);
             return LineTo(dc, 95, 70);
         },
         {"DrvStrokePath #1 [BE: 992,320 1520,1120]" + clip +
          " pen=solid 0x123456 geometric fl=0x1 width=8 join=2 cap=2 miter=10 style=[] mix=0x0A0A"}},
        {"a path of curves and a line",
         [&](HDC dc) {
             SelectObject(dc, round);
             SetROP2(dc, R2_COPYPEN);
             BeginPath(dc);
             MoveToEx(dc, 20, 20, nullptr);
             // A curve is not split between chunks: this one arrives as four points, its start and
             // three more, in spite of the limit of three. The curve after the line carries on
             // from 50,40 and needs just its own three.
             const POINT over[] = {{30, 10}, {40, 10}, {50, 20}};
             const POINT under[] = {{40, 50}, {30, 50}, {20, 40}};
             PolyBezierTo(dc, over, 3);
             LineTo(dc, 50, 40);
             PolyBezierTo(dc, under, 3);
             CloseFigure(dc);
             EndPath(dc);
             return StrokePath(dc);
         },
         {"DrvStrokePath #1 [BZ: 320,320 480,160 640,160 800,320][: 800,640][ECZ: 640,800 480,800 320,640]" + clip +
          " pen=solid 0x010203 geometric fl=0x1 width=3 join=0 cap=0 miter=10 style=[] mix=0x0D0D"}},
        {"a hatched ellipse, its brush realised once",
         [&](HDC dc) {
             SelectObject(dc, GetStockObject(NULL_PEN));
             SelectObject(dc, hatch);
             SetBkColor(dc, RGB(255, 255, 255));
             // The box ends one pixel inside 81,61, so the centre is 50,40 and the radii are 30
             // and 20 pixels, or 480 and 320 units. Control points lie about 0.5523 of a radius
             // from the axis: 480 * 0.5523 is 265, and 800 + 265 = 1065. The second ellipse finds
             // the brush realised, so one DrvRealizeBrush comes before two fills.
             return Ellipse(dc, 20, 20, 81, 61) && Ellipse(dc, 20, 20, 81, 61);
         },
         {"DrvRealizeBrush #1 hatch=5 entries=2 0xFFFFFF,0xFF0000 pattern=8x8 0x81 0x42 0x24 0x18 0x18 0x24 0x42 0x81",
          "DrvFillPath #1 ellipse [BZ: 1280,640 1280,463 1065,320 800,320][Z: 535,320 320,463 320,640]"
          "[Z: 320,817 535,960 800,960][ECZ: 1065,960 1280,817 1280,640]" +
              clip + " brush=hatch 5 0xFFFFFF on 0xFF0000 origin=0,0 mix=0x0D0D mode=2",
          "DrvFillPath #1 ellipse [BZ: 1280,640 1280,463 1065,320 800,320][Z: 535,320 320,463 320,640]"
          "[Z: 320,817 535,960 800,960][ECZ: 1065,960 1280,817 1280,640]" +
              clip + " brush=hatch 5 0xFFFFFF on 0xFF0000 origin=0,0 mix=0x0D0D mode=2"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.draw(dc_)) << c.what << ": " << GetLastError();
        // Taking the record here empties it for the next case, so a call too many is reported for
        // the case that made it.
        EXPECT_EQ(joined(drawn()), joined(c.expected)) << c.what;
    }
}

// Narrows the clip step by step and draws the same horizontal line after each step. What the
// driver gets depends on the line as well as on the region: the clip is trivial as long as the
// region holds the whole line.
TEST_F(Drawing, TheClipIsTrivialARectangleOrNothingDrawnAsTheMarkLies)
{
    const POINT line[] = {{100, 100}, {200, 100}};
    // Draws the line and cuts out of its record what stands between the clip and pen fields; 6 is
    // the length of " clip=". The call must succeed even when nothing reaches the driver.
    auto stroke_clip = [&]() {
        EXPECT_TRUE(Polyline(dc_, line, 2));
        const Calls calls = drawn();
        if (calls.empty())
            return std::string("nothing drawn");
        const std::size_t at = calls[0].find(" clip=");
        return calls[0].substr(at + 6, calls[0].find(" pen=") - at - 6);
    };
    EXPECT_EQ(stroke_clip(), "trivial") << "no clip";
    EXPECT_EQ(IntersectClipRect(dc_, 50, 50, 400, 400), SIMPLEREGION);
    EXPECT_EQ(stroke_clip(), "trivial") << "a clip that holds the mark's bounds";
    // Intersecting keeps the tighter edge on each side: the left edge 150 comes from this
    // rectangle, the top edge 50 from the one before.
    EXPECT_EQ(IntersectClipRect(dc_, 150, 0, 400, 400), SIMPLEREGION);
    EXPECT_EQ(stroke_clip(), "rect 150,50,400,400") << "one rectangle cutting the mark";
    // Taking out the columns 170 to 180 leaves two pieces, 150 to 170 and 180 to 400, so the
    // region turns complex while its bounds stay the same.
    EXPECT_EQ(ExcludeClipRect(dc_, 170, 0, 180, 1000), COMPLEXREGION);
    // rfind with position 0 tests for a prefix, so just the bounds and the first piece are
    // compared: 150 and 170 become 2400 and 2720, 50 and 400 become 800 and 6400.
    EXPECT_EQ(stroke_clip().rfind("complex 150,50,400,400 [BEC: 2400,800 2720,800 2720,6400 2400,6400]", 0), 0u);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc_, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 150);
    EXPECT_EQ(box.bottom, 400);
    EXPECT_EQ(IntersectClipRect(dc_, 500, 500, 600, 600), NULLREGION);
    EXPECT_EQ(stroke_clip(), "nothing drawn") << "a mark wholly clipped away";
    EXPECT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
    EXPECT_EQ(stroke_clip(), "trivial") << "the clip removed";
}

TEST_F(Drawing, RegionsCombineAndAnswerTheirKind)
{
    HRGN a = made(CreateRectRgn(0, 0, 20, 20));
    HRGN b = made(CreateRectRgn(10, 10, 30, 30));
    HRGN out = made(CreateRectRgn(0, 0, 0, 0));
    struct Case {
        int mode;
        int kind;
        RECT box;
    };
    // The difference is an L-shape that still touches all four edges of a, so its box is the whole
    // of a. RGN_COPY has to stay last, because the checks after the loop rely on out holding that
    // plain square.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {10, 10, 20, 20}}, {RGN_OR, COMPLEXREGION, {0, 0, 30, 30}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 30, 30}},  {RGN_DIFF, COMPLEXREGION, {0, 0, 20, 20}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
        RECT box{};
        EXPECT_EQ(GetRgnBox(out, &box), c.kind);
        EXPECT_EQ(std::memcmp(&box, &c.box, sizeof box), 0) << c.mode;
    }
    // An unknown mode fails and leaves out as it was, which the offset confirms: the square at 0,0
    // moves to 5,-5.
    EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
    EXPECT_EQ(OffsetRgn(out, 5, -5), SIMPLEREGION);
    RECT moved{};
    GetRgnBox(out, &moved);
    EXPECT_EQ(moved.left, 5);
    EXPECT_EQ(moved.top, -5);
    EXPECT_EQ(GetObjectType(out), OBJ_REGION);
    // Corners given the wrong way round are swapped, so 30,40 to 10,20 is kept as 10,20 to 30,40.
    HRGN flipped = made(CreateRectRgn(30, 40, 10, 20));
    RECT normal{};
    EXPECT_EQ(GetRgnBox(flipped, &normal), SIMPLEREGION);
    EXPECT_EQ(normal.left, 10);
    EXPECT_EQ(normal.bottom, 40);
    // Selecting a region copies it: changing the region later leaves the clip alone.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(SelectObject(dc_, a)), SIMPLEREGION);
    OffsetRgn(a, 100, 100);
    RECT clip{};
    GetClipBox(dc_, &clip);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.right, 20);
}

// The raster operation stands twice in the ROP4, once for the foreground and once for the
// background, so PATCOPY's 0xF0 is recorded as 0xF0F0.
TEST_F(Drawing, PatternBlitsAreTheDriversBitBlt)
{
    HBRUSH green = made(CreateSolidBrush(RGB(0, 255, 0)));
    HBRUSH hatch = made(CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0)));
    SelectObject(dc_, green);
    // A negative width reaches to the left of x: 10 - 5 gives the columns 5 to 10, and the driver
    // gets the edges in ascending order.
    EXPECT_TRUE(PatBlt(dc_, 10, 10, -5, 20, PATCOPY));
    // DSTINVERT and BLACKNESS do not use the pattern, so these two blits have brush=none although
    // the green brush is selected.
    EXPECT_TRUE(PatBlt(dc_, 0, 0, 8, 8, DSTINVERT));
    EXPECT_TRUE(PatBlt(dc_, 0, 0, 8, 8, BLACKNESS));
    RECT area{1, 2, 3, 4};
    // A hatch has to be realised before its first blit, so this one call leaves two records, where
    // the solid brush needed no realisation.
    EXPECT_TRUE(FillRect(dc_, &area, hatch));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=5,10,10,30 clip=trivial brush=solid 0x00FF00 rop4=0xF0F0",
                      "DrvBitBlt #1 rect=0,0,8,8 clip=trivial brush=none rop4=0x5555",
                      "DrvBitBlt #1 rect=0,0,8,8 clip=trivial brush=none rop4=0x0000",
                      "DrvRealizeBrush #1 hatch=0 entries=2 0xFFFFFF,0x000000 pattern=8x8 0xFF 0x00 0x00 0x00 0x00 "
                      "0x00 0x00 0x00",
                      "DrvBitBlt #1 rect=1,2,3,4 clip=trivial brush=hatch 0 0xFFFFFF on 0x000000 rop4=0xF0F0"}));
    EXPECT_FALSE(PatBlt(dc_, 0, 0, 8, 8, SRCCOPY)) << "a pattern blit has no source";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(dc_, 0, 0, 8, 8, PATCOPY)) << "no brush paints nothing";
    EXPECT_TRUE(PatBlt(dc_, 0, 0, 0, 8, BLACKNESS)) << "nor does an empty rectangle";
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Drawing, CallsTheSurfaceDoesNotHookBecomeOnesItHooks)
{
    // The hooks belong to the surface made along with the DC, so the old DC goes before they
    // change and the new one comes after. finish() also deletes the objects made so far, so the
    // brush has to be made after start().
    finish();
    settings().hooks = HOOK_STROKEPATH | HOOK_FILLPATH;
    start();
    HBRUSH grey = made(CreateSolidBrush(RGB(128, 128, 128)));
    SelectObject(dc_, grey);
    // Without a hook for stroke and fill together, the rectangle becomes two calls. The fill has
    // to come first, or it could cover part of the outline.
    EXPECT_TRUE(Rectangle(dc_, 0, 0, 3, 3));
    // A blit covers its full width, so its right edge is (4 + 2) * 16 = 96, where the rectangle's
    // outline stopped a pixel short. PATINVERT becomes the mix R2_XORPEN, which is 7.
    EXPECT_TRUE(PatBlt(dc_, 4, 4, 2, 2, PATINVERT));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvFillPath #1 [BEC: 0,0 32,0 32,32 0,32] clip=trivial brush=solid 0x808080 origin=0,0 "
                      "mix=0x0D0D mode=1",
                      "DrvStrokePath #1 [BEC: 0,0 32,0 32,32 0,32] clip=trivial pen=solid 0x000000 cosmetic fl=0x0 "
                      "width=1 style=[] mix=0x0D0D",
                      "DrvFillPath #1 [BEC: 64,64 96,64 96,96 64,96] clip=trivial brush=solid 0x808080 origin=0,0 "
                      "mix=0x0707 mode=1"}))
        << "the outline over the fill, and the blit as a fill in the blit's operation";

    finish();
    settings().hooks = HOOK_FILLPATH;
    start();
    EXPECT_FALSE(LineTo(dc_, 5, 5)) << "a line needs a hooked stroke";
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Drawing, AFailingDriverCallFailsTheDrawingCall)
{
    // DDI_ERROR is not zero, so a check for FALSE alone would take it for success.
    for (BOOL answer : {FALSE, static_cast<BOOL>(DDI_ERROR)}) {
        settings().draw_answer = answer;
        // Clearing the error keeps the code left by the first round from satisfying the check in
        // the second.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(Rectangle(dc_, 0, 0, 5, 5)) << answer;
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE) << answer;
        EXPECT_FALSE(PatBlt(dc_, 0, 0, 5, 5, PATCOPY)) << answer;
        // One record for each of the two calls shows that a failed call is not tried again in
        // another form.
        EXPECT_EQ(drawn().size(), 2u);
    }
}

// Checks the flattened curve by its ends and the number of its points, so the exact subdivision
// may change without breaking the test.
TEST_F(Drawing, CurvesAreFlattenedForADriverWithoutBeziers)
{
    finish();
    // GCAPS_BEZIERS is left out, which is what makes the curve arrive as straight lines.
    settings().caps = GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
    start();
    const POINT curve[] = {{0, 0}, {0, 40}, {40, 40}, {40, 0}};
    ASSERT_TRUE(PolyBezier(dc_, curve, 4));
    const Calls calls = drawn();
    ASSERT_EQ(calls.size(), 1u);
    const std::string& call = calls[0];
    EXPECT_EQ(call.find("Z"), std::string::npos) << "no curve reaches the driver: " << call;
    EXPECT_EQ(call.rfind("DrvStrokePath #1 [BE: 0,0 ", 0), 0u) << call;
    EXPECT_NE(call.find(" 640,0] clip="), std::string::npos) << "the line ends where the curve ends: " << call;
    // A point is written as x,y and nothing before the first bracket has a comma, so the commas up
    // to the closing bracket count the points.
    const std::size_t points = static_cast<std::size_t>(std::count(call.begin(), call.begin() + call.find("]"), ','));
    EXPECT_GT(points, 8u) << "a curve this size takes more than a few lines";
}

// Covers calls that succeed without drawing, calls refused as invalid, and a DC without a driver.
// The record is taken once, after the refusals, so a single stray driver call among them fails the
// test.
TEST_F(Drawing, NothingToDrawAndBadShapesNeverReachTheDriver)
{
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(Rectangle(dc_, 0, 0, 10, 10)) << "neither pen nor brush";
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(Rectangle(dc_, 5, 5, 5, 9)) << "an empty box";
    const POINT points[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // The first polygon is good and the second has one point, so the call must be refused before
    // the first is drawn.
    const INT counts[] = {3, 1};
    const POINT far_left[] = {{0, 0}, {INT_MIN, 0}};
    // 1 << 27 is the first value too large: times 16 it is 2^31, one more than a signed 32-bit
    // number holds.
    const POINT past_27_bits[] = {{0, 0}, {1 << 27, 0}, {0, 5}};
    struct Case {
        const char* what;
        std::function<BOOL()> call;
    };
    // The box needs (1 << 27) + 1 because its right edge lies one pixel inside, at exactly 1 <<
    // 27. The ellipse is wider than an int can express. Mix modes run from 1 to 16, and SetROP2
    // answers 0 for 17, which the cast turns into FALSE.
    const Case bad[] = {
        {"one-point polyline", [&] { return Polyline(dc_, points, 1); }},
        {"curves of three points", [&] { return PolyBezier(dc_, points, 3); }},
        {"a curve and a half", [&] { return PolyBezier(dc_, points, 5); }},
        {"curves from the position in twos", [&] { return PolyBezierTo(dc_, points, 2); }},
        {"a polygon of one point", [&] { return Polygon(dc_, points, 1); }},
        {"polygons of one point", [&] { return PolyPolygon(dc_, points, counts, 2); }},
        {"no points", [&] { return Polyline(dc_, nullptr, 3); }},
        {"a path not made", [&] { return StrokePath(dc_); }},
        {"a figure closed outside a path", [&] { return CloseFigure(dc_); }},
        {"a mode that does not exist", [&] { return static_cast<BOOL>(SetROP2(dc_, 17)); }},
        // Coordinates hold 27 bits, so that a point's fixed form holds 32.
        {"a polyline to the far left", [&] { return Polyline(dc_, far_left, 2); }},
        {"a polygon past 27 bits", [&] { return Polygon(dc_, past_27_bits, 3); }},
        {"a box past 27 bits", [&] { return Rectangle(dc_, 0, 0, (1 << 27) + 1, 10); }},
        {"an ellipse over every coordinate", [&] { return Ellipse(dc_, INT_MIN, INT_MIN, INT_MAX, INT_MAX); }},
        {"a line from a far position",
         [&] {
             // Moving to the far position is allowed; it is the line from there that fails. The
             // position goes back to 0,0 so that the calls after this one start from a usable
             // point.
             MoveToEx(dc_, INT_MAX, 0, nullptr);
             const BOOL drew = LineTo(dc_, 0, 0);
             MoveToEx(dc_, 0, 0, nullptr);
             return drew;
         }},
        {"a point the origin moves past 27 bits",
         [&] {
             SetViewportOrgEx(dc_, (1 << 27) - 1, 0, nullptr);
             // The origin takes x = 0 to the last allowed value and x = 1 to one past it. The or
             // makes drew true if either call draws, so both have to fail.
             const BOOL drew = Polyline(dc_, points, 2) || PolylineTo(dc_, points + 3, 1);
             SetViewportOrgEx(dc_, 0, 0, nullptr);
             return drew;
         }},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    }
    // A path given up is not drawn.
    BeginPath(dc_);
    // Between BeginPath and AbortPath the line is collected and not drawn, so it leaves no record
    // either.
    LineTo(dc_, 50, 50);
    AbortPath(dc_);
    EXPECT_FALSE(StrokePath(dc_));
    EXPECT_TRUE(drawn().empty());

    // This DC is deleted by hand, since finish() deletes what made() collected with DeleteObject.
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_FALSE(LineTo(display, 5, 5)) << "the display has no driver to draw";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(DeleteDC(display));
}

// A realised brush is kept and used again until something it depends on changes. Counting the
// DrvRealizeBrush records shows when that happens.
TEST_F(Drawing, ABrushIsRealisedAgainForANewBackgroundOrANewPdev)
{
    HBRUSH hatch = made(CreateHatchBrush(HS_CROSS, RGB(0, 0, 255)));
    SelectObject(dc_, hatch);
    // Paints one small blit and counts the realisations among the records of that blit alone.
    auto realisations = [&]() {
        EXPECT_TRUE(PatBlt(dc_, 0, 0, 4, 4, PATCOPY));
        const Calls calls = drawn();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("DrvRealizeBrush", 0) == 0; });
    };
    EXPECT_EQ(realisations(), 1);
    EXPECT_EQ(realisations(), 0);
    SetBkColor(dc_, RGB(255, 255, 0));
    EXPECT_EQ(realisations(), 1) << "the background is part of a hatch";
    DEVMODEW dm = named_devmode("again");
    // ResetDCW keeps the handle but puts a new PDEV behind it, so the realisation made for the old
    // one no longer serves.
    ASSERT_EQ(ResetDCW(dc_, &dm), dc_);
    drawn();
    EXPECT_EQ(realisations(), 1) << "the new PDEV realises it itself";
}

TEST_F(Drawing, PensAndBrushesAreObjectsOfTheirKind)
{
    HPEN cosmetic = made(CreatePen(PS_DOT, 1, RGB(1, 2, 3)));
    LOGBRUSH lb{BS_HATCHED, RGB(4, 5, 6), HS_CROSS};
    const DWORD dashes[] = {5, 2};
    HPEN user = made(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_JOIN_BEVEL, 4, &lb, 2, dashes));
    HBRUSH brush = made(CreateBrushIndirect(&lb));
    EXPECT_EQ(GetObjectType(cosmetic), OBJ_PEN);
    EXPECT_EQ(GetObjectType(user), OBJ_EXTPEN);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    LOGPEN lp{};
    EXPECT_EQ(GetObjectW(cosmetic, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DOT);
    EXPECT_EQ(lp.lopnWidth.x, 1);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    BYTE ext[64] = {};
    // A null buffer asks for the size needed. The 32 bytes already include the first style entry,
    // so two entries take 36 bytes and not 40.
    EXPECT_EQ(GetObjectW(user, 0, nullptr), 32 + 4) << "the record and its second style entry";
    EXPECT_EQ(GetObjectW(user, sizeof ext, ext), 36);
    // Copying into a real EXTLOGPEN avoids reading a byte array through a pointer of stricter
    // alignment. The second entry does not fit the structure and stays at byte 32 of ext.
    EXTLOGPEN elp;
    std::memcpy(&elp, ext, sizeof elp);
    EXPECT_EQ(elp.elpPenStyle, PS_GEOMETRIC | PS_USERSTYLE | PS_JOIN_BEVEL);
    EXPECT_EQ(elp.elpNumEntries, 2u);
    EXPECT_EQ(ext[32], 2) << "the second entry";
    LOGBRUSH back{};
    EXPECT_EQ(GetObjectW(brush, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));

    // A hatched geometric pen draws with its own realised hatch and its own dashes.
    SelectObject(dc_, user);
    EXPECT_TRUE(LineTo(dc_, 10, 0));
    const Calls calls = drawn();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("DrvRealizeBrush #1 hatch=4 ", 0), 0u);
    // fl=0x9 joins the 0x1 of a geometric pen and the 0x8 of a styled one. join=1 is the bevel
    // asked for, and the background is the DC's white.
    EXPECT_NE(calls[1].find("pen=hatch 4 0xFFFFFF on 0x040506 geometric fl=0x9 width=4 join=1 cap=0 miter=10 style=[5 2]"),
              std::string::npos)
        << calls[1];

    EXPECT_EQ(SelectObject(dc_, cosmetic), user) << "the previous pen";
    // finish() can still delete this pen later, because it selects BLACK_PEN first.
    EXPECT_FALSE(DeleteObject(cosmetic)) << "a selected pen stays";
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), cosmetic);
    // Deleting a stock object reports success and does nothing, as the next check confirms.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects are never deleted";
    EXPECT_NE(GetObjectType(GetStockObject(BLACK_PEN)), 0u);

    const struct {
        DWORD style;
        DWORD width;
        UINT brush_style;
        DWORD count;
    } refused[] = {
        {PS_COSMETIC | PS_SOLID, 3, BS_SOLID, 0},            // a cosmetic pen is one pixel wide
        {PS_COSMETIC | PS_SOLID, 1, BS_HATCHED, 0},          // and solid
        {PS_GEOMETRIC | PS_ALTERNATE, 4, BS_SOLID, 0},       // alternate pixels are cosmetic
        {PS_GEOMETRIC | PS_USERSTYLE, 4, BS_SOLID, 0},       // a user style needs its entries
        {PS_GEOMETRIC | PS_DASH, 4, BS_SOLID, 2},            // and only it has some
        {PS_GEOMETRIC | PS_SOLID | 0x00000F00, 4, BS_SOLID, 0},  // no such end
    };
    for (const auto& r : refused) {
        LOGBRUSH b{r.brush_style, 0, HS_CROSS};
        // Each row passes the same dashes array, so a refusal comes from the style, width, brush
        // or count and not from a null pointer.
        EXPECT_EQ(ExtCreatePen(r.style, r.width, &b, r.count, dashes), nullptr) << std::hex << r.style;
    }
    // CreatePen has no parameter for style entries, so it cannot make a user style. The hatches
    // below end at HS_DIAGCROSS, which is 5, so 6 is refused.
    EXPECT_EQ(CreatePen(PS_USERSTYLE, 1, 0), nullptr);
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
}

}  // namespace
