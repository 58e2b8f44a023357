// The bitmap file loader over crafted files: what it accepts, the block it makes, grey
// conversion, and its failure messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <climits>
#include <cstring>
#include <thread>

#include "driver_ui/common/bmp_loader.h"
#include "driver_ui/common/dib_format.h"
#include "driver_ui/common/page_strings.h"
#include "driver_ui/common/tests/page_fixture.h"

using bmp_testing::BmpSpec;
using bmp_testing::bmp_stride;

namespace {

// A 24-bit image of w x h pixels, every pixel (b, g, r), row padding 0xAB.
BmpSpec rgb24(LONG w, LONG h, BYTE b, BYTE g, BYTE r)
{
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bits = 24;
    const DWORD stride = bmp_stride(w, 24);
    // The whole buffer starts as 0xAB and the loop overwrites only pixel bytes, so the padding
    // keeps a value a test can recognise. A negative height counts by its absolute value here but
    // stays negative in the spec.
    s.pixels.assign(static_cast<size_t>(stride) * (h < 0 ? -h : h), 0xAB);
    for (LONG y = 0; y < (h < 0 ? -h : h); ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* p = &s.pixels[y * stride + x * 3];
            p[0] = b, p[1] = g, p[2] = r;
        }
    return s;
}

// Owns a loaded block and frees it at the end of the scope. It must not be copied, since both
// copies would free the same block.
struct Loaded {
    HGLOBAL block = nullptr;
    ~Loaded() { GlobalFree(block); }
    const BYTE* bytes() const { return static_cast<const BYTE*>(GlobalLock(block)); }
    BITMAPINFOHEADER header() const
    {
        BITMAPINFOHEADER h;
        std::memcpy(&h, bytes(), sizeof h);
        return h;
    }
    // The pixels follow the header and the table.
    const BYTE* pixels() const { return bytes() + sizeof(BITMAPINFOHEADER) + DibColorTableSize(block); }
};

}  // namespace

class BmpLoader : public pages_test::PageDirectory {};

// Starts from a 2 x 2 picture that loads and spoils its header a little for each case, then loads
// it both in colour and in grey, as both ways must accept and refuse the same files.
TEST_F(BmpLoader, RefusesHeadersOutsideItsBoundsWithTheRightMessage)
{
    struct Case {
        const char* name;
        BmpSpec spec;
        UINT message;  // 0: loads
    };
    auto with = [](auto change) {
        BmpSpec s = rgb24(2, 2, 1, 2, 3);
        change(s);
        return s;
    };
    // Several cases sit just past a limit: 17 colours where 4 bits allow 16, or a row of 65 << 18
    // pixels at 4 bytes, which is 65 MiB. The last one promises four table entries but the file
    // ends after its header.
    const Case cases[] = {
        {"sound 24-bit", rgb24(2, 2, 1, 2, 3), 0},
        {"not BM", with([](BmpSpec& s) { s.type = 0x4142; }), PG_STR_BMP_CANNOT_OPEN},
        {"108-byte header", with([](BmpSpec& s) { s.header_size = 108; }), PG_STR_BMP_BAD_FORMAT},
        {"124-byte header", with([](BmpSpec& s) { s.header_size = 124; }), PG_STR_BMP_BAD_FORMAT},
        {"width 0", with([](BmpSpec& s) { s.width = 0; }), PG_STR_BMP_BAD_FORMAT},
        {"negative width", with([](BmpSpec& s) { s.width = -4; }), PG_STR_BMP_BAD_FORMAT},
        {"height 0", with([](BmpSpec& s) { s.height = 0; }), PG_STR_BMP_BAD_FORMAT},
        {"height INT_MIN", with([](BmpSpec& s) { s.height = INT_MIN; }), PG_STR_BMP_BAD_FORMAT},
        {"2 bits", with([](BmpSpec& s) { s.bits = 2; }), PG_STR_BMP_BAD_FORMAT},
        {"RLE8", with([](BmpSpec& s) { s.bits = 8, s.compression = BI_RLE8; }), PG_STR_BMP_BAD_FORMAT},
        {"RLE4", with([](BmpSpec& s) { s.bits = 4, s.compression = BI_RLE4; }), PG_STR_BMP_BAD_FORMAT},
        {"bit fields at 24 bits", with([](BmpSpec& s) { s.compression = BI_BITFIELDS; }), PG_STR_BMP_BAD_FORMAT},
        {"JPEG", with([](BmpSpec& s) { s.compression = 4; }), PG_STR_BMP_BAD_FORMAT},
        {"biClrUsed 0x40000000", with([](BmpSpec& s) { s.bits = 8, s.colours_used = 0x40000000; }),
         PG_STR_BMP_BAD_FORMAT},
        {"257 colours at 24 bits", with([](BmpSpec& s) { s.colours_used = 257; }), PG_STR_BMP_BAD_FORMAT},
        {"17 colours at 4 bits", with([](BmpSpec& s) { s.bits = 4, s.colours_used = 17; }), PG_STR_BMP_BAD_FORMAT},
        {"width 0x40000000 at 32 bits", with([](BmpSpec& s) { s.bits = 32, s.width = 0x40000000; }),
         PG_STR_BMP_BAD_FORMAT},
        {"65 MiB of rows", with([](BmpSpec& s) { s.width = 65 << 18, s.height = 1, s.bits = 32; }),
         PG_STR_BMP_BAD_FORMAT},
        {"biSizeImage past 64 MiB", with([](BmpSpec& s) { s.size_image = 0x7FFFFFFF; }), PG_STR_BMP_BAD_FORMAT},
        {"table cut short", with([](BmpSpec& s) { s.bits = 8, s.colours_used = 4, s.pixels.clear(); }),
         PG_STR_BMP_BAD_FORMAT},
    };
    // Each case gets its own file name, because a failure on the same path as the one before would
    // show no message and the count below would be wrong.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = put_bmp("case" + std::to_string(n++) + ".bmp", c.spec);
        for (BOOL grey : {FALSE, TRUE}) {
            Loaded l{LoadPreviewBmpFile(path.c_str(), nullptr, grey)};
            EXPECT_EQ(l.block != nullptr, c.message == 0);
        }
        // Taking the boxes also empties the record, so the next case counts only its own.
        const auto boxes = win32::message_box_take();
        if (c.message == 0) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);  // the second load of the same path stays quiet
        EXPECT_EQ(boxes[0].text, resource_text(c.message));
        EXPECT_EQ(boxes[0].caption, resource_text(PG_STR_BMP_CAPTION));
        // The icon is a field of several bits, and other icons share some of them, so the whole
        // mask is compared and not just tested for non-zero.
        EXPECT_EQ(boxes[0].style & MB_ICONWARNING, MB_ICONWARNING);
    }
}

TEST_F(BmpLoader, ShortFilesFailWithoutReadingPastTheirEnd)
{
    const std::string whole = bmp_testing::bmp_file_bytes(rgb24(2, 2, 1, 2, 3));
    // The cuts fall in and at the end of the 14-byte file header, inside the header size field
    // that follows it (17) and inside the 40-byte info header (30). The whole file has 70 bytes.
    for (size_t cut : {0u, 5u, 13u, 14u, 17u, 30u}) {
        SCOPED_TRACE(cut);
        const std::u16string path = put_file("cut" + std::to_string(cut) + ".bmp", whole.substr(0, cut));
        EXPECT_EQ(LoadBmpFileForPrint(path.c_str()), nullptr);
    }
}

TEST_F(BmpLoader, FillsImageSizeAndColourCountWhenTheFileLeavesThemZero)
{
    for (LONG height : {2, -2}) {
        SCOPED_TRACE(height);
        Loaded l{LoadBmpFile(put_bmp("rgb.bmp", rgb24(3, height, 1, 2, 3)).c_str(), nullptr)};
        ASSERT_NE(l.block, nullptr);
        // A row of 3 pixels takes 9 bytes, padded to 12, and two rows make 24. The negative height
        // must give the same size and keep its sign.
        EXPECT_EQ(l.header().biSizeImage, 24u);
        EXPECT_EQ(l.header().biHeight, height);
        EXPECT_EQ(GlobalSize(l.block), 40u + 24u);
    }
    // One bit per pixel with a colour count of 0 means the full table of 2 entries, 8 bytes in the
    // block. The 8 pixels fill one byte and the row is padded to 4.
    BmpSpec palette = rgb24(8, 1, 0, 0, 0);
    palette.bits = 1;
    palette.table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    palette.pixels = {0xF0, 0, 0, 0};
    Loaded l{LoadBmpFile(put_bmp("mono.bmp", palette).c_str(), nullptr)};
    ASSERT_NE(l.block, nullptr);
    EXPECT_EQ(l.header().biClrUsed, 2u);
    EXPECT_EQ(DibColorTableSize(l.block), 8u);
    EXPECT_EQ(l.pixels()[0], 0xF0);
}

TEST_F(BmpLoader, TurnsTwentyFourBitPixelsGreyAndLeavesRowPaddingAlone)
{
    struct Case {
        BYTE r, g, b, grey;
    };
    // A single full channel comes to 84 or 85, about a third of 255, while equal channels keep
    // their value, so white stays 255.
    for (const Case& c : {Case{255, 0, 0, 84}, Case{0, 255, 0, 85}, Case{255, 255, 255, 255}, Case{77, 77, 77, 77},
                          Case{0, 0, 255, 84}}) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        const std::u16string path = put_bmp("px.bmp", rgb24(3, 2, c.b, c.g, c.r));
        Loaded grey{LoadPreviewBmpFile(path.c_str(), nullptr, TRUE)};
        Loaded colour{LoadPreviewBmpFile(path.c_str(), nullptr, FALSE)};
        ASSERT_NE(grey.block, nullptr);
        ASSERT_NE(colour.block, nullptr);
        for (int row = 0; row < 2; ++row) {
            // Each row is 9 colour bytes and 3 of padding. A grey pass that ran over the row as
            // one stretch would change the 0xAB bytes.
            const BYTE* g = grey.pixels() + row * 12;
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(g[i], c.grey);
            for (int i = 9; i < 12; ++i)
                EXPECT_EQ(g[i], 0xAB) << "padding";
            // Pixels are stored blue, green, red, so byte 2 is the first pixel's red.
            EXPECT_EQ(colour.pixels()[row * 12 + 2], c.r);
        }
    }
}

TEST_F(BmpLoader, TurnsColourTablesGreyButNeverTheirIndexes)
{
    BmpSpec s;
    s.width = 2;
    s.bits = 8;
    // Only 3 of the 256 possible entries are given, so the pixels start right after 12 table
    // bytes.
    s.colours_used = 3;
    s.table = {RGBQUAD{0, 0, 255, 0}, RGBQUAD{0, 255, 0, 0}, RGBQUAD{9, 9, 9, 0}};
    s.pixels = {1, 2, 0, 0};
    const std::u16string path = put_bmp("table.bmp", s);
    Loaded grey{LoadPreviewBmpFile(path.c_str(), nullptr, TRUE)};
    ASSERT_NE(grey.block, nullptr);
    auto* table = reinterpret_cast<const RGBQUAD*>(grey.bytes() + 40);
    const BYTE expected[3] = {84, 85, 9};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i].rgbRed, expected[i]);
        EXPECT_EQ(table[i].rgbGreen, expected[i]);
        EXPECT_EQ(table[i].rgbBlue, expected[i]);
    }
    // At 8 bits the pixels are table indexes. Greying them as if they were colours would point
    // them at other entries.
    EXPECT_EQ(grey.pixels()[0], 1);
    EXPECT_EQ(grey.pixels()[1], 2);
    // Loading the same file for print after the grey load must still give the red entry its 255.
    Loaded colour{LoadBmpFileForPrint(path.c_str())};
    EXPECT_EQ(reinterpret_cast<const RGBQUAD*>(colour.bytes() + 40)[0].rgbRed, 255);
}

TEST_F(BmpLoader, TurnsMaskedPixelsGreyThroughTheirMasks)
{
    struct Case {
        const char* name;
        WORD bits;
        DWORD compression;
        std::vector<DWORD> masks;
        // Both are whole packed pixels: the one in the file and the one expected after the grey
        // pass.
        DWORD pixel, grey;
    };
    const Case cases[] = {
        // 5-5-5 red: each channel round(31 / 3) = 10.
        {"16-bit default 5-5-5", 16, BI_RGB, {}, 0x7C00, (10u << 10) | (10u << 5) | 10u},
        // 5-6-5 red: 10, round(63 / 3) = 21, 10.
        {"16-bit fields 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0xF800, (10u << 11) | (21u << 5) | 10u},
        // 8-8-8 green with its fourth byte kept: 85 each.
        {"32-bit default 8-8-8", 32, BI_RGB, {}, 0xAA00FF00, 0xAA555555},
        {"32-bit fields", 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, 0x000000FF, 0x00555555},
        // A channel the file leaves out stays 0 and does not divide by zero.
        {"32-bit without blue", 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0}, 0x00FF0000, 0x00555500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.width = 1;
        s.bits = c.bits;
        s.compression = c.compression;
        s.masks = c.masks;
        // One pixel of 16 or 32 bits gives a row of 4 bytes; at 16 bits the last two are padding.
        s.pixels.assign(4, 0);
        std::memcpy(s.pixels.data(), &c.pixel, c.bits / 8);
        Loaded l{LoadPreviewBmpFile(put_bmp("masked.bmp", s).c_str(), nullptr, TRUE)};
        ASSERT_NE(l.block, nullptr);
        // Starts at 0 because a 16-bit pixel fills only the low two bytes, and the comparison
        // takes all four.
        DWORD got = 0;
        std::memcpy(&got, l.pixels(), c.bits / 8);
        EXPECT_EQ(got, c.grey);
    }
}

TEST_F(BmpLoader, ConvertsCoreHeadersAndReadsTheirPaletteFromRightAfterTheHeader)
{
    BmpSpec s;
    s.header_size = 12;
    s.width = 3;
    s.height = 1;
    s.bits = 1;
    s.table = {RGBQUAD{10, 20, 30, 0}, RGBQUAD{40, 50, 60, 0}};
    s.pixels = {0xA0, 0, 0, 0};
    const std::string bytes = bmp_testing::bmp_file_bytes(s);
    // The file is 14 + 12 + 6 + 4 = 36 bytes. A loader that asked for 54 bytes before looking at
    // the header size would refuse it.
    ASSERT_LT(bytes.size(), 54u);  // smaller than a file header and an info header
    Loaded l{LoadBmpFile(put_file("core.bmp", bytes).c_str(), nullptr)};
    ASSERT_NE(l.block, nullptr);
    const BITMAPINFOHEADER h = l.header();
    // The block carries a 40-byte header whatever the file had, so code that reads it needs to
    // know one layout only. The colour count and image size, which a core header lacks, are filled
    // in.
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 1);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biClrUsed, 2u);
    EXPECT_EQ(h.biSizeImage, 4u);
    // The file's entries are 3 bytes each and start at byte 26. In the block they are 4 bytes with
    // the reserved one at 0, so the second entry shows whether the widening kept step.
    auto* table = reinterpret_cast<const RGBQUAD*>(l.bytes() + 40);
    EXPECT_EQ(table[0].rgbBlue, 10);
    EXPECT_EQ(table[0].rgbRed, 30);
    EXPECT_EQ(table[1].rgbGreen, 50);
    EXPECT_EQ(table[1].rgbReserved, 0);
    EXPECT_EQ(l.pixels()[0], 0xA0);
}

TEST_F(BmpLoader, KeepsEveryRowInTheBlockWhateverBiSizeImageSays)
{
    // biSizeImage 1 for 4 x 4 pixels: the block still holds all 48 bytes, and the grey pass
    // walks them inside it.
    BmpSpec s = rgb24(4, 4, 0, 0, 255);
    // A block sized by this field alone would hold 1 byte, and the grey pass would write past its
    // end.
    s.size_image = 1;
    Loaded l{LoadPreviewBmpFile(put_bmp("small.bmp", s).c_str(), nullptr, TRUE)};
    ASSERT_NE(l.block, nullptr);
    EXPECT_EQ(GlobalSize(l.block), 40u + 48u);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(l.pixels()[i], 84) << i;
    BITMAPINFOHEADER h;
    ASSERT_EQ(ReadDibHeader(l.block, &h), 1);
    // The stated value stays in the header, so readers of the block must work out the row bytes
    // themselves.
    EXPECT_EQ(h.biSizeImage, 1u);
    // A larger biSizeImage is kept in full.
    s.size_image = 100;
    // The file still has only 48 pixel bytes, yet the block is sized for the 100 its header
    // states.
    Loaded big{LoadBmpFile(put_bmp("big.bmp", s).c_str(), nullptr)};
    EXPECT_EQ(GlobalSize(big.block), 40u + 100u);
}

TEST_F(BmpLoader, HonoursThePixelsOffset)
{
    // Pixels after a gap: the file's bfOffBits points past two stray bytes.
    BmpSpec gap = rgb24(1, 1, 1, 2, 3);
    // The stray bytes go in front of the pixels, but the writer still sets the offset to 54, so
    // the test puts 56 there itself.
    gap.pixels.insert(gap.pixels.begin(), {0xEE, 0xEE});
    std::string bytes = bmp_testing::bmp_file_bytes(gap);
    const DWORD offset = 14 + 40 + 2;
    // The offset field starts at byte 10, after the 2-byte type, the 4-byte size and 4 reserved
    // bytes.
    std::memcpy(&bytes[10], &offset, 4);
    Loaded moved{LoadBmpFile(put_file("gap.bmp", bytes).c_str(), nullptr)};
    ASSERT_NE(moved.block, nullptr);
    // Ignoring the offset would give 0xEE here.
    EXPECT_EQ(moved.pixels()[0], 1);

    // bfOffBits 0: the pixels follow the table directly.
    BmpSpec direct = rgb24(1, 1, 4, 5, 6);
    direct.offset_bits = false;
    Loaded follow{LoadBmpFile(put_bmp("direct.bmp", direct).c_str(), nullptr)};
    ASSERT_NE(follow.block, nullptr);
    EXPECT_EQ(follow.pixels()[0], 4);
}

TEST_F(BmpLoader, RefusesPixelsShorterThanTheRowsItsHeaderClaims)
{
    // The path comes with a document: a few bytes may not claim a picture of 64 MiB.
    struct Case {
        const char* name;
        BmpSpec spec;
    };
    // The image size field stays 0, so the loader has only the sides and the bit count to work out
    // how many bytes the rows need.
    auto with = [](LONG w, LONG h, WORD bits, std::size_t bytes) {
        BmpSpec s;
        s.width = w, s.height = h, s.bits = bits;
        s.pixels.assign(bytes, 0x11);
        return s;
    };
    // The first case claims 33554432 x 2 bytes, exactly 64 MiB, from a file of 14 + 40 + 31 = 85
    // bytes. A 2 x 2 picture at 24 bits needs two rows of 8 bytes, so 14 bytes are refused
    // although only padding is missing.
    const Case cases[] = {
        {"85 bytes for 33554432 x 1 at 16 bits", with(33554432, 1, 16, 31)},
        {"a row and a half of 1000", with(2, 1000, 24, 12)},
        {"5 bytes of 2 x 2", with(2, 2, 24, 5)},
        {"the last row's padding missing", with(2, 2, 24, 14)},
        {"no pixels at all", with(1, 1, 24, 0)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = put_bmp("short" + std::to_string(n++) + ".bmp", c.spec);
        for (BOOL grey : {FALSE, TRUE}) {
            Loaded l{LoadPreviewBmpFile(path.c_str(), nullptr, grey)};
            EXPECT_EQ(l.block, nullptr);
        }
        Loaded print{LoadBmpFileForPrint(path.c_str())};
        EXPECT_EQ(print.block, nullptr);
        const auto boxes = win32::message_box_take();
        // Three loads failed but one box is expected: the second preview load repeats the path and
        // the print load shows none.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, resource_text(PG_STR_BMP_BAD_FORMAT));
    }
    // Every row there: the picture loads.
    Loaded whole{LoadBmpFile(put_bmp("whole.bmp", with(2, 2, 24, 16)).c_str(), nullptr)};
    EXPECT_NE(whole.block, nullptr);
}

TEST_F(BmpLoader, APipeOrADeviceInThePicturesPlaceFailsAtOnce)
{
    // A document's stamp may name any path; the print and the preview must not wait on it.
    const std::string fifo = state_ + "/drives/c/bitmaps/stamp.bmp";
    // Opening a pipe to read normally blocks until someone opens it to write, and nobody does
    // here. The link to /dev/zero is the opposite case, a source that opens at once and never
    // ends.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", state_ + "/drives/c/bitmaps/zero.bmp");
    for (const char16_t* path : {u"c:\\bitmaps\\stamp.bmp", u"c:\\bitmaps\\zero.bmp"}) {
        // The load runs on its own thread so that the test can give up waiting after 5 seconds and
        // report a failure.
        auto load = std::async(std::launch::async, [&] { return LoadBmpFileForPrint(path); });
        if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the load waits on the pipe";
            // Opening and closing the writing end lets a blocked reader go on to an end of file.
            // Without it the get() below would wait for ever. O_NONBLOCK keeps this open from
            // blocking when no reader is there.
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                close(writer);
        }
        Loaded l{load.get()};
        EXPECT_EQ(l.block, nullptr);
    }
}

TEST_F(BmpLoader, ReportsOneFailingPathOnceAndPrintLoadsNever)
{
    const std::u16string missing = u"c:\\bitmaps\\missing.bmp", other = u"c:\\bitmaps\\other.bmp";
    EXPECT_EQ(LoadBmpFile(missing.c_str(), nullptr), nullptr);
    // The same path failing twice in a row gives one box.
    EXPECT_EQ(LoadBmpFile(missing.c_str(), nullptr), nullptr);
    auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, resource_text(PG_STR_BMP_CANNOT_OPEN));
    EXPECT_EQ(boxes[0].caption, resource_text(PG_STR_BMP_CAPTION));

    // Only the latest failing path is remembered: the other path reports, and after it the first
    // one reports again, which makes two boxes.
    EXPECT_EQ(LoadBmpFile(other.c_str(), nullptr), nullptr);
    EXPECT_EQ(LoadBmpFile(missing.c_str(), nullptr), nullptr);
    EXPECT_EQ(win32::message_box_take().size(), 2u);

    // A print load stays silent for a missing file and for no path at all.
    EXPECT_EQ(LoadBmpFileForPrint(u"c:\\bitmaps\\printed.bmp"), nullptr);
    EXPECT_EQ(LoadBmpFileForPrint(nullptr), nullptr);
    EXPECT_TRUE(win32::message_box_take().empty());

    // A path longer than the system allows is refused as one that cannot be opened.
    const std::u16string longer = u"c:\\" + std::u16string(300, u'a') + u".bmp";
    // The path has 3 + 300 + 4 = 307 characters, over the 260 of MAX_PATH. It fails twice and
    // reports once, like a missing file.
    EXPECT_EQ(LoadBmpFile(longer.c_str(), nullptr), nullptr);
    EXPECT_EQ(LoadBmpFile(longer.c_str(), nullptr), nullptr);
    EXPECT_EQ(win32::message_box_take().size(), 1u);
}

// Loads one file on two threads, grey for the preview and in colour for print. If the grey choice
// were kept in state that both loads share, some print loads would come back grey.
TEST_F(BmpLoader, PrintLoadsStayInColourWhilePreviewsLoadGrey)
{
    const std::u16string path = put_bmp("shared.bmp", rgb24(2, 2, 0, 0, 255));
    std::atomic<bool> stop{false};
    std::thread preview([&] {
        while (!stop)
            GlobalFree(LoadPreviewBmpFile(path.c_str(), nullptr, TRUE));
    });
    int grey_prints = 0;
    for (int i = 0; i < 300; ++i) {
        Loaded l{LoadBmpFileForPrint(path.c_str())};
        ASSERT_NE(l.block, nullptr);
        // Byte 2 is the first pixel's red: 255 in colour, 84 once grey. The loop counts the wrong
        // ones and they are checked after the thread has ended.
        grey_prints += l.pixels()[2] != 255;
    }
    // The flag must be set before the join, since the preview loop ends only when it sees it.
    stop = true;
    preview.join();
    EXPECT_EQ(grey_prints, 0);
}
