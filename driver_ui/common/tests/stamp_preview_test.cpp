// The stamp preview's palette, font scale, frame boxes and bitmap placement.
#include <gtest/gtest.h>

#include <cmath>

#include "driver_ui/common/stamp_geometry.h"
#include "driver_ui/common/stamp_palette.h"

// Checks the arithmetic behind the stamp preview, from palette entries and font height to frame
// box and bitmap position. Results are whole pixels or colour bytes, so the expected numbers pin
// down the rounding as well as the formulas. The bitmap test follows the order of use: a
// millimetre-per-pixel factor gives the drawn size, and page and image sizes then give an origin
// or a tile count.
TEST(StampPalette, AddsLightTintsAndTurnsEveryEntryGreyForAGreyPreview)
{
    // A tint lies halfway to 255 with the half rounded up: (0 + 255) / 2 = 127.5 gives 128, and
    // (128 + 255) / 2 = 191.5 gives 192.
    EXPECT_EQ(StampTint(0), 128);
    EXPECT_EQ(StampTint(128), 192);
    EXPECT_EQ(StampTint(255), 255);
    const COLORREF samples[7] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0),
                                 RGB(255, 255, 255), RGB(10, 20, 30), RGB(128, 128, 128)};
    PALETTEENTRY colour[16], grey[16];
    BuildStampPalette(samples, RGB(0, 128, 255), false, colour);
    BuildStampPalette(samples, RGB(0, 128, 255), true, grey);
    EXPECT_EQ(colour[0].peRed, 255);
    // Entries 0 to 6 are the samples and entry 7 the separate colour. Entries 8 to 15 are the
    // tints of 0 to 7 in the same order, so entry 15 has green 192.
    EXPECT_EQ(colour[7].peGreen, 128);
    EXPECT_EQ(colour[7].peBlue, 255);
    EXPECT_EQ(colour[8].peRed, 255);
    EXPECT_EQ(colour[8].peGreen, 128);
    EXPECT_EQ(colour[15].peGreen, 192);
    EXPECT_EQ(grey[0].peRed, 84);
    EXPECT_EQ(grey[1].peBlue, 85);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(colour[i].peFlags, kPaletteNoCollapse) << i;
        EXPECT_EQ(grey[i].peRed, grey[i].peGreen) << i;
        EXPECT_EQ(grey[i].peGreen, grey[i].peBlue) << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_GE(grey[8 + i].peRed, grey[i].peRed) << "tints stay lighter, " << i;

    EXPECT_EQ(GetStampPreviewMode(0, 0), STAMP_PREVIEW_NONE);
    EXPECT_EQ(GetStampPreviewMode(2, 0), STAMP_PREVIEW_COLOR);
    EXPECT_EQ(GetStampPreviewMode(2, 1), STAMP_PREVIEW_GREY);
    EXPECT_EQ(GetStampPreviewMode(1, 0), STAMP_PREVIEW_GREY);
}

TEST(StampFont, ScalesToThePreviewWithAMinimumHeightAndAnyResolution)
{
    struct Case {
        LONG quality, size, height, pen;
    };
    // Resolutions of 300 and 600 give the same height, and 0 or less counts as 600. Size 720 gives
    // 133 where 72 gives 13, so the fraction is dropped after scaling. Size 12 would come to about
    // 2 and is raised to the minimum of 4.
    const Case cases[] = {
        {600, 72, -13, 1}, {600, 12, -4, 1}, {0, 72, -13, 1}, {-3, 72, -13, 1}, {300, 72, -13, 1}, {600, 720, -133, 7},
    };
    for (const Case& c : cases) {
        LOGFONTW font{};
        font.lfCharSet = 7;
        LONG pen = 0;
        ScaleStampFont(StampFontSettings{c.quality, c.size, 0, 450, 700, 1}, &font, &pen);
        EXPECT_EQ(font.lfHeight, c.height) << c.quality << " " << c.size;
        EXPECT_EQ(pen, c.pen) << c.quality << " " << c.size;
        EXPECT_EQ(font.lfEscapement, 450);
        // GDI's compatible graphics mode expects orientation and escapement to be equal, so one
        // angle, in tenths of a degree, fills both.
        EXPECT_EQ(font.lfOrientation, 450);
        EXPECT_EQ(font.lfWeight, 700);
        EXPECT_EQ(font.lfItalic, 1);
        EXPECT_EQ(font.lfCharSet, 7);  // fields the settings do not name stay
    }
    EXPECT_EQ(StampPreviewResolution(0), 600);
    EXPECT_EQ(StampPreviewResolution(1200), 1200);
}

TEST(StampFrame, SizesTheBoxByFrameStyleAndCentresTheText)
{
    StampBox box;
    ASSERT_EQ(ComputeStampBox(STAMP_FRAME_NONE, 40, 10, false, 2, &box), 1);
    EXPECT_EQ(box.width, 40);
    EXPECT_EQ(box.height, 10);
    EXPECT_EQ(box.text_x, 0);
    ASSERT_EQ(ComputeStampBox(STAMP_FRAME_RECTANGLE, 40, 10, false, 2, &box), 1);
    EXPECT_EQ(box.width, 50);   // 40 * 1.2 + 2
    EXPECT_EQ(box.height, 14);  // 10 * 1.2 + 2
    // The text is centred in the box: (50 - 40) / 2 = 5 across and (14 - 10) / 2 = 2 down.
    EXPECT_EQ(box.text_x, 5);
    EXPECT_EQ(box.text_y, 2);
    ASSERT_EQ(ComputeStampBox(STAMP_FRAME_CIRCLE, 30, 40, false, 1, &box), 1);
    EXPECT_EQ(box.width, 52);  // sqrt(900 + 1600) + 2
    EXPECT_EQ(box.height, 52);
    EXPECT_EQ(box.text_x, 11);
    EXPECT_EQ(box.text_y, 6);
    ASSERT_EQ(ComputeStampBox(STAMP_FRAME_NONE, 40, 10, true, 1, &box), 1);
    // The exact sum is 42.68, and the fraction is dropped.
    EXPECT_EQ(box.width, 42);  // 40 + 10 * 0.2679492
    EXPECT_EQ(ComputeStampBox(3, 40, 10, false, 1, &box), 0);
}

TEST(StampBitmap, SizesPlacesAndTilesTheImage)
{
    // 378 x 189 pixels at 3780 ppm is 100 x 50 mm; at 100 % on a 110-pixel portrait picture
    // (210 / 110 mm a pixel) that is 52 x 26 preview pixels.
    BITMAPINFOHEADER h{40, 378, -189, 1, 24, BI_RGB, 0, 3780, 3780, 0, 0};
    const double mm = StampBitmapMmPerPixel(true, 110);
    SIZE drawn;
    ASSERT_EQ(StampBitmapSize(h, 1000, mm, &drawn), 1);
    // 100 mm / (210 / 110) is 52.4 pixels and 50 mm is 26.2. The scale counts in thousandths, so
    // 1000 is full size, and the negative height of a top-down bitmap counts by its magnitude.
    EXPECT_EQ(drawn.cx, 52);
    EXPECT_EQ(drawn.cy, 26);
    // No resolution counts as 3780 pixels a metre.
    h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
    SIZE unresolved;
    ASSERT_EQ(StampBitmapSize(h, 1000, mm, &unresolved), 1);
    EXPECT_EQ(unresolved.cx, drawn.cx);
    EXPECT_EQ(unresolved.cy, drawn.cy);
    // A scale that leaves nothing draws nothing.
    EXPECT_EQ(StampBitmapSize(h, 1, mm, &drawn), 0);
    EXPECT_EQ(StampBitmapSize(h, 0, mm, &drawn), 0);

    const SIZE page{106, 151}, image{20, 30};
    struct Case {
        WORD position;
        LONG x, y;
    };
    // The high byte places x and the low byte y, with 1 for the near edge, 2 for the middle and 3
    // for the far edge. The far edge keeps two pixels free: 106 - 20 - 2 = 84, and the middle is
    // half of that, 42. One byte out of range sends both coordinates to 0, as 0x0204 shows.
    const Case places[] = {
        {0x0101, 0, 0}, {0x0202, 42, 59}, {0x0303, 84, 119}, {0x0103, 0, 119}, {0x0301, 84, 0}, {0, 0, 0},
        {0x0404, 0, 0}, {0x0204, 0, 0},
    };
    for (const Case& c : places) {
        const POINT at = StampBitmapOrigin(c.position, page, image);
        EXPECT_EQ(at.x, c.x) << std::hex << c.position;
        EXPECT_EQ(at.y, c.y) << std::hex << c.position;
    }
    LONG columns, rows;
    ASSERT_EQ(StampBitmapTiles(page, image, &columns, &rows), 1);
    EXPECT_EQ(columns, 6);  // 0, 20, ..., 100: the last starts inside the page
    EXPECT_EQ(rows, 6);     // 0, 30, ..., 150
    ASSERT_EQ(StampBitmapTiles(SIZE{100, 90}, image, &columns, &rows), 1);
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(rows, 3);
    // A zero image width has no tile count, so the call fails and clears the count.
    EXPECT_EQ(StampBitmapTiles(page, SIZE{0, 30}, &columns, &rows), 0);
    EXPECT_EQ(columns, 0);
}
