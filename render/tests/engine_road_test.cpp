// The print road of one document through the engine binding: the engine set up for a PDEV of
// our printer, the job's header, one page with a rectangle and an image, shown and ended, the
// trailer, the teardown; the spooler host sends the job through the language monitor and the
// USB-style port, and the simulated printer decodes the page that was drawn.
#include <cstring>
#include <string>

#include "render/tests/road_fixture.h"

namespace {

using namespace render_test;

// The rectangle, in dots of the 600 dpi page, and its colour as 0x00RRGGBB.
constexpr float kLeft = 600, kTop = 600, kRight = 1800, kBottom = 1400;
constexpr std::uint32_t kRectangle = 0x2040C0;
// The image: 4 by 2 pixels of 200 dots each, its top-left corner at (600, 3000).
constexpr float kImageLeft = 600, kImageTop = 3000;
constexpr int kImagePixelDots = 200;
const std::uint32_t kImage[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x808080},
                                    {0x102030, 0xC0A080, 0x00FFFF, 0x000000}};

class EngineRoad : public RoadDocument {
protected:
    // Draws the page's two marks through the adapters.
    void draw_marks()
    {
        ASSERT_EQ(hbl_SetAxis(channel(), 1, 0, 0, 1, 0, 0), 0);
        ASSERT_EQ(hbl_SetRopMode(channel(), 1, 13), 0);
        const BYTE blue_green_red[3] = {kRectangle & 0xFF, (kRectangle >> 8) & 0xFF, kRectangle >> 16};
        ASSERT_EQ(hbl_SetSolidColor(channel(), 2, 4, blue_green_red), 0);
        ASSERT_EQ(hbl_SetDrawMode(channel(), 2), 0);
        ASSERT_EQ(hbl_DrawRectangle(channel(), kLeft, kTop, kRight, kBottom), 0) << engine_calls();

        BYTE pixels[2][4][3];
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[y][x][c] = static_cast<BYTE>(kImage[y][x] >> (8 * c));
        const ImageCommandRecord image =
            colour_image(kImageLeft, kImageTop, 1.0f / kImagePixelDots, 4, 2, sizeof pixels);
        ASSERT_EQ(hbl_SetRopMode(channel(), 2, 0xCC), 0);
        ASSERT_EQ(hbl_BeginImage(channel(), &image), 0);
        ASSERT_EQ(hbl_AddImageData(channel(), &pixels[0][0][0], 10), 0);
        ASSERT_EQ(hbl_AddImageData(channel(), &pixels[0][0][0] + 10, sizeof pixels - 10), 0) << engine_calls();
    }
};

TEST_F(EngineRoad, APageDrawnThroughTheBindingReachesThePrinter)
{
    start_job();
    draw_marks();
    end_job();
    const std::string spool = spooled();
    ASSERT_EQ(spool.rfind(kHeader + kStreamHeader, 0), 0u) << "the header block opens the job";
    EXPECT_EQ(spool.substr(spool.size() - kTrailer.size()), kTrailer);

    ASSERT_EQ(send_job(), 0) << file_bytes(state_ + "/host.out");
    ASSERT_TRUE(printer_sim::wait_streams(sim_, 1, 60000));
    for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
        ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(sim_);
    ASSERT_EQ(pages.size(), 1u);
    const printer_sim::DecodedPage& page = pages[0];
    EXPECT_EQ(page.media_name, "A4");
    ASSERT_EQ(page.colour, printer_sim::PageColour::rgb);
    EXPECT_EQ(page.x_dpi, 600);
    ASSERT_EQ(page.width, 4961);
    ASSERT_EQ(page.height, 7016);

    // The rectangle exactly, with white around it.
    for (int y = static_cast<int>(kTop); y < kBottom; y += 97)
        for (int x = static_cast<int>(kLeft); x < kRight; x += 101)
            ASSERT_EQ(pixel(page, x, y), kRectangle) << x << "," << y;
    for (const auto& [x, y] : {std::pair{599, 1000}, std::pair{1800, 1000}, std::pair{1000, 599},
                               std::pair{1000, 1400}, std::pair{3000, 5000}})
        EXPECT_EQ(pixel(page, x, y), 0xFFFFFFu) << x << "," << y;
    // The image's pixels, through the JPEG of their bands.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const int px = static_cast<int>(kImageLeft) + kImagePixelDots * x + kImagePixelDots / 2;
            const int py = static_cast<int>(kImageTop) + kImagePixelDots * y + kImagePixelDots / 2;
            EXPECT_TRUE(near(pixel(page, px, py), kImage[y][x], 12))
                << "image pixel " << x << "," << y << ": " << std::hex << pixel(page, px, py);
        }
    // Bands without the image are exact: the white below it.
    const int below = (static_cast<int>(kImageTop) + 2 * kImagePixelDots + kBandRows) / kBandRows * kBandRows + 1;
    EXPECT_EQ(pixel(page, 1000, below), 0xFFFFFFu);
}

}  // namespace
