// The path core through DrvFillPath, DrvStrokePath and DrvStrokeAndFillPath: the shapes sent as
// single operations, the clip of a path mark, the line attributes of geometric and cosmetic
// pens, the axis of a geometric pen's world, and the answers GDI acts on.
#include <string>
#include <vector>

#include "render/compose/overlay_queries.h"
#include "render/frontend/drv_exports.h"
#include "render/setting_ids.h"
#include "render/tests/marks_fixture.h"

namespace {

using gdi::testing::TestBrush;
using gdi::testing::TestClip;
using gdi::testing::TestPath;
using gdi::testing::TestXform;
using render_test::be16;
using render_test::be32;
using render_test::befloat;
using render_test::bytes;
using render_test::count_of;
using render_test::fx;

// The helpers call the driver's exports as GDI would, and drawn() gives back the bytes sent
// meanwhile. The tests look for operations in those bytes, so they fix the order and the operands
// but not all that surrounds them.
class PathCore : public render_test::Marks {
protected:
    // Without a clip of its own a fill uses the trivial one. The mix 0x0D0D is R2_COPYPEN for both
    // foreground and background, so the brush simply replaces what is there.
    BOOL fill(TestPath& path, FLONG options = FP_ALTERNATEMODE, CLIPOBJ* clip = nullptr, MIX mix = 0x0D0D)
    {
        POINTL origin{0, 0};
        return DrvFillPath(device(), path.get(), clip ? clip : trivial_.get(), red_.get(), &origin, mix, options);
    }
    // The attributes go in through the caller's pointer, so a test can check afterwards that they
    // were not changed.
    BOOL stroke(TestPath& path, LINEATTRS* attributes, XFORMOBJ* transform = nullptr)
    {
        POINTL origin{0, 0};
        return DrvStrokePath(device(), path.get(), trivial_.get(), transform ? transform : identity_.get(),
                             red_.get(), &origin, attributes, 0x0D0D);
    }
    TestClip trivial_ = TestClip::trivial({0, 0, 4961, 7016});
    TestBrush red_ = TestBrush::solid(0xFF0000);
    TestXform identity_;
};

// A geometric width is the float member of elWidth, while a cosmetic pen uses the long one. The
// miter limit of 0.5 is below 1 on purpose, for the test that expects it raised to 1.
LINEATTRS geometric(float width, ULONG join = JOIN_MITER)
{
    LINEATTRS a{};
    a.fl = LA_GEOMETRIC;
    a.iJoin = join;
    a.iEndCap = ENDCAP_SQUARE;
    a.elWidth.e = width;
    a.eMiterLimit = 0.5f;
    return a;
}

TEST_F(PathCore, ARectangleFillUnderACuttingRectangularClipSendsNoClipAndTheIntersection)
{
    TestPath path;
    path.rectangle(fx(100), fx(100), fx(200), fx(200));
    // The clip cuts off the left half of the rectangle: 100 to 200 across meets 150 to 1000,
    // leaving 150, 100, 200, 200. The result is again a rectangle, so it is sent already cut and
    // no clip operation is needed.
    TestClip clip = TestClip::rect({150, 0, 1000, 1000});
    BOOL answer = FALSE;
    const std::string sent = drawn([&] { answer = fill(path, FP_ALTERNATEMODE, clip.get()); });
    EXPECT_EQ(answer, TRUE);
    EXPECT_EQ(count_of(sent, "AB"), 0u);
    EXPECT_NE(sent.find("AM" + bytes({2, 4, 0, 0, 0xFF}) + "AJ" + bytes({1}) + "AK" + bytes({2}) + "CG" +
                        be16(150) + be16(100) + be16(200) + be16(200)),
              std::string::npos);
    // A clip that does not cut it is no clip at all; a stroke is clipped.
    TestClip wide = TestClip::rect({0, 0, 1000, 1000});
    EXPECT_EQ(count_of(drawn([&] { fill(path, FP_ALTERNATEMODE, wide.get()); }), "AB"), 0u);
}

TEST_F(PathCore, ShapesTheEngineDrawsGoOutAsOneOperation)
{
    TestPath collapsed;
    collapsed.rectangle(fx(300), fx(300), fx(300), fx(300));
    LINEATTRS pen = geometric(4);
    std::string sent = drawn([&] { EXPECT_EQ(stroke(collapsed, &pen), TRUE); });
    EXPECT_NE(sent.find("AF" + bytes({2})), std::string::npos) << "a rectangle collapsed to a point has round joins";
    EXPECT_NE(sent.find("AG" + bytes({1})), std::string::npos) << "a miter limit below 1 is 1";
    EXPECT_NE(sent.find("AE" + bytes({3})), std::string::npos);
    // The point is widened by 0.0625, one sixteenth of a pixel and the smallest step of GDI's 28.4
    // coordinates, so that the rectangle has an extent to stroke.
    EXPECT_NE(sent.find("Cg" + befloat(300) + befloat(300) + befloat(300.0625f) + befloat(300.0625f)),
              std::string::npos);
    EXPECT_EQ(pen.iJoin, JOIN_MITER) << "the caller's attributes stay";

    TestPath flat;
    flat.move_to(fx(10), fx(20)).line_to(fx(30), fx(20)).close().ellipse();
    sent = drawn([&] { EXPECT_EQ(fill(flat), TRUE); });
    // All points lie at y = 20, which would leave a radius of 0, so the ellipse operation must not
    // appear at all.
    EXPECT_EQ(count_of(sent, "Cc"), 0u);
    EXPECT_NE(sent.find("CG" + be16(10) + be16(20) + be16(30) + be16(20)), std::string::npos)
        << "a zero-height ellipse is drawn as its bounds";

    TestPath oval;
    oval.move_to(fx(10), fx(20)).line_to(fx(30), fx(20)).line_to(fx(30), fx(27)).close().ellipse();
    sent = drawn([&] { EXPECT_EQ(fill(oval), TRUE); });
    // The bounds are 10 to 30 and 20 to 27: centre 20 and 23.5, radii 10 and 3.5, then the full
    // turn from 0 to 360. In whole numbers the odd height of 7 would lose its half.
    EXPECT_NE(sent.find("Cc" + befloat(20) + befloat(23.5f) + befloat(10) + befloat(3.5f) + befloat(0) + befloat(360)),
              std::string::npos)
        << "radii with their halves";
}

TEST_F(PathCore, AStyledCosmeticPenHasItsStylesInUnitsOfTheResolution)
{
    set(FUNC_DM_Y_RESOLUTION, 600);
    FLOAT_LONG styles[2];
    styles[0].l = 3;
    styles[1].l = 1;
    LINEATTRS pen{};
    pen.elWidth.l = 1;
    pen.cstyle = 2;
    pen.pstyle = styles;
    pen.elStyleState.l = 5;
    TestPath line;
    line.move_to(fx(10), fx(10)).line_to(fx(400), fx(10)).line_to(fx(400), fx(300));
    // At 600 dots per inch a style unit is 24 dots, so styles 3 and 1 become 72 and 24. The offset
    // of 5 is sent as it is.
    const std::string dashes = "AH" + bytes({6}) + be16(5) + bytes({2}) + be16(72) + be16(24);
    // The second call guards the caller's array: styles scaled in place would be scaled again, 72
    // becoming 1728.
    for (int call = 0; call < 2; ++call) {
        const std::string sent = drawn([&] { EXPECT_EQ(stroke(line, &pen), TRUE); });
        EXPECT_NE(sent.find(dashes), std::string::npos) << "call " << call;
        EXPECT_EQ(styles[0].l, 3);
        EXPECT_EQ(styles[1].l, 1);
    }
    // The gap of 1 unit comes first, so the order is 24, 72 and the offset is 5 + 24 = 29.
    pen.fl = LA_STARTGAP;
    EXPECT_NE(drawn([&] { stroke(line, &pen); }).find("AH" + bytes({6}) + be16(29) + bytes({2}) + be16(24) + be16(72)),
              std::string::npos)
        << "a pen starting with its gap: the last style first, the offset grown by it";
    // An alternate pen ignores the style array and sends 1 on, 1 off, not scaled by the
    // resolution.
    pen.fl = LA_ALTERNATE;
    EXPECT_NE(drawn([&] { stroke(line, &pen); }).find("AH" + bytes({6}) + be16(5) + bytes({2}) + be16(1) + be16(1)),
              std::string::npos);
}

TEST_F(PathCore, AGeometricPenStrokesInItsWorldUnitsAndTheAxisComesBack)
{
    const float axis[6] = {1, 0, 0, 1, 0, 0};
    // A known axis is set first, so that the test can tell which one has to come back after the
    // stroke.
    ASSERT_EQ(gs_SetAxis(cache_, axis), 0);
    TestPath line;
    line.move_to(fx(10), fx(10)).line_to(fx(400), fx(10));
    LINEATTRS pen = geometric(2);
    TestXform scaled(XFORML{3, 0, 0, 3, 0, 0});
    const std::string sent = drawn([&] { EXPECT_EQ(stroke(line, &pen, scaled.get()), TRUE); });
    // The pen's world scales by 3, and the axis takes that scale only around the stroke, so the
    // width of 2 is measured in world units while the points keep their device positions.
    const std::size_t turned = sent.find("Aa" + befloat(3) + befloat(0) + befloat(0) + befloat(3));
    const std::size_t path = sent.find("BD");
    const std::size_t back = sent.find("Aa" + befloat(1) + befloat(0) + befloat(0) + befloat(1));
    ASSERT_NE(turned, std::string::npos);
    EXPECT_LT(sent.find("BP"), turned) << "the points are sent before the axis turns";
    EXPECT_LT(turned, path);
    EXPECT_LT(path, back);
}

TEST_F(PathCore, GeneralPathsAndTheirFillRules)
{
    TestPath star;
    star.move_to(fx(100), fx(10)).line_to(fx(160), fx(190)).line_to(fx(10), fx(70)).line_to(fx(190), fx(70)).line_to(fx(40), fx(190)).close();
    BOOL answer = FALSE;
    const std::string sent = drawn([&] { answer = fill(star, FP_WINDINGMODE); });
    EXPECT_EQ(answer, TRUE);
    // The first point goes out alone and the other four follow as a counted run. Winding mode
    // sends 2 after AJ, where the alternate mode of the rectangle test sent 1.
    EXPECT_NE(sent.find("AJ" + bytes({2}) + "BA" + "BB" + be16(100) + be16(10) + "BP" + be16(4)), std::string::npos);
    EXPECT_NE(sent.find("BC" "AK" + bytes({2}) + "BD"), std::string::npos);
    // Options of 0 name neither fill mode; the call is refused before the path is painted.
    EXPECT_EQ(drawn([&] { EXPECT_EQ(fill(star, 0), FALSE); }).find("BD"), std::string::npos)
        << "other fill options answer FALSE";
}

TEST_F(PathCore, FailuresGdiActsOn)
{
    TestPath path;
    path.rectangle(fx(1), fx(1), fx(5), fx(5));
    // DDI_ERROR is -1 and differs from FALSE, which tells GDI to try the path in another way; a
    // failed job must not lead to that.
    pdev_->flags |= FE_JOB_FAILED;
    EXPECT_EQ(fill(path), static_cast<BOOL>(DDI_ERROR));
    pdev_->flags &= ~FE_JOB_FAILED;
    // The failed flag was just cleared, so finding it set below shows that a fill without an open
    // document marks the job as failed itself.
    pdev_->job.state.flags &= ~JOB_DOCUMENT_OPEN;
    EXPECT_EQ(fill(path), static_cast<BOOL>(DDI_ERROR)) << "no document to draw on";
    EXPECT_NE(pdev_->flags & FE_JOB_FAILED, 0u);
    TestPath bezier;
    bezier.move_to(0, 0).bezier_to({1, 1}, {2, 2}, {3, 3});
    // That mark would make the next fill fail too, so opening the document again is not enough and
    // the flag is cleared as well.
    pdev_->flags &= ~FE_JOB_FAILED;
    pdev_->job.state.flags |= JOB_DOCUMENT_OPEN;
    EXPECT_NE(drawn([&] { EXPECT_EQ(fill(bezier), TRUE); }).find("Bu" + be16(1)), std::string::npos)
        << "drawn again once the document is open";
}

}  // namespace
