// What the pages open for a printer: the setting utility the machine's settings name for a
// local bidirectional printer, started with the printer's name quoted, and otherwise the
// printer's web page at the address the library reports, when that address is a plain host.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "driver_core/model/ddd_context.h"
#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/tests/device_fixture.h"
#include "platform/ui/shell.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"

using namespace device_test;

namespace {

constexpr char16_t kUtilityKey[] = u"SOFTWARE\\QUARN\\Printer Setting Utility";
constexpr char16_t kUtilityPath[] = u"c:\\Program Files\\QUARN\\dvutil.exe";

class UtilityLinks : public DeviceInfoTest {
protected:
    void SetUp() override
    {
        DeviceInfoTest::SetUp();
        if (HasFatalFailure())
            return;
        win32::clear_process_starts();
        ui::shell_execute_answer(kShellExecuteDone);
    }
    void TearDown() override
    {
        ui::shell_execute_answer(kShellExecuteDone);
        DeviceInfoTest::TearDown();
    }
    std::u16string model_name() const
    {
        WORD status = 0;
        WCHAR* name = ddd_GetModelName(context, &status);
        std::u16string out = name != nullptr ? name : u"";
        std::free(name);
        return out;
    }
    // The utility's settings: its path value and the key of our model.
    void register_utility(const std::u16string& path, DWORD type = REG_SZ, bool model_listed = true)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUtilityKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"Path", 0, type, reinterpret_cast<const BYTE*>(path.c_str()),
                                 static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        if (!model_listed)
            return;
        const std::u16string models = std::u16string(kUtilityKey) + u"\\Models\\" + model_name();
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, models.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The utility as a program that writes its arguments, one a line, into a report.
    std::string install_utility()
    {
        const std::filesystem::path dir = std::filesystem::path(state_) / "drives/c/Program Files/QUARN";
        std::filesystem::create_directories(dir);
        const std::string report = state_ + "/utility.txt";
        const std::filesystem::path program = dir / "dvutil";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << report << ".part' && mv '" << report
                               << ".part' '" << report << "'\n";
        chmod(program.c_str(), 0755);
        return report;
    }
    static std::string wait_for(const std::string& file)
    {
        for (int waited = 0; waited < 10000; waited += 10) {
            std::ifstream in(file);
            if (in)
                return std::string(std::istreambuf_iterator<char>(in), {});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
};

std::u16string take_path(WCHAR* path)
{
    std::u16string out = path != nullptr ? path : u"<none>";
    std::free(path);
    return out;
}

}  // namespace

// The path stands in the utility's key when the machine lists our model under it.
TEST_F(UtilityLinks, TheUtilityPathNeedsOurModelListed)
{
    EXPECT_EQ(take_path(GetUtilityPath(page)), u"<none>");
    register_utility(kUtilityPath, REG_SZ, false);
    EXPECT_EQ(take_path(GetUtilityPath(page)), u"<none>");
    register_utility(kUtilityPath);
    EXPECT_EQ(take_path(GetUtilityPath(page)), kUtilityPath);
    register_utility(u"");
    EXPECT_EQ(take_path(GetUtilityPath(page)), u"<none>");
    register_utility(kUtilityPath, REG_BINARY);
    EXPECT_EQ(take_path(GetUtilityPath(page)), u"<none>");
    EXPECT_EQ(take_path(GetUtilityPath(nullptr)), u"<none>");
}

// The utility gets the printer's name as one argument, whatever blanks it has.
TEST_F(UtilityLinks, TheUtilityStartsWithThePrintersNameQuoted)
{
    register_utility(kUtilityPath);
    const std::string report = install_utility();
    ASSERT_TRUE(LaunchSettingUtility(page));
    const std::vector<win32::ProcessStart> starts = win32::process_starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].application, u"");
    EXPECT_EQ(starts[0].command_line, u"\"c:\\Program Files\\QUARN\\dvutil.exe\" /L:\"Office Colour\"");
    EXPECT_EQ(wait_for(report), "/L:Office Colour\n");
}

// A printer's name that no quoting keeps whole starts nothing, and no utility starts nothing.
TEST_F(UtilityLinks, ANameWithAQuoteStartsNothing)
{
    EXPECT_FALSE(LaunchSettingUtility(page));
    register_utility(kUtilityPath);
    install_utility();
    add_printer(u"Colour \" /Q:", shell_test::kDriver);
    HANDLE odd = open(u"Colour \" /Q:");
    ASSERT_NE(odd, nullptr);
    open_page(odd, context);
    EXPECT_FALSE(LaunchSettingUtility(page));
    EXPECT_TRUE(win32::process_starts().empty());
    close_page();
    ClosePrinter(odd);
}

// Which addresses may go into the web page's address.
TEST(WebPageAddress, PlainHostsOnly)
{
    struct Case {
        const char16_t* address;
        int ok;
    };
    const std::u16string label63(63, u'a'), label64(64, u'a');
    const std::u16string long_name = label63 + u"." + label63 + u"." + label63 + u"." + std::u16string(61, u'b');
    const std::u16string too_long = long_name + u"b";
    const Case cases[] = {
        {u"192.0.2.7", 1},
        {u"printer.example.com", 1},
        {u"Printer-7", 1},
        {u"[2001:db8::7]", 1},
        {u"[::ffff:192.0.2.7]", 1},
        {label63.c_str(), 1},
        {long_name.c_str(), 1},
        {label64.c_str(), 0},
        {too_long.c_str(), 0},
        {u"", 0},
        {u"printer example", 0},
        {u"printer/admin", 0},
        {u"user@printer", 0},
        {u"printer:8080", 0},
        {u"-printer", 0},
        {u"printer-", 0},
        {u"printer..example", 0},
        {u".printer", 0},
        {u"javascript:alert(1)", 0},
        {u"printer\"", 0},
        {u"[2001:db8::7", 0},
        {u"[g::1]", 0},
        {u"[1:2]", 0},
        {u"2001:db8::7", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebPageAddress(c.address), c.ok)
            << std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address));
    EXPECT_EQ(IsWebPageAddress(nullptr), 0);
}

// A network printer's web page at the address the library finds by the stored one.
TEST_F(UtilityLinks, ANetworkPrintersWebPageAtItsCurrentAddress)
{
    place_printer(shell_test::kPrinter, u"IP_192.0.2.7", 0);
    set_sheet_port(u"IP_192.0.2.7");
    set_text(FUNC_DEVICE_ADDRESS, u"192.0.2.7");
    struct Case {
        const char* address;
        INT_PTR shell_answer;
        int opened;
        std::u16string url;  // empty: nothing is opened
    };
    const Case cases[] = {
        {"192.0.2.44", kShellExecuteDone, 1, u"http://192.0.2.44/"},
        {"[2001:db8::7]", kShellExecuteDone, 1, u"http://[2001:db8::7]/"},
        {"printer.example.com", SE_ERR_NOASSOC, 0, u"http://printer.example.com/"},
        {"192.0.2.44/../admin", kShellExecuteDone, 0, u""},
        {"x\" onload=\"y", kShellExecuteDone, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        library.reset();
        describe_device(c.address, "public", 1, {});
        ui::shell_execute_answer(c.shell_answer);
        ui::shell_calls_take();
        EXPECT_EQ(OpenPrinterWebPage(page), c.opened);
        const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
        if (c.url.empty()) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].owner, page);
        EXPECT_EQ(calls[0].verb, u"open");
        EXPECT_EQ(calls[0].file, c.url);
        EXPECT_EQ(calls[0].show, SW_SHOW);
        // The library was asked for the printer by its stored address on the sheet's port.
        bool selected = false;
        for (const TqzkmvCall& call : library.calls())
            selected = selected ||
                       (std::string(call.function) == "TQZKMV_SelectDevice" && std::string(call.texts[0]) == "IP_192.0.2.7");
        EXPECT_TRUE(selected);
    }
    // No device at the address: nothing opens.
    library.reset();
    library.set_selection(1);
    EXPECT_EQ(OpenPrinterWebPage(page), 0);
    EXPECT_TRUE(ui::shell_calls_take().empty());
    EXPECT_TRUE(win32::process_starts().empty());
}

// A local bidirectional printer opens the setting utility instead; without one, its web page.
TEST_F(UtilityLinks, ALocalPrinterOpensTheSettingUtility)
{
    place_printer(shell_test::kPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
    set_sheet_port(u"USB001");
    describe_device("192.0.2.44", "public", 1, {});
    EXPECT_EQ(OpenPrinterWebPage(page), 1);  // no utility
    EXPECT_EQ(ui::shell_calls_take().size(), 1u);
    register_utility(kUtilityPath);
    const std::string report = install_utility();
    EXPECT_EQ(OpenPrinterWebPage(page), 1);
    EXPECT_TRUE(ui::shell_calls_take().empty());
    ASSERT_EQ(win32::process_starts().size(), 1u);
    EXPECT_EQ(wait_for(report), "/L:Office Colour\n");
}
