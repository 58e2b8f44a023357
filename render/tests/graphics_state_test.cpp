// The graphics-state cache: what reaches the device layer for each request, read as the
// commands it writes in the file mode of the channel.
#include <cstring>
#include <string>

#include "platform/win32/system_info.h"
#include "render/device/graphics_state.h"
#include "render/tests/recording_fixture.h"

namespace {

using render_test::be16;
using render_test::be32;
using render_test::befloat;
using render_test::bytes;
using render_test::Recording;

// Each test gets its own cache over the recording fixture's device. The cache keeps its state
// between calls of sent(), so within a test the expectations build on each other and cannot be
// reordered freely.
class GraphicsState : public Recording {
protected:
    void SetUp() override
    {
        Recording::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before the cache is built on a half-made device.
        if (HasFatalFailure())
            return;
        set_up_engine();
        cache_ = gs_Create(pdev_, 1);
        ASSERT_NE(cache_, nullptr);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the cache was created from pdev_, so it
        // goes before the base fixture is taken down.
        gs_Destroy(cache_);
        Recording::TearDown();
    }
    // What the cache writes while `requests` runs.
    template <typename Requests>
    std::string sent(Requests requests, WORD mode = CHAN_FILE)
    {
        // Only what is written during the call is returned. Requests made outside sent() still
        // change the cache, which the tests use to set up a starting state.
        return recorded(requests, mode);
    }

    GraphicsStateCache* cache_ = nullptr;
};

TEST_F(GraphicsState, AnAttributeGoesOutOnceInItsIntegerOrFloatForm)
{
    EXPECT_EQ(sent([&] {
                  gs_SetLineWidth(cache_, 3);
                  // The second request equals the stored width, so the recording holds a single
                  // command.
                  gs_SetLineWidth(cache_, 3);
              }),
              "AD" + be16(3));
    EXPECT_EQ(sent([&] { gs_SetLineWidth(cache_, 2.5f); }), "Ad" + befloat(2.5f));
    // 40000 is a whole number but lies above 32767, the largest signed 16-bit value, so the float
    // form is chosen.
    EXPECT_EQ(sent([&] { gs_SetLineWidth(cache_, 40000); }), "Ad" + befloat(40000)) << "past 16 bits";
    // The integer form of the miter limit has one byte. 200 would fit an unsigned byte yet goes
    // out as a float, so the switch to floats comes somewhere below it.
    EXPECT_EQ(sent([&] { gs_SetMiterLimit(cache_, 200); }), "Ag" + befloat(200));
    EXPECT_EQ(sent([&] { gs_SetMiterLimit(cache_, 10); }), "AG" + bytes({10}));
    EXPECT_EQ(sent([&] { gs_SetMiterLimit(cache_, 10); }), "");
    EXPECT_EQ(sent([&] {
                  gs_SetLineCap(cache_, 2);
                  // The low byte of 0x102 is 2, which equals the cap just sent, so nothing is
                  // written for this request.
                  gs_SetLineCap(cache_, 0x102);
                  gs_SetLineJoin(cache_, 1);
                  gs_AdjustStroke(cache_, 1);
                  gs_SetFillMode(cache_, 2);
                  gs_SetFillMode(cache_, 2);
                  gs_SetDrawMode(cache_, 4);
              }),
              "AE" + bytes({2}) + "AF" + bytes({1}) + "AI" + bytes({1}) + "AJ" + bytes({2}) + "AK" + bytes({4}))
        << "the small attributes compare their low byte";
    EXPECT_EQ(sent([&] {
                  gs_SetRopMode(cache_, 2, 0xCC);
                  gs_SetRopMode(cache_, 2, 0xCC);
                  // Target and rop are compared together: a new target alone sends the whole
                  // command again, with the unchanged rop in it.
                  gs_SetRopMode(cache_, 1, 0xCC);
              }),
              "AL" + bytes({2}) + be32(0xCC) + "AL" + bytes({1}) + be32(0xCC));
    BYTE target = 0;
    DWORD rop = 0;
    // The getter answers from the cache, so it returns the last pair sent, 1 and 0xCC.
    ASSERT_EQ(gs_GetRopMode(cache_, &target, &rop), 0);
    EXPECT_EQ(target, 1);
    EXPECT_EQ(rop, 0xCCu);
    EXPECT_EQ(sent([&] {
                  gs_SetGraphicsMode(cache_, 1, 0);
                  gs_SetGraphicsMode(cache_, 1, 0);
                  gs_SetPatternResolution(cache_, 1, 600);
                  gs_SetPatternResolution(cache_, 2, 600);
                  // Kind 2 has just filled the shared slot with 600, so kind 3 at 600 matches and
                  // is dropped. Kinds 1 and 2 both went out at 600 because their slots differ.
                  gs_SetPatternResolution(cache_, 3, 600);
              }),
              "FF" + bytes({1}) + "FA" + bytes({1}) + be16(600) + "FA" + bytes({2}) + be16(600))
        << "one resolution slot for kind 1, one for the rest";
    const float axis[6] = {1, 0, 0, 1, 10, 20};
    std::string axis_bytes = "Aa";
    for (float v : axis)
        axis_bytes += befloat(v);
    EXPECT_EQ(sent([&] {
                  gs_SetAxis(cache_, axis);
                  gs_SetAxis(cache_, axis);
              }),
              axis_bytes);
    const float noted[6] = {2, 0, 0, 2, 0, 0};
    EXPECT_EQ(sent([&] {
                  // Noting an axis stores it without writing a command, so the gs_SetAxis that
                  // follows finds equal values and stays silent too.
                  gs_NoteAxis(cache_, noted);
                  gs_SetAxis(cache_, noted);
              }),
              "")
        << "a noted axis counts as sent";
    float got[6];
    ASSERT_EQ(gs_GetAxis(cache_, got), 0);
    EXPECT_EQ(std::memcmp(got, noted, sizeof got), 0);
}

TEST_F(GraphicsState, CacheWordZeroSendsEverythingAndTheValuesAreKeptForWhenItIsBack)
{
    // Puts 3 in the cache first, so that sending 3 again below can only come from the state word
    // being 0.
    gs_SetLineWidth(cache_, 3);
    // The call returns the previous word: 1 here, and 0 when the word is set back to 1.
    EXPECT_EQ(gs_SetStateWord(cache_, 0), 1);
    EXPECT_EQ(sent([&] {
                  gs_SetLineWidth(cache_, 3);
                  gs_SetLineWidth(cache_, 4);
                  gs_SetLineWidth(cache_, 4);
              }),
              "AD" + be16(3) + "AD" + be16(4) + "AD" + be16(4));
    EXPECT_EQ(gs_SetStateWord(cache_, 1), 0);
    EXPECT_EQ(sent([&] { gs_SetLineWidth(cache_, 4); }), "") << "what went out while it was 0 is remembered";
    // 3 was the stored width before caching was switched off. It goes out now because the stored
    // value has moved on to 4.
    EXPECT_EQ(sent([&] { gs_SetLineWidth(cache_, 3); }), "AD" + be16(3));
}

TEST_F(GraphicsState, APageResetGivesEachValueItsResetValue)
{
    // These values differ from the reset values, so the silence after gs_ResetPage shows that the
    // reset replaced them.
    gs_SetLineJoin(cache_, 2);
    gs_SetLineWidth(cache_, 5);
    gs_SetPatternResolution(cache_, 1, 300);
    ASSERT_EQ(gs_ResetPage(cache_), 0);
    EXPECT_EQ(sent([&] {
                  // -1 and 255 have the same low byte, 0xFF, which is the reset value of both join
                  // and cap. No ordinary style equals it, so the first real style on a page is
                  // sent.
                  gs_SetLineJoin(cache_, -1);
                  gs_SetLineCap(cache_, 255);
                  gs_SetLineWidth(cache_, 0);
                  gs_SetMiterLimit(cache_, -1);
              }),
              "")
        << "values equal to their reset values stay home";
    EXPECT_EQ(sent([&] {
                  gs_SetLineJoin(cache_, 0);
                  // Width 5 and resolution 300 were already sent before the reset. They go out
                  // again because the reset dropped them.
                  gs_SetLineWidth(cache_, 5);
                  gs_SetPatternResolution(cache_, 1, 300);
              }),
              "AF" + bytes({0}) + "AD" + be16(5) + "FA" + bytes({1}) + be16(300));

    // With mode word 2 other than 1 the pattern resolutions survive the reset, not gs_Invalidate.
    ASSERT_EQ(gs_SetModes(cache_, 1, 0), 0);
    ASSERT_EQ(gs_ResetPage(cache_), 0);
    // The 300 sent just above is still stored, since mode word 2 is now 0. Only the gs_Invalidate
    // that follows makes the same request go out.
    EXPECT_EQ(sent([&] { gs_SetPatternResolution(cache_, 1, 300); }), "");
    ASSERT_EQ(gs_Invalidate(cache_), 0);
    EXPECT_EQ(sent([&] { gs_SetPatternResolution(cache_, 1, 300); }), "FA" + bytes({1}) + be16(300));
}

TEST_F(GraphicsState, AFailedSendStoresNothing)
{
    start_page();
    // The failure holds for one call of the named engine function: the next identical request
    // succeeds without any further setup.
    engine_fails("HB_SetLineWidth");
    // A refused request returns -1 and leaves nothing in the file either. Had the width been
    // stored all the same, the retry would match it and never be sent.
    EXPECT_EQ(sent([&] { EXPECT_EQ(gs_SetLineWidth(cache_, 7), -1); }, CHAN_SPOOLER_AND_FILE), "");
    EXPECT_EQ(sent([&] { EXPECT_EQ(gs_SetLineWidth(cache_, 7), 0); }, CHAN_SPOOLER_AND_FILE), "AD" + be16(7))
        << "the refused width is asked for again";
    const BYTE red[3] = {0xFF, 0, 0};
    engine_fails("HB_SetSolidColor");
    // This call uses up the failure, so the same colour can succeed in the next one.
    EXPECT_EQ(gs_SetSolidColor(cache_, 2, 4, red), -1);
    EXPECT_EQ(sent([&] { EXPECT_EQ(gs_SetSolidColor(cache_, 2, 4, red), 0); }, CHAN_SPOOLER_AND_FILE),
              "AM" + bytes({2, 4, 0xFF, 0, 0}));
}

TEST_F(GraphicsState, PatternsMakeTheBrushColoursGoOutAgain)
{
    const BYTE red[3] = {0xFF, 0, 0}, gray[1] = {0x80}, white[3] = {0xFF, 0xFF, 0xFF};
    const BYTE tile[4] = {1, 2, 3, 4};
    EXPECT_EQ(sent([&] {
                  gs_SetSolidColor(cache_, 2, 4, red);
                  gs_SetSolidColor(cache_, 2, 4, red);
                  // Colours are kept apart by the first argument, so the gray for 1 does not
                  // disturb the red for 2. Format 4 carries three colour bytes and format 3
                  // carries one.
                  gs_SetSolidColor(cache_, 1, 3, gray);
              }),
              "AM" + bytes({2, 4, 0xFF, 0, 0}) + "AM" + bytes({1, 3, 0x80}));
    const std::string hatch = sent([&] {
        // Setting the background writes no command of its own; its colour travels at the end of
        // the hatch command that follows.
        EXPECT_EQ(gs_SetPatternBackground(cache_, 2, 4, 1, white), 0);
        EXPECT_EQ(gs_SetHatchPattern(cache_, 0, 0, 2, 4, 3, red), 0);
        // This gray was the last colour sent for 1, and the hatch was drawn for 2. It still goes
        // out, so a pattern forgets the colours of both.
        gs_SetSolidColor(cache_, 1, 3, gray);
    });
    EXPECT_EQ(hatch, "AN" + be16(0) + be16(0) + bytes({2, 4, 0xFF, 0, 0, 5, 2, 4, 0xFF, 0xFF, 0xFF}) + "AM" +
                         bytes({1, 3, 0x80}))
        << "hatch style 3 is code 5; the background's mode 1 is carried as 2; the same gray again";
    EXPECT_EQ(sent([&] {
                  gs_SetRasterPattern(cache_, 0, 0, 2, 4, 8, 2, 2, 1, sizeof tile, tile);
                  gs_SetRasterPattern(cache_, 0, 0, 2, 4, 8, 2, 2, 1, sizeof tile, tile);
              }),
              "AP" + be16(0) + be16(0) + bytes({2, 4, 8}) + be16(2) + be16(2) + bytes({1}) + be32(4) +
                  bytes({1, 2, 3, 4}))
        << "a raster pattern compares its data";
    const BYTE other[4] = {1, 2, 3, 5};
    // Only the last data byte differs, 5 instead of 4, and the whole command is sent: 2 letters, 4
    // for the origin, 3 for kind, format and depth, 4 for the size, 1 flag, 4 for the length and 4
    // of data make 22.
    EXPECT_EQ(sent([&] { gs_SetRasterPattern(cache_, 0, 0, 2, 4, 8, 2, 2, 1, sizeof other, other); }).size(), 22u);
    EXPECT_EQ(sent([&] {
                  // The colour command is 2 letters and 3 bytes, hence 5. The pattern after it is
                  // the one already sent, and is repeated in full.
                  gs_SetSolidColor(cache_, 1, 3, gray);
                  gs_SetRasterPattern(cache_, 0, 0, 2, 4, 8, 2, 2, 1, sizeof other, other);
              }).size(),
              5u + 22u)
        << "a solid colour forgets the raster pattern, which forgot the colour";

    // Styles 0 to 5 map to style + 2, as 0 to 2 and 5 to 7 show at the ends. From 6 on, the code
    // is 1.
    for (const auto& [style, code] : {std::pair{0u, 2}, std::pair{5u, 7}, std::pair{6u, 1}, std::pair{99u, 1}})
        EXPECT_EQ(gs_HatchCode(style), code) << style;
}

TEST_F(GraphicsState, TheOverlayPatternIsAMaskOverBlack)
{
    const std::string overlay = sent([&] { EXPECT_EQ(gs_SetOverlayPattern(cache_, 2, 0x3366CC), 0); });
    // The colour goes out high byte first, 0x33, 0x66, 0xCC. The mask is 8 by 8 with one byte a
    // row; 0xBB and 0xEE each have six bits set, so 48 of the 64 are on.
    EXPECT_EQ(overlay, "AO" + be16(0) + be16(0) +
                           bytes({2, 4, 0x33, 0x66, 0xCC, 1, 0, 8, 0, 8, 0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE,
                                  1, 4, 0, 0, 0}));
    EXPECT_EQ(engine()->background.kind, 4);
    EXPECT_EQ(engine()->background.mode, 1) << "flag 2 is kept as mode 1";
}

TEST_F(GraphicsState, ClipsShapesAndPathsChooseTheirFormByTheirValues)
{
    // -10 fits a signed 16-bit value and is written in two's complement, 0x10000 - 10 = 0xFFF6.
    EXPECT_EQ(sent([&] { gs_SetRectangleClip(cache_, -10, 0, 10, 20); }),
              "AB" + be16(0xFFF6) + be16(0) + be16(10) + be16(20));
    // One form serves the whole command: 40000 alone is too large, yet all four values become
    // floats.
    EXPECT_EQ(sent([&] { gs_SetRectangleClip(cache_, 0, 1, 40000, 2); }),
              "Ab" + befloat(0) + befloat(1) + befloat(40000) + befloat(2));
    // These coordinates are in sixteenths: 16 / 16 = 1 and 320 / 16 = 20. If each divides evenly,
    // the integer form is used; the 8 in the next case gives 0.5 and turns all four into floats.
    EXPECT_EQ(sent([&] { gs_DrawRectangle(cache_, 16, 32, 160, 320); }),
              "CG" + be16(1) + be16(2) + be16(10) + be16(20));
    EXPECT_EQ(sent([&] { gs_DrawRectangle(cache_, 8, 32, 160, 320); }),
              "Cg" + befloat(0.5f) + befloat(2) + befloat(10) + befloat(20));
    // The Int variant takes whole units and does not divide by 16.
    EXPECT_EQ(sent([&] { gs_DrawRectangleInt(cache_, 1, 2, 40000, 4); }),
              "Cg" + befloat(1) + befloat(2) + befloat(40000) + befloat(4));

    // The current point follows the integer path segments.
    const LONG whole[4] = {160, 320, 480, 640}, half[2] = {8, 16};
    EXPECT_EQ(sent([&] {
                  gs_MovePoint(cache_, 32, 48);
                  EXPECT_TRUE(cache_->point_known);
                  gs_AddLinePath(cache_, 2, whole);
              }),
              "BB" + be16(2) + be16(3) + "BP" + be16(2) + be16(10) + be16(20) + be16(30) + be16(40));
    EXPECT_TRUE(cache_->point_known);
    // The point is kept in whole units and is the last one of the path: 480 / 16 = 30 and 640 / 16
    // = 40.
    EXPECT_EQ(cache_->point_x, 30);
    EXPECT_EQ(cache_->point_y, 40);
    EXPECT_EQ(sent([&] { gs_AddLinePath(cache_, 1, half); }), "Bp" + be16(1) + befloat(0.5f) + befloat(1));
    // A segment sent as floats leaves no integer point to follow, so the point is marked unknown.
    EXPECT_FALSE(cache_->point_known);
    // 0x80000 is 524288, and 524288 / 16 = 32768, one more than a signed 16-bit value can hold.
    EXPECT_EQ(sent([&] { gs_MovePoint(cache_, 0x80000, 0); }), "Bb" + befloat(32768) + befloat(0)) << "past 16 bits";
    EXPECT_FALSE(cache_->point_known);
    // With this set, values that would fit the integer form go out as floats, for points and for
    // attributes such as the line width.
    cache_->float_only = 1;
    EXPECT_EQ(sent([&] { gs_MovePoint(cache_, 32, 48); }), "Bb" + befloat(2) + befloat(3));
    EXPECT_EQ(sent([&] { gs_SetLineWidth(cache_, 9); }), "Ad" + befloat(9));
}

TEST_F(GraphicsState, ADashListIsNeverCachedAndMakesThePlainStyleGoOutAgain)
{
    const float dashes[2] = {6, 2}, uneven[1] = {1.5f};
    const LONG whole[2] = {4, 4};
    EXPECT_EQ(sent([&] {
                  gs_SetLineType(cache_, 1, 0, 0, nullptr);
                  gs_SetLineType(cache_, 1, 0, 0, nullptr);
                  gs_SetLineType(cache_, 6, 1, 2, dashes);
                  gs_SetLineType(cache_, 6, 1, 2, dashes);
                  // Style 1 was the last plain style sent, but the dash lists between have made
                  // the cache forget it.
                  gs_SetLineType(cache_, 1, 0, 0, nullptr);
              }),
              "AH" + bytes({1}) + "AH" + bytes({6, 0, 1, 2, 0, 6, 0, 2}) + "AH" + bytes({6, 0, 1, 2, 0, 6, 0, 2}) +
                  "AH" + bytes({1}));
    // The single length 1.5 moves the whole command to its float form, including the 0 before the
    // count; style and count stay single bytes.
    EXPECT_EQ(sent([&] { gs_SetLineType(cache_, 6, 0, 1, uneven); }),
              "Ah" + bytes({6}) + befloat(0) + bytes({1}) + befloat(1.5f));
    EXPECT_EQ(sent([&] {
                  // Lengths given to the Int variant are whole units already: 4 is written as 4,
                  // not divided by 16.
                  gs_SetLineTypeInt(cache_, 6, 2, 2, whole);
                  gs_SetLineTypeInt(cache_, 3, 0, 0, nullptr);
                  gs_SetLineTypeInt(cache_, 3, 0, 0, nullptr);
              }),
              "AH" + bytes({6, 0, 2, 2, 0, 4, 0, 4}) + "AH" + bytes({3}));
}

TEST_F(GraphicsState, ImagesGlyphsAndTheJobPassThrough)
{
    ImageCommandRecord image = colour_image(0, 0, 1, 1, 1, 3);
    image.compression = 2;
    const std::string compressed = sent([&] { EXPECT_EQ(gs_DrawImage(cache_, &image), 0); });
    EXPECT_EQ(compressed.substr(compressed.size() - 8), bytes({4, 1, 8, 2}) + be32(3))
        << "a compressed image's tail follows its command";
    image.compression = 1;
    // Compression 1 gives a command of the same size as compression 2, so it carries the 8-byte
    // tail as well.
    EXPECT_EQ(sent([&] { EXPECT_EQ(gs_DrawImage(cache_, &image), 0); }).size(), compressed.size());

    std::string glyph(12, '\0');
    const DWORD length = 12;
    // The call is given no size, so the record states its own at offset 4. The 12 covers the whole
    // record, these header bytes included, and the record is written unchanged.
    std::memcpy(glyph.data() + 4, &length, sizeof length);
    const auto* record = reinterpret_cast<const BYTE*>(glyph.data());
    // Glyph positions have no integer form: 5 and -6 are whole and small, and still go out as
    // floats.
    EXPECT_EQ(sent([&] { gs_DrawDataFont(cache_, 5, -6, record); }), "DE" + befloat(5) + befloat(-6) + be32(0) + glyph);
    EXPECT_EQ(sent([&] { gs_DrawDataFont(cache_, 5.5f, 40000, record); }),
              "DE" + befloat(5.5f) + befloat(40000) + be32(0) + glyph);

    // (2, 1, option byte 5, smoothing 3, 0): the flags c | (b | a << 2) << 4.
    EXPECT_EQ(sent([&] { EXPECT_EQ(gs_StartJob(cache_, 2, 1, 5, 3, 0), 0); }), "EA" + bytes({0x95, 0, 3, 0, 0}));
    // Four calls leave three two-letter commands, so one of the calls writes nothing.
    EXPECT_EQ(sent([&] {
                  gs_ShowPage(cache_);
                  gs_EndPage(cache_);
                  gs_EndJob(cache_);
                  gs_WriteComment(cache_);
              }),
              "FBEDEB");
}

TEST_F(GraphicsState, ACacheIsMadeForAnyEngineValueWithTheVersionClassAndProtocolVersion)
{
    EXPECT_EQ(gs_Create(nullptr, 1), nullptr);
    EXPECT_EQ(cache_->mode1, 1);
    // Mode word 2 starts at 1, which is why a page reset clears the pattern resolutions until
    // gs_SetModes changes it.
    EXPECT_EQ(cache_->mode2, 1);
    EXPECT_EQ(cache_->channel, channel());
    EXPECT_EQ(cache_->protocol_version, static_cast<DWORD>(get(8205)));
    struct Case {
        DWORD major, minor;
        LONG version_class;
    };
    // The minor number matters within major 5: 5.0 is class 2 and 5.1 is class 3, the class that
    // 10.0 also gets.
    for (const Case& c : {Case{4, 10, 1}, Case{5, 0, 2}, Case{5, 1, 3}, Case{10, 0, 3}}) {
        win32::VersionSettings version;
        version.major = c.major;
        version.minor = c.minor;
        // The version has to be set before gs_Create, which works out the class for the new cache.
        win32::set_version(version);
        GraphicsStateCache* cache = gs_Create(pdev_, 0);
        ASSERT_NE(cache, nullptr) << "a form registration's engine value of 0 has a cache too";
        EXPECT_EQ(cache->version_class, c.version_class) << c.major << "." << c.minor;
        gs_Destroy(cache);
    }
    win32::VersionSettings unreadable;
    // Without a readable version there is no class to store, and creation fails instead of falling
    // back to one.
    unreadable.readable = false;
    win32::set_version(unreadable);
    EXPECT_EQ(gs_Create(pdev_, 1), nullptr);
    // Puts the default settings back, so the unreadable version is not left behind for whatever
    // runs next.
    win32::set_version({});
}

}  // namespace
