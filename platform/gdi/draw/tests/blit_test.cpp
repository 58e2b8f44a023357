// Blits on a printer DC: BitBlt, StretchBlt and MaskBlt from the bitmap of a memory DC, and
// SetDIBitsToDevice, reaching the driver call their size and raster operation choose, with the
// source as an engine bitmap over its rows and its colours' translation; GDI's own blits for
// what the driver hands back or does not hook; pattern brushes realised by the driver.
#include <cstdlib>
#include <vector>

#include "platform/gdi/ddi/surface_pixels.h"
#include "platform/gdi/draw/tests/drawing_fixture.h"
#include "platform/gdi/testing/dib_info.h"

namespace {

using namespace drawing_test;

// HOOK_COPYBITS decides where a plain copy goes: with it, a same-size SRCCOPY arrives at
// DrvCopyBits rather than DrvBitBlt. Tests of GDI's own drawing restart with fewer hooks.
constexpr FLONG kBlitHooks = HOOK_BITBLT | HOOK_FILLPATH | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP | HOOK_COPYBITS;

using Info = gdi_testing::DibInfo;

// A negative height makes a top-down picture, as in any BITMAPINFOHEADER. The table is left empty
// for depths that carry their colours in the pixels.
Info info(LONG width, LONG height, WORD bits, const std::vector<DWORD>& table = {})
{
    return gdi_testing::dib_info(width, height, bits, BI_RGB, table);
}

// Puts a pixel value into the rows of a bitmap of `bits` a pixel at (x, y) of the picture.
void put(BYTE* rows, LONG stride, LONG height, bool top_down, WORD bits, LONG x, LONG y, ULONG value)
{
    // Bottom-up rows lie in memory last row first: with height 3, picture row 0 is at stride * 2
    // and row 2 at the start.
    gdi::put_pixel(rows + stride * (top_down ? y : height - 1 - y), x, bits, value);
}

// Adds a memory DC to the printer DC of the base fixture. A test selects a picture into memory_
// through source(), blits from it to dc_, and compares the text of the driver calls that drawn()
// returns. A restart replaces the memory DC, so the picture has to be made again after it.
class Blits : public Drawing {
protected:
    // The base fixture comes first, because restart() works on the device and the dc_ that it sets
    // up.
    void SetUp() override
    {
        Drawing::SetUp();
        restart(kBlitHooks);
    }
    // The memory DC goes before the base fixture's teardown, so that no bitmap of the test is
    // still selected into it by then.
    void TearDown() override
    {
        drop_memory();
        Drawing::TearDown();
    }
    // Changes the hooks in the middle of a test as well as at its start. The old memory DC is
    // dropped before the device restarts, and the new one is made compatible with the dc_ in use
    // afterwards. It begins without a picture, so call source() or true_colour() again before
    // blitting from it.
    void restart(FLONG hooks)
    {
        drop_memory();
        restart_with_hooks(hooks);
        memory_ = CreateCompatibleDC(dc_);
        ASSERT_NE(memory_, nullptr);
    }
    // Does nothing when there is no memory DC, which lets restart() call it on the first SetUp.
    // The earlier bitmap is selected back before the DC is deleted, so the test's section is free
    // to be deleted, and the pointer is cleared so that a second call is harmless.
    void drop_memory()
    {
        if (!memory_)
            return;
        SelectObject(memory_, stock_);
        EXPECT_TRUE(DeleteDC(memory_));
        memory_ = nullptr;
    }
    // A DIB section of `bits` a pixel selected into the memory DC, pixel (x, y) of the picture
    // `value(x, y)`; bottom-up for a positive height.
    HBITMAP source(LONG width, LONG height, WORD bits, const std::vector<DWORD>& table,
                   const std::function<ULONG(LONG, LONG)>& value)
    {
        // The header keeps the sign of the height, which makes the section top-down or bottom-up;
        // the loops below use the absolute height.
        const Info header = info(width, height, bits, table);
        void* rows = nullptr;
        HBITMAP section = made(CreateDIBSection(nullptr, header.get(), DIB_RGB_COLORS, &rows, nullptr, 0));
        // DIB rows are padded to 4 bytes: 4 pixels of 24 bits give (96 + 31) / 32 * 4 = 12 bytes,
        // and 2 pixels of 1 bit give 4.
        const LONG stride = (width * bits + 31) / 32 * 4;
        const LONG h = height < 0 ? -height : height;
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < width; ++x)
                put(static_cast<BYTE*>(rows), stride, h, height < 0, bits, x, y, value(x, y));
        // SelectObject returns what was selected before. The first time that is the DC's own
        // bitmap, which drop_memory() puts back; later it is an earlier section, so stock_ is not
        // overwritten.
        HGDIOBJ previous = SelectObject(memory_, section);
        if (!stock_)
            stock_ = previous;
        return section;
    }
    // The 4 x 3 picture of 24 bits, bottom-up, pixel (x, y) 0x00RRGGBB = y * 16 + x.
    HBITMAP true_colour() { return source(4, 3, 24, {}, [](LONG x, LONG y) { return ULONG(y * 16 + x); }); }

    // The source DC of the blits; null before the first restart() and after drop_memory().
    HDC memory_ = nullptr;
    // The bitmap memory_ held before a test selected its first one; null until then.
    HGDIOBJ stock_ = nullptr;
};

// The source rectangle stays at the same four pixels while size and operation vary, so a
// difference in the expected text comes from the choice of the driver call. A plain copy goes to
// DrvCopyBits, other operations at the same size to DrvBitBlt, and a stretch or mirror to the
// DrvStretchBlt calls.
TEST_F(Blits, TheSourceReachesTheDriverCallOfItsSizeAndOperation)
{
    true_colour();
    // The number after the slash is the engine's BMF_ format, 5 for 24 bits. The first pixel is
    // the one at (1, 0), so its value is 0 * 16 + 1.
    const std::string picture = " source=4x3/5 bottom-up from=1,0 first=0x000001 xlate=trivial";
    struct Case {
        const char* what;
        std::function<BOOL()> blit;
        std::string expected;
    };
    // A rop4 repeats the operation's index, byte 2 of the ROP code, for foreground and background:
    // SRCAND is 0x008800C6, hence 0x8888. A brush is passed where the operation uses one, as
    // MERGECOPY does. In the mirrored case a source from x = 3 with extent -2 covers columns 1 and
    // 2; it is handed over in ascending order and the destination's left and right are swapped
    // instead, 12 to 10.
    const Case cases[] = {
        {"a copy at its size", [&] { return BitBlt(dc_, 10, 20, 2, 2, memory_, 1, 0, SRCCOPY); },
         "DrvCopyBits #1 rect=10,20,12,22 clip=trivial" + picture + " pixels=0x000001,0x000002;0x000011,0x000012"},
        {"combined with the destination", [&] { return BitBlt(dc_, 10, 20, 2, 2, memory_, 1, 0, SRCAND); },
         "DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0x8888" + picture},
        {"with the brush", [&] { return BitBlt(dc_, 10, 20, 2, 2, memory_, 1, 0, MERGECOPY); },
         "DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=solid 0xFFFFFF rop4=0xC0C0" + picture},
        {"stretched", [&] { return StretchBlt(dc_, 10, 20, 6, 8, memory_, 1, 0, 2, 2, SRCCOPY); },
         "DrvStretchBlt #1 rect=10,20,16,28 clip=trivial" + picture + " of=1,0,3,2 mode=1"},
        {"stretched and combined", [&] { return StretchBlt(dc_, 10, 20, 6, 8, memory_, 1, 0, 2, 2, SRCPAINT); },
         "DrvStretchBltROP #1 rect=10,20,16,28 clip=trivial" + picture + " of=1,0,3,2 mode=1 rop4=0xEEEE brush=none"},
        {"mirrored by the source's extent",
         [&] { return StretchBlt(dc_, 10, 20, 2, 2, memory_, 3, 0, -2, 2, SRCCOPY); },
         "DrvStretchBlt #1 rect=12,20,10,22 clip=trivial" + picture + " of=1,0,3,2 mode=1"},
        {"no source in the operation", [&] { return BitBlt(dc_, 10, 20, 2, 2, memory_, 1, 0, DSTINVERT); },
         "DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0x5555"},
    };
    // drawn() hands over the calls made since it was last asked, so each case is compared with its
    // own call alone.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.blit()) << c.what;
        EXPECT_EQ(joined(drawn()), joined({c.expected})) << c.what;
    }
    // The source's own origins place it, as the destination's place the destination.
    SetWindowOrgEx(memory_, -1, 0, nullptr);
    // With the window origin at -1, source x 0 becomes device x 1; with the viewport origin at (5,
    // 5), destination (5, 15) becomes (10, 20). The driver must therefore see the same rectangles
    // as in the SRCAND case above.
    SetViewportOrgEx(dc_, 5, 5, nullptr);
    EXPECT_TRUE(BitBlt(dc_, 5, 15, 2, 2, memory_, 0, 0, SRCAND));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0x8888" + picture}));
}

// A same-size copy goes to DrvCopyBits, whose text lists the translated pixels, so both the kind
// of translation and its result are checked.
TEST_F(Blits, EachDepthComesWithTheTranslationOfItsColours)
{
    // These two colours belong to the last case: a bitmap from CreateBitmap has no colours of its
    // own. The 1-bit DIB section must ignore them and use its table.
    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    SetBkColor(dc_, RGB(0xA0, 0xB0, 0xC0));
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string expected;
    };
    // Table entries are 0x00RRGGBB, so index 0 is red and index 1 blue. Two entries are given, yet
    // the 8-bit translation has 256, one for each index a pixel could hold.
    const std::vector<DWORD> two = {0x00FF0000, 0x000000FF};
    const Case cases[] = {
        {"8 bits top-down, a table of every index",
         [&] { source(2, -2, 8, two, [](LONG x, LONG) { return ULONG(x); }); },
         "source=2x2/3 from=0,0 first=0xFF0000 xlate=table[256] pixels=0xFF0000,0x0000FF;0xFF0000,0x0000FF"},
        {"1 bit bottom-up in its own colours",
         [&] { source(2, 2, 1, two, [](LONG x, LONG) { return ULONG(x); }); },
         "source=2x2/1 bottom-up from=0,0 first=0xFF0000 xlate=table[2] pixels=0xFF0000,0x0000FF;0xFF0000,0x0000FF"},
        {"32 bits", [&] { source(2, 2, 32, {}, [](LONG x, LONG y) { return ULONG(0x010203 * (x + 2 * y)); }); },
         "source=2x2/6 bottom-up from=0,0 first=0x000000 xlate=trivial pixels=0x000000,0x010203;0x020406,0x030609"},
        {"a monochrome bitmap in the text and background colours",
         [&] {
             // CreateBitmap takes rows padded to 2 bytes, top row first. A 0 bit becomes the text
             // colour and a 1 bit the background colour, so 01 in the top row gives 0x102030,
             // 0xA0B0C0.
             const BYTE rows[] = {0b01000000, 0, 0b10000000, 0};
             HBITMAP mono = made(CreateBitmap(2, 2, 1, 1, rows));
             HGDIOBJ previous = SelectObject(memory_, mono);
             // Same rule as in source(): the bitmap the DC began with is remembered once.
             if (!stock_)
                 stock_ = previous;
         },
         "source=2x2/1 from=0,0 first=0x102030 xlate=table[2] pixels=0x102030,0xA0B0C0;0xA0B0C0,0x102030"},
    };
    for (const Case& c : cases) {
        // Selecting the new picture replaces the one of the case before; the blit itself is the
        // same for all four.
        c.make();
        ASSERT_TRUE(BitBlt(dc_, 0, 0, 2, 2, memory_, 0, 0, SRCCOPY)) << c.what;
        EXPECT_EQ(joined(drawn()), joined({"DrvCopyBits #1 rect=0,0,2,2 clip=trivial " + c.expected})) << c.what;
    }
}

TEST_F(Blits, BitBltCutsTheSourceToItsBitmapAndStretchBltRefusesWhatLiesOutside)
{
    true_colour();
    // Source columns -2 to 7 and rows -1 to 8 are asked for, but the bitmap has columns 0 to 3 and
    // rows 0 to 2. Two columns and one row are lost at the top left, which moves the destination
    // to (102, 101), and 4 x 3 pixels remain.
    EXPECT_TRUE(BitBlt(dc_, 100, 100, 10, 10, memory_, -2, -1, SRCAND));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=102,101,106,104 clip=trivial brush=none rop4=0x8888 source=4x3/5 bottom-up "
                      "from=0,0 first=0x000000 xlate=trivial"}))
        << "the destination loses what the source lost";
    // Column 4 is one past the last, so the cut leaves nothing: the call succeeds and no driver
    // call is made, which the next comparison would show.
    EXPECT_TRUE(BitBlt(dc_, 100, 100, 10, 10, memory_, 4, 0, SRCCOPY)) << "nothing of the source is left to draw";
    // From (100, 100) the destination covers 98 to 99 each way, and from (4, 3) the source covers
    // columns 2 and 3 of rows 1 and 2. Both sides run the same way, so nothing is mirrored; the
    // first pixel is 1 * 16 + 2 = 0x12.
    EXPECT_TRUE(BitBlt(dc_, 100, 100, -2, -2, memory_, 4, 3, SRCAND)) << "negative extents reach up and left";
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=98,98,100,100 clip=trivial brush=none rop4=0x8888 source=4x3/5 bottom-up "
                      "from=2,1 first=0x000012 xlate=trivial"}));

    struct Case {
        const char* what;
        std::function<BOOL()> blit;
        DWORD error;
    };
    // The masks need no defined bits, since they are refused for their shape: one has 32 bits a
    // pixel, and the other, 2 wide, is used from x = 1 for a blit 2 wide.
    HBITMAP mask = made(CreateBitmap(2, 2, 1, 1, nullptr));
    HBITMAP colour_mask = made(CreateBitmap(2, 2, 1, 32, nullptr));
    const Case cases[] = {
        {"a stretched source past its bitmap",
         [&] { return StretchBlt(dc_, 0, 0, 8, 8, memory_, 2, 0, 4, 3, SRCCOPY); }, ERROR_INVALID_PARAMETER},
        {"no extent", [&] { return StretchBlt(dc_, 0, 0, 0, 8, memory_, 0, 0, 4, 3, SRCCOPY); },
         ERROR_INVALID_PARAMETER},
        {"a source that is no DC", [&] { return BitBlt(dc_, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY); },
         ERROR_INVALID_HANDLE},
        {"a source that is no memory DC", [&] { return BitBlt(dc_, 0, 0, 2, 2, dc_, 0, 0, SRCCOPY); },
         ERROR_NOT_SUPPORTED},
        {"the display as the destination (a memory DC draws itself)",
         [&] {
             HDC screen = GetDC(nullptr);
             // The result is kept so that the screen DC can be released before the case returns
             // it.
             const BOOL done = BitBlt(screen, 0, 0, 2, 2, memory_, 0, 0, SRCCOPY);
             ReleaseDC(nullptr, screen);
             return done;
         },
         ERROR_NOT_SUPPORTED},
        {"a mask of colours",
         [&] { return MaskBlt(dc_, 0, 0, 2, 2, memory_, 0, 0, colour_mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)); },
         ERROR_INVALID_PARAMETER},
        {"a mask smaller than the blit",
         [&] { return MaskBlt(dc_, 0, 0, 2, 2, memory_, 0, 0, mask, 1, 0, MAKEROP4(SRCCOPY, 0x00AA0029)); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Clears the thread's last error, so that the code checked below comes from this call and
        // not from the case before.
        SetLastError(0);
        EXPECT_FALSE(c.blit()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // A refusal has to come before the driver is reached, so no case may leave a call behind.
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Blits, TheClipOfTheDestinationGoesWithTheBlit)
{
    true_colour();
    // The path in the expected text is in sixteenths of a pixel: 160 to 800 is 10 to 50 and 960 to
    // 1600 is 60 to 100. The region is thus two rectangles, x 10 to 50 and 60 to 100, both y 10 to
    // 90.
    clip_two_rectangles();
    // Columns 48 to 51 lie across the right edge at 50, so the driver gets the whole rectangle
    // together with the complex clip.
    EXPECT_TRUE(BitBlt(dc_, 48, 20, 4, 3, memory_, 0, 0, SRCAND));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=48,20,52,23 clip=complex 10,10,100,90 [BEC: 160,160 800,160 800,1440 "
                      "160,1440][BEC: 960,160 1600,160 1600,1440 960,1440] brush=none rop4=0x8888 source=4x3/5 "
                      "bottom-up from=0,0 first=0x000000 xlate=trivial"}))
        << "the blit crosses the region's edge";
    // Columns 40 to 43 and rows 20 to 22 are within the first rectangle, so the same region comes
    // down to a trivial clip.
    EXPECT_TRUE(BitBlt(dc_, 40, 20, 4, 3, memory_, 0, 0, SRCAND));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=40,20,44,23 clip=trivial brush=none rop4=0x8888 source=4x3/5 "
                      "bottom-up from=0,0 first=0x000000 xlate=trivial"}))
        << "a blit inside the region needs no clip";
    // Columns 52 to 55 fall in the gap from 50 to 60. That counts as success, not as an error.
    EXPECT_TRUE(BitBlt(dc_, 52, 20, 4, 3, memory_, 0, 0, SRCAND)) << "between the rectangles nothing is drawn";
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Blits, AMaskedBlitIsTheDriversOrGdisOwnThroughTheDevicesCopies)
{
    true_colour();
    // The mask's left column is set: the source there, the destination on the right.
    const BYTE rows[] = {0b10000000, 0, 0b10000000, 0};
    HBITMAP mask = made(CreateBitmap(2, 2, 1, 1, rows));
    // Set mask bits take the first operation and clear bits the second. 0x00AA0029 leaves the
    // destination as it is, so the rop4 has 0xAA for the background in its high byte and 0xCC for
    // the copy in its low byte.
    const DWORD rop = MAKEROP4(SRCCOPY, 0x00AA0029);
    EXPECT_TRUE(MaskBlt(dc_, 10, 20, 2, 2, memory_, 1, 0, mask, 0, 0, rop));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0xAACC source=4x3/5 bottom-up "
                      "from=1,0 first=0x000001 xlate=trivial mask=2x2/1 at=0,0"}));
    // A driver that hands it back: GDI reads the rectangle (this driver gives white), applies
    // the operation and writes it back.
    settings().hand_off_masked = true;
    // The same blit now takes three driver calls: the masked one handed back, the device's
    // rectangle read into a 2 x 2 bitmap, and the result written. The left column holds the
    // source, 0x01 and 0x11, and the right column the white that was read.
    EXPECT_TRUE(MaskBlt(dc_, 10, 20, 2, 2, memory_, 1, 0, mask, 0, 0, rop));
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0xAACC source=4x3/5 bottom-up "
                      "from=1,0 first=0x000001 xlate=trivial mask=2x2/1 at=0,0",
                      "DrvCopyBits #1 from the device rect=0,0,2,2 at=10,20 into=2x2/5",
                      "DrvCopyBits #1 rect=10,20,12,22 clip=trivial source=2x2/5 from=0,0 first=0x000001 "
                      "xlate=trivial pixels=0x000001,0xFFFFFF;0x000011,0xFFFFFF"}));
    // Without a mask the operation is a plain SRCAND, 0x8888. The driver still hands back masked
    // blits at this point, and this one stays with its first call.
    EXPECT_TRUE(MaskBlt(dc_, 10, 20, 2, 2, memory_, 1, 0, nullptr, 0, 0, SRCAND)) << "no mask: the foreground alone";
    EXPECT_EQ(joined(drawn()), joined({"DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0x8888 "
                                       "source=4x3/5 bottom-up from=1,0 first=0x000001 xlate=trivial"}));
}

TEST_F(Blits, WhatTheSurfaceDoesNotHookGdiDrawsThroughTheDevicesCopies)
{
    // DrvCopyBits is what GDI's own drawing needs: it reads the device's pixels into a bitmap and
    // writes them back after the operation.
    restart(HOOK_FILLPATH | HOOK_COPYBITS);
    // The restart made a new memory DC, so the picture has to be selected again.
    true_colour();
    // The source pixels 0x000001 and 0x000002 are inverted to 0xFFFFFE and 0xFFFFFD.
    EXPECT_TRUE(BitBlt(dc_, 10, 20, 2, 1, memory_, 1, 0, NOTSRCCOPY));
    EXPECT_EQ(joined(drawn()), joined({"DrvCopyBits #1 from the device rect=0,0,2,1 at=10,20 into=2x1/5",
                                       "DrvCopyBits #1 rect=10,20,12,21 clip=trivial source=2x1/5 from=0,0 "
                                       "first=0xFFFFFE xlate=trivial pixels=0xFFFFFE,0xFFFFFD"}));
    // The one source pixel at (1, 2) is 2 * 16 + 1 = 0x21 and fills all four pixels of the
    // destination.
    EXPECT_TRUE(StretchBlt(dc_, 10, 20, 2, 2, memory_, 1, 2, 1, 1, SRCCOPY));
    EXPECT_EQ(joined(drawn()), joined({"DrvCopyBits #1 from the device rect=0,0,2,2 at=10,20 into=2x2/5",
                                       "DrvCopyBits #1 rect=10,20,12,22 clip=trivial source=2x2/5 from=0,0 "
                                       "first=0x000021 xlate=trivial pixels=0x000021,0x000021;0x000021,0x000021"}))
        << "the source's pixel doubled each way";
    // With DrvCopyBits gone too, GDI can neither read nor write the device, so even a plain copy
    // has to fail.
    restart(HOOK_FILLPATH);
    true_colour();
    EXPECT_FALSE(BitBlt(dc_, 10, 20, 2, 1, memory_, 1, 0, SRCCOPY));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED) << "without the blits or DrvCopyBits GDI cannot draw it";
}

TEST_F(Blits, SetDIBitsToDeviceDrawsTheRowsOfTheScansGiven)
{
    // 3 x 4 of 24 bits, bottom-up: scan s (from the bottom) holds pixels 0x0000s0 + x.
    const Info header = info(3, 4, 24);
    // Rows of 3 pixels at 3 bytes are 9 bytes, padded to 12. Writing the first byte of a pixel
    // sets its blue, so scan 2, x 1 is 0x000021.
    std::vector<BYTE> bits(12 * 4, 0);
    for (LONG scan = 0; scan < 4; ++scan)
        for (LONG x = 0; x < 3; ++x) bits[static_cast<std::size_t>(12 * scan + 3 * x)] = static_cast<BYTE>(scan * 16 + x);
    // Scans 1 and 2 given; the rectangle reaches from scan 0 to scan 2, so its top row (scan 2)
    // lands at the destination's top and scan 0 is not drawn.
    EXPECT_EQ(SetDIBitsToDevice(dc_, 10, 20, 2, 3, 1, 0, 1, 2, bits.data() + 12, header.get(), DIB_RGB_COLORS), 2);
    // The pointer passed begins at scan 1, the first one given, so the engine bitmap is 3 x 2. The
    // destination shrinks from 3 rows to 2, with scan 2 above scan 1. The result counts the scans
    // given.
    EXPECT_EQ(joined(drawn()), joined({"DrvCopyBits #1 rect=10,20,12,22 clip=trivial source=3x2/5 bottom-up from=1,0 "
                                       "first=0x000021 xlate=trivial pixels=0x000021,0x000022;0x000011,0x000012"}));
    // The rectangle is scan 3 alone, while scans 0 and 1 are given. The result is still 2: it
    // tells the scans taken, not the rows drawn.
    EXPECT_EQ(SetDIBitsToDevice(dc_, 10, 20, 2, 1, 0, 3, 0, 2, bits.data(), header.get(), DIB_RGB_COLORS), 2)
        << "a rectangle outside the scans given draws nothing";
    EXPECT_TRUE(drawn().empty());
    // Scans 3 and 4 are announced, but the last scan of a picture of height 4 is 3. That is an
    // error, unlike a rectangle that misses the scans.
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 2, 2, 0, 0, 3, 2, bits.data(), header.get(), DIB_RGB_COLORS), 0)
        << "scans past the picture";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Blits, PatternBrushesAreRealisedFromTheirOwnCopyOfThePicture)
{
    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    SetBkColor(dc_, RGB(0xA0, 0xB0, 0xC0));
    // Eight rows of 2 bytes: the first holds the 8 pixels, the second is padding to the 2-byte
    // rows of CreateBitmap.
    const BYTE rows[16] = {0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0};
    // Not registered with made(), because the test deletes the bitmap itself while the brush still
    // lives.
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = made(CreatePatternBrush(mono));
    ASSERT_TRUE(DeleteObject(mono)) << "the brush keeps its own copy";
    SelectObject(dc_, brush);
    ASSERT_TRUE(PatBlt(dc_, 0, 0, 16, 16, PATCOPY));
    // The two colours fit the pattern's first two pixels: row 0x0F begins with 0 bits, so both are
    // the text colour.
    const std::string mono_pattern = "DrvRealizeBrush #1 hatch=pattern entries=2 0x102030,0x102030 pattern=8x8/1 "
                                     "0x0F 0xF0 0x0F 0xF0 0x0F 0xF0 0x0F 0xF0";
    EXPECT_EQ(joined(drawn()),
              joined({mono_pattern, "DrvBitBlt #1 rect=0,0,16,16 clip=trivial brush=pattern 8x8/1 0x102030,0x102030 "
                                    "rop4=0xF0F0"}))
        << "its 0 bits in the text colour";
    // The realised brush is used again, so the blit is the single call. A changed text colour
    // makes it stale, because the colours of a monochrome pattern come from the DC.
    ASSERT_TRUE(PatBlt(dc_, 0, 0, 16, 16, PATCOPY));
    EXPECT_EQ(drawn().size(), 1u) << "realised once while the colours stay";
    SetTextColor(dc_, RGB(0x40, 0x50, 0x60));
    ASSERT_TRUE(PatBlt(dc_, 0, 0, 16, 16, PATCOPY));
    EXPECT_EQ(drawn().front(), "DrvRealizeBrush #1 hatch=pattern entries=2 0x405060,0x405060 pattern=8x8/1 "
                               "0x0F 0xF0 0x0F 0xF0 0x0F 0xF0 0x0F 0xF0")
        << "realised again for another text colour";

    // A packed bitmap of 8 bits, bottom-up, in its own colours: 2 x 2, its top row 1 0.
    std::vector<BYTE> packed = info(2, 2, 8, {0x00112233, 0x00445566}).bytes;
    // The rows follow the colour table directly, bottom row first, each padded to 4 bytes: 0 1
    // below, 1 0 on top.
    packed.insert(packed.end(), {0, 1, 0, 0, 1, 0, 0, 0});
    HBRUSH dib = made(CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS));
    // Overwrites the caller's memory before the brush is first used, so a brush that still read
    // from it would show 0xEE bytes in its pattern.
    packed.assign(packed.size(), 0xEE);
    SelectObject(dc_, dib);
    // Without a pen the rectangle has no outline to draw, which leaves the fill and the
    // realisation it needs.
    SelectObject(dc_, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(dc_, 0, 0, 10, 10));
    const Calls calls = drawn();
    ASSERT_FALSE(calls.empty());
    // The top row 1 0 comes first although the bitmap is bottom-up, so the colours are entry 1,
    // 0x445566, then entry 0, 0x112233.
    EXPECT_EQ(calls.front(), "DrvRealizeBrush #1 hatch=pattern entries=256 0x445566,0x112233 pattern=2x2/3 bottom-up "
                             "0x01 0x00 0x00 0x00 0x00 0x00 0x00 0x00");
    EXPECT_EQ(CreateDIBPatternBrushPt(nullptr, DIB_RGB_COLORS), nullptr);
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A process may end with a DC and the brush it realised alive: ending it lets go of neither
// through a handle table already gone.
TEST_F(Drawing, AProcessEndsCleanlyWithADcAndItsRealisedBrushAlive)
{
    // The same packed 2 x 2 picture as in the pattern brush test.
    std::vector<BYTE> packed = info(2, 2, 8, {0x00112233, 0x00445566}).bytes;
    packed.insert(packed.end(), {0, 1, 0, 0, 1, 0, 0, 0});
    // The block runs in a child process, so the parent's dc_ stays as it was. Drawing the
    // rectangle gets the brush realised; std::exit then runs the static destructors without the
    // fixture's TearDown, with the DC alive and the brush still selected. A crash on the way out
    // would change the exit code from 0.
    EXPECT_EXIT(
        {
            SelectObject(dc_, CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS));
            Rectangle(dc_, 0, 0, 10, 10);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
