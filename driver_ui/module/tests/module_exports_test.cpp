// dorvkziu as the spooler loads it from the driver directory: the entry point, DEVMODE
// conversion, the print query, the colour profile, printer events and the upgrade.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/tests/shell_fixture.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/critical_section.h"
#include "platform/win32/last_error.h"

namespace {

using namespace shell_test;

using ConvertDevMode = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using QueryPrint = BOOL (*)(DEVQUERYPRINT_INFO*);
using QueryColorProfile = BOOL (*)(HANDLE, DEVMODEW*, ULONG, void*, ULONG*, FLONG*);
using PrinterEvent = BOOL (*)(LPWSTR, int, DWORD, LPARAM);
using UpgradePrinter = BOOL (*)(DWORD, LPBYTE);

// The size of the whole DEVMODE: 220 bytes of public part and 1356 of driver data.
constexpr DWORD kDevmodeBytes = 1576;
constexpr DWORD CDM_CONVERT = 1;
constexpr DWORD CDM_DRIVER_DEFAULT = 4;

// Loads the driver library and calls it through its exported functions. The function pointers are
// valid only while module_ is loaded, so a test that unloads the module must call load() before it
// uses them again.
class Module : public ShellState {
protected:
    void SetUp() override
    {
        ShellState::SetUp();
        load(in_bin("dorvkziu.dll"));
    }
    void TearDown() override
    {
        // Null when a load failed, or when a test unloaded the module and stopped before loading
        // it again. The module is released before the base fixture takes its state down.
        if (module_ != nullptr)
            FreeLibrary(module_);
        ShellState::TearDown();
    }
    // Overwrites module_ without freeing it, so the caller must have released the previous module.
    // A failed ASSERT in here ends this function, not the test.
    void load(const std::u16string& path)
    {
        module_ = LoadLibraryW(path.c_str());
        ASSERT_NE(module_, nullptr) << "error " << GetLastError();
        convert = win32::proc_as<ConvertDevMode>(GetProcAddress(module_, "DrvConvertDevMode"));
        query_print = win32::proc_as<QueryPrint>(GetProcAddress(module_, "DevQueryPrintEx"));
        color_profile = win32::proc_as<QueryColorProfile>(GetProcAddress(module_, "DrvQueryColorProfile"));
        printer_event = win32::proc_as<PrinterEvent>(GetProcAddress(module_, "DrvPrinterEvent"));
        upgrade = win32::proc_as<UpgradePrinter>(GetProcAddress(module_, "DrvUpgradePrinter"));
        // The casts above do not check the signatures, and GetProcAddress returns null for a
        // missing export. This line catches a missing one before a test calls through it.
        ASSERT_TRUE(convert && query_print && color_profile && printer_event && upgrade);
    }
    // The driver's default DEVMODE of the printer, as the spooler asks for it.
    std::vector<BYTE> default_devmode()
    {
        // No input DEVMODE is needed, because CDM_DRIVER_DEFAULT builds one from the named
        // printer. The name is copied since the export takes a writable string.
        std::vector<BYTE> devmode(kDevmodeBytes, 0);
        std::u16string name = kPrinter;
        LONG size = kDevmodeBytes;
        EXPECT_TRUE(convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), &size,
                            CDM_DRIVER_DEFAULT));
        return devmode;
    }
    BOOL event(const char16_t* printer, int code)
    {
        std::u16string name = printer;
        return printer_event(name.data(), code, 0, 0);
    }
    HMODULE module_ = nullptr;
    ConvertDevMode convert = nullptr;
    QueryPrint query_print = nullptr;
    QueryColorProfile color_profile = nullptr;
    PrinterEvent printer_event = nullptr;
    UpgradePrinter upgrade = nullptr;
};

TEST_F(Module, ConvertDevModeChecksTheSizeFirstAndMakesTheDefault)
{
    std::u16string name = kPrinter;
    std::vector<BYTE> out(kDevmodeBytes, 0);
    // One byte short, negative and zero. The -1 must be compared as a signed number; taken as
    // unsigned it would pass for a huge buffer.
    for (LONG given : {1575, -1, 0}) {
        // Set anew in each round, because the failed call overwrites it with the 1576 bytes needed
        // and the next call would then have room enough.
        LONG size = given;
        SetLastError(0);
        // The input is null as well, which is an invalid parameter once the size is right. Getting
        // ERROR_INSUFFICIENT_BUFFER instead shows that the size is checked first.
        EXPECT_FALSE(convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_CONVERT))
            << given;
        EXPECT_EQ(size, 1576) << given;
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << given;
    }
    LONG size = kDevmodeBytes;
    // From here on the size is sufficient, so the calls get as far as the printer name: null and
    // unknown names both end in ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(convert(nullptr, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    std::u16string unknown = u"No Such Printer";
    EXPECT_FALSE(convert(unknown.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const std::vector<BYTE> defaults = default_devmode();
    const auto* dm = reinterpret_cast<const DEVMODEW*>(defaults.data());
    EXPECT_EQ(dm->dmSize, 220);
    EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, 1576);
    size = kDevmodeBytes;
    // The const_cast is needed because the export's type takes a plain pointer for its input.
    EXPECT_TRUE(convert(name.data(), const_cast<DEVMODEW*>(dm), reinterpret_cast<DEVMODEW*>(out.data()), &size,
                        CDM_CONVERT));
    EXPECT_EQ(size, 1576);
    EXPECT_EQ(std::memcmp(out.data(), defaults.data(), kDevmodeBytes), 0) << "a current DEVMODE is copied";
}

TEST_F(Module, ConvertDevModeFailuresSayWhyAndAnyAddressIsRead)
{
    std::u16string name = kPrinter;
    std::vector<BYTE> out(kDevmodeBytes, 0);
    const std::vector<BYTE> defaults = default_devmode();
    // Two refusals that lie past the size check: no input in a mode that needs one, and good input
    // with a mode that is not known.
    const struct {
        const char* what;
        const BYTE* in;
        DWORD mode;
    } failures[] = {
        {"nothing to convert", nullptr, CDM_CONVERT},
        {"a mode not converted", defaults.data(), 0x77},
    };
    for (const auto& f : failures) {
        LONG size = kDevmodeBytes;
        // Cleared first, so that the error read below must come from this call and not from an
        // earlier one.
        SetLastError(0);
        EXPECT_FALSE(convert(name.data(), reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(f.in)),
                             reinterpret_cast<DEVMODEW*>(out.data()), &size, f.mode))
            << f.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << f.what;
    }
    // An application's DEVMODE at an odd address converts as the same one aligned.
    std::vector<BYTE> odd(kDevmodeBytes + 1, 0);
    // The vector's storage starts at an even address, so one byte further is odd, and the vector
    // is one byte longer to make room. The bytes are moved with memcpy because nothing may be
    // assigned through a misaligned DEVMODE pointer.
    std::memcpy(odd.data() + 1, defaults.data(), kDevmodeBytes);
    LONG size = kDevmodeBytes;
    ASSERT_TRUE(convert(name.data(), reinterpret_cast<DEVMODEW*>(odd.data() + 1), reinterpret_cast<DEVMODEW*>(out.data()),
                        &size, CDM_CONVERT));
    EXPECT_EQ(std::memcmp(out.data(), defaults.data(), kDevmodeBytes), 0);
}

TEST_F(Module, QueryPrintWritesTheReasonIntoTheCallersBuffer)
{
    std::vector<BYTE> devmode = default_devmode();
    WCHAR reason[10];
    // Leaves no terminator in the buffer, so the comparison at the end works only if the call
    // wrote one itself.
    std::memset(reason, 0x55, sizeof reason);
    // The 10 is the buffer's length in characters, not bytes. The last field, cchNeeded, is filled
    // in by the call.
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()),
                            reason, 10, 0};
    EXPECT_TRUE(query_print(&info));
    EXPECT_EQ(info.cchNeeded, 0u) << "nothing to say";
    info.pDevMode = nullptr;
    EXPECT_TRUE(query_print(&info)) << "no DEVMODE prints with the printer's";
    EXPECT_FALSE(query_print(nullptr));

    // A public size of 100 instead of 220 makes the DEVMODE invalid.
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = 100;
    info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    EXPECT_FALSE(query_print(&info));
    // Ten characters hold nine of the text and the terminator, so it is cut after "Invalid D". The
    // 27 in cchNeeded is what the whole text needs.
    EXPECT_EQ(std::u16string(reason), u"Invalid D");
    EXPECT_EQ(info.cchNeeded, 27u);
}

TEST_F(Module, ColorProfileNamesTheModelsFile)
{
    HANDLE printer = open(kPrinter, PRINTER_ACCESS_USE);
    std::vector<BYTE> devmode = default_devmode();
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    WCHAR name[32] = {};
    // Counted in bytes: 32 characters make 64. The call replaces it with the size needed when the
    // buffer is too small.
    ULONG size = sizeof name;
    FLONG flags = 0;
    ASSERT_TRUE(color_profile(printer, dm, QCP_DEVICEPROFILE, name, &size, &flags));
    EXPECT_EQ(std::u16string(name), u"DVC5200.ICM");
    // The flag says that the buffer holds the name of a profile file, not the profile data itself.
    EXPECT_EQ(flags, QCP_PROFILEDISK);

    size = 10;
    EXPECT_FALSE(color_profile(printer, dm, QCP_DEVICEPROFILE, name, &size, &flags));
    // "DVC5200.ICM" has 11 characters, with the terminator 12, which makes 24 bytes. The 10 bytes
    // offered hold five.
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // An arbitrary value that the call would not produce by itself, so a write to the size would
    // show.
    size = 99;
    EXPECT_FALSE(color_profile(printer, dm, 1, name, &size, &flags));
    EXPECT_EQ(size, 99u) << "another query mode leaves the size";
    EXPECT_FALSE(color_profile(printer, dm, QCP_DEVICEPROFILE, nullptr, &size, &flags));
    ClosePrinter(printer);
}

TEST_F(Module, InitializeSetsUpAFreshPrinter)
{
    ASSERT_TRUE(event(kPrinter, PRINTER_EVENT_INITIALIZE));
    HANDLE printer = open(kPrinter);
    const std::vector<BYTE> id = value(printer, u"PRNID");
    ASSERT_EQ(id.size(), 16u);
    std::u16string digits;
    // Spells the identity as 32 hexadecimal digits, high half of each byte first: 0x4F gives "4F".
    // They follow "UserSettings" below without a separator.
    for (BYTE b : id) {
        static const char kHex[] = "0123456789ABCDEF";
        digits.push_back(static_cast<char16_t>(kHex[b >> 4]));
        digits.push_back(static_cast<char16_t>(kHex[b & 0xF]));
    }
    // The name of the printer value is itself a text from the driver's resources, so it is looked
    // up here instead of being spelled out.
    const std::u16string base_value = resource_string(5323);
    ASSERT_FALSE(base_value.empty());
    EXPECT_EQ(text_value(printer, base_value.c_str()), u"Software\\QUARN\\QX-M470\\UserSettings" + digits);
    EXPECT_EQ(text_value(printer, u"SPLUserModePrinterDriver"), u"dorvkzim.dll");
    DWORD type = 0;
    const std::vector<BYTE> owner_tool = value(printer, u"SupportJobOwnerTool", &type);
    ASSERT_EQ(owner_tool.size(), 4u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_FALSE(value(printer, u"PrinterDataSize").empty()) << "the settings block is stored";

    // Every paper of the model is a form of the printer, the free size aside.
    DWORD needed = 0, count = 0;
    // The first call has no buffer and is expected to fail; it serves to fill in needed. The
    // second call is the one that must succeed.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count));
    std::set<std::u16string> forms;
    // The records hold pointers to names inside the buffer. The set keeps copies of them.
    for (DWORD i = 0; i < count; ++i)
        forms.insert(reinterpret_cast<FORM_INFO_1W*>(buffer.data())[i].pName);
    for (const char16_t* paper : {u"A4", u"Letter", u"Legal", u"A5", u"B5 (JIS)", u"Executive", u"A3",
                                  u"Envelope DL", u"Envelope C5"})
        EXPECT_TRUE(forms.count(paper)) << win32::wide_to_utf8(paper);

    // Again: the identity stays.
    ASSERT_TRUE(event(kPrinter, PRINTER_EVENT_INITIALIZE));
    // The path of the user settings ends in this identity. A new one on a repeated event would
    // point the printer at a different key.
    EXPECT_EQ(value(printer, u"PRNID"), id);
    ClosePrinter(printer);
}

TEST_F(Module, EventsThatCannotOpenTheirPrinterOrModelFail)
{
    // A driver whose model data is missing.
    install_driver(u"Lost Driver", in_bin("NO_SUCH.DDD"));
    // This printer exists and can be opened, but its model file cannot. It separates that failure
    // from the one of an unknown printer.
    add_printer(u"Lost", u"Lost Driver");
    struct Case {
        const char16_t* printer;
        int event;
        BOOL result;
    };
    // Deleting succeeds even for a printer that cannot be opened. INITIALIZE is tried here on the
    // failing printers alone, so kPrinter must still lack an identity at the end.
    const Case cases[] = {
        {u"No Such Printer", PRINTER_EVENT_INITIALIZE, FALSE},
        {u"No Such Printer", PRINTER_EVENT_ADD_CONNECTION, FALSE},
        {u"Lost", PRINTER_EVENT_INITIALIZE, FALSE},
        {u"Lost", PRINTER_EVENT_ADD_CONNECTION, FALSE},
        {u"No Such Printer", PRINTER_EVENT_DELETE, TRUE},
        {kPrinter, PRINTER_EVENT_ATTRIBUTES_CHANGED, TRUE},
        {kPrinter, PRINTER_EVENT_ADD_CONNECTION, TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(event(c.printer, c.event), c.result) << win32::wide_to_utf8(c.printer) << " event " << c.event;
    HANDLE printer = open(kPrinter);
    // A connection does store the name of the user-mode driver; only the identity is left out.
    EXPECT_EQ(text_value(printer, u"SPLUserModePrinterDriver"), u"dorvkzim.dll");
    EXPECT_TRUE(value(printer, u"PRNID").empty()) << "a connection makes no identity";
    ClosePrinter(printer);
}

TEST_F(Module, UpgradeBringsAPrinterToTheCurrentFormat)
{
    std::u16string name = kPrinter, unknown = u"No Such Printer";
    // The structure points into name, which must therefore outlive the calls.
    DRIVER_UPGRADE_INFO_1 info{name.data(), nullptr};
    // The same structure is accepted at level 1 below, so it is the level that is refused here.
    EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(upgrade(1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    DRIVER_UPGRADE_INFO_1 missing{unknown.data(), nullptr};
    EXPECT_FALSE(upgrade(1, reinterpret_cast<LPBYTE>(&missing)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    ASSERT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
    HANDLE printer = open(kPrinter);
    // No INITIALIZE event was sent in this test, so the upgrade by itself stored the identity and
    // the job owner value.
    EXPECT_EQ(value(printer, u"PRNID").size(), 16u);
    EXPECT_EQ(value(printer, u"SupportJobOwnerTool").size(), 4u);
    ClosePrinter(printer);
}

TEST_F(Module, AnAttachWithoutAllItsLocksFailsTheLoad)
{
    // The module has to be unloaded first: loading one that is already loaded just raises its
    // reference count and does not run the attach again.
    FreeLibrary(module_);
    module_ = nullptr;
    // Makes the next critical section fail, which happens inside the attach. The loader then gives
    // up with ERROR_DLL_INIT_FAILED.
    win32::fail_next_critical_sections(1);
    EXPECT_EQ(LoadLibraryW(in_bin("dorvkziu.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    win32::fail_next_critical_sections(0);
    // With the fault off the same file loads again, so the failed attach left nothing in the way.
    // TearDown releases this module.
    load(in_bin("dorvkziu.dll"));
}

// The bracket's trace, with the module in a driver directory of its own whose diagnostics
// file turns the entry and exit lines on.
TEST_F(Module, TheBracketTracesEachExportAndKeepsItsLastError)
{
    FreeLibrary(module_);
    module_ = nullptr;
    // The directory behind c:\driver, the path that load() is given below.
    const std::filesystem::path driver = std::filesystem::path(state_) / "drives/c/driver";
    std::filesystem::create_directories(driver);
    // The library on disk is the .so, although it is loaded under its .dll name. Its resource file
    // is copied next to it.
    std::filesystem::copy_file(bin_dir() / "dorvkziu.so", driver / "dorvkziu.so");
    std::filesystem::copy_file(bin_dir() / "dorvkzir.xrs", driver / "dorvkzir.xrs");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the module is loaded.
    std::ofstream(driver / "dorvkz.cfg") << "[LOG]\r\nLog=0x3\r\n";
    load(u"c:\\driver\\dorvkziu.dll");

    std::u16string name = kPrinter;
    // One byte short, so the call fails at the size check and the null buffers beside it are not
    // reached.
    LONG size = 1575;
    EXPECT_FALSE(convert(name.data(), nullptr, nullptr, &size, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << "the trace kept the last error";
    EXPECT_TRUE(event(kPrinter, PRINTER_EVENT_DELETE));
    // Opened as binary so that the \r\n line ends arrive as they were written; the searches below
    // include them.
    std::ifstream in(std::filesystem::path(state_) / "drives/c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt",
                     std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const std::size_t in_convert = text.find("IN <<DrvConvertDevMode");
    const std::size_t out_convert = text.find("OUT>>DrvConvertDevMode RetValue = 0\r\n");
    // The line must end directly after the name. One that went on with a RetValue, as the
    // conversion's does, would not match.
    const std::size_t out_event = text.find("OUT>>DrvPrinterEvent\r\n");
    EXPECT_NE(in_convert, std::string::npos) << text;
    EXPECT_NE(out_convert, std::string::npos) << text;
    EXPECT_NE(out_event, std::string::npos) << "the event traces its bare name";
    EXPECT_LT(in_convert, out_convert);
}

}  // namespace

