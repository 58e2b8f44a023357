// Fonts and text on a printer DC: glyph positions along the turned baseline from each
// reference point, the DC's origins and saved states, DrawTextW's measure and placement, and
// the driver's DrvTextOut record of it.
#include <cmath>

#include "platform/gdi/draw/tests/drawing_fixture.h"

namespace {

using namespace drawing_test;

// The path hooks are here beside HOOK_TEXTOUT because one test also draws a Rectangle and expects
// it as DrvStrokeAndFillPath.
constexpr FLONG kTextHooks = HOOK_BITBLT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_TEXTOUT;

// The fixture measures its own bold font once and builds expected coordinates from those measures,
// so the tests state rules of placement and not the widths of a particular build of the face.
class Text : public Drawing {
protected:
    void SetUp() override
    {
        Drawing::SetUp();
        restart_with_hooks(kTextHooks);
        LOGFONTW lf{};
        // A negative height asks for the character height, not the cell height, so ascent plus
        // descent need not be 40. Height and weight appear in the driver's record as height=-40
        // and weight=700.
        lf.lfHeight = -40;
        lf.lfWeight = FW_BOLD;
        const char16_t face[] = u"DejaVu Sans";
        std::memcpy(lf.lfFaceName, face, sizeof face);
        font_ = made(CreateFontIndirectW(&lf));
        SelectObject(dc_, font_);
        TEXTMETRICW tm;
        ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
        ascent_ = tm.tmAscent;
        descent_ = tm.tmDescent;
        SIZE a, ab;
        ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"A", 1, &a));
        ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"AB", 2, &ab));
        a_ = a.cx;
        ab_ = ab.cx;
        ASSERT_GT(a_, 0);
        // The expected boxes below take ascent plus descent as the text's height, so the fixture
        // stops here if the extent says otherwise.
        ASSERT_EQ(ab.cy, ascent_ + descent_);
    }
    // The record of "AB" with its first and last glyph origin and its box.
    std::string text_out(LONG x0, LONG y0, LONG x1, LONG y1, const RECTL& box, int escapement = 0,
                         const std::string& opaque = "none", const std::string& clip = "trivial")
    {
        // The result is compared as a whole string, so its order and spacing must match the
        // recorder's. The foreground is fixed at 0x102030: a test must set RGB(0x10, 0x20, 0x30)
        // before it draws. The mix 0x0D0D is R2_COPYPEN, 13, in both bytes.
        return "DrvTextOut #1 \"AB\" at=" + std::to_string(x0) + "," + std::to_string(y0) + " last=" +
               std::to_string(x1) + "," + std::to_string(y1) + " font=DejaVu Sans height=-40 width=0 escapement=" +
               std::to_string(escapement) + " weight=700 box=" + std::to_string(box.left) + "," +
               std::to_string(box.top) + "," + std::to_string(box.right) + "," + std::to_string(box.bottom) +
               " fore=solid 0x102030 opaque=" + opaque + " clip=" + clip + " mix=0x0D0D";
    }
    // The advance of "A" is also the distance from the first glyph of "AB" to its last, which is
    // how the tests find the second glyph's origin.
    HFONT font_ = nullptr;
    LONG ascent_ = 0, descent_ = 0, a_ = 0, ab_ = 0;
};

// The same reference point is drawn with three alignments, and each moves the text box while the
// glyphs stay one ascent below the box's top.
TEST_F(Text, GlyphsStartAtTheReferencePointOfTheAlignment)
{
    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    SetBkMode(dc_, TRANSPARENT);
    const LONG h = ascent_ + descent_;
    struct Case {
        UINT align;
        LONG left, top;  // the text box's corner for a reference point of (100, 200)
    };
    // The centred case rounds only once, as the code does: with a width of 55, 100 - 27.5 = 72.5
    // becomes 73, and the right edge 127.5 becomes 128, which is still 73 + 55.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 100, 200},
        {TA_RIGHT | TA_BOTTOM, 100 - ab_, 200 - h},
        {TA_CENTER | TA_BASELINE, static_cast<LONG>(std::lround(100 - ab_ / 2.0)), 200 - ascent_},
    };
    for (const Case& c : cases) {
        SetTextAlign(dc_, c.align);
        ASSERT_TRUE(TextOutW(dc_, 100, 200, u"AB", 2));
        const LONG base = c.top + ascent_;
        EXPECT_EQ(joined(drawn()),
                  joined({text_out(c.left, base, c.left + a_, base, RECTL{c.left, c.top, c.left + ab_, c.top + h})}))
            << c.align;
    }
    // With no rectangle given, the OPAQUE mode alone must make the driver receive the text's own
    // box and the background colour.
    SetTextAlign(dc_, TA_LEFT | TA_TOP);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(0xEE, 0xEE, 0xEE));
    ASSERT_TRUE(TextOutW(dc_, 0, 0, u"AB", 2));
    const std::string box = "0,0," + std::to_string(ab_) + "," + std::to_string(h);
    EXPECT_EQ(joined(drawn()), joined({text_out(0, ascent_, a_, ascent_, RECTL{0, 0, ab_, h}, 0,
                                                box + " solid 0xEEEEEE")}))
        << "an opaque background fills the text box";
}

// Escapement counts tenths of a degree, so 900 is a quarter turn. Along the baseline then means up
// the page and down the cell means to the right: "B" starts a_ above "A", and the box is h wide
// and ab_ high.
TEST_F(Text, TheEscapementTurnsTheBaselineCounterClockwise)
{
    LOGFONTW lf;
    // Copying the fixture's LOGFONT leaves the escapement as the only difference, so ascent_, a_
    // and ab_ are used for the turned font too.
    GetObjectW(font_, sizeof lf, &lf);
    lf.lfEscapement = 900;
    HFONT turned = made(CreateFontIndirectW(&lf));
    SelectObject(dc_, turned);
    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    ASSERT_TRUE(TextOutW(dc_, 500, 600, u"AB", 2));
    const LONG h = ascent_ + descent_;
    // Up the page: the baseline lies `ascent` to the right of the reference point.
    EXPECT_EQ(joined(drawn()),
              joined({text_out(500 + ascent_, 600, 500 + ascent_, 600 - a_, RECTL{500, 600 - ab_, 500 + h, 600}, 900)}))
        << "a turned text has no opaque box";
}

// Two states are saved, one before the origins move and one after, so that each restore shows
// which settings belong to which depth.
TEST_F(Text, OriginsMoveLogicalPointsAndSavedStatesComeBack)
{
    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    SetBkMode(dc_, TRANSPARENT);
    const int level = SaveDC(dc_);
    EXPECT_EQ(level, 1);
    POINT previous{-1, -1};
    // A device point is the logical one less the window origin plus the viewport origin: (100,
    // 200) becomes 100 - 10 + 5 = 95 and 200 - 20 + 5 = 185, the corner expected below.
    EXPECT_TRUE(SetWindowOrgEx(dc_, 10, 20, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_TRUE(SetViewportOrgEx(dc_, 5, 5, nullptr));
    EXPECT_EQ(SaveDC(dc_), 2);
    SetTextColor(dc_, RGB(1, 2, 3));
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    // The font is no longer the current one here; the state saved at depth 2 still holds it, and
    // that must be enough to refuse the deletion.
    EXPECT_FALSE(DeleteObject(font_)) << "a font of a saved state stays";
    // -1 takes back the latest save. The colour and the font return, but the origins stay moved,
    // as they were set before that save.
    ASSERT_TRUE(RestoreDC(dc_, -1));
    ASSERT_TRUE(TextOutW(dc_, 100, 200, u"AB", 2));
    const LONG h = ascent_ + descent_;
    EXPECT_EQ(joined(drawn()), joined({text_out(95, 185 + ascent_, 95 + a_, 185 + ascent_, RECTL{95, 185, 95 + ab_, 185 + h})}));
    HPEN pen = made(CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
    SelectObject(dc_, pen);
    EXPECT_TRUE(Rectangle(dc_, 10, 20, 13, 23));
    // The path is in sixteenths of a pixel. The left edge is 10 - 10 + 5 = 5, so 80; the right
    // edge 13 maps to 8 and is left out, so the outline runs to pixel 7, which is 112.
    EXPECT_EQ(drawn().at(0).substr(0, 47), "DrvStrokeAndFillPath #1 [BEC: 80,80 112,80 112,");
    // Restoring with -1 removed depth 2, and a failed restore must leave depth 1 in place for the
    // successful one below.
    EXPECT_FALSE(RestoreDC(dc_, 2)) << "no state of depth 2 is left";
    EXPECT_FALSE(RestoreDC(dc_, 0));
    ASSERT_TRUE(RestoreDC(dc_, 1));
    POINT origin{-1, -1};
    EXPECT_TRUE(GetWindowOrgEx(dc_, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), GetStockObject(BLACK_PEN)) << "the pen selected after the save is gone";
    EXPECT_EQ(SetMapMode(dc_, MM_TEXT), MM_TEXT);
    // A refused mode answers 0, while a successful call answers the mode that was set before.
    EXPECT_EQ(SetMapMode(dc_, MM_LOMETRIC), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// The first half only measures with DT_CALCRECT and must leave no record; the second half draws
// and then checks that the DC has its alignment and clip back.
TEST_F(Text, DrawTextMeasuresAsTextOutDrawsAndPlacesItsLines)
{
    // The rectangle starts empty, so its right and bottom edges can only come from the
    // measurement, added to its left and top.
    RECT rect{10, 20, 10, 20};
    EXPECT_EQ(DrawTextW(dc_, u"AB", -1, &rect, DT_CALCRECT | DT_NOCLIP), ascent_ + descent_);
    EXPECT_EQ(rect.right, 10 + ab_);
    EXPECT_EQ(rect.bottom, 20 + ascent_ + descent_);
    RECT prefixed{0, 0, 0, 0};
    DrawTextW(dc_, u"&A&B", -1, &prefixed, DT_CALCRECT);
    EXPECT_EQ(prefixed.right, ab_) << "access-key marks are no text";
    RECT lines{0, 0, 0, 0};
    // The pair "\r\n" must count as one break: two would give three lines. The width is that of
    // the widest line, "AB".
    EXPECT_EQ(DrawTextW(dc_, u"AB\r\nA", -1, &lines, DT_CALCRECT), 2 * (ascent_ + descent_));
    EXPECT_EQ(lines.right, ab_);
    EXPECT_TRUE(drawn().empty());

    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    SetBkMode(dc_, TRANSPARENT);
    // An alignment that would shift the text if DrawTextW used it: the expected position below is
    // for the top-left corner.
    SetTextAlign(dc_, TA_RIGHT | TA_BASELINE);
    const LONG h = ascent_ + descent_;
    // A rectangle narrower than the text: centred, it reaches out on both sides and is cut.
    RECT box{0, 0, 20, 400};
    EXPECT_EQ(DrawTextW(dc_, u"AB", 2, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE), h);
    // The division is that of DrawTextW, cut towards zero: a width of 55 gives (20 - 55) / 2 =
    // -17, so the text starts left of the rectangle.
    const LONG left = (20 - ab_) / 2, top = (400 - h) / 2;
    EXPECT_EQ(joined(drawn()), joined({text_out(left, top + ascent_, left + a_, top + ascent_,
                                                RECTL{left, top, left + ab_, top + h}, 0, "none",
                                                "rect 0,0,20,400")}))
        << "clipped to the rectangle";
    EXPECT_EQ(GetTextAlign(dc_), TA_RIGHT | TA_BASELINE) << "the DC's alignment is its own again";
    RECT clip{};
    EXPECT_EQ(GetClipBox(dc_, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 1000) << "no clip is left behind: the surface's width";
}

// Three measurements differ only in width and flag, so a cut line must come from both together: a
// rectangle too narrow and DT_END_ELLIPSIS.
TEST_F(Text, AnEndEllipsisCutsOnlyALineTooWideForTheRectangle)
{
    SIZE dots{}, whole{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"A...", 4, &dots));
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"ABBBB", 5, &whole));
    // Without this the first case would prove nothing, as the whole text would fit in the width
    // meant to cut it.
    ASSERT_LT(dots.cx, whole.cx);
    struct Case {
        const char* what;
        LONG width;
        UINT format;
        LONG right;
    } cases[] = {
        {"too wide: cut to what fits with its dots", dots.cx, DT_END_ELLIPSIS, dots.cx},
        {"too wide without the flag: measured whole", dots.cx, 0, whole.cx},
        {"wide enough: kept whole", whole.cx, DT_END_ELLIPSIS, whole.cx},
    };
    for (const Case& c : cases) {
        RECT rect{0, 0, c.width, 0};
        DrawTextW(dc_, u"ABBBB", -1, &rect, DT_CALCRECT | DT_SINGLELINE | c.format);
        EXPECT_EQ(rect.right, c.right) << c.what;
    }
    SetBkMode(dc_, TRANSPARENT);
    RECT box{0, 0, dots.cx, 100};
    ASSERT_GT(DrawTextW(dc_, u"ABBBB", -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS), 0);
    const auto records = drawn();
    ASSERT_EQ(records.size(), 1u);
}

// Each piece between tabs is a driver call of its own, so the start positions can be read from the
// records one by one.
TEST_F(Text, TabbedTextStartsEachPieceAtTheNextTabStop)
{
    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    SetBkMode(dc_, TRANSPARENT);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    SIZE b{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"B", 1, &b));
    const LONG every = 8 * tm.tmAveCharWidth;
    // Stops count from the tab origin 10, not from x. With one stop of 200, text from 110 goes on
    // at 10 + 200 = 210.
    const INT one[] = {200};
    // The stop at 10 + 60 = 70 is already behind the text, so the first tab goes to 310. No stop
    // is left for the second tab, and the last "B" follows at once.
    const INT two[] = {60, 300};
    struct Case {
        const char* what;
        const char16_t* text;
        int count;
        const INT* stops;
        std::vector<LONG> starts;  // of the pieces drawn, in order
    } cases[] = {
        {"one stop: every 200 pixels from the origin", u"A\tB", 1, one, {110, 210}},
        {"stops given: the next one right of the text", u"A\tB\tB", 2, two, {110, 310, 310 + b.cx}},
        {"no stops: every eight average widths", u"A\tB", 0, nullptr, {110, 10 + ((110 + a_ - 10) / every + 1) * every}},
    };
    for (const Case& c : cases) {
        const std::u16string text = c.text;
        const LONG answer = TabbedTextOutW(dc_, 110, 50, text.c_str(), static_cast<int>(text.size()), c.count,
                                           c.stops, 10);
        const auto records = drawn();
        ASSERT_EQ(records.size(), c.starts.size()) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_NE(records[i].find(" at=" + std::to_string(c.starts[i]) + ","), std::string::npos)
                << c.what << ": " << records[i];
        // The low word is the width from x = 110 to the end of the last piece, tab gaps included;
        // the high word is the line height.
        EXPECT_EQ(LOWORD(answer), c.starts.back() + b.cx - 110) << c.what;
        EXPECT_EQ(HIWORD(answer), ascent_ + descent_) << c.what;
    }
    EXPECT_EQ(TabbedTextOutW(dc_, 0, 0, u"A", 1, 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The first half covers the font as an object; the second restarts the driver to reach the two
// ways TextOutW fails on a printer DC.
TEST_F(Text, FontsAreObjectsAndTextNeedsAHookedDriver)
{
    LOGFONTW read{};
    EXPECT_EQ(GetObjectType(font_), OBJ_FONT);
    EXPECT_EQ(GetObjectW(font_, sizeof read, &read), static_cast<int>(sizeof read));
    EXPECT_EQ(read.lfHeight, -40);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font_);
    EXPECT_FALSE(DeleteObject(font_)) << "a selected font stays";
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    // Empty text succeeds without reaching the driver.
    EXPECT_TRUE(TextOutW(dc_, 0, 0, u"", 0));
    EXPECT_TRUE(drawn().empty());

    restart_with_hooks(HOOK_BITBLT);
    EXPECT_FALSE(TextOutW(dc_, 0, 0, u"A", 1));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    settings().draw_answer = FALSE;
    restart_with_hooks(kTextHooks);
    // The last error is cleared first, so ERROR_GEN_FAILURE must come from this call, in which the
    // driver answers FALSE.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(TextOutW(dc_, 0, 0, u"A", 1));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

}  // namespace
