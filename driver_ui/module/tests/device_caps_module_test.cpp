// dorvkziu's device capabilities as applications ask for them through DeviceCapabilitiesW.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "driver_ui/module/tests/spooler_calls_fixture.h"
#include "platform/win32/system_info.h"

namespace {

using namespace shell_test;

// Our printer's papers in the model's order, as a print dialog lists them.
struct Paper {
    WORD number;
    const char16_t* name;
    LONG width;
    LONG length;
};
const Paper kPapers[] = {
    {9, u"A4", 2100, 2970},           {1, u"Letter", 2159, 2794},   {5, u"Legal", 2159, 3556},
    {11, u"A5", 1480, 2100},          {13, u"B5 (JIS)", 1820, 2570}, {7, u"Executive", 1841, 2667},
    {8, u"A3", 2970, 4200},           {27, u"Envelope DL", 1100, 2200}, {28, u"Envelope C5", 1620, 2290},
};

class DeviceCaps : public SpoolerCalls {
protected:
    // A model whose on/off setting `func_id` (of the settings block) is on by default. Its two
    // options are added after the model's own, numbered by their position like those.
    static void switch_on(json& model, int func_id)
    {
        const int off = static_cast<int>(model["records"]["14"].size()) + 1, on = off + 1;
        for (int id : {off, on})
            model["records"]["14"].push_back({{"id", id}, {"name", id == on ? "On" : "Off"}, {"target_kind", 0},
                                               {"target", 0}, {"size_range", 0}, {"rules7", json::array()},
                                               {"rules8", json::array()},
                                               {"value", {{"type", 1}, {"value", id == on ? 1 : 0}}}, {"icon", 0}});
        model["records"]["4"].push_back({{"id", func_id}, {"name", "Switch"}, {"value_type", 1}, {"default", 2},
                                          {"size_range", 0}, {"items", {off, on}}, {"rules7", json::array()},
                                          {"rules8", json::array()}, {"icon", 0}, {"text2", nullptr}});
    }
    void TearDown() override
    {
        win32::set_version({});
        SpoolerCalls::TearDown();
    }
    static std::vector<std::pair<LONG, LONG>> paper_sizes(const DEVMODEW* devmode = nullptr)
    {
        const std::vector<LONG> values = caps_list<LONG>(DC_PAPERSIZE, 2, devmode);
        std::vector<std::pair<LONG, LONG>> sizes;
        for (std::size_t i = 0; i + 1 < values.size(); i += 2)
            sizes.emplace_back(values[i], values[i + 1]);
        return sizes;
    }
};

TEST_F(DeviceCaps, FixedAnswersAndThoseOfTheModelAndTheDevmode)
{
    const std::vector<BYTE> devmode = kept_devmode();
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    ASSERT_EQ(devmode.size(), 1576u);
    struct Case {
        WORD index;
        int answer;
    };
    const Case cases[] = {
        {DC_FIELDS, static_cast<int>(dm->dmFields)},
        {DC_VERSION, dm->dmSpecVersion},
        {DC_DRIVER, 4103},
        {DC_SIZE, 220},
        {DC_EXTRA, 1356},
        {DC_TRUETYPE, 6},
        {DC_ORIENTATION, 90},
        {DC_COPIES, 999},           // model info item 4
        {DC_COLORDEVICE, 1},        // a colour model
        {DC_PRINTRATE, 3},          // model info item 16
        {DC_PRINTRATEPPM, 3},
        {DC_PRINTRATEUNIT, 1},
        {DC_COLLATE, 1},            // Windows 5.1 and later
        {DC_MEDIAREADY, 10},        // every paper option, the free size too
        {DC_ENUMRESOLUTIONS, 2},    // the model's print qualities
        {DC_STAPLE, 0},
        // Indices the driver does not answer.
        {DC_NUP, -1},
        {DC_PRINTERMEM, -1},
        {DC_MEDIATYPES, -1},
        {DC_MEDIATYPENAMES, -1},
        {DC_BINADJUST, -1},
        {DC_PERSONALITY, -1},
        {0, -1},
        {999, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(caps(c.index), c.answer) << "index " << c.index;

    // Each resolution as x and y, from the low and high words of its option.
    EXPECT_EQ(caps_list<LONG>(DC_ENUMRESOLUTIONS, 2), (std::vector<LONG>{600, 600, 1200, 1200}));
    WCHAR dependencies[2] = {u'x', u'y'};
    EXPECT_EQ(caps(DC_FILEDEPENDENCIES, dependencies), 0);
    EXPECT_EQ(dependencies[0], 0) << "an empty list";
    EXPECT_EQ(dependencies[1], u'y');
    SetLastError(0);
    EXPECT_EQ(caps(DC_PAPERS, nullptr, nullptr, u"No Such Printer"), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME) << "a failure says why";
}

TEST_F(DeviceCaps, WithoutModelDataTheFixedValuesAnswer)
{
    install_driver(u"Lost Driver", in_bin("NO_SUCH.DDD"));
    add_printer(u"Lost", u"Lost Driver");
    struct Case {
        WORD index;
        int answer;
    };
    const Case cases[] = {
        {DC_FIELDS, 130835}, {DC_VERSION, 1280}, {DC_DRIVER, 4103},     {DC_SIZE, 220},
        {DC_EXTRA, 1356},    {DC_COPIES, 999},   {DC_COLORDEVICE, -1}, {DC_PAPERS, -1},
        {DC_BINS, -1},       {DC_DUPLEX, -1},    {DC_MINEXTENT, -1},    {DC_TRUETYPE, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(caps(c.index, nullptr, nullptr, u"Lost"), c.answer) << "index " << c.index;
}

TEST_F(DeviceCaps, PapersAreListedAsAPrintDialogShowsThem)
{
    const std::vector<WORD> numbers = caps_list<WORD>(DC_PAPERS);
    const std::vector<std::u16string> names = caps_names(DC_PAPERNAMES, CCH_PAPER_NAME);
    const std::vector<std::pair<LONG, LONG>> sizes = paper_sizes();
    ASSERT_EQ(numbers.size(), std::size(kPapers)) << "the free size is not offered";
    ASSERT_EQ(names.size(), numbers.size());
    ASSERT_EQ(sizes.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], kPapers[i].number) << i;
        EXPECT_EQ(names[i], kPapers[i].name) << i;
        EXPECT_EQ(sizes[i], std::make_pair(kPapers[i].width, kPapers[i].length)) << i;
    }
    // The extents: (length << 16) | width, the smallest and largest of each.
    EXPECT_EQ(caps(DC_MINEXTENT), (2100 << 16) | 1100);
    EXPECT_EQ(caps(DC_MAXEXTENT), (4200 << 16) | 2970);
}

// A model that offers the free size (setting 5200 on by default); its custom range is
// 90 x 148 mm to 297 x 457.2 mm.
class CustomPaperModel : public DeviceCaps {
protected:
    void SetUp() override
    {
        DeviceCaps::SetUp();
        HANDLE printer = add_model_variant("custom", u"Custom Colour", [](json& model) { switch_on(model, 5200); });
        ASSERT_NE(printer, nullptr) << GetLastError();
        ClosePrinter(printer);
    }
    // An application's DEVMODE asking for the free size of width x length.
    static std::vector<BYTE> asking_for_size(SHORT width, SHORT length)
    {
        std::vector<BYTE> devmode = kept_devmode(u"Custom Colour");
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmPaperSize = 256;
        dm->dmPaperWidth = width;
        dm->dmPaperLength = length;
        dm->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        return devmode;
    }
    static int custom_caps(WORD index, void* output = nullptr, const DEVMODEW* devmode = nullptr)
    {
        return caps(index, output, devmode, u"Custom Colour");
    }
};

TEST_F(CustomPaperModel, TheFreeSizeIsListedAndAnswersTheApplicationsSize)
{
    const int count = custom_caps(DC_PAPERS);
    ASSERT_EQ(count, static_cast<int>(std::size(kPapers)) + 1);
    std::vector<WORD> numbers(static_cast<std::size_t>(count));
    ASSERT_EQ(custom_caps(DC_PAPERS, numbers.data()), count);
    EXPECT_EQ(numbers.back(), 256);
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * CCH_PAPER_NAME);
    ASSERT_EQ(custom_caps(DC_PAPERNAMES, names.data()), count);
    EXPECT_EQ(std::u16string(names.data() + (count - 1) * CCH_PAPER_NAME), u"Custom Size");

    // Without the application's size the free size answers the model's default size.
    std::vector<LONG> plain(static_cast<std::size_t>(count) * 2);
    ASSERT_EQ(custom_caps(DC_PAPERSIZE, plain.data()), count);
    const LONG default_width = plain[2 * (count - 1)], default_length = plain[2 * (count - 1) + 1];
    EXPECT_GT(default_width, 0);
    struct Case {
        SHORT width, length;
        bool as_asked;
    };
    const Case cases[] = {
        {1500, 2000, true},   // inside the range
        {900, 1480, true},    // its smallest size
        {2970, 4572, true},   // its largest
        {899, 2000, false},   // narrower than the range
        {1500, 4573, false},  // longer
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> devmode = asking_for_size(c.width, c.length);
        std::vector<LONG> sizes(static_cast<std::size_t>(count) * 2);
        ASSERT_EQ(custom_caps(DC_PAPERSIZE, sizes.data(), reinterpret_cast<const DEVMODEW*>(devmode.data())), count);
        EXPECT_EQ(sizes[2 * (count - 1)], c.as_asked ? c.width : default_width) << c.width << " x " << c.length;
        EXPECT_EQ(sizes[2 * (count - 1) + 1], c.as_asked ? c.length : default_length) << c.width << " x " << c.length;
        EXPECT_EQ(sizes[0], 2100) << "other papers keep their size";
    }
    // The extents leave the free size out.
    EXPECT_EQ(custom_caps(DC_MAXEXTENT), (4200 << 16) | 2970);
}

TEST_F(DeviceCaps, TraysAreThoseTheRulesLetAUserChoose)
{
    // In this variant a tray that is not installed is shown disabled, and one tray has a long name.
    HANDLE printer = add_model_variant("trays", u"Tray Colour", [](json& model) {
        record(model, "7", 3)["flags"] = 1;
        record(model, "14", 16)["name"] = "Tray 2 (the large-capacity feeder)";
    });
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
    auto bins = [](const char16_t* name) {
        std::vector<WORD> values(static_cast<std::size_t>(std::max(caps(DC_BINS, nullptr, nullptr, name), 0)));
        EXPECT_EQ(caps(DC_BINS, values.data(), nullptr, name), static_cast<int>(values.size()));
        return values;
    };
    EXPECT_EQ(bins(kAddedPrinter), (std::vector<WORD>{7, 4, 1, 2, 260})) << "a conflict still offers tray 3";
    EXPECT_EQ(bins(u"Tray Colour"), (std::vector<WORD>{7, 4, 1, 2})) << "tray 3 is not installed";

    const int count = caps(DC_BINNAMES, nullptr, nullptr, u"Tray Colour");
    ASSERT_EQ(count, 4);
    std::vector<WCHAR> slots(static_cast<std::size_t>(count) * CCH_BIN_NAME + 1, u'#');
    ASSERT_EQ(caps(DC_BINNAMES, slots.data(), nullptr, u"Tray Colour"), count);
    EXPECT_EQ(std::u16string(slots.data()), u"Auto Select");
    EXPECT_EQ(std::u16string(slots.data() + 3 * CCH_BIN_NAME), u"Tray 2 (the large-capac") << "23 characters";
    EXPECT_EQ(slots[4 * CCH_BIN_NAME - 1], 0);
    EXPECT_EQ(slots[4 * CCH_BIN_NAME], u'#') << "nothing past the last slot";
}

TEST_F(DeviceCaps, AFailedMergeLeavesTheQueriesThatNeedTheSettingsUnanswered)
{
    const std::vector<BYTE> devmode = kept_devmode();
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    EXPECT_EQ(caps(DC_DUPLEX, nullptr, dm), 1) << "the duplex unit of the default settings";
    // On a system whose DEVMODE fields the driver does not know, no caller's DEVMODE merges.
    win32::set_version({3, 51, 1057, VER_PLATFORM_WIN32_NT, 0, true});
    EXPECT_EQ(caps(DC_DUPLEX, nullptr, dm), -1);
    EXPECT_EQ(caps(DC_PAPERS, nullptr, dm), -1);
    EXPECT_EQ(caps(DC_VERSION, nullptr, dm), 1280) << "the answer without the printer's settings";
    EXPECT_EQ(caps(DC_DUPLEX), 1) << "without a DEVMODE nothing needs merging";
}

// With the model configuration's form database switched on for the printer (setting 5201),
// the papers are the form list's: the model's papers by their forms, then the printer's
// forms that fit the custom range.
TEST_F(DeviceCaps, TheFormDatabaseListsTheModelsPapersAndFittingForms)
{
    HANDLE printer = add_model_variant("forms", u"Forms Colour", [](json& model) { switch_on(model, 5201); });
    ASSERT_NE(printer, nullptr) << GetLastError();
    std::u16string name = u"Postcard 100x148";
    FORM_INFO_1W form{FORM_USER, name.data(), {100000, 148000}, {0, 0, 100000, 148000}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
    ClosePrinter(printer);
    const char16_t* forms = u"Forms Colour";
    const int count = caps(DC_PAPERS, nullptr, nullptr, forms);
    ASSERT_GT(count, static_cast<int>(std::size(kPapers)));
    std::vector<WORD> numbers(static_cast<std::size_t>(count));
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * CCH_PAPER_NAME);
    std::vector<LONG> sizes(static_cast<std::size_t>(count) * 2);
    ASSERT_EQ(caps(DC_PAPERS, numbers.data(), nullptr, forms), count);
    ASSERT_EQ(caps(DC_PAPERNAMES, names.data(), nullptr, forms), count);
    ASSERT_EQ(caps(DC_PAPERSIZE, sizes.data(), nullptr, forms), count);
    for (std::size_t i = 0; i < std::size(kPapers); ++i)
        EXPECT_EQ(numbers[i], kPapers[i].number) << i;
    // The printer's other forms within the custom range follow, the postcard among them.
    int postcard = -1;
    for (int i = static_cast<int>(std::size(kPapers)); i < count; ++i) {
        const std::u16string form_name(names.data() + i * CCH_PAPER_NAME);
        EXPECT_NE(form_name, u"A4") << "a model paper is listed once";
        if (form_name == u"Postcard 100x148")
            postcard = i;
    }
    ASSERT_GE(postcard, 0);
    EXPECT_GT(numbers[postcard], 41) << "the added form's own number";
    EXPECT_EQ(sizes[2 * postcard], 1000);
    EXPECT_EQ(sizes[2 * postcard + 1], 1480);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 256), 0) << "the free size only with setting 5200";
}

}  // namespace
