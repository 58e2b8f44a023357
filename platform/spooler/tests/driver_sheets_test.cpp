// The sheets an application asks the spooler for: DocumentPropertiesW with a prompt,
// AdvancedDocumentPropertiesW and PrinterPropertiesW reach the entries of the printer's driver
// module with the application's window as owner, and fail cleanly for a printer or driver
// that cannot be reached.
#include <gtest/gtest.h>

#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/tests/helpers/sheet_probe.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Checks that the spooler's sheet calls find the printer's driver, load its module and pass on the
// caller's arguments and the module's answer. A helper library plays the driver's module: each
// entry it is called through adds a record to a shared list and returns the answer the test has
// set. The tests set `answer` before a call and read `calls` after it. A second printer, whose
// driver has no module, serves the failures.
constexpr const char16_t* kPrinter = u"Office Colour";
constexpr const char16_t* kBarePrinter = u"Bare Printer";  // its driver has no module

// Only a value to recognise again in the records; it is compared and does not stand for a real
// window.
HWND const kOwner = reinterpret_cast<HWND>(0x5150);

// Fixture with both printers, an open handle to the first and access to the probe's record.
class DriverSheets : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        // The library is built as a native file, so its path is turned into a Windows one before
        // it is registered as the driver's config file.
        std::u16string module = win32::windows_path(std::string(SPOOLER_TEST_HELPER_DIR) + "/spooler_sheet_probe_ui.so");
        add_driver(u"Probe Driver", module);
        add_driver(u"Bare Driver", u"");
        add_printer(kPrinter, u"Probe Driver");
        add_printer(kBarePrinter, u"Bare Driver");
        // Loaded here too, so that the record outlives each call's load of it.
        probe_module = LoadLibraryW(module.c_str());
        ASSERT_NE(probe_module, nullptr);
        // The module hands out a pointer to its own record, which the tests share with the
        // spooler's load of the same module.
        probe = win32::proc_as<PFN_sheet_probe>(GetProcAddress(probe_module, "sheet_probe"))();
        // The record may still hold calls from an earlier test if the module stayed loaded, so
        // each test starts from an empty list and the answer 1.
        probe->calls.clear();
        probe->answer = 1;
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    }
    void TearDown() override
    {
        ClosePrinter(printer);
        // `probe` points to the module's record and must not be used after this.
        FreeLibrary(probe_module);
        FreshStateDir::TearDown();
    }
    // Adds a version 3 driver for the default environment. An empty `config` becomes a null
    // pointer, which makes a driver without a module. The texts are copied because the structure
    // takes pointers to writable characters.
    static void add_driver(const std::u16string& name, const std::u16string& config)
    {
        std::u16string n = name, path = u"c:\\drivers\\render.dll", data = u"c:\\drivers\\model.ddd", c = config;
        DRIVER_INFO_2W info{3, n.data(), nullptr, path.data(), data.data(), c.empty() ? nullptr : c.data()};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    }
    // Puts the printer straight into the store, so the test depends on no call for adding
    // printers.
    static void add_printer(const std::u16string& name, const std::u16string& driver)
    {
        spooler::PrinterRecord record;
        record.name = name;
        record.driver = driver;
        record.port = u"LPT1:";
        spooler::store_put_printer(record);
    }

    HMODULE probe_module = nullptr;
    SheetProbe* probe = nullptr;
    HANDLE printer = nullptr;
};

TEST_F(DriverSheets, EachSheetReachesItsEntryWithTheOwnerWindow)
{
    DEVMODEW in{}, out{};
    std::u16string name = kPrinter;
    EXPECT_EQ(DocumentPropertiesW(kOwner, printer, name.data(), &out, &in, DM_IN_PROMPT | DM_OUT_BUFFER), 1);
    // The module's answer comes back unchanged from the two calls for document settings, so a
    // caller can tell cancelling from accepting.
    probe->answer = 2;  // the user cancelled
    EXPECT_EQ(AdvancedDocumentPropertiesW(kOwner, printer, name.data(), &out, &in), 2);
    probe->answer = 1;
    EXPECT_TRUE(PrinterPropertiesW(kOwner, printer));
    // PrinterPropertiesW returns a BOOL instead: an answer of 1 gave TRUE, and 0 gives FALSE.
    probe->answer = 0;
    EXPECT_FALSE(PrinterPropertiesW(kOwner, printer));

    ASSERT_EQ(probe->calls.size(), 4u);
    // The entries in call order; the last two come from the accepted and the refused printer
    // sheet.
    const char* const kEntries[] = {"DrvDocumentProperties", "DrvAdvancedDocumentProperties", "PrinterProperties",
                                    "PrinterProperties"};
    for (std::size_t i = 0; i < probe->calls.size(); ++i) {
        const SheetProbeCall& call = probe->calls[i];
        EXPECT_EQ(call.entry, kEntries[i]);
        EXPECT_EQ(call.parent, kOwner) << call.entry;
        EXPECT_EQ(call.printer, printer) << call.entry;
    }
    // The mode and both buffers arrive as the caller gave them. The pointers are compared, so a
    // copy of a DEVMODEW would fail here.
    EXPECT_EQ(probe->calls[0].mode, DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(probe->calls[0].out, &out);
    EXPECT_EQ(probe->calls[0].in, &in);
    EXPECT_EQ(probe->calls[0].device, kPrinter);
    EXPECT_EQ(probe->calls[1].out, &out);
    EXPECT_EQ(probe->calls[1].device, kPrinter);
}

TEST_F(DriverSheets, APrinterNamedWithoutAHandleIsOpenedForTheCall)
{
    DEVMODEW out{};
    std::u16string name = kPrinter;
    EXPECT_EQ(AdvancedDocumentPropertiesW(kOwner, nullptr, name.data(), &out, nullptr), 1);
    ASSERT_EQ(probe->calls.size(), 1u);
    // The entry needs a real handle, so the call opens the printer by its name; the fixture's open
    // handle is not borrowed for it.
    EXPECT_NE(probe->calls[0].printer, nullptr);
    EXPECT_NE(probe->calls[0].printer, printer);
}

TEST_F(DriverSheets, UnreachablePrintersAndDriversFail)
{
    DEVMODEW out{};
    std::u16string missing = u"No Such Printer", bare = kBarePrinter;
    HANDLE bare_printer = nullptr;
    // A printer whose driver has no module can still be opened; only the sheet calls on it fail.
    ASSERT_TRUE(OpenPrinterW(bare.data(), &bare_printer, nullptr));

    // Clears the error so that a code left by an earlier call cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(AdvancedDocumentPropertiesW(kOwner, nullptr, missing.data(), &out, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    SetLastError(0);
    EXPECT_EQ(DocumentPropertiesW(kOwner, nullptr, missing.data(), &out, nullptr, DM_OUT_BUFFER), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // This call takes no printer name, so a null handle leaves nothing to look up and counts as an
    // invalid handle.
    EXPECT_FALSE(PrinterPropertiesW(kOwner, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The handle is good here, so the failure comes from the driver and has a different error from
    // that of a missing printer.
    EXPECT_EQ(AdvancedDocumentPropertiesW(kOwner, bare_printer, bare.data(), &out, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
    EXPECT_FALSE(PrinterPropertiesW(kOwner, bare_printer));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
    EXPECT_EQ(DocumentPropertiesW(kOwner, bare_printer, bare.data(), &out, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), -1);
    // None of the failures above may have reached the probe by way of the other printer's driver.
    EXPECT_TRUE(probe->calls.empty());
    ClosePrinter(bare_printer);
}

}  // namespace
