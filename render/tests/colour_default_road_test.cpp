// Our printer made a model whose default colour mode is automatic, in each way a model can say
// so: its colour setting names no default option (the setting keeps 0), its default option is
// the automatic one, or its configuration file sets automatic colour as the default. The DEVMODE
// an application gets from the user-interface module differs from our printer's only in the
// colour mode, and a document prints on it through GDI, each page in the colour it needs.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "render/setting_ids.h"
#include "render/tests/document_road_fixture.h"
#include "render/tests/model_variant.h"

namespace {

using namespace render_test;
namespace fs = std::filesystem;

constexpr LONG kColourModeAutomatic = 0;
constexpr std::size_t kSpoolerDevmodeBytes = 1576;
constexpr char kModelSection[] = "[QX_M470_Colour_Laser]";

enum class AutomaticBy { no_default_option, default_option, configuration };

struct AutomaticCase {
    const char* name;
    AutomaticBy by;
};

void PrintTo(const AutomaticCase& c, std::ostream* out)
{
    *out << c.name;
}

// The 1-based position in the colour setting's option list of its automatic option.
int automatic_position(const json& model, const json& setting)
{
    int position = 1;
    for (const json& id : setting["items"]) {
        for (const json& option : model["records"]["14"])
            if (option["id"] == id && option["value"]["value"] == kColourModeAutomatic)
                return position;
        ++position;
    }
    return 0;
}

// The colour setting's default position made `position`, or the automatic option's when -1.
void set_colour_default(json& model, int position)
{
    for (json& setting : model["records"]["4"])
        if (setting["id"] == FUNC_COLOR_MODE)
            setting["default"] = position < 0 ? automatic_position(model, setting) : position;
}

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The byte offsets where two DEVMODEs differ, for the failure message.
std::string differences(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    std::string out;
    for (std::size_t i = 0; i < kSpoolerDevmodeBytes; ++i)
        if (a[i] != b[i])
            out += " " + std::to_string(i);
    return out;
}

class AutomaticColourDefault : public DocumentRoad, public ::testing::WithParamInterface<AutomaticCase> {
protected:
    // Our printer's driver from a directory of the test's own, so that its configuration file
    // may be changed: the modules copied (a module's directory is where it was loaded from),
    // the configuration file a copy, everything else of the build linked.
    void SetUp() override
    {
        start_printer(road_bin_file("dorvkziu.so"));
        if (HasFatalFailure())
            return;
        driver_ = fs::path(state_) / "driver";
        fs::create_directories(driver_);
        for (const fs::directory_entry& entry : fs::directory_iterator(RENDER_BIN_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "dorvkziu.so" || name == "dorvkzim.so" || name == "DVCBASE.cfg")
                fs::copy_file(entry.path(), driver_ / name);
            else
                fs::create_symlink(entry.path(), driver_ / name);
        }
        install(in_driver("DVC5200.DDD"));
    }
    std::u16string in_driver(const char* name) const { return win32::windows_path((driver_ / name).string()); }
    void install(const std::u16string& model_file)
    {
        gdi_testing::install_driver(u"QUARN QX-M470", in_driver("dorvkzim.so"), model_file, in_driver("dorvkziu.so"));
    }
    // The model made to default to automatic colour, and the printer's kept default DEVMODE
    // dropped so that the spooler asks the driver for a new one.
    void make_automatic(AutomaticBy by)
    {
        if (by == AutomaticBy::configuration) {
            const fs::path cfg = driver_ / "DVCBASE.cfg";
            std::string text = file_text(cfg);
            const std::size_t section = text.find(kModelSection);
            ASSERT_NE(section, std::string::npos);
            text.insert(text.find('\n', section) + 1, "ColorMode.default=auto_color\n");
            std::ofstream(cfg, std::ios::binary) << text;
        } else {
            const std::string dir = state_ + "/automatic_model";
            ASSERT_TRUE(win32::make_directories(dir));
            const int position = by == AutomaticBy::no_default_option ? 0 : -1;
            install(win32::windows_path(
                write_model_variant(dir, [&](json& model) { set_colour_default(model, position); })));
        }
        printer_sim::store_model_queue(kRoadQueue, u"USB001");
    }
    // A page with a square of `brush`.
    void square_page(HBRUSH brush)
    {
        ASSERT_GT(StartPage(dc_), 0) << GetLastError();
        const int width = GetDeviceCaps(dc_, HORZRES), height = GetDeviceCaps(dc_, VERTRES);
        const RECT square{width / 4, height / 4, width / 2, height / 2};
        ASSERT_NE(FillRect(dc_, &square, brush), 0);
        ASSERT_GT(EndPage(dc_), 0) << GetLastError();
    }

    fs::path driver_;
};

// Every setting but the colour mode keeps our printer's default; under automatic colour a
// page with red on it prints in colour and one with only black in gray.
TEST_P(AutomaticColourDefault, TheDevmodeKeepsEveryOtherDefaultAndADocumentPrintsInAutomaticColour)
{
    const std::vector<BYTE> ours = application_devmode();
    ASSERT_GE(ours.size(), kSpoolerDevmodeBytes);
    LONG our_mode = -1;
    ASSERT_TRUE(dm_ReadNumber(FUNC_COLOR_MODE, ours.data(), nullptr, &our_mode));
    ASSERT_NE(our_mode, kColourModeAutomatic) << "our printer defaults to colour";

    make_automatic(GetParam().by);
    ASSERT_FALSE(HasFatalFailure());
    devmode_ = application_devmode();
    ASSERT_EQ(devmode_.size(), ours.size());
    LONG mode = -1;
    ASSERT_TRUE(dm_ReadNumber(FUNC_COLOR_MODE, devmode_.data(), nullptr, &mode));
    EXPECT_EQ(mode, kColourModeAutomatic);
    EXPECT_EQ(devmode()->dmColor, DMCOLOR_COLOR);
    std::vector<BYTE> others = devmode_;
    ASSERT_TRUE(dm_WriteNumber(FUNC_COLOR_MODE, others.data(), nullptr, our_mode));
    EXPECT_EQ(std::memcmp(others.data(), ours.data(), kSpoolerDevmodeBytes), 0)
        << "bytes that differ:" << differences(others, ours);

    create();
    ASSERT_FALSE(HasFatalFailure());
    const int job = start_doc(u"automatic colour");
    ASSERT_GT(job, 0) << GetLastError();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    square_page(red);
    square_page(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(red);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].colour, printer_sim::PageColour::rgb);
    EXPECT_EQ(pages[1].colour, printer_sim::PageColour::gray);
    EXPECT_FALSE(blank(pages[0]));
    EXPECT_FALSE(blank(pages[1]));
}

const AutomaticCase kCases[] = {
    {"NoDefaultOption", AutomaticBy::no_default_option},
    {"AutomaticDefaultOption", AutomaticBy::default_option},
    {"Configuration", AutomaticBy::configuration},
};

INSTANTIATE_TEST_SUITE_P(Models, AutomaticColourDefault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AutomaticCase>& info) { return std::string(info.param.name); });

}  // namespace
