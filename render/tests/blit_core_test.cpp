// The blit core through DrvBitBlt, DrvStretchBltROP and DrvCopyBits: the route each ROP4 takes
// (fills, no-ops, GDI's own blits, images), the rectangle cut to a rectangular clip, the image
// commands built from blit sources (indexed, triplets, masks, mask images), the source cut to
// its bitmap and the rotation of turned sheets.
#include <cstring>
#include <string>
#include <vector>

#include "render/frontend/drv_exports.h"
#include "render/frontend/image_rotation.h"
#include "render/tests/marks_fixture.h"

namespace {

using gdi::testing::TestBitmap;
using gdi::testing::TestBrush;
using gdi::testing::TestClip;
using gdi::testing::TestXlate;
using render_test::be16;
using render_test::be32;
using render_test::bytes;
using render_test::count_of;

// The fields of the first image command of a stream, as the image header gave them.
struct ImageCommand {
    // Stays false when the stream holds no image command, so tests assert it before they trust the
    // other fields.
    bool found = false;
    // The first two are the position on the page, the next four the matrix. The matrix runs from
    // destination to image: it gives image pixels per destination pixel.
    float placement[8] = {};
    int width = 0, height = 0;
    int mask_presence = 0;   // header byte 36
    // Present in the stream only when mask_presence is 2; otherwise it stays 0.
    DWORD mask_length = 0;
    int image_presence = 0;
    int colour_kind = 0;     // header byte 43
    int palette_entries = 0;
    std::string palette;
    int bits = 0;
    int compression = 0;     // header byte 59
    // Runs to the end of the captured stream, so comparing it whole works only when the image is
    // the last thing drawn.
    std::string data;        // the runs after the command: the mask and the pixels
};

struct Reader {
    // Held by reference: the stream must outlive the reader.
    const std::string& s;
    std::size_t at;
    // The checked at() throws on a command that is cut short, so a truncated stream fails the test
    // instead of yielding stray values.
    unsigned byte() { return static_cast<unsigned char>(s.at(at++)); }
    unsigned word() { return byte() << 8 | byte(); }
    DWORD dword() { return word() << 16 | word(); }
    float real()
    {
        const DWORD bits = dword();
        float f;
        // Copying the bits gives the float without breaking the aliasing rules.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

// Walks the command front to back, since the optional mask length and palette shift everything
// behind them. Each field must therefore be read, or skipped, in exactly this order.
ImageCommand image_command(const std::string& stream)
{
    ImageCommand c;
    const std::size_t at = stream.find("Cq");
    if (at == std::string::npos)
        return c;
    // Starts behind the two letters of the tag.
    Reader r{stream, at + 2};
    for (float& v : c.placement)
        v = r.real();
    c.width = r.word();
    c.height = r.word();
    // Eight floats and two words come first, 8 * 4 + 2 * 2 = 36, so this is byte 36 behind the
    // tag.
    c.mask_presence = r.byte();
    // With a mask, one skipped byte and a four-byte length follow, which puts the image presence
    // at byte 42 and the colour kind at 43. Without one both come five bytes earlier.
    if (c.mask_presence == 2) {
        r.byte();
        c.mask_length = r.dword();
    }
    c.image_presence = r.byte();
    c.colour_kind = r.byte();
    // Only kinds 8 to 11 carry a palette. The stream gives both an entry count and a byte length,
    // and it is the byte length that moves the reader on.
    if (c.colour_kind >= 8 && c.colour_kind <= 11) {
        r.byte();
        c.palette_entries = static_cast<int>(r.word());
        const unsigned length = r.word();
        c.palette = stream.substr(r.at, length);
        r.at += length;
    }
    r.byte();
    c.bits = r.byte();
    c.compression = r.byte();
    // Four bytes that no test looks at; they must be skipped for the data to start at the right
    // place.
    r.dword();
    c.data = stream.substr(r.at);
    c.found = true;
    return c;
}

class BlitCore : public render_test::Marks {
protected:
    // Fills in what most cases leave out: a null clip becomes the trivial one, the brush origin is
    // (0, 0), and the mask origin is passed only together with a mask.
    BOOL bit_blt(SURFOBJ* source, XLATEOBJ* xlate, RECTL target, POINTL from, BRUSHOBJ* brush, ROP4 rop4,
                 CLIPOBJ* clip = nullptr, SURFOBJ* mask = nullptr)
    {
        POINTL origin{0, 0}, mask_at{0, 0};
        return DrvBitBlt(device(), source, mask, clip ? clip : trivial_.get(), xlate, &target, &from,
                         mask ? &mask_at : nullptr, brush, &origin, rop4);
    }
    // Larger than the targets used with it, so it never cuts a drawing.
    TestClip trivial_ = TestClip::trivial({0, 0, 4961, 7016});
};

// The bytes expected for a filled rectangle: the tag, then left, top, right and bottom as 16-bit
// numbers.
std::string rect_command(LONG l, LONG t, LONG r, LONG b)
{
    return "CG" + be16(l) + be16(t) + be16(r) + be16(b);
}

// A ROP4 holds two ROP3 codes: the low byte applies where the mask is set, the high byte where it
// is clear. Equal bytes, as in 0xF0F0, make the mask irrelevant. The numbers after AL agree with
// GDI's binary raster operations: 13 is R2_COPYPEN, 7 is R2_XORPEN and 6 is R2_NOT.
TEST_F(BlitCore, RopsOfBrushAndDestinationAreFilledRectangles)
{
    struct Row {
        const char* what;
        ROP4 rop4;
        std::string expected;
    } rows[] = {
        {"black", 0x0000,
         "AM" + bytes({2, 4, 0, 0, 0}) + "AJ" + bytes({1}) + "AL" + bytes({1}) + be32(13) + "AK" + bytes({2}) +
             rect_command(100, 100, 200, 150)},
        {"white", 0xFFFF, "AM" + bytes({2, 4, 0xFF, 0xFF, 0xFF})},
        {"the brush copied", 0xF0F0, "AL" + bytes({1}) + be32(13) + "AM" + bytes({2, 4, 0, 0, 0xFF})},
        {"the brush xored", 0x5A5A, "AL" + bytes({1}) + be32(7) + "AM" + bytes({2, 4, 0, 0, 0xFF})},
        {"the brush where the mask is, without one", 0xAAF0, "AL" + bytes({1}) + be32(13)},
        {"inverted", 0x5555, "AL" + bytes({1}) + be32(6) + "AJ" + bytes({1}) + "AK" + bytes({2})},
    };
    // Only the black row spells out the whole run from colour to rectangle. The others look for
    // the state that sets them apart, and the rectangle is checked on its own.
    for (const Row& row : rows) {
        // Colours go out low byte first, so 0xFF0000 shows up in the stream as 00 00 FF.
        TestBrush red = TestBrush::solid(0xFF0000);
        BOOL answer = FALSE;
        // The target is given with its corners swapped, right and bottom first; the rectangle sent
        // must be put in order as (100, 100, 200, 150).
        const std::string sent = drawn([&] { answer = bit_blt(nullptr, nullptr, {200, 150, 100, 100}, {}, red.get(), row.rop4); });
        EXPECT_EQ(answer, TRUE) << row.what;
        EXPECT_NE(sent.find(row.expected), std::string::npos) << row.what;
        EXPECT_NE(sent.find(rect_command(100, 100, 200, 150)), std::string::npos) << row.what;
        if (row.rop4 == 0x5555) {
            EXPECT_EQ(count_of(sent, "AM"), 0u) << "no brush";
        }
        // Each row searches its own stream for state commands, so what the row before it set must
        // not carry over.
        gs_ResetPage(cache_);
    }
}

// The first call finds a queued image and must send it although it draws nothing itself. The
// second finds the queue empty, so its stream is empty too.
TEST_F(BlitCore, NoOpsDrawNothingAfterTheQueueIsFlushed)
{
    TestBrush brush = TestBrush::solid(0x00FF00);
    queue_strip();
    BOOL answer = FALSE;
    std::string sent = drawn([&] { answer = bit_blt(nullptr, nullptr, {10, 10, 20, 20}, {}, nullptr, 0xAAAA); });
    EXPECT_EQ(answer, TRUE);
    EXPECT_EQ(count_of(sent, "Cq"), 1u) << "the queued strip";
    EXPECT_EQ(count_of(sent, "CG"), 0u);
    EXPECT_EQ(pdev_->objects.block_cache->count, 0u);
    // Without a mask the low byte, 0xAA, applies everywhere, and that leaves the destination as it
    // is. The brush passed along must not turn this into a fill.
    sent = drawn([&] { answer = bit_blt(nullptr, nullptr, {10, 10, 20, 20}, {}, brush.get(), 0xCCAA); });
    EXPECT_EQ(answer, TRUE) << "the source where a mask is, with a brush and no mask";
    EXPECT_EQ(sent, "");
}

TEST_F(BlitCore, MaskedRopsGoToGdisOwnBlitsAfterTheFlush)
{
    // A bitmap destination of the PDEV, so GDI's own blit draws into it where it can be seen.
    TestBitmap page(8, 8, BMF_24BPP);
    page.fill(0x000000);
    // The entry point is handed this bitmap and not the device surface, so it has to reach the
    // PDEV through dhpdev.
    page.get()->dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    TestBitmap mask(8, 8, BMF_1BPP);
    mask.fill(0);
    // The only bit set: pixel (1, 1) shows the masked side of the ROP and (2, 2) the other.
    mask.set(1, 1, 1);
    TestBrush white = TestBrush::solid(0xFFFFFF);
    queue_strip();
    RECTL target{0, 0, 8, 8};
    POINTL origin{0, 0}, mask_at{0, 0};
    BOOL answer = FALSE;
    // The brush where the mask bit is set, the destination elsewhere.
    const std::string sent = drawn([&] {
        answer = DrvBitBlt(page.get(), nullptr, mask.get(), trivial_.get(), nullptr, &target, nullptr, &mask_at,
                           white.get(), &origin, 0xAAF0);
    });
    EXPECT_EQ(answer, TRUE);
    EXPECT_EQ(count_of(sent, "Cq"), 1u) << "the queue went out first";
    EXPECT_EQ(count_of(sent, "CG"), 0u);
    EXPECT_EQ(page.at(1, 1), 0xFFFFFFu) << "the brush where the mask bit is set";
    EXPECT_EQ(page.at(2, 2), 0x000000u);

    // The first blit left (1, 1) white, so the page is made black again before the opposite case.
    page.fill(0x000000);
    RECTL source{0, 0, 8, 8};
    // 0xF0AA has the two bytes of 0xAAF0 swapped: the destination stays where the mask is set and
    // the brush goes where it is clear, so the two pixels checked change places.
    EXPECT_EQ(DrvStretchBltROP(page.get(), nullptr, mask.get(), trivial_.get(), nullptr, nullptr, &origin, &target,
                               &source, &mask_at, COLORONCOLOR, white.get(), 0xF0AA),
              TRUE)
        << "the stretch entry hands to EngStretchBltROP";
    EXPECT_EQ(page.at(1, 1), 0x000000u);
    EXPECT_EQ(page.at(2, 2), 0xFFFFFFu) << "the brush where the mask bit is clear";
}

TEST_F(BlitCore, AFillUnderARectangularClipThatCutsItIsCutHere)
{
    TestBrush red = TestBrush::solid(0xFF0000);
    TestClip clip = TestClip::rect({150, 0, 1000, 1000});
    BOOL answer = FALSE;
    const std::string sent = drawn([&] { answer = bit_blt(nullptr, nullptr, {100, 100, 200, 200}, {}, red.get(), 0xF0F0, clip.get()); });
    EXPECT_EQ(answer, TRUE);
    EXPECT_EQ(count_of(sent, "AB"), 0u) << "no clip";
    // The target spans 100 to 200 and the clip begins at 150, so only the left edge moves.
    EXPECT_NE(sent.find(rect_command(150, 100, 200, 200)), std::string::npos);
    TestClip outside = TestClip::rect({500, 500, 600, 600});
    EXPECT_EQ(drawn([&] { bit_blt(nullptr, nullptr, {100, 100, 200, 200}, {}, red.get(), 0xF0F0, outside.get()); })
                  .find("CG"),
              std::string::npos)
        << "nothing of it inside the clip: nothing drawn";
}

TEST_F(BlitCore, SourcesWithoutATranslationAreTakenOnlyAsTriplets)
{
    TestBitmap indexed(4, 2, BMF_8BPP);
    // Starts as TRUE so that the FALSE checked below must come from the call.
    BOOL answer = TRUE;
    EXPECT_EQ(drawn([&] { answer = bit_blt(indexed.get(), nullptr, {0, 0, 4, 2}, {0, 0}, nullptr, 0xCCCC); }), "");
    EXPECT_EQ(answer, FALSE);

    TestBitmap photo(4, 2, BMF_24BPP);
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 4; ++x)
            photo.set(x, y, static_cast<ULONG>(0x102030 * (x + 1) + y));
    const ImageCommand c = image_command(drawn([&] { answer = bit_blt(photo.get(), nullptr, {10, 20, 14, 22}, {0, 0}, nullptr, 0xCCCC); }));
    EXPECT_EQ(answer, TRUE);
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.colour_kind, IMG_KIND_TRIPLETS);
    EXPECT_EQ(c.mask_presence, 1);
    // Counted per colour component: a 24-bit source reports 8.
    EXPECT_EQ(c.bits, 8);
    EXPECT_EQ(c.compression, 1);
    EXPECT_EQ(c.placement[0], 10.0f);
    EXPECT_EQ(c.placement[1], 20.0f);
    EXPECT_EQ(c.placement[2], 1.0f);
    EXPECT_EQ(c.placement[5], 1.0f);
    // 4 pixels * 3 bytes * 2 rows.
    ASSERT_EQ(c.data.size(), 24u);
    EXPECT_EQ(c.data.substr(0, 3), bytes({0x30, 0x20, 0x10})) << "blue, green, red";
}

TEST_F(BlitCore, IndexedSourcesCarryTheirPaletteAndAMaskFollowsTheImage)
{
    TestBitmap indexed(3, 2, BMF_8BPP);
    indexed.set(0, 0, 1);
    indexed.set(2, 1, 2);
    TestXlate palette({0x000000, 0xFF0000, 0x0000FF});
    TestBitmap mask(3, 2, BMF_1BPP);
    mask.set(1, 0, 1);
    BOOL answer = FALSE;
    const ImageCommand c = image_command(drawn([&] {
        // In 0xCCAA the source goes where the mask is clear. A source with a translation and a
        // mask becomes one image command that carries both, unlike the brush-only masked ROPs,
        // which go to GDI.
        answer = bit_blt(indexed.get(), palette.get(), {0, 0, 3, 2}, {0, 0}, nullptr, 0xCCAA, nullptr, mask.get());
    }));
    EXPECT_EQ(answer, TRUE);
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.mask_presence, 2) << "header byte 36";
    // One byte for each of the two rows: the padding of the bitmap's scan lines is not sent.
    EXPECT_EQ(c.mask_length, 2u);
    EXPECT_EQ(c.colour_kind, IMG_KIND_INDEXED_COLOUR) << "header byte 43";
    EXPECT_EQ(c.compression, 1) << "header byte 59";
    EXPECT_EQ(c.bits, 8);
    // The palette is sent at the full 256 entries of an 8-bit image although the translation names
    // three colours.
    EXPECT_EQ(c.palette_entries, 256);
    EXPECT_EQ(c.palette.substr(0, 9), bytes({0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    // Mask pixel (1, 0) is the second bit from the left, hence 0x40. The index rows are 3 bytes
    // each, again without padding.
    EXPECT_EQ(c.data, bytes({0x40, 0x00}) + bytes({1, 0, 0, 0, 0, 2})) << "the mask rows, then the indices";
}

// ROP 0xB8 paints the brush where the source is black and keeps the destination where it is white,
// so a two-colour source acts as a stencil. Which index is the black one decides the polarity.
TEST_F(BlitCore, ABlackAndWhiteSourceUnderB8IsAMaskInTheBrushColour)
{
    TestBitmap logo(9, 2, BMF_1BPP);
    logo.set(0, 0, 1);
    logo.set(8, 1, 1);
    TestBrush red = TestBrush::solid(0xFF0000);
    struct Row {
        std::vector<ULONG> palette;
        int polarity;
    } rows[] = {{{0x000000, 0xFFFFFF}, 1}, {{0xFFFFFF, 0x000000}, 0}};
    for (const Row& row : rows) {
        TestXlate palette(row.palette);
        BOOL answer = FALSE;
        const std::string sent = drawn([&] { answer = bit_blt(logo.get(), palette.get(), {50, 60, 59, 62}, {0, 0}, red.get(), 0xB8B8); });
        EXPECT_EQ(answer, TRUE);
        const std::size_t at = sent.find("Cp");
        ASSERT_NE(at, std::string::npos) << row.polarity;
        // Eight bytes lie between the tag and the size, so width, height and polarity start 10
        // bytes from the tag.
        EXPECT_EQ(sent.substr(at + 10, 5), be16(9) + be16(2) + bytes({row.polarity}));
        // Nine pixels need two bytes a row: pixel 0 of the first row gives 80 00, pixel 8 of the
        // second gives 00 80. The bits are the same for both palettes; only the polarity byte
        // differs.
        EXPECT_EQ(sent.substr(sent.size() - 4), bytes({0x80, 0x00, 0x00, 0x80})) << "the mask rows";
        EXPECT_NE(sent.find("AL" + bytes({1}) + be32(13)), std::string::npos);
        EXPECT_NE(sent.find("AM" + bytes({2, 4, 0, 0, 0xFF})), std::string::npos) << "the brush colour";
        EXPECT_EQ(count_of(sent, "Cq"), 0u);
        gs_ResetPage(cache_);
    }
    TestXlate gray({0x000000, 0x808080});
    EXPECT_EQ(count_of(drawn([&] { bit_blt(logo.get(), gray.get(), {50, 60, 59, 62}, {0, 0}, red.get(), 0xB8B8); }),
                       "Cq"),
              1u)
        << "a source that is not black and white is an image";
}

// Source columns left of the bitmap are cut, and the destination loses the matching share so that
// the rest keeps its scale and place.
TEST_F(BlitCore, ANegativeSourcePointCropsThePicture)
{
    TestBitmap photo(50, 20, BMF_24BPP);
    BOOL answer = FALSE;
    const ImageCommand c = image_command(drawn([&] { answer = bit_blt(photo.get(), nullptr, {100, 100, 150, 120}, {-10, 0}, nullptr, 0xCCCC); }));
    EXPECT_EQ(answer, TRUE);
    ASSERT_TRUE(c.found);
    // The source spans -10 to 40. Ten columns lie outside, leaving 40, and the left edge moves
    // from 100 to 110.
    EXPECT_EQ(c.width, 40);
    EXPECT_EQ(c.placement[0], 110.0f) << "the destination moves with the source";
    EXPECT_EQ(c.placement[2], 1.0f) << "and is not stretched";

    RECTL target{0, 0, 100, 40}, source{-10, 0, 50, 20};
    std::string sent = drawn([&] {
        DrvStretchBlt(device(), photo.get(), nullptr, trivial_.get(), nullptr, nullptr, nullptr, &target, &source,
                      nullptr, COLORONCOLOR);
    });
    const ImageCommand stretched = image_command(sent);
    ASSERT_TRUE(stretched.found);
    EXPECT_EQ(stretched.width, 50);
    // 10 * 100 / 60 is 16.67, cut to 16. That leaves 100 - 16 = 84 destination columns for 50
    // source columns, which is the scale checked next.
    EXPECT_EQ(stretched.placement[0], 16.0f) << "10 of 60 source columns cut: 16 of 100 destination columns";
    EXPECT_FLOAT_EQ(stretched.placement[2], 50.0f / 84);
}

TEST_F(BlitCore, ImagesOfTurnedSheetsAreTurnedWhenBothSidesExceed64)
{
    pdev_->image_rotation = 1;
    // The test creates the buffer that turning uses and must release it itself at the end.
    pdev_->objects.rotation_buffer = img_CreateRotationBuffer();
    struct Row {
        LONG width, height;
        // Both sides must be over 64: 65 x 65 is just enough, while 64 x 200 fails on its width
        // alone.
        bool turned;
    } rows[] = {{65, 65, true}, {64, 200, false}};
    for (const Row& row : rows) {
        TestBitmap photo(row.width, row.height, BMF_24BPP);
        photo.set(0, 0, 0x0000FF);
        const ImageCommand c = image_command(drawn([&] { bit_blt(photo.get(), nullptr, {10, 20, 10 + row.width, 20 + row.height}, {0, 0}, nullptr, 0xCCCC); }));
        ASSERT_TRUE(c.found) << row.width;
        // A quarter turn leaves no horizontal scale, so a zero here tells a turned image from an
        // upright one, where it is 1.
        EXPECT_EQ(c.placement[2] == 0.0f, row.turned) << row.width << " x " << row.height;
        if (row.turned) {
            EXPECT_EQ(c.placement[1], 20.0f + row.height) << "from the bottom of the destination";
            EXPECT_EQ(c.placement[3], 1.0f);
            EXPECT_EQ(c.placement[4], -1.0f);
            // The top-left pixel ends at the right of the first row.
            EXPECT_EQ(c.data.substr(3 * (row.height - 1), 3), bytes({0xFF, 0, 0}));
        }
    }
    img_FreeRotationBuffer(pdev_->objects.rotation_buffer);
    // Leaves no pointer to the freed buffer in the PDEV.
    pdev_->objects.rotation_buffer = nullptr;
}

TEST_F(BlitCore, AFailedDocumentOrABadSurfaceDrawsNothing)
{
    TestBrush red = TestBrush::solid(0xFF0000);
    SURFOBJ stranger{};
    RECTL target{0, 0, 10, 10};
    // Cleared first so that the error read afterwards was set by this call.
    SetLastError(0);
    EXPECT_EQ(DrvBitBlt(&stranger, nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, red.get(), nullptr,
                        0xF0F0),
              FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    pdev_->job.state.flags &= ~JOB_PAGE_SET_UP;
    pdev_->job.state.flags |= JOB_ABORTED;
    // An aborted job must both answer FALSE and leave the stream empty; the inner check covers the
    // first, the outer the second.
    EXPECT_EQ(drawn([&] { EXPECT_EQ(bit_blt(nullptr, nullptr, target, {}, red.get(), 0xF0F0), FALSE); }), "");
}

}  // namespace
