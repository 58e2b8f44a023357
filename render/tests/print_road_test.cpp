// The whole print road of a document: an application prints four pages through GDI on our
// printer (text in several faces, sizes, colours and styles; shapes under clips; a photo in
// strips with its caption; a landscape page after a reset), the rendering module and the engine
// write the spool job, the spooler host sends it through the language monitor and the USB-style
// port, and the simulated printer decodes it. Its pages are the engine's page pictures and match
// cairo pictures of the same drawing with the same faces. A real PCL XL interpreter reads the
// same spool job as the printer did.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "render/testing/pclxl_interpreter.h"
#include "render/testing/road_document.h"
#include "render/tests/page_compare.h"
#include "render/tests/print_road_fixture.h"

namespace {

using namespace render_test;

constexpr double kLeastPsnr = 35.0;
// The share of a page's pixels that may be off from the reference, and of a line of text's box:
// a line missing, moved or set in another face is off by far more.
constexpr double kPageShareOff = 0.005;
constexpr double kTextShareOff = 0.03;

// Where a line starting with `start` first occurs in the lines from `from` on; lines.size()
// when none does.
std::size_t find_line(const std::vector<std::string>& lines, const std::string& start, std::size_t from)
{
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0)
            return i;
    return lines.size();
}

// The pictures' rows on the page: the bands the engine codes as JPEG.
std::vector<std::pair<int, int>> picture_rows(const render_testing::RoadPage& drawn, const ReferenceView& view)
{
    std::vector<std::pair<int, int>> rows;
    for (const RECT& r : drawn.areas.pictures) {
        const RECT on_page = view.page_rect(r);
        rows.emplace_back(on_page.top, on_page.bottom);
    }
    return rows;
}

TEST_F(PrintRoad, FourPagesReachThePrinterAsTheEngineDrewThemAndMatchTheirReference)
{
    const DEVMODEW portrait = render_testing::road_devmode(DMORIENT_PORTRAIT),
                   landscape = render_testing::road_devmode(DMORIENT_LANDSCAPE);
    dc_ = CreateDCW(u"WINSPOOL", kRoadQueue, nullptr, &portrait);
    ASSERT_NE(dc_, nullptr) << GetLastError();
    std::vector<render_testing::RoadPage> drawn;
    std::string failed;
    const int job = render_testing::road_print_document(dc_, &landscape, u"Print road", &drawn, &failed);
    ASSERT_GT(job, 0) << failed << ", error " << GetLastError();
    EXPECT_EQ(failed, "") << "every drawing call is taken";
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(render_testing::kRoadPages));
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);

    // The monitor's header, our job header's lines, the language, the stream, our end of job and
    // the monitor's trailer, in that order.
    const std::vector<std::string> lines = printer_sim::pjl_commands(sim_);
    const std::size_t status = find_line(lines, "@PJL USTATUS DEVICE=ON", 0);
    const std::size_t job_line = find_line(lines, "@PJL JOB NAME=", find_line(lines, "@PJL INFO STATUS", status));
    ASSERT_LT(job_line, lines.size()) << "the monitor's header";
    const std::size_t ours = find_line(lines, "@PJL COMMENT DNAME=Print road", job_line);
    EXPECT_LT(ours, lines.size()) << "our header's lines after the monitor's";
    EXPECT_LT(find_line(lines, "@PJL SET RESOLUTION=600", ours), lines.size());
    EXPECT_LT(find_line(lines, "@PJL SET JOBNAME=Print road", ours), lines.size());
    const std::size_t language = find_line(lines, "@PJL ENTER LANGUAGE=PCLXL", ours);
    ASSERT_LT(language, lines.size());
    const std::string received = printer_sim::received(sim_);
    const std::size_t stream = received.find(") HP-PCL XL;2;0;");
    const std::size_t end = received.find("\x1b%-12345X@EOJO");
    ASSERT_NE(stream, std::string::npos) << "the stream";
    EXPECT_LT(received.find("@PJL ENTER LANGUAGE=PCLXL"), stream);
    ASSERT_NE(end, std::string::npos) << "our end of job";
    EXPECT_LT(stream, end);
    EXPECT_LT(find_line(lines, "@PJL EOJ NAME=", language), lines.size()) << "the monitor's trailer";

    ASSERT_EQ(pages.size(), static_cast<std::size_t>(render_testing::kRoadPages));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const printer_sim::DecodedPage& page = pages[i];
        const render_testing::RoadPage& want = drawn[i];
        EXPECT_EQ(page.media_name, "A4");
        // The landscape page is turned onto the paper as it is fed, its top to the left.
        const bool turned = static_cast<int>(i) == render_testing::kRoadLandscapePage;
        EXPECT_EQ(page.orientation, printer_sim::PageOrientation::portrait);
        ASSERT_EQ(page.colour, printer_sim::PageColour::rgb);
        // The page is the paper rounded to whole dots, GetDeviceCaps' size of it truncated.
        ASSERT_NEAR(page.width, turned ? want.picture->height() : want.picture->width(), 1);
        ASSERT_NEAR(page.height, turned ? want.picture->width() : want.picture->height(), 1);
        const ReferenceView view{*want.picture, turned};

        engine_testing::Picture engine;
        ASSERT_TRUE(engine_page(static_cast<int>(i) + 1, &engine));
        const engine_testing::PageMatch match = engine_testing::compare_page(page, engine, picture_rows(want, view));
        ASSERT_TRUE(match.same_size);
        EXPECT_EQ(match.exact_mismatches, 0) << "the bands without pictures, first " << match.first_mismatch;
        EXPECT_GE(match.jpeg_psnr, kLeastPsnr) << "the bands of pictures";

        std::vector<RECT> skipped = want.areas.pictures;
        skipped.insert(skipped.end(), want.areas.hatched.begin(), want.areas.hatched.end());
        EXPECT_LE(share_off(page, view, skipped), kPageShareOff);
        for (const RECT& picture : want.areas.pictures)
            EXPECT_GE(psnr(page, view, picture), kLeastPsnr) << "a picture against its reference";
        for (std::size_t line = 0; line < want.areas.text.size(); ++line)
            EXPECT_LE(share_off(page, view, {}, &want.areas.text[line]), kTextShareOff)
                << "line " << line + 1 << " of text";
    }
}

// The road document as the demo prints it, on our printer with its user-interface module, its
// spool job read by the interpreter: every page without an error, and each the page the
// simulated printer decoded from the same bytes.
TEST_F(DocumentRoad, ARealInterpreterReadsEveryPageOfTheRoadDocumentAsThePrinterDid)
{
    if (render_testing::interpreter_program().empty())
        GTEST_SKIP() << "no PCL XL interpreter: none among the shared tools beside the source tree and "
                        "PCLXL_INTERPRETER unset";
    const DEVMODEW portrait = render_testing::road_devmode(DMORIENT_PORTRAIT),
                   landscape = render_testing::road_devmode(DMORIENT_LANDSCAPE);
    dc_ = CreateDCW(u"WINSPOOL", kRoadQueue, nullptr, &portrait);
    ASSERT_NE(dc_, nullptr) << GetLastError();
    std::string failed;
    const int job = render_testing::road_print_document(dc_, &landscape, u"Interpreted road", nullptr, &failed);
    ASSERT_GT(job, 0) << failed << ", error " << GetLastError();
    const std::string spool = state_ + "/road.prn";
    std::filesystem::copy_file(spooler::store_spool_file(static_cast<DWORD>(job)), spool);
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(render_testing::kRoadPages));
    int lossy_pages = 0;
    for (const printer_sim::DecodedPage& page : pages)
        lossy_pages += page.lossy_rows.empty() ? 0 : 1;
    EXPECT_GE(lossy_pages, 2) << "the photo's bands are JPEG on the pages that show it";

    const render_testing::JobReading reading =
        render_testing::read_job_with_interpreter(spool, 600, pages, state_);
    EXPECT_TRUE(reading.agreed) << reading.summary;
    for (const std::string& fault : reading.faults)
        ADD_FAILURE() << fault;
}

}  // namespace
