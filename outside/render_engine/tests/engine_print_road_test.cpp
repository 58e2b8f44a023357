// The print road from the engine to the printer: the engine writes a job of two pages into a
// spooler document, the spooler host sends it through the language monitor and the USB-style
// port, and the simulated printer's decoded pages equal the engine's page pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "outside/printer_sim/pclxl_reader.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "outside/render_engine/tests/engine_fixture.h"
#include "outside/render_engine/tests/scene.h"
#include "outside/render_engine/tests/test_jpeg.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

namespace {

const std::string kHeader = "\x1b%-12345X@PJL JOB NAME=\"engine road\"\n@PJL ENTER LANGUAGE=PCLXL\n"
                            ") HP-PCL XL;2;0;TQVGL2-0.0.0\n";
const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";
const std::string kUel = "\x1b%-12345X";
using engine_testing::kBandRows;
constexpr double kLeastJpegPsnr = 35.0;

std::string bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir ? dir : ".";
}

class EnginePrintRoad : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        printer_sim::Options options;
        options.manufacturer = "QUARN";
        options.model = "QX-M470";
        // The test reads the bytes and the pages the printer got.
        options.kept_bytes = printer_sim::kKeepAll;
        options.kept_pages = printer_sim::kKeepAll;
        printer_ = printer_sim::start(options);
        ASSERT_NE(printer_, nullptr);
        printer_sim::store_ports(printer_, dir_ + "/job.prn");
        // Listed by the status monitor, so that the language monitor wraps the job.
        HKEY listed = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                  u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\QX-M470\\Status Variables", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &listed, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(listed);
    }
    void TearDown() override
    {
        printer_sim::stop(printer_);
        EngineTest::TearDown();
    }

    int send_job()
    {
        const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " " + bin_dir() + "/spooler_host --job 'Colour Laser' " +
                                    std::to_string(job_id_) + " > " + dir_ + "/host.out 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    printer_sim::Printer* printer_ = nullptr;
};

// Compares a decoded page with the engine's picture of it: bands without images exactly,
// the JPEG bands by their peak signal-to-noise ratio.
void expect_page_matches(const printer_sim::DecodedPage& page, const Picture& picture)
{
    const engine_testing::PageMatch match =
        engine_testing::compare_page(page, picture, {{kSceneImageTop, kSceneImageBottom}});
    ASSERT_TRUE(match.same_size) << page.width << " x " << page.height;
    EXPECT_EQ(match.exact_mismatches, 0) << match.first_mismatch;
    ASSERT_GT(match.jpeg_values, 0u);
    EXPECT_GE(match.jpeg_psnr, kLeastJpegPsnr);
}

// The scene's colours on the decoded page: exact outside the JPEG bands, close inside.
void expect_scene_colours(const printer_sim::DecodedPage& page, bool gray)
{
    const int components = page.colour == printer_sim::PageColour::rgb ? 3 : 1;
    for (const SceneSample& sample : scene_samples(gray)) {
        const std::uint8_t* got =
            &page.pixels[(static_cast<std::size_t>(sample.y) * page.width + sample.x) * components];
        const int band = sample.y / kBandRows * kBandRows;
        const int tolerance = band + kBandRows > kSceneImageTop && band < kSceneImageBottom ? 12 : 0;
        for (int c = 0; c < components; ++c) {
            const int expected = components == 3 ? (sample.colour >> (16 - 8 * c)) & 0xFF : sample.colour & 0xFF;
            EXPECT_NEAR(got[c], expected, tolerance) << sample.what << " at " << sample.x << "," << sample.y;
        }
    }
}

}  // namespace

TEST_F(EnginePrintRoad, ThePrintersDecodedPagesAreTheEnginesPagePictures)
{
    const std::string spool = scene_job(600, kHeader, kTrailer);
    ASSERT_EQ(spool.rfind(kHeader, 0), 0u);

    ASSERT_EQ(send_job(), 0) << file_bytes(dir_ + "/host.out");
    ASSERT_TRUE(printer_sim::wait_streams(printer_, 1, 60000));
    const std::optional<spooler::JobRecord> sent = spooler::store_find_job(u"Colour Laser", job_id_);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status & JOB_STATUS_PRINTED, JOB_STATUS_PRINTED);
    // The printer got the engine's bytes whole inside the monitor's PJL, which stands in for
    // the job's own first universal exit.
    EXPECT_NE(printer_sim::received(printer_).find(spool.substr(kUel.size())), std::string::npos);

    for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(printer_))
        ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer_);
    ASSERT_EQ(pages.size(), 2u);
    const printer_sim::DecodedPage& a4 = pages[0];
    EXPECT_EQ(a4.media_name, "A4");
    EXPECT_EQ(a4.colour, printer_sim::PageColour::rgb);
    EXPECT_EQ(a4.x_dpi, 600);
    EXPECT_EQ(a4.y_dpi, 600);
    EXPECT_EQ(a4.orientation, printer_sim::PageOrientation::portrait);
    EXPECT_EQ(a4.sides, printer_sim::PageSides::simplex);
    expect_page_matches(a4, picture(1));
    expect_scene_colours(a4, false);

    const printer_sim::DecodedPage& letter = pages[1];
    EXPECT_EQ(letter.media_name, "Letter");
    EXPECT_EQ(letter.colour, printer_sim::PageColour::gray);
    expect_page_matches(letter, picture(2));
    expect_scene_colours(letter, true);
}

namespace {

// A page the brush fills edge to edge, and the colour every decoded pixel must have.
struct SolidPage {
    const char* what;
    bool gray;
    WORD kind;       // of the brush's colour: 4 a triplet in the module's order, 3 a gray ink
    BYTE colour[3];  // blue, green, red, or the ink
    std::uint32_t shown;
};

}  // namespace

// The bands of solid colours have no runs of three bytes; each band still reaches the
// printer whole.
TEST_F(EnginePrintRoad, PagesFilledEdgeToEdgeWithASolidBrushDecodeToTheirColour)
{
    const SolidPage solids[] = {
        {"red", false, 4, {0, 0, 255}, 0xFF0000},
        {"green", false, 4, {0, 160, 0}, 0x00A000},
        {"blue", false, 4, {200, 0, 0}, 0x0000C8},
        {"three different components", false, 4, {30, 20, 10}, 0x0A141E},
        {"gray", false, 4, {128, 128, 128}, 0x808080},
        {"gray ink on a gray page", true, 3, {0x60}, 0x9F9F9F},
    };
    constexpr WORD kResolution = 300;
    ASSERT_NE(initialise(kResolution), nullptr);
    start_job(kHeader);
    for (const SolidPage& solid : solids) {
        ASSERT_EQ(solid_page(a4_page(kResolution, solid.gray), solid.kind, solid.colour), 0) << solid.what << calls();
        show_and_end_page();
    }
    end_job(kTrailer);
    ASSERT_EQ(send_job(), 0) << file_bytes(dir_ + "/host.out");
    ASSERT_TRUE(printer_sim::wait_streams(printer_, 1, 60000));
    for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(printer_))
        ADD_FAILURE() << "decoding fault " << printer_sim::pclxl_error_name(error.code) << " on the "
                      << solids[error.page - 1].what << " page";
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer_);
    ASSERT_EQ(pages.size(), std::size(solids));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const printer_sim::DecodedPage& page = pages[i];
        const int components = page.colour == printer_sim::PageColour::rgb ? 3 : 1;
        ASSERT_EQ(page.colour, solids[i].gray ? printer_sim::PageColour::gray : printer_sim::PageColour::rgb);
        std::size_t wrong = 0;
        for (std::size_t at = 0; at < page.pixels.size(); ++at) {
            const int c = static_cast<int>(at % components);
            const int want = components == 3 ? (solids[i].shown >> (16 - 8 * c)) & 0xFF : solids[i].shown & 0xFF;
            if (page.pixels[at] != want && wrong++ < 3)
                ADD_FAILURE() << solids[i].what << ": byte " << at << " is " << int(page.pixels[at]) << " for "
                              << want;
        }
        EXPECT_EQ(wrong, 0u) << solids[i].what;
    }
}

// An application's JPEG is red, green, blue; the decoded page shows it in its colours.
TEST_F(EnginePrintRoad, AJpegImageOfTheApplicationPrintsInItsOwnColours)
{
    constexpr int kSide = 64;
    std::vector<BYTE> red_dominant(kSide * kSide * 3);
    for (std::size_t i = 0; i < red_dominant.size(); i += 3) {
        red_dominant[i] = 230;
        red_dominant[i + 1] = 40;
        red_dominant[i + 2] = 20;
    }
    const std::vector<BYTE> jpeg = jpeg_of(red_dominant.data(), kSide, kSide, 3);
    constexpr WORD kResolution = 300;
    ASSERT_NE(initialise(kResolution), nullptr);
    start_job(kHeader);
    ASSERT_EQ(start_page(a4_page(kResolution, false)), 0);
    // At (200, 300), twice its size.
    ASSERT_EQ(hb.DrawImage(engine_, 200, 300, 0.5f, 0, 0, 0.5f, 0, 0, kSide, kSide, 0, 0, 0, 1, 5, 0, 0, 0, nullptr,
                           1, 8, 4, static_cast<DWORD>(jpeg.size()), nullptr, jpeg.data(), 0),
              0)
        << calls();
    show_and_end_page();
    end_job(kTrailer);
    ASSERT_EQ(send_job(), 0) << file_bytes(dir_ + "/host.out");
    ASSERT_TRUE(printer_sim::wait_streams(printer_, 1, 60000));
    EXPECT_TRUE(printer_sim::page_errors(printer_).empty());
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer_);
    ASSERT_EQ(pages.size(), 1u);
    const printer_sim::DecodedPage& page = pages[0];
    for (const auto& [x, y] : {std::pair{210, 310}, std::pair{264, 364}, std::pair{320, 420}}) {
        const std::uint8_t* got = &page.pixels[(static_cast<std::size_t>(y) * page.width + x) * 3];
        EXPECT_NEAR(got[0], 230, 8) << "red at " << x << "," << y;
        EXPECT_NEAR(got[1], 40, 8) << "green at " << x << "," << y;
        EXPECT_NEAR(got[2], 20, 8) << "blue at " << x << "," << y;
    }
    const std::uint8_t* outside = &page.pixels[(static_cast<std::size_t>(300) * page.width + 340) * 3];
    EXPECT_EQ(std::vector<int>(outside, outside + 3), (std::vector<int>{255, 255, 255}));
}
