// The whole print road from an application: a test application draws two pages through GDI on
// a printer DC of our printer, the rendering module turns them into the engine's job, the
// spooler host sends it through the language monitor to the simulated printer, and the pages it
// decodes are compared with a cairo picture drawn from the same coordinates.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/printer/printing.h"
#include "render/setting_ids.h"
#include "render/testing/road_parts.h"
#include "render/tests/road_fixture.h"

namespace {

using namespace render_test;

class GdiRoad : public RoadDocument {
protected:
    void SetUp() override
    {
        RoadDocument::SetUp();
        if (HasFatalFailure())
            return;
        end_document();  // the application's document is the one printed
        // Automatic colour composes recorded sheet sides, which this module does not yet do.
        set(FUNC_COLOR_MODE, 2);
        devmode_.assign(pdev_->settings_image, pdev_->settings_image + kDevmodeBufferSize);
        devmode_.resize(kDcDevmodeBytes, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode_.data());
        dm->dmDriverExtra = static_cast<WORD>(kDcDevmodeBytes - dm->dmSize);
        DcDevmodeTrailer trailer{};
        trailer.trailerSize = sizeof trailer;
        std::memcpy(devmode_.data() + kDevmodeBufferSize, &trailer, sizeof trailer);
    }
    HDC create_dc() { return CreateDCW(u"WINSPOOL", kQueue, nullptr, reinterpret_cast<DEVMODEW*>(devmode_.data())); }

    std::vector<BYTE> devmode_;
};


// The printable area's corner on the paper, in dots.
constexpr int kOffset = 99;
constexpr int kPaperWidth = 4961, kPaperHeight = 7016;

TEST_F(GdiRoad, TwoPagesOfShapesAndPicturesMatchTheirReference)
{
    HDC dc = create_dc();
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW info{sizeof(DOCINFOW), u"shapes and pictures", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0) << GetLastError();
    render_testing::PaperPicture shapes(kPaperWidth, kPaperHeight, kOffset, kOffset),
        pictures(kPaperWidth, kPaperHeight, kOffset, kOffset);
    render_testing::Calls calls;
    RECT hatched{};
    std::vector<RECT> pictured;
    ASSERT_GT(StartPage(dc), 0);
    render_testing::draw_shapes(dc, shapes.cr(), calls, &hatched);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    render_testing::draw_pictures(dc, pictures.cr(), calls, &pictured);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(calls.failed, "");
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    job_ = static_cast<DWORD>(job);

    std::vector<printer_sim::DecodedPage> pages;
    print_job(&pages);
    ASSERT_EQ(pages.size(), 2u);
    for (const printer_sim::DecodedPage& page : pages) {
        ASSERT_EQ(page.colour, printer_sim::PageColour::rgb);
        ASSERT_EQ(page.width, kPaperWidth);
        ASSERT_EQ(page.height, kPaperHeight);
    }
    EXPECT_EQ(pixel(pages[0], 700 + kOffset, 500 + kOffset), 0xFF0000u) << "red shows red";
    // The star's middle is filled only under the winding rule.
    EXPECT_EQ(pixel(pages[0], 3400 + kOffset, 600 + kOffset), 0xFF8C00u);
    EXPECT_LE(share_off(pages[0], view_of(shapes), {hatched}), 0.005);
    EXPECT_LE(share_off(pages[1], view_of(pictures), pictured), 0.005);
    for (const RECT& picture : pictured)
        EXPECT_GE(psnr(pages[1], view_of(pictures), picture), 35.0);
    // The hatch: lines of its colour over the page's white.
    int hatch = 0, white = 0;
    for (int y = hatched.top; y < hatched.bottom - 1; ++y)
        for (int x = hatched.left; x < hatched.right - 1; ++x) {
            const std::uint32_t p = pixel(pages[0], x + kOffset, y + kOffset);
            hatch += p == 0x0000C8u;
            white += p == 0xFFFFFFu;
        }
    const int area = (hatched.right - 1 - hatched.left) * (hatched.bottom - 1 - hatched.top);
    EXPECT_GT(hatch, area / 20);
    EXPECT_GT(white, area / 2);
    EXPECT_EQ(hatch + white, area);
}

}  // namespace
