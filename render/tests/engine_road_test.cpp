// The print road of one document through the engine binding: the engine set up for a PDEV of
// our printer, the job's header, one page with a rectangle and an image, shown and ended, the
// trailer, the teardown; the spooler host sends the job through the language monitor and the
// USB-style port, and the simulated printer decodes the page that was drawn. Then a job whose
// plan, paper, tray, page start, header and trailer are the job composition's own.
#include <cstring>
#include <string>

#include "driver_core/model/model_flags.h"
#include "render/compose/imposition.h"
#include "render/compose/job_blocks.h"
#include "render/compose/job_info_comment.h"
#include "render/compose/job_plan.h"
#include "render/compose/job_versions.h"
#include "render/compose/page_start.h"
#include "render/compose/paper_decisions.h"
#include "render/device/graphics_state.h"
#include "render/frontend/paper_frames.h"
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

    std::vector<printer_sim::DecodedPage> pages;
    print_job(&pages);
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

// One blank A4 page as the job composition frames it: the plan and the paper, tray and placement
// decisions of a default document, the engine job started with the header built from our model
// data, the page started from its records, shown and ended, the trailer, the end of the job.
TEST_F(EngineRoad, ABlankPageBetweenTheHeaderAndTrailerOfTheJobComposition)
{
    ASSERT_EQ(pf_ResolveFrames(pdev_), 1);
    JobPlan& plan = pdev_->job.plan;
    SheetPlacement& placement = pdev_->job.placement;
    DWORD flags[3] = {};
    ASSERT_EQ(ddd_GetModelFlags(pdev_->model, flags), 1);
    const void* image = pdev_->settings_image;
    ASSERT_EQ(job_BuildPlan(&plan, job_ProtocolVersion(image, pdev_->settings_block), image, pdev_->settings_block,
                            flags),
              0);
    placement.x_resolution = placement.y_resolution = 600;
    DWORD landscape = 0;
    ASSERT_EQ(job_ComputePaperGeometry(pdev_, image, &placement.document_paper, &landscape,
                                       &pdev_->job.state.custom_paper),
              0);
    ASSERT_EQ(job_ComputeOutputPaper(pdev_, image, &placement.output_paper), 0);
    ASSERT_EQ(job_SelectInputTray(pdev_, image, &placement.input_tray), 0);
    ASSERT_EQ(job_BuildPlacement(&placement, &plan, image, flags), 0);
    std::memcpy(pdev_->job.job_image, image, sizeof pdev_->job.job_image);

    ASSERT_EQ(hbl_Setup(pdev_), 0) << engine_calls();
    pdev_->objects.graphics_state = gs_Create(pdev_, 0);
    ASSERT_NE(pdev_->objects.graphics_state, nullptr);
    ASSERT_EQ(jic_Reset(pdev_), 0);
    JobState& state = pdev_->job.state;
    state.flags = JOB_DOCUMENT_OPEN | JOB_STARTED;
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    ASSERT_EQ(job_BuildJobBlock(pdev_, JOB_BLOCK_HEADER, 0), 0) << engine_calls();

    state.flags |= JOB_SHEET_BEGUN;
    state.page_start_kind = 2;
    BYTE media = 0, kind = 0;
    float custom[2] = {};
    ASSERT_EQ(job_TrayMediaByte(pdev_, placement.input_tray, &media), 0) << placement.input_tray;
    ASSERT_EQ(job_PaperKind(pdev_, &placement.output_paper, &kind, custom), 0);
    ASSERT_EQ(job_StartPage(pdev_, 1, media, kind, custom), 0) << engine_calls();
    Transform axis{};
    ASSERT_EQ(job_PageTransform(pdev_, &axis), 0);
    ASSERT_EQ(job_SetAxis(pdev_, &axis), 0);
    ASSERT_EQ(job_DeviceShowPage(pdev_), 0) << engine_calls();
    ASSERT_EQ(job_DeviceEndPage(pdev_), 0);
    state.pages_sent = state.sheet_sides = state.physical_sheets = 1;
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    ASSERT_EQ(job_BuildJobBlock(pdev_, JOB_BLOCK_TRAILER, 0), 0) << engine_calls();
    ASSERT_EQ(job_DeviceEndJob(pdev_), 0);
    gs_Destroy(pdev_->objects.graphics_state);
    pdev_->objects.graphics_state = nullptr;
    jic_Destroy(pdev_);
    EXPECT_EQ(hbl_Teardown(channel()), 0);
    EXPECT_EQ(channel()->allocations, 0);
    ASSERT_EQ(job_CloseChannel(pdev_, 1), 0);
    ASSERT_TRUE(EndDocPrinter(printer_));

    ASSERT_EQ(send_job(), 0) << file_bytes(state_ + "/host.out");
    ASSERT_TRUE(printer_sim::wait_streams(sim_, 1, 60000));
    const std::string got = printer_sim::received(sim_);
    const std::size_t ours = got.find("@PJL SET RESOLUTION=600\n");
    const std::size_t language = got.find("@PJL ENTER LANGUAGE=PCLXL\n");
    const std::size_t stream = got.find(") HP-PCL XL;2;0;TQVGL2-0.0.0\n");
    const std::size_t end = got.find(kUel + "@EOJO\n");
    ASSERT_NE(ours, std::string::npos) << got.substr(0, 600);
    EXPECT_LT(ours, language) << "our lines, then the language";
    EXPECT_EQ(stream, language + 26) << "the stream follows the language line";
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(stream, end);
    for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
        ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(sim_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].media_name, "A4");
    ASSERT_EQ(pages[0].width, 4961);
    ASSERT_EQ(pages[0].height, 7016);
    const std::size_t components = pages[0].colour == printer_sim::PageColour::rgb ? 3 : 1;
    ASSERT_EQ(pages[0].pixels.size(), std::size_t{4961} * 7016 * components);
    for (std::size_t i = 0; i < pages[0].pixels.size(); i += 997)
        ASSERT_EQ(pages[0].pixels[i], 0xFF) << "a blank page, at byte " << i;
}

}  // namespace
