// GDI's own blits: the ROP4 of source, pattern and mask on an engine bitmap's pixels, the
// translations of source pixels, patterns from their origin under a clip, stretching and
// mirroring, and a device surface read and written back through its driver's DrvCopyBits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/win32/last_error.h"

using namespace gdi::testing;
using Rows = std::vector<std::vector<ULONG>>;

namespace {

// Checks blits by their resulting pixels, mostly on small bitmaps built for each case, and the
// device path also by a log of the driver calls. Each test runs between a count of live GDI
// objects and a second count that must match, so objects a blit or a test leaves behind make it
// fail. The band size is global, so it is put back to 0 after each test to keep it from reaching
// the next one.
class EngBlits : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = gdi::live_objects(); }
    void TearDown() override
    {
        gdi::set_blit_band_pixels(0);
        EXPECT_EQ(gdi::live_objects(), baseline_) << "every temporary bitmap is gone again";
    }
    std::size_t baseline_ = 0;
};

// The low byte of a ROP4 applies where the mask bit is 1, the high byte where it is 0. The source
// starts at x = 1 and the mask at x = 2, so an offset that is ignored or swapped picks other
// pixels.
TEST_F(EngBlits, TheRop4CombinesSourcePatternAndDestinationWhereTheMaskSays)
{
    // Destination green, source blue then 0x123456 (from its second pixel), pattern red, mask
    // bits 1 then 0 (from its third pixel).
    constexpr ULONG D = 0x00FF00, S0 = 0x0000FF, S1 = 0x123456, P = 0xFF0000;
    struct Case {
        ROP4 rop4;
        ULONG first, second;
    };
    // Codes with two equal bytes give the same operation under either mask bit. For 0xB8B8 on the
    // second pixel, red has the pattern set and the destination clear, giving ~0x12 = 0xED; green
    // has only the destination set, giving the source's 0x34; blue has neither, giving 0.
    const Case cases[] = {
        {0xCCCC, S0, S1},
        {0x6666, S0 ^ D, S1 ^ D},
        {0x8888, S0 & D, S1 & D},
        {0x5A5A, P ^ D, P ^ D},
        {0x5555, 0xFF00FF, 0xFF00FF},
        {0xB8B8, 0xFF0000, 0xED3400},  // the source's set bits take the destination, the rest the pattern
        {0xAACC, S0, D},               // the source where the mask is set, else the destination
        {0xCCAA, D, S1},
        {0x0000, 0x000000, 0x000000},
        {0xFFFF, 0xFFFFFF, 0xFFFFFF},
    };
    TestBitmap source(3, 1, BMF_24BPP);
    source.set(1, 0, S0);
    source.set(2, 0, S1);
    TestBitmap mask(4, 1, BMF_1BPP);
    mask.set(2, 0, 1);
    TestBrush brush = TestBrush::solid(P);
    for (const Case& c : cases) {
        // The target is made anew for each case, because most codes read the destination and would
        // otherwise start from the previous result.
        TestBitmap target(2, 1, BMF_24BPP, 0);
        target.fill(D);
        RECTL rect{0, 0, 2, 1};
        POINTL from{1, 0}, mask_at{2, 0}, origin{0, 0};
        ASSERT_TRUE(EngBitBlt(target.get(), source.get(), mask.get(), nullptr, nullptr, &rect, &from, &mask_at,
                              brush.get(), &origin, c.rop4))
            << std::hex << c.rop4;
        EXPECT_EQ(target.rows(), (Rows{{c.first, c.second}})) << std::hex << c.rop4;
    }
}

// Each pixel is translated twice, by a blit and by a direct call of XLATEOBJ_iXlate, and both must
// give the same colour.
TEST_F(EngBlits, SourcePixelsAreTranslatedIntoTheDestinationsColours)
{
    const gdi::ColourFormat bgr{PAL_BGR, {0, 0, 0}, {}};
    const gdi::ColourFormat rgb{PAL_RGB, {0, 0, 0}, {}};
    const gdi::ColourFormat five{PAL_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, {}};
    const gdi::ColourFormat six{PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {}};
    struct Case {
        const char* what;
        ULONG format;
        TestXlate xlate;
        ULONG pixel;
        ULONG expected;
    };
    // The dark blue is 16 of 31: shifted up it gives 16 << 3 = 0x80, and its top bits repeated
    // below add 16 >> 2 = 4, hence 0x84. The checks after the table pick cases 4 and 5 by
    // position, so a new case belongs at the end.
    Case cases[] = {
        {"an index through the table", BMF_1BPP, TestXlate({0x000000, 0xABCDEF}), 1, 0xABCDEF},
        {"5-5-5 red", BMF_16BPP, TestXlate::direct(five, bgr), 0x7C00, 0xFF0000},
        {"5-5-5 a dark blue, its bits repeated below", BMF_16BPP, TestXlate::direct(five, bgr), 0x0010, 0x000084},
        {"5-6-5 green", BMF_16BPP, TestXlate::direct(six, bgr), 0x07E0, 0x00FF00},
        {"the same colours as they are", BMF_32BPP, TestXlate::direct(bgr, bgr), 0x00123456, 0x123456},
        {"blue-green-red into red-green-blue", BMF_24BPP, TestXlate::direct(bgr, rgb), 0x123456, 0x563412},
    };
    EXPECT_EQ(cases[4].xlate.get()->flXlate, XO_TRIVIAL);
    EXPECT_EQ(cases[5].xlate.get()->flXlate, 0u) << "neither trivial nor a table";
    EXPECT_EQ(cases[5].xlate.get()->iSrcType, PAL_BGR);
    for (Case& c : cases) {
        TestBitmap source(1, 1, c.format);
        source.set(0, 0, c.pixel);
        TestBitmap target(1, 1, BMF_24BPP);
        RECTL rect{0, 0, 1, 1};
        POINTL from{0, 0};
        ASSERT_TRUE(
            EngBitBlt(target.get(), source.get(), nullptr, nullptr, c.xlate.get(), &rect, &from, nullptr, nullptr, nullptr, 0xCCCC))
            << c.what;
        EXPECT_EQ(target.at(0, 0), c.expected) << c.what;
        EXPECT_EQ(XLATEOBJ_iXlate(c.xlate.get(), c.pixel), c.expected) << c.what;
    }
}

// Covers a pattern made from a bitmap with its own colours, then a built-in hatch drawn with a
// null origin.
TEST_F(EngBlits, PatternsRepeatFromTheBrushOriginUnderTheClip)
{
    // A 2 x 1 pattern of indexes 1 and 2, placed from x = 1: column 0 takes index 2.
    TestBitmap picture(2, 1, BMF_4BPP);
    picture.set(0, 0, 1);
    picture.set(1, 0, 2);
    TestBrush pattern = TestBrush::pattern(picture, {0, 0x111111, 0x222222});
    TestClip clip = TestClip::complex({{0, 0, 2, 2}, {4, 0, 6, 2}});
    TestBitmap target(6, 2, BMF_24BPP, 0);
    target.fill(0xAAAAAA);
    RECTL rect{0, 0, 6, 2};
    POINTL origin{1, 0};
    ASSERT_TRUE(EngBitBlt(target.get(), nullptr, nullptr, clip.get(), nullptr, &rect, nullptr, nullptr, pattern.get(),
                          &origin, 0xF0F0));
    // A column takes pattern pixel (x - 1) mod 2. For x = 0 that is -1, which must wrap to 1 and
    // so give the second colour; x = 4 gives 1 and x = 5 gives 0. Columns 2 and 3 lie between the
    // two clip rectangles and keep the fill.
    const std::vector<ULONG> row{0x222222, 0x111111, 0xAAAAAA, 0xAAAAAA, 0x222222, 0x111111};
    EXPECT_EQ(target.rows(), (Rows{row, row}));

    // GDI's own hatch: the horizontal line on the top row, the background below.
    TestBrush hatch = TestBrush::hatch(HS_HORIZONTAL, 0xFFFFFF, 0x0000FF, nullptr, nullptr);
    TestBitmap lined(3, 2, BMF_24BPP);
    RECTL all{0, 0, 3, 2};
    ASSERT_TRUE(EngBitBlt(lined.get(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, hatch.get(), nullptr,
                          0xF0F0));
    EXPECT_EQ(lined.rows(), (Rows{{0x0000FF, 0x0000FF, 0x0000FF}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}}));
}

TEST_F(EngBlits, StretchingTakesTheNearestPixelsAndMirrorsWithItsMaskInBands)
{
    // The loop below counts up from A, so the four source values must stay consecutive. Z is none
    // of them, which makes an untouched target pixel recognisable.
    constexpr ULONG A = 0xA, B = 0xB, C = 0xC, D = 0xD, Z = 0x5;
    TestBitmap source(4, 1, BMF_8BPP);
    for (LONG x = 0; x < 4; ++x) source.set(x, 0, A + static_cast<ULONG>(x));
    // The mask is passed in every case but matters only for 0xAACC, whose two bytes differ.
    TestBitmap mask(2, 1, BMF_1BPP);
    mask.set(0, 0, 1);
    struct Case {
        const char* what;
        RECTL target, from;
        ROP4 rop4;
        LONG band;
        Rows expected;
    };
    // Halving samples at pixel centres: target pixel 0 has its centre at 0.5 * 2 = 1 and takes B,
    // pixel 1 at 1.5 * 2 = 3 and takes D. A rectangle with left beyond right mirrors, and two such
    // rectangles cancel out. The two-pixel mask stretches to 1, 1, 0, 0, so the right half keeps
    // Z.
    const Case cases[] = {
        {"doubled", {0, 0, 4, 2}, {0, 0, 2, 1}, 0xCCCC, 0, {{A, A, B, B}, {A, A, B, B}}},
        {"doubled in bands of a row", {0, 0, 4, 2}, {0, 0, 2, 1}, 0xCCCC, 4, {{A, A, B, B}, {A, A, B, B}}},
        {"mirrored by its destination", {4, 0, 0, 1}, {0, 0, 2, 1}, 0xCCCC, 0, {{B, B, A, A}, {Z, Z, Z, Z}}},
        {"mirrored by both: upright", {4, 0, 0, 1}, {2, 0, 0, 1}, 0xCCCC, 0, {{A, A, B, B}, {Z, Z, Z, Z}}},
        {"halved", {0, 0, 2, 1}, {0, 0, 4, 1}, 0xCCCC, 0, {{B, D, Z, Z}, {Z, Z, Z, Z}}},
        {"masked: the mask stretched with the source", {0, 0, 4, 1}, {0, 0, 2, 1}, 0xAACC, 0, {{A, A, Z, Z}, {Z, Z, Z, Z}}},
        {"the same size is a plain blit", {1, 1, 3, 2}, {2, 0, 4, 1}, 0xCCCC, 0, {{Z, Z, Z, Z}, {Z, C, D, Z}}},
    };
    for (const Case& c : cases) {
        // Set for every case, including those with 0, so that the band of the case before does not
        // carry over. A band of 4 pixels is one row of the doubled target.
        gdi::set_blit_band_pixels(c.band);
        TestBitmap target(4, 2, BMF_8BPP);
        target.fill(Z);
        RECTL to = c.target, from = c.from;
        POINTL mask_at{0, 0};
        ASSERT_TRUE(EngStretchBltROP(target.get(), source.get(), mask.get(), nullptr, nullptr, nullptr, nullptr, &to,
                                     &from, &mask_at, COLORONCOLOR, nullptr, c.rop4))
            << c.what;
        EXPECT_EQ(target.rows(), c.expected) << c.what;
    }
}

// A device whose pixels are a bitmap: its DrvCopyBits reads them into GDI's bitmap and writes
// them back under the clip, recording each call.
TestBitmap* g_device_pixels = nullptr;
// Calls are logged in order, so the test can check how reads and writes alternate as well as what
// they copy.
std::vector<std::string> g_copies;

std::string rect_text(const RECTL& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The source's type tells the direction: a device source means a read into GDI's bitmap, anything
// else a write to the device. The translation is followed on each call and the clip on each write,
// so neither may be null there. The inner blit works between two bitmaps and so does not come back
// to this function.
BOOL device_copy_bits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prcl, POINTL* from)
{
    const bool reading = src->iType == STYPE_DEVICE;
    g_copies.push_back(std::string(reading ? "read " : "write ") + rect_text(*prcl) + " from " +
                       std::to_string(from->x) + "," + std::to_string(from->y) +
                       (pxlo->flXlate & XO_TRIVIAL ? "" : " translated") +
                       (reading ? "" : " clip " + rect_text(pco->rclBounds)) +
                       " format " + std::to_string((reading ? dst : src)->iBitmapFormat));
    SURFOBJ* pixels = g_device_pixels->get();
    return EngBitBlt(reading ? dst : pixels, reading ? pixels : src, nullptr, reading ? nullptr : pco, nullptr, prcl,
                     from, nullptr, nullptr, nullptr, 0xCCCC);
}

// The operation 0x6666 needs the destination, so GDI has to fetch the device's pixels before
// combining and then write the result back.
TEST_F(EngBlits, ADeviceSurfaceIsReadAndWrittenBackThroughItsDrvCopyBitsInBands)
{
    auto made = std::make_unique<gdi::Device>();
    made->copy_bits = device_copy_bits;
    HDEV hdev = static_cast<HDEV>(gdi::add(std::move(made)));
    HSURF surface = EngCreateDeviceSurface(nullptr, SIZEL{8, 4}, BMF_24BPP);
    // Both hooks are given, but it is HOOK_COPYBITS that lets GDI reach the device's copy
    // function.
    ASSERT_TRUE(EngAssociateSurface(surface, hdev, HOOK_BITBLT | HOOK_COPYBITS));
    TestBitmap pixels(8, 4, BMF_24BPP);
    pixels.fill(0x0F0F0F);
    g_device_pixels = &pixels;
    g_copies.clear();

    TestBitmap source(8, 2, BMF_24BPP);
    source.fill(0xFFFF00);
    TestClip clip = TestClip::rect({2, 0, 6, 4});
    RECTL rect{0, 0, 8, 2};
    POINTL from{0, 0};
    gdi::set_blit_band_pixels(4);  // a row of the four pixels under the clip a band
    ASSERT_TRUE(EngBitBlt(EngLockSurface(surface), source.get(), nullptr, clip.get(), nullptr, &rect, &from, nullptr,
                          nullptr, nullptr, 0x6666));
    // The clip narrows the eight columns to 2 through 5, four pixels a row, so each of the two
    // rows is a band with one read and one write. The read fills a temporary bitmap from its
    // origin, which is why its target is 0,0,4,1 and the write starts from 0,0.
    EXPECT_EQ(g_copies, (std::vector<std::string>{"read 0,0,4,1 from 2,0 format 5", "write 2,0,6,1 from 0,0 clip 2,0,6,4 format 5",
                                                  "read 0,0,4,1 from 2,1 format 5", "write 2,1,6,2 from 0,0 clip 2,0,6,4 format 5"}));
    // x is the source combined with the old pixel by exclusive or: 0xFFFF00 ^ 0x0F0F0F = 0xF0F00F.
    // Columns outside the clip and the two lower rows stay as they were.
    const ULONG o = 0x0F0F0F, x = 0xF0F00F;
    EXPECT_EQ(pixels.rows(), (Rows{{o, o, x, x, x, x, o, o}, {o, o, x, x, x, x, o, o}, {o, o, o, o, o, o, o, o},
                                   {o, o, o, o, o, o, o, o}}));

    // Without the hook GDI cannot read the device.
    ASSERT_TRUE(EngAssociateSurface(surface, hdev, HOOK_BITBLT));
    // The error is cleared first, so the value checked below must come from this blit.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(EngBitBlt(EngLockSurface(surface), source.get(), nullptr, nullptr, nullptr, &rect, &from, nullptr,
                           nullptr, nullptr, 0x6666));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // The pointer refers to a local bitmap and is dropped before that goes out of scope. The
    // surface goes before the device it is associated with, and both are gone before TearDown
    // counts the objects.
    g_device_pixels = nullptr;
    EXPECT_TRUE(EngDeleteSurface(surface));
    EXPECT_TRUE(gdi::remove(hdev, gdi::Kind::Device));
}

TEST_F(EngBlits, AnOperationWithoutWhatItCombinesIsRefused)
{
    TestBitmap target(2, 2, BMF_24BPP);
    TestBitmap source(2, 2, BMF_24BPP);
    TestBitmap colour_mask(2, 2, BMF_8BPP);
    RECTL rect{0, 0, 2, 2};
    POINTL at{0, 0};
    struct Case {
        const char* what;
        SURFOBJ* source;
        SURFOBJ* mask;
        ROP4 rop4;
    };
    // The brush is null in every case, so only the operation decides whether one is missed. 0xAACC
    // needs a mask because its bytes differ, and a mask of 8 bits a pixel is refused just like
    // none.
    const Case cases[] = {
        {"a source operation without a source", nullptr, nullptr, 0xCCCC},
        {"a pattern operation without a brush", source.get(), nullptr, 0xF0F0},
        {"a masked operation without a mask", source.get(), nullptr, 0xAACC},
        {"a mask of colours", source.get(), colour_mask.get(), 0xAACC},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(EngBitBlt(target.get(), c.source, c.mask, nullptr, nullptr, &rect, &at, &at, nullptr, nullptr, c.rop4))
            << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    }
    // A null target is refused as well; here only the return value is checked, not the error.
    EXPECT_FALSE(EngBitBlt(nullptr, source.get(), nullptr, nullptr, nullptr, &rect, &at, nullptr, nullptr, nullptr, 0xCCCC));
}

}  // namespace
