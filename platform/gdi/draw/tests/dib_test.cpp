// StretchDIBits on a printer DC: the picture as an engine bitmap over the caller's bits with
// its colours translated, its rows counted from the bottom, mirrored by negative extents, and
// the blit the size and the ROP call for; and the pictures and requests it refuses.
#include <climits>
#include <vector>

#include "platform/gdi/draw/tests/drawing_fixture.h"

namespace {

using namespace drawing_test;

// HOOK_COPYBITS is left out, so a plain copy at the same size arrives at DrvBitBlt with rop4
// 0xCCCC.
constexpr FLONG kBlitHooks = HOOK_BITBLT | HOOK_FILLPATH | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP;

// A packed bitmap: header, colour table and rows, as a file holds it after its file header.
struct Dib {
    // Owns the whole picture; the pointers from info() and bits() lead into it and hold while the
    // Dib lives and its bytes do not grow.
    std::vector<BYTE> bytes;
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    const BYTE* bits() const { return bytes.data() + offset; }
    // Where the rows begin, as a distance and not a pointer, so that it stays right while bytes
    // grows and when a Dib is copied or returned.
    std::size_t offset = 0;
};

// 4 x 3 pixels of 24 bits, bottom-up: pixel (x, y) of the picture is 0x00RRGGBB = y * 16 + x.
Dib true_colour(LONG height = 3)
{
    Dib d;
    // The height goes into the header with its sign: negative means the rows are stored from the
    // top.
    BITMAPINFOHEADER h{sizeof h, 4, height, 1, 24, BI_RGB, 0, 3780, 3780, 0, 0};
    d.bytes.assign(reinterpret_cast<BYTE*>(&h), reinterpret_cast<BYTE*>(&h) + sizeof h);
    d.offset = d.bytes.size();
    const LONG rows = height < 0 ? -height : height;
    for (LONG row = 0; row < rows; ++row) {
        // Turns the stored row into the picture's row: with height 3, the first row stored is y =
        // 2; with height -3 it is y = 0. A pixel thus has the same value in both layouts.
        const LONG y = height < 0 ? row : rows - 1 - row;
        for (LONG x = 0; x < 4; ++x) {
            const BYTE value = static_cast<BYTE>(y * 16 + x);
            // Blue comes first in a 24-bit pixel. Four pixels make 12 bytes, already a multiple of
            // 4, so the rows need no padding.
            d.bytes.insert(d.bytes.end(), {value, 0, 0});
        }
    }
    return d;
}

// 2 x 2 pixels of 8 bits with two colours; a core header and a 1-bit picture when asked.
Dib indexed(bool core)
{
    Dib d;
    if (core) {
        // A core header has 16-bit sizes and no count of colours; its table holds 3-byte entries,
        // blue first, two of them for 1 bit a pixel.
        BITMAPCOREHEADER h{sizeof h, 8, 2, 1, 1};
        d.bytes.assign(reinterpret_cast<BYTE*>(&h), reinterpret_cast<BYTE*>(&h) + sizeof h);
        d.bytes.insert(d.bytes.end(), {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF});  // white, red
        d.offset = d.bytes.size();
        d.bytes.insert(d.bytes.end(), {0x00, 0, 0, 0, 0x80, 0, 0, 0});       // bottom row, then top: red first
        return d;
    }
    // Top-down through the height of -2, with two colours in use out of the 256 that 8 bits could
    // name.
    BITMAPINFOHEADER h{sizeof h, 2, -2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    d.bytes.assign(reinterpret_cast<BYTE*>(&h), reinterpret_cast<BYTE*>(&h) + sizeof h);
    d.bytes.insert(d.bytes.end(), {0x00, 0x00, 0x00, 0, 0x33, 0x22, 0x11, 0});  // black, 0x112233
    d.offset = d.bytes.size();
    // Top row 1 0, then 0 1, each padded to 4 bytes; the first pixel is therefore entry 1,
    // 0x112233.
    d.bytes.insert(d.bytes.end(), {1, 0, 0, 0, 0, 1, 0, 0});
    return d;
}

// Calls StretchDIBits on the base fixture's printer DC, with the picture straight from the
// caller's memory and no source DC.
class Dibs : public Drawing {
protected:
    void SetUp() override
    {
        Drawing::SetUp();
        restart_with_hooks(kBlitHooks);
    }
    // sx and sy are passed on as they are: sy counts from the bottom row of a bottom-up picture.
    // The result is the number of source rows, or 0 on failure.
    int blit(const Dib& d, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop = SRCCOPY)
    {
        return StretchDIBits(dc_, x, y, w, h, sx, sy, sw, sh, d.bits(), d.info(), DIB_RGB_COLORS, rop);
    }
};

TEST_F(Dibs, ThePictureReachesTheDriverByItsSizeAndOperation)
{
    const Dib picture = true_colour();
    struct Case {
        const char* what;
        int w, h;
        DWORD rop;
        std::string expected;
    };
    // Rows 1 and 2 from the bottom of 3 are the picture's rows 0 and 1, so the source begins at
    // (1, 0), with the value 0x000001.
    const std::string source = " source=4x3/5 bottom-up from=1,0 first=0x000001 xlate=trivial";
    // The source stays 2 x 2, so the destination's extent decides between a blit and a stretch. An
    // extent of -2 is the same size but mirrored, which takes DrvStretchBlt with the rectangle
    // running from 10 to 8.
    const Case cases[] = {
        {"the same size", 2, 2, SRCCOPY,
         "DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0xCCCC" + source},
        {"the same size combined", 2, 2, SRCAND,
         "DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=none rop4=0x8888" + source},
        {"the same size with the brush", 2, 2, MERGECOPY,
         "DrvBitBlt #1 rect=10,20,12,22 clip=trivial brush=solid 0xFFFFFF rop4=0xC0C0" + source},
        {"stretched", 6, 8, SRCCOPY, "DrvStretchBlt #1 rect=10,20,16,28 clip=trivial" + source + " of=1,0,3,2 mode=1"},
        {"stretched and combined", 6, 8, SRCAND,
         "DrvStretchBltROP #1 rect=10,20,16,28 clip=trivial" + source + " of=1,0,3,2 mode=1 rop4=0x8888 brush=none"},
        {"mirrored at the same size", -2, 2, SRCCOPY,
         "DrvStretchBlt #1 rect=10,20,8,22 clip=trivial" + source + " of=1,0,3,2 mode=1"},
    };
    for (const Case& c : cases) {
        // Source rows 1 and 2 from the bottom: the picture's rows 0 and 1.
        EXPECT_EQ(blit(picture, 10, 20, c.w, c.h, 1, 1, 2, 2, c.rop), 2) << c.what;
        EXPECT_EQ(joined(drawn()), joined({c.expected})) << c.what;
    }
    const Dib top_down = true_colour(-3);
    // Source y 1 is the picture's row 1 here, so the pixel at (2, 1) is 1 * 16 + 2 = 0x12.
    EXPECT_EQ(blit(top_down, 0, 0, 1, 1, 2, 1, 1, 1), 1);
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=0,0,1,1 clip=trivial brush=none rop4=0xCCCC source=4x3/5 from=2,1 "
                      "first=0x000012 xlate=trivial"}))
        << "a top-down picture counts its rows from the top";
    // A source given right to left mirrors the destination; the stretching mode is the DC's.
    EXPECT_EQ(SetStretchBltMode(dc_, STRETCH_DELETESCANS), STRETCH_ANDSCANS);
    // From x = 4 with extent -4 the source covers columns 0 to 3. It is handed over in ascending
    // order, and the destination runs from 4 to 0 instead.
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 3, 4, 0, -4, 3, picture.bits(), picture.info(), DIB_RGB_COLORS, SRCCOPY), 3);
    EXPECT_EQ(joined(drawn()), joined({"DrvStretchBlt #1 rect=4,0,0,3 clip=trivial source=4x3/5 bottom-up from=0,0 "
                                       "first=0x000000 xlate=trivial of=0,0,4,3 mode=3"}));
}

TEST_F(Dibs, IndexedColoursComeThroughTheirTable)
{
    EXPECT_EQ(blit(indexed(false), 0, 0, 2, 2, 0, 0, 2, 2), 2);
    // Source y 1 counted from the bottom of 2 rows is the top row. Its byte 0x80 sets the first
    // pixel to index 1, red.
    EXPECT_EQ(blit(indexed(true), 0, 0, 8, 1, 0, 1, 8, 1), 1);
    EXPECT_EQ(joined(drawn()),
              joined({"DrvBitBlt #1 rect=0,0,2,2 clip=trivial brush=none rop4=0xCCCC source=2x2/3 from=0,0 "
                      "first=0x112233 xlate=table[256]",
                      "DrvBitBlt #1 rect=0,0,8,1 clip=trivial brush=none rop4=0xCCCC source=8x2/1 bottom-up from=0,0 "
                      "first=0xFF0000 xlate=table[2]"}))
        << "every index of the depth has an entry, those past the table black";
}

TEST_F(Dibs, RefusesWhatItCannotDraw)
{
    const Dib picture = true_colour();
    Dib rle = true_colour();
    // Just the header's compression field changes; sizes and bytes stay valid, so the refusal can
    // come from nothing else.
    reinterpret_cast<BITMAPINFOHEADER*>(rle.bytes.data())->biCompression = BI_RLE8;
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    // The limits are missed narrowly where possible: rows 1 + 3 = 4 of 3, and a mirrored source
    // from 3 - 4 = -1. The mirrored destination ends at 2^30 + 2^30 = 2^31, one more than a signed
    // 32-bit coordinate holds.
    const Case cases[] = {
        {"a compressed picture", [&] { return blit(rle, 0, 0, 4, 3, 0, 0, 4, 3); }, ERROR_INVALID_PARAMETER},
        {"rows past the picture", [&] { return blit(picture, 0, 0, 4, 3, 0, 1, 4, 3); }, ERROR_INVALID_PARAMETER},
        {"a negative x", [&] { return blit(picture, 0, 0, 4, 3, -1, 0, 4, 3); }, ERROR_INVALID_PARAMETER},
        {"a mirrored source past the picture", [&] { return blit(picture, 0, 0, 4, 3, 3, 0, -4, 3); },
         ERROR_INVALID_PARAMETER},
        {"no extent", [&] { return blit(picture, 0, 0, 0, 3, 0, 0, 4, 3); }, ERROR_INVALID_PARAMETER},
        // Coordinates hold 27 bits, as a shape's points do.
        {"a destination far to the left", [&] { return blit(picture, INT_MIN, 0, 4, 3, 0, 0, 4, 3); },
         ERROR_INVALID_PARAMETER},
        {"a mirror that moves the destination past 32 bits",
         [&] { return blit(picture, 1 << 30, 0, 1 << 30, 3, 4, 0, -4, 3); }, ERROR_INVALID_PARAMETER},
        {"scans far below",
         [&] {
             return SetDIBitsToDevice(dc_, 0, INT_MAX, 4, 3, 0, 0, 0, 3, picture.bits(), picture.info(),
                                      DIB_RGB_COLORS);
         },
         ERROR_INVALID_PARAMETER},
        {"palette indexes",
         [&] {
             return StretchDIBits(dc_, 0, 0, 4, 3, 0, 0, 4, 3, picture.bits(), picture.info(), DIB_PAL_COLORS, SRCCOPY);
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Clears the last error, so that a code left by an earlier case cannot satisfy the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The requests are refused before any of them reaches the driver.
    EXPECT_TRUE(drawn().empty());
    restart_with_hooks(HOOK_FILLPATH);
    // A full-size copy with valid arguments; it fails for want of a driver call, which the
    // different error code tells apart from the refusals above.
    EXPECT_EQ(blit(picture, 0, 0, 4, 3, 0, 0, 4, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED) << "without the blits or DrvCopyBits GDI cannot draw it";
}

}  // namespace
