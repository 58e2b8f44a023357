// Stamp placement: the turned box's bounding rectangle and alignment, the repetition grid and
// its bounds, placements row by row, and the frame's inset outline.
#include <gtest/gtest.h>

#include <cmath>

#include "driver_ui/common/stamp_layout.h"

namespace {

// Checks the geometry of stamps on a page: how many placements a layout yields, where each one
// lands, and the outline drawn around it. ComputeStampLayout fills a layout from area, box, angle,
// shape and position, and that layout is then the input of MapStampPoint and
// ComputeStampFramePoints, so it has to be computed first. Failures answer -1 from the first two.
// Positions are worked out in float, so they are compared within a hundredth of a unit.
constexpr float kTolerance = 0.01f;

// Partial tiles count: 1000 / 300 gives 4 columns and 250 / 100 gives 3 rows.
TEST(StampLayout, ARepeatedBoxFillsTheAreaRowByRow)
{
    const FloatPair area{1000, 250}, box{300, 100};
    StampLayout layout{};
    EXPECT_EQ(ComputeStampLayout(&area, &box, 0, 0, kStampRepeat, &layout), 12) << "4 columns x 3 rows";
    EXPECT_EQ(layout.columns, 4);
    EXPECT_EQ(layout.rows, 3);
    const FloatPair corner{0, 0};
    FloatPair at{};
    // Twelve placements are numbered 0 to 11, so 12 is the first index refused.
    EXPECT_EQ(MapStampPoint(&layout, &corner, 12, &at), -1);
    // Index 5 is row 1, column 1, as 5 = 1 * 4 + 1; index 11 below is row 2, column 3, hence 900
    // and 200.
    ASSERT_EQ(MapStampPoint(&layout, &corner, 5, &at), 0);
    EXPECT_NEAR(at.x, 300, kTolerance) << "column 1";
    EXPECT_NEAR(at.y, 100, kTolerance) << "row 1";
    ASSERT_EQ(MapStampPoint(&layout, &corner, 11, &at), 0);
    EXPECT_NEAR(at.x, 900, kTolerance);
    EXPECT_NEAR(at.y, 200, kTolerance);
}

// At 30 degrees the 300 x 100 box needs about 309.8 x 236.6. Turning the other way needs the same
// room, but the box's corner starts 150 down in one case and 50 across in the other.
TEST(StampLayout, TurnedBoxesShareTheirBoundsAndOffsetTheirCorner)
{
    const FloatPair area{4000, 4000}, box{300, 100};
    const float s = std::sin(30 * 3.1415926536f / 180), c = std::cos(30 * 3.1415926536f / 180);
    StampLayout plus{}, minus{};
    ASSERT_EQ(ComputeStampLayout(&area, &box, 30, 0, kStampRepeat, &plus), ComputeStampLayout(&area, &box, -30, 0,
                                                                                                kStampRepeat, &minus));
    EXPECT_NEAR(plus.tileWidth, 300 * c + 100 * s, kTolerance);
    EXPECT_NEAR(plus.tileHeight, 300 * s + 100 * c, kTolerance);
    EXPECT_NEAR(minus.tileWidth, plus.tileWidth, kTolerance);
    EXPECT_NEAR(minus.tileHeight, plus.tileHeight, kTolerance);
    EXPECT_NEAR(plus.offsetX, 0, kTolerance);
    EXPECT_NEAR(plus.offsetY, 300 * s, kTolerance);
    EXPECT_NEAR(minus.offsetX, 100 * s, kTolerance);
    EXPECT_NEAR(minus.offsetY, 0, kTolerance);
    EXPECT_NEAR(plus.m12, s, kTolerance);
    EXPECT_NEAR(plus.m21, -s, kTolerance);
    // A circle's box turns about its centre and keeps its size.
    StampLayout circle{};
    // The tile does not grow with the angle, so the grid is 4000 / 300 rounded up, 14, by 4000 /
    // 100, 40.
    ASSERT_EQ(ComputeStampLayout(&area, &box, 30, kStampCircle, kStampRepeat, &circle), 14 * 40);
    EXPECT_NEAR(circle.tileWidth, 300, kTolerance);
    EXPECT_NEAR(circle.tileHeight, 100, kTolerance);
    const FloatPair centre{150, 50};
    FloatPair at{};
    ASSERT_EQ(MapStampPoint(&circle, &centre, 0, &at), 0);
    EXPECT_NEAR(at.x, 150, kTolerance);
    EXPECT_NEAR(at.y, 50, kTolerance);
}

TEST(StampLayout, PositionCodesAlignTheBox)
{
    const FloatPair area{1000, 500}, box{200, 100};
    struct Case {
        WORD position;
        float x, y;
    };
    // The high byte places the box across and the low byte down: 1 is the near edge, 2 the middle,
    // 3 the far edge. 0x203 gives (1000 - 200) / 2 = 400 across and 500 - 100 = 400 down. A 5
    // falls back to the near edge.
    const Case cases[] = {
        {0x101, 0, 0}, {0x202, 400, 200}, {0x303, 800, 400}, {0x203, 400, 400}, {0x102, 0, 200}, {0x501, 0, 0},
    };
    for (const Case& c : cases) {
        StampLayout layout{};
        ASSERT_EQ(ComputeStampLayout(&area, &box, 0, 0, c.position, &layout), 1) << c.position;
        // Zero columns marks a single placement, for which MapStampPoint accepts any index, such
        // as the 7 below.
        EXPECT_EQ(layout.columns, 0);
        EXPECT_NEAR(layout.offsetX, c.x, kTolerance) << c.position;
        EXPECT_NEAR(layout.offsetY, c.y, kTolerance) << c.position;
        const FloatPair corner{0, 0};
        FloatPair at{};
        EXPECT_EQ(MapStampPoint(&layout, &corner, 7, &at), 0) << "a single placement has no tiles";
    }
}

TEST(StampLayout, GridsStayWithinSixteenBitsAndTheCountWithinItsCap)
{
    const FloatPair area{100000, 100000}, tiny{0.5f, 0.5f}, empty{0, 0};
    StampLayout layout{};
    EXPECT_EQ(ComputeStampLayout(&area, &tiny, 0, 0, kStampRepeat, &layout), static_cast<int>(kStampMaxPlacements));
    // 100000 / 0.5 is 200000 tiles across, which would wrap to 3392 in sixteen bits.
    EXPECT_EQ(layout.columns, 65535) << "clamped, not wrapped to a small number";
    EXPECT_EQ(layout.rows, 65535);
    // A box without size cannot divide the area, and ends at the same limits.
    EXPECT_EQ(ComputeStampLayout(&area, &empty, 0, 0, kStampRepeat, &layout), static_cast<int>(kStampMaxPlacements));
    EXPECT_EQ(layout.columns, 65535);
    const FloatPair corner{0, 0};
    FloatPair at{};
    // Even the full grid of 65535 x 65535 tiles ends below this index.
    EXPECT_EQ(MapStampPoint(&layout, &corner, 0xFFFFFFFF, &at), -1);
    EXPECT_EQ(ComputeStampLayout(nullptr, &tiny, 0, 0, 0, &layout), -1);
    EXPECT_EQ(ComputeStampLayout(&area, &tiny, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(MapStampPoint(nullptr, &corner, 0, &at), -1);
}

TEST(StampLayout, FramesAreInsetByHalfThePen)
{
    const FloatPair area{1000, 1000}, frame{120, 60}, origin{0, 0};
    StampLayout layout{};
    ASSERT_EQ(ComputeStampLayout(&area, &frame, 0, kStampRectangle, 0x101, &layout), 1);
    // Half of a pen 21 wide is 10 in whole numbers. The rectangle's far corner is 120 - 10 - 1 =
    // 109 by 60 - 10 - 1 = 49, while the circle's bounding box ends at 110 by 50.
    const LOGPEN pen{PS_SOLID, POINT{21, 0}, 0};
    LONG points[8];
    ASSERT_EQ(ComputeStampFramePoints(&layout, kStampRectangle, &origin, &frame, &pen, 0, points), 1);
    EXPECT_EQ(std::vector<LONG>(points, points + 8), (std::vector<LONG>{10, 10, 109, 10, 109, 49, 10, 49}));
    ASSERT_EQ(ComputeStampFramePoints(&layout, kStampCircle, &origin, &frame, &pen, 0, points), 1);
    EXPECT_EQ(std::vector<LONG>(points, points + 4), (std::vector<LONG>{10, 10, 110, 50}));
    EXPECT_EQ(ComputeStampFramePoints(&layout, 3, &origin, &frame, &pen, 0, points), 0);
    // The third argument picks the rectangle: 1 takes frameA, with a width of |50 - 100| = 50, and
    // 0 takes frameB, with a height of 700 - 0.
    PrvPageFrame page{};
    page.frameA[0] = 100;
    page.frameA[2] = 50;  // a rectangle given right to left still has its width
    page.frameB[3] = 700;
    FloatPair size{};
    EXPECT_EQ(GetStampAreaSize(nullptr, &page, 1, &size), 1);
    EXPECT_NEAR(size.x, 50, kTolerance);
    EXPECT_EQ(GetStampAreaSize(nullptr, &page, 0, &size), 1);
    EXPECT_NEAR(size.y, 700, kTolerance);
}

}  // namespace
