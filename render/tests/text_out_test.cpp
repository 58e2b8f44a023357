// DrvTextOut: each glyph as an outline record at its place (positions of their own, or a
// constant increment forwards, backwards or down), the character word, the opaque rectangle,
// the text colour and the bars, the two faces sent as pictures, and the calls that fail.
#include <cstring>
#include <string>
#include <vector>

#include "render/frontend/drv_exports.h"
#include "render/frontend/text_glyphs.h"
#include "render/setting_ids.h"
#include "render/tests/marks_fixture.h"

namespace {

using gdi::testing::TestBrush;
using gdi::testing::TestClip;
using gdi::testing::TestFont;
using gdi::testing::TestPath;
using gdi::testing::TestString;
using render_test::be16;
using render_test::be32;
using render_test::befloat;
using render_test::bytes;
using render_test::count_of;
using render_test::fx;

// Takes the bytes as they lie in memory, so the expected glyph records are little-endian on a
// little-endian machine. The positions and character words in front of them go through befloat and
// be32 instead.
std::string raw(const void* p, std::size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

std::string le_float(float v)
{
    return raw(&v, 4);
}

// A triangle 10 pixels wide and high standing on the glyph origin.
TestPath triangle()
{
    // y grows downwards, so the tip at -10 lies above the baseline.
    TestPath p;
    p.move_to(0, 0).line_to(fx(10), 0).line_to(fx(5), -fx(10)).close();
    return p;
}

// Its record: 3 points, begin, line, line, close and end packed in 3 bytes, the last in the
// high nibble; (3 + 24 + 19) & ~3 = 44 bytes.
std::string triangle_record(float em, BYTE embolden = 0, BYTE italic = 0)
{
    // The header takes 16 bytes: 4 single bytes, the size, the em and two 16-bit counts. With 24
    // bytes of points and 3 of operations that makes 43, and the resize below adds one zero to
    // reach 44.
    std::string r = bytes({1, embolden, 0, italic});
    const DWORD size = 44;
    const WORD points = 3, ops = 5;
    r += raw(&size, 4) + le_float(em) + raw(&points, 2) + raw(&ops, 2);
    for (float v : {0.0f, 0.0f, 10.0f, 0.0f, 5.0f, -10.0f}) r += le_float(v);
    // Read by nibbles, the high one first: 1 begin, 2 and 2 the lines, 5 close, 6 end. The last
    // low nibble is left over and stays 0.
    r += bytes({0x12, 0x25, 0x60});
    r.resize(size, '\0');
    return r;
}

// The null stands where glyph data could be handed over, so the outline has to be fetched from the
// font by its handle.
GLYPHPOS at(HGLYPH hg, LONG x, LONG y)
{
    return GLYPHPOS{hg, nullptr, POINTL{x, y}};
}

// text() makes the call, drawn() returns the bytes sent meanwhile, and heads() cuts the start of
// each glyph record out of them.
class TextOut : public render_test::Marks {
protected:
    void SetUp() override
    {
        Marks::SetUp();
        // A failed ASSERT in Marks::SetUp returns only from that function, so the failure has to
        // be asked for before going on.
        if (HasFatalFailure())
            return;
        IFIMETRICS ifi{};
        ifi.fwdUnitsPerEm = 1000;
        // 1000 design units (y up) are 50 pixels (y down).
        font_.xform(XFORML{0.05f, 0, 0, -0.05f, 0, 0}).metrics(ifi).face(0, FO_TYPE_TRUETYPE, 1);
        // The failing call in CallsThatDrawNothing relies on 'Z' not being in this list. 0x12345
        // needs more than 16 bits, which the glyph index test uses.
        for (HGLYPH g : {HGLYPH{'A'}, HGLYPH{'B'}, HGLYPH{'C'}, HGLYPH{0x12345}})
            font_.glyph(g, POINTFIX{fx(12), 0}, RECTL{0, -10, 10, 0}, triangle());
    }
    BOOL text(STROBJ* string, FONTOBJ* font, RECTL* extra = nullptr, RECTL* opaque = nullptr)
    {
        // Red is the foreground brush and yellow the one for the opaque rectangle. The mix 0x0D0D
        // carries the same code for foreground and background.
        POINTL origin{0, 0};
        return DrvTextOut(device(), string, font, trivial_.get(), extra, opaque, red_.get(), yellow_.get(), &origin,
                          0x0D0D);
    }
    // The position and character word of every glyph record sent.
    static std::vector<std::string> heads(const std::string& sent)
    {
        std::vector<std::string> out;
        // A head is "DE" and 12 bytes: two floats for the position and the character word. Going
        // on 14 bytes later keeps bytes inside the head from being taken for the next record.
        for (std::size_t p = sent.find("DE"); p != std::string::npos; p = sent.find("DE", p + 14))
            out.push_back(sent.substr(p + 2, 12));
        return out;
    }
    // The em is 50 pixels high under the font's transform; at a print quality of 600 that is 50 *
    // 72 / 600 = 6 points.
    float em_points() const { return 50.0f * 72.0f / static_cast<float>(pdev_Short(pdev_, FUNC_DM_PRINT_QUALITY)); }

    TestFont font_;
    TestClip trivial_ = TestClip::trivial({0, 0, 4961, 7016});
    TestBrush red_ = TestBrush::solid(0xFF0000);
    TestBrush yellow_ = TestBrush::solid(0xFFFF00);
};

TEST_F(TextOut, AGlyphIsItsOutlineRecordAtItsPositionWithItsCharacter)
{
    TestString string({at('A', 100, 200)}, u"A");
    BOOL answer = FALSE;
    const std::string sent = drawn([&] { answer = text(string.get(), font_.get()); });
    EXPECT_EQ(answer, TRUE);
    // In 0x10041 the low half is the character, 0x41 for A, and the high half is the 1 passed last
    // to face(). The font made with 3 there gives 0x30041.
    EXPECT_NE(sent.find("DE" + befloat(100) + befloat(200) + be32(0x10041) + triangle_record(em_points())),
              std::string::npos);
    EXPECT_LT(sent.find("AK" + bytes({2})), sent.find("DE")) << "drawn in fill mode";
    EXPECT_NE(sent.find("AL" + bytes({1}) + be32(0x0D)), std::string::npos) << "the mix's foreground code";
    // The colour goes out with its lowest byte first: 0xFF0000 as 0, 0, 0xFF and the yellow
    // 0xFFFF00 as 0, 0xFF, 0xFF.
    EXPECT_NE(sent.find("AM" + bytes({2, 4, 0, 0, 0xFF})), std::string::npos) << "red as the fill's colour";
}

TEST_F(TextOut, AConstantIncrementPlacesGlyphsFromTheFirst)
{
    struct Case {
        const char* what;
        FLONG accel;
        std::vector<std::pair<float, float>> places;
    };
    const Case cases[] = {
        {"forwards", SO_HORIZONTAL, {{1000, 500}, {1040, 500}, {1080, 500}}},
        {"reversed", SO_HORIZONTAL | SO_REVERSED, {{1000, 500}, {960, 500}, {920, 500}}},
        {"down", SO_VERTICAL, {{1000, 500}, {1000, 540}, {1000, 580}}},
        {"up", SO_VERTICAL | SO_REVERSED, {{1000, 500}, {1000, 460}, {1000, 420}}},
    };
    for (const Case& c : cases) {
        // The positions GDI hands out beside the increment are not the ones used.
        TestString string({at('A', 1000, 500), at('B', 7, 7), at('C', 9, 9)}, u"ABC");
        // The increment moves one coordinate only: with 40 the second glyph lies at 1000 - 40 =
        // 960 when reversed, and at 500 + 40 = 540 when going down.
        string.placed(40, c.accel);
        const std::vector<std::string> got = heads(drawn([&] { EXPECT_EQ(text(string.get(), font_.get()), TRUE); }));
        ASSERT_EQ(got.size(), 3u) << c.what;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(got[i], befloat(c.places[i].first) + befloat(c.places[i].second) + be32(0x10041 + i))
                << c.what << " glyph " << i;
    }
}

TEST_F(TextOut, BatchesKeepCountingAndGlyphIndexTextUsesTheHandle)
{
    // Five glyphs in batches of two (no pgp): the increment runs on across the batches.
    TestString batched({at('A', 10, 50), at('B', 0, 0), at('C', 0, 0), at('A', 0, 0), at('B', 0, 0)}, u"ABCAB", 2);
    batched.placed(20, SO_HORIZONTAL);
    // A null pgp means that the positions are not all at hand, so the driver has to enumerate the
    // string batch by batch.
    ASSERT_EQ(batched.get()->pgp, nullptr);
    const std::vector<std::string> got = heads(drawn([&] { EXPECT_EQ(text(batched.get(), font_.get()), TRUE); }));
    ASSERT_EQ(got.size(), 5u);
    // The fifth glyph lies at 10 + 4 * 20 = 90 and is a B, 0x42. It opens the third batch, so a
    // count that began again with each batch would put it at 10.
    EXPECT_EQ(got[4], befloat(90) + befloat(50) + be32(0x10042));

    // No text behind the glyphs: the handle's low 16 bits stand for the character.
    TestString indexes({at(0x12345, 30, 40)});
    ASSERT_EQ(indexes.get()->pwszOrg, nullptr);
    const std::vector<std::string> glyph = heads(drawn([&] { EXPECT_EQ(text(indexes.get(), font_.get()), TRUE); }));
    ASSERT_EQ(glyph.size(), 1u);
    // This is 0x2345 from the handle below the 1 from face(), which here happens to spell the
    // whole handle again.
    EXPECT_EQ(glyph[0], befloat(30) + befloat(40) + be32(0x12345));
}

TEST_F(TextOut, TheOpaqueRectangleGoesFirstAndTheBarsLast)
{
    TestString string({at('A', 20, 50)}, u"A");
    RECTL opaque{10, 20, 110, 60};
    // The empty third rectangle ends the list; the fourth stands behind it to show that the driver
    // stops there.
    RECTL bars[] = {{10, 52, 110, 55}, {10, 35, 110, 37}, {0, 0, 0, 0}, {1, 1, 2, 2}};
    const std::string sent = drawn([&] { EXPECT_EQ(text(string.get(), font_.get(), bars, &opaque), TRUE); });
    const std::size_t background = sent.find("AM" + bytes({2, 4, 0, 0xFF, 0xFF}));
    const std::size_t box = sent.find("CG" + be16(10) + be16(20) + be16(110) + be16(60));
    const std::size_t glyph = sent.find("DE");
    const std::size_t under = sent.find("CG" + be16(10) + be16(52) + be16(110) + be16(55));
    const std::size_t through = sent.find("CG" + be16(10) + be16(35) + be16(110) + be16(37));
    ASSERT_NE(background, std::string::npos) << "the yellow background";
    ASSERT_NE(box, std::string::npos);
    ASSERT_NE(under, std::string::npos);
    ASSERT_NE(through, std::string::npos);
    // Checked in this order: the yellow, its box, the glyph, the first bar. For the second bar
    // only its presence is checked.
    EXPECT_LT(background, box);
    EXPECT_LT(box, glyph);
    EXPECT_LT(glyph, under);
    EXPECT_LT(sent.rfind("AM" + bytes({2, 4, 0, 0, 0xFF})), under) << "the bars in the text's colour";
    EXPECT_EQ(sent.find("CG" + be16(1) + be16(1)), std::string::npos) << "nothing after the empty rectangle";
}

TEST_F(TextOut, SimulatedStylesTravelInTheRecord)
{
    // Replaces the flags set in SetUp, so both simulated styles apply to the same glyphs.
    font_.face(0, FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_SIM_ITALIC, 1);
    TestString string({at('A', 100, 200)}, u"A");
    const std::string sent = drawn([&] { EXPECT_EQ(text(string.get(), font_.get()), TRUE); });
    // The driver's own function supplies the step, so this test checks only where it lands: in the
    // record's second byte, with the italic 1 in the fourth and the points unchanged. The next
    // test checks the numbers.
    const BYTE step = txt_EmboldenStep(pdev_, em_points());
    EXPECT_NE(sent.find(be32(0x10041) + triangle_record(em_points(), step, 1)), std::string::npos);
}

TEST_F(TextOut, TheEmboldeningStep)
{
    struct Case {
        LONG number, version_class, quality;
        float points;
        BYTE step;
    };
    const Case cases[] = {
        {0, 3, 600, 12, 0},       // XP and later without the resource's number: none
        {1, 3, 600, 12, 10},      // 1200 / 640 rounds to 2, sent as 2 + 8
        {0, 2, 600, 12, 10},      // Windows 2000: 1200 / 485
        {1, 1, 600, 12, 11},      // older, with a number: 1200 / 360
        {1, 3, 600, 200, 41},     // above 2900: 17100 / 600 + 2900 / 640, truncated
        {1, 3, 1200, 1000, 255},  // capped at 247
        {1, 3, 300, 2, 0},        // too small to show
    };
    // A step is sent with 8 added, but one that comes to nothing stays 0. For 200 points at
    // quality 600, 17100 / 600 + 2900 / 640 = 28.5 + 4.53 = 33.03, cut to 33 and sent as 41. The
    // cap of 247 plus 8 gives 255, the most a BYTE holds.
    for (const Case& c : cases)
        EXPECT_EQ(txt_EmboldenStepFor(c.number, c.version_class, c.quality, c.points), c.step)
            << c.number << " " << c.version_class << " " << c.quality << " " << c.points;
}

TEST_F(TextOut, TwoChineseFacesSimulatedBoldGoAsPictures)
{
    IFIMETRICS ifi{};
    ifi.fwdUnitsPerEm = 1000;
    const std::u16string fang_song = u"\u4EFF\u5B8B_GB2312";
    TestFont chinese;
    chinese.xform(XFORML{0.05f, 0, 0, -0.05f, 0, 0})
        .metrics(ifi, u"@" + fang_song, fang_song)
        .face(0, FO_TYPE_TRUETYPE | FO_SIM_BOLD, 3);
    // A 10 x 2 picture, and one too wide for the record's 8-bit row length.
    chinese.glyph('A', POINTFIX{fx(12), 0}, RECTL{1, -2, 11, 0}, triangle(), {0xFF, 0xC0, 0x81, 0x40});
    // 2041 pixels need (2041 + 7) / 8 = 256 bytes for a row, one more than 8 bits can count; 2040
    // pixels would still fit.
    chinese.glyph('W', POINTFIX{fx(12), 0}, RECTL{0, -1, 2041, 0}, triangle(), std::vector<BYTE>(256, 0xFF));
    TestString string({at('A', 100, 200), at('W', 300, 200)}, u"AW");
    const std::string sent = drawn([&] { EXPECT_EQ(text(string.get(), chinese.get()), TRUE); });
    // 2 rows of 2 bytes: (4 + 25) & ~3 = 28 bytes, the rest filler.
    const DWORD type = 2, size = 28;
    const WORD height = 2, width = 10;
    // The fields up to the width take 20 bytes and the pair 2, 1 two more; 4 bytes of picture make
    // 26, and 0x11 fills up to 28. The floats 1 and -2 are the left and top of the glyph's
    // rectangle, relative to the position in the head.
    const std::string picture = raw(&type, 4) + raw(&size, 4) + le_float(1) + le_float(-2) + raw(&height, 2) +
                                raw(&width, 2) + bytes({2, 1, 0xFF, 0xC0, 0x81, 0x40, 0x11, 0x11});
    // A picture has 0 where an outline has its character word, so nothing in its head names the
    // character.
    EXPECT_NE(sent.find("DE" + befloat(100) + befloat(200) + be32(0) + picture), std::string::npos);
    EXPECT_NE(sent.find("DE" + befloat(300) + befloat(200) + be32(0x30057) + bytes({1})), std::string::npos)
        << "the wide one as its outline";

    // Another face, or no bold, stays outlines.
    TestFont other;
    // Here the Chinese name stands only in the first of the two places, and that must not be
    // enough for a picture.
    other.xform(XFORML{0.05f, 0, 0, -0.05f, 0, 0})
        .metrics(ifi, fang_song, u"SimSun")
        .face(0, FO_TYPE_TRUETYPE | FO_SIM_BOLD, 3);
    other.glyph('A', POINTFIX{fx(12), 0}, RECTL{1, -2, 11, 0}, triangle(), {0xFF, 0xC0, 0x81, 0x40});
    TestString one({at('A', 100, 200)}, u"A");
    // The byte after the character word tells the two kinds apart: an outline record begins with
    // 1, a picture with 2.
    EXPECT_NE(drawn([&] { text(one.get(), other.get()); }).find(be32(0x30041) + bytes({1})), std::string::npos);
}

TEST_F(TextOut, CallsThatDrawNothing)
{
    TestString string({at('A', 100, 200)}, u"A");
    // A glyph the font cannot give fails the text.
    TestString missing({at('Z', 100, 200)}, u"Z");
    // SetUp gives the font no glyph for 'Z'. The count shows that no glyph record went out before
    // the failure.
    EXPECT_EQ(count_of(drawn([&] { EXPECT_EQ(text(missing.get(), font_.get()), FALSE); }), "DE"), 0u);
    // A fax sending its cover sheet alone takes the text without drawing it.
    pdev_->job.fax.fax_model = 1;
    // The answer stays TRUE, so the caller takes the text as done. Both fields are set back
    // afterwards, or the calls below would end here and not for the reason they test.
    pdev_->job.fax.cover_only = 1;
    EXPECT_EQ(count_of(drawn([&] { EXPECT_EQ(text(string.get(), font_.get()), TRUE); }), "DE"), 0u);
    pdev_->job.fax.fax_model = 0;
    pdev_->job.fax.cover_only = 0;
    pdev_->flags |= FE_JOB_FAILED;
    EXPECT_EQ(text(string.get(), font_.get()), FALSE);
    // Cleared before the last two calls, so that the missing brush and the missing surface each
    // have to fail on their own.
    pdev_->flags &= ~FE_JOB_FAILED;
    POINTL origin{0, 0};
    EXPECT_FALSE(DrvTextOut(device(), string.get(), font_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &origin,
                            0x0D0D))
        << "no foreground brush";
    // The foreground brush is given again, which leaves the null surface as the reason to fail.
    EXPECT_FALSE(DrvTextOut(nullptr, string.get(), font_.get(), nullptr, nullptr, nullptr, red_.get(), nullptr,
                            &origin, 0x0D0D));
}

// Needs no device or font: txt_BuildOutlineGlyph gets a path, the em and the styles directly.
TEST(TextGlyphs, ABezierRunOfOddPointsIsNoGlyph)
{
    gdi::EnginePath path;
    gdi::Figure figure;
    // Each Bézier curve takes three points after the current one, so a run of two cannot be
    // complete and the builder must refuse it.
    figure.runs.push_back(gdi::PathRun{true, {POINTFIX{16, 16}, POINTFIX{32, 32}}});
    gdi::path_set(path, {figure}, 0);
    std::vector<BYTE> record;
    EXPECT_FALSE(txt_BuildOutlineGlyph(&path.obj, 12, 0, false, &record));
    gdi::Figure whole;
    whole.runs.push_back(gdi::PathRun{true, {POINTFIX{16, 16}, POINTFIX{32, 32}, POINTFIX{48, 0}}});
    whole.closed = true;
    gdi::path_set(path, {whole}, 0);
    ASSERT_TRUE(txt_BuildOutlineGlyph(&path.obj, 12, 0, false, &record));
    // Begin, one Bézier, close and end: 4 points, 4 operations in 2 bytes.
    ASSERT_EQ(record.size(), txt_OutlineRecordSize(4, 4));
    // 16 bytes of header, 4 * 8 of points and 2 of operations are 50, padded to a multiple of 4.
    EXPECT_EQ(record.size(), 52u);
    // The operations follow the header and the 32 bytes of points: 1 begin and 4 Bézier in this
    // byte, 5 close and 6 end in the next.
    EXPECT_EQ(record[16 + 32], 0x14);
    EXPECT_EQ(record[16 + 33], 0x56);
}

}  // namespace
