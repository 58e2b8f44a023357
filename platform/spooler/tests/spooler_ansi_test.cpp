// The ANSI spooler calls as a setup program makes them: the printer list at level 2 in two
// calls, a printer opened by its ANSI name and its driver's level-3 record, each text and the
// DEVMODE inside the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/spooler/devmode_ansi.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"

namespace {

// Gives each test one installed driver and two local queues that use it, and the tests read these
// back through the ANSI calls. The records are written wide, so whatever a test reads as char has
// gone through a conversion. One queue name holds a letter outside ASCII, which makes the code
// page matter.
class AnsiSpooler : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        std::u16string name = u"QUARN QX-M470", env = u"Windows x64", path = u"c:\\drivers\\dorvkziu.dll",
                       data = u"c:\\drivers\\DVC5200.DDD", help = u"", monitor = u"QX Monitor", type = u"RAW";
        // A list of names, each ended by a null, with one more null closing the list: 12 + 1 + 12
        // + 1 + 1 = 27 characters, the length the driver test compares.
        std::u16string files = std::u16string(u"dorvkzil.dll") + u'\0' + u"dorvkzir.xrs" + u'\0' + u'\0';
        DRIVER_INFO_3W info{3, name.data(), env.data(), path.data(), data.data(), path.data(), help.data(),
                            files.data(), monitor.data(), type.data()};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
        for (const char16_t* queue : {u"Office Colour", u"B\u00FCro"}) {
            spooler::PrinterRecord printer;
            printer.name = queue;
            printer.driver = u"QUARN QX-M470";
            printer.port = u"LPT1:";
            printer.attributes = PRINTER_ATTRIBUTE_LOCAL;
            // Six private bytes follow the structure. The memset below clears only the DEVMODEW,
            // so they stay 0x5A and can be recognised after conversion.
            std::vector<BYTE> devmode(sizeof(DEVMODEW) + 6, 0x5A);
            auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
            std::memset(dm, 0, sizeof *dm);
            std::u16string device = queue, form = u"A4";
            // Copied without a terminator; the zeroed field supplies it.
            std::memcpy(dm->dmDeviceName, device.c_str(), device.size() * 2);
            std::memcpy(dm->dmFormName, form.c_str(), form.size() * 2);
            dm->dmSize = sizeof(DEVMODEW);
            dm->dmDriverExtra = 6;
            // Collation and panning height are set below without their bits here, so the list test
            // also shows that fields come through whether or not dmFields names them.
            dm->dmFields = DM_ORIENTATION | DM_FORMNAME;
            dm->dmOrientation = DMORIENT_LANDSCAPE;
            dm->dmCollate = DMCOLLATE_TRUE;
            dm->dmPanningHeight = 0x01020304;
            printer.devmode = devmode;
            spooler::store_put_printer(printer);
        }
    }
    static bool inside(const std::vector<BYTE>& buffer, const void* at)
    {
        // The end is exclusive, and a null pointer counts as outside. Only the address itself is
        // tested, not the length of what it points to.
        return at >= buffer.data() && at < buffer.data() + buffer.size();
    }
};

TEST_F(AnsiSpooler, ThePrinterListComesInTwoCallsWithAnsiTextsAndDevmodes)
{
    // Count starts at 9 so that the zero expected after the failed call must have been written by
    // that call.
    DWORD needed = 0, count = 9;
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(count, 0u);
    // The texts and DEVMODEs share the buffer with the two structures, so the size has to exceed
    // the structures alone.
    ASSERT_GT(needed, 2 * sizeof(PRINTER_INFO_2A));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    std::vector<std::string> names;
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_2A& p = printers[i];
        names.emplace_back(p.pPrinterName);
        EXPECT_STREQ(p.pDriverName, "QUARN QX-M470");
        EXPECT_STREQ(p.pPortName, "LPT1:");
        EXPECT_EQ(p.Attributes, PRINTER_ATTRIBUTE_LOCAL);
        ASSERT_NE(p.pDevMode, nullptr);
        // The last private byte sits at 156 + 6 - 1 = 161, with 156 the size of a DEVMODEA; both
        // ends of the block must lie in the buffer.
        ASSERT_TRUE(inside(buffer, p.pDevMode) && inside(buffer, reinterpret_cast<const BYTE*>(p.pDevMode) + 161));
        EXPECT_EQ(p.pDevMode->dmSize, sizeof(DEVMODEA));
        EXPECT_EQ(p.pDevMode->dmDriverExtra, 6);
        EXPECT_EQ(p.pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(p.pDevMode->dmCollate, DMCOLLATE_TRUE);
        EXPECT_EQ(p.pDevMode->dmPanningHeight, 0x01020304u);
        EXPECT_STREQ(reinterpret_cast<const char*>(p.pDevMode->dmFormName), "A4");
        EXPECT_EQ(reinterpret_cast<const BYTE*>(p.pDevMode)[sizeof(DEVMODEA) + 5], 0x5A) << "the private bytes follow";
        // SetUp gives no print processor, yet its pointer must still lead into the buffer, so a
        // null there fails.
        for (const char* text : {p.pPrinterName, p.pDriverName, p.pPortName, p.pPrintProcessor})
            EXPECT_TRUE(inside(buffer, text));
    }
    // The order is that of storing in SetUp, not alphabetical. U+00FC becomes the single byte
    // 0xFC.
    EXPECT_EQ(names, (std::vector<std::string>{"Office Colour", "B\xFCro"})) << "names in the ANSI code page";

    // A buffer that is present but too small must fail just as the null one did.
    std::vector<BYTE> small(needed / 2);
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, small.data(), needed / 2, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The full-size buffer is passed here, so the refusal is about level 1 and not about space.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(AnsiSpooler, ADriverIsReadThroughAPrinterOpenedByItsAnsiName)
{
    HANDLE printer = nullptr;
    char name[] = "B\xFCro";
    PRINTER_DEFAULTSA use{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterA(name, &printer, &use));
    DWORD needed = 0;
    // The first call only asks for the size; the second fills a buffer of that size.
    EXPECT_FALSE(GetPrinterDriverA(printer, nullptr, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverA(printer, nullptr, 3, buffer.data(), needed, &needed));
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3A*>(buffer.data());
    EXPECT_EQ(driver->cVersion, 3u);
    EXPECT_STREQ(driver->pName, "QUARN QX-M470");
    EXPECT_STREQ(driver->pDriverPath, "c:\\drivers\\dorvkziu.dll");
    EXPECT_STREQ(driver->pMonitorName, "QX Monitor");
    // Compared by length, because a C string comparison would stop at the null after the first
    // file name. Offset 26 on the next line is the null that closes the list.
    EXPECT_EQ(std::string(driver->pDependentFiles, 27), std::string("dorvkzil.dll\0dorvkzir.xrs\0\0", 27));
    EXPECT_TRUE(inside(buffer, driver->pDependentFiles + 26));
    // Reuses the level 3 buffer, so the driver pointer above must not be read after this call.
    ASSERT_TRUE(GetPrinterDriverA(printer, nullptr, 1, buffer.data(), needed, &needed));
    EXPECT_STREQ(reinterpret_cast<const DRIVER_INFO_1A*>(buffer.data())->pName, "QUARN QX-M470");
    ClosePrinter(printer);

    char missing[] = "Nobody";
    EXPECT_FALSE(OpenPrinterA(missing, &printer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // The earlier handle is closed and the second open failed, so whatever the variable now holds
    // must be refused as a handle.
    EXPECT_FALSE(GetPrinterDriverA(printer, nullptr, 3, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(AnsiSpooler, ADevmodeKeepsItsFieldsBothWays)
{
    std::vector<BYTE> wide(sizeof(DEVMODEW) + 4);
    auto* dm = reinterpret_cast<DEVMODEW*>(wide.data());
    std::u16string device = u"A name longer than the thirty-one bytes a DEVMODEA holds";
    // Copies 31 characters and leaves the zeroed 32nd as terminator. In ANSI form that is 31 bytes
    // plus a null, ending at "thirty-o".
    std::memcpy(dm->dmDeviceName, device.c_str(), (CCHDEVICENAME - 1) * 2);
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 4;
    dm->dmCopies = 3;
    dm->dmLogPixels = 600;
    dm->dmDitherType = 7;
    // Marks the last of four private bytes. Its offset moves from 223 in the wide form to 159 in
    // the ANSI form and back, so a copy that used the wrong structure size would lose it.
    wide[sizeof(DEVMODEW) + 3] = 0xEE;
    const std::vector<BYTE> ansi = spooler::devmode_to_ansi(dm);
    ASSERT_EQ(ansi.size(), sizeof(DEVMODEA) + 4);
    const auto* a = reinterpret_cast<const DEVMODEA*>(ansi.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->dmDeviceName)), "A name longer than the thirty-o");
    EXPECT_EQ(a->dmCopies, 3);
    EXPECT_EQ(a->dmLogPixels, 600);
    EXPECT_EQ(a->dmDitherType, 7u);
    const std::vector<BYTE> back = spooler::devmode_to_wide(a);
    ASSERT_EQ(back.size(), wide.size());
    const auto* w = reinterpret_cast<const DEVMODEW*>(back.data());
    EXPECT_EQ(w->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(std::u16string(w->dmDeviceName), device.substr(0, 31));
    EXPECT_EQ(w->dmDitherType, 7u);
    EXPECT_EQ(back.back(), 0xEE);
    DEVMODEW short_one{};
    // In a DEVMODEW the form name starts at offset 102, so a size of 100 ends before it and the
    // conversion returns an empty vector.
    short_one.dmSize = 100;
    EXPECT_TRUE(spooler::devmode_to_ansi(&short_one).empty()) << "too short to hold its form name";
}

}  // namespace
