// Printers, ports and jobs through the spooler functions: two-call sizes, saved state, Xcv.
#include <sys/stat.h>

#include <map>
#include <vector>

#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

using namespace spooler;

namespace {

class SpoolerFunctions : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        PrinterRecord printer;
        printer.name = u"Colour Laser";
        printer.port = u"IP_127.0.0.1";
        printer.driver = u"Colour Laser Driver";
        printer.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
        store_put_printer(printer);
        PortRecord tcp;
        tcp.name = u"IP_127.0.0.1";
        tcp.monitor = u"TCPMON.DLL";
        tcp.description = u"Standard TCP/IP Port";
        tcp.address = u"127.0.0.1";
        store_put_port(tcp);
        PortRecord by_name = tcp;
        by_name.name = u"IP_printer.local";
        by_name.address.clear();
        by_name.host_name = u"printer.local";
        store_put_port(by_name);
        PortRecord usb;
        usb.name = u"USB001";
        usb.monitor = u"USB Monitor";
        store_put_port(usb);
    }

    // The two-call protocol: size query, then the fill.
    template <typename Call>
    std::vector<BYTE> two_calls(Call call)
    {
        DWORD needed = 0;
        EXPECT_FALSE(call(nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_GT(needed, 0u);
        std::vector<BYTE> buffer(needed);
        DWORD again = 0;
        EXPECT_TRUE(call(buffer.data(), needed, &again));
        return buffer;
    }
};

}  // namespace

TEST_F(SpoolerFunctions, GetPrinterLevel2AfterASizeQuery)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"colour laser"), &printer, nullptr));
    std::vector<BYTE> buffer = two_calls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer, 2, b, n, need); });
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pPrinterName), u"Colour Laser");
    EXPECT_EQ(std::u16string(info->pPortName), u"IP_127.0.0.1");
    EXPECT_EQ(info->Attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
    // Strings lie inside the caller's buffer.
    EXPECT_GE(reinterpret_cast<const BYTE*>(info->pDriverName), buffer.data() + sizeof(PRINTER_INFO_2W));
    EXPECT_LT(reinterpret_cast<const BYTE*>(info->pDriverName), buffer.data() + buffer.size());

    DWORD needed = 0;
    std::vector<BYTE> short_buffer(sizeof(PRINTER_INFO_2W) + 4);
    EXPECT_FALSE(GetPrinterW(printer, 2, short_buffer.data(), static_cast<DWORD>(short_buffer.size()), &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(GetPrinterW(printer, 7, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_TRUE(ClosePrinter(printer));
    EXPECT_FALSE(ClosePrinter(printer));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Level 5 is the store's name, port and attributes, and asks the driver for nothing.
TEST_F(SpoolerFunctions, GetPrinterLevel5GivesThePortAndAttributesOfTheStore)
{
    struct Case {
        const char16_t* name;
        const char16_t* port;
        DWORD attributes;
    };
    for (const Case& c : {Case{u"Colour Laser", u"IP_127.0.0.1", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI},
                          Case{u"Back Office", u"USB001", PRINTER_ATTRIBUTE_LOCAL}}) {
        PrinterRecord record;
        record.name = c.name;
        record.port = c.port;
        record.driver = u"Colour Laser Driver";
        record.attributes = c.attributes;
        store_put_printer(record);
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(c.name), &printer, nullptr));
        std::vector<BYTE> buffer = two_calls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer, 5, b, n, need); });
        const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
        EXPECT_EQ(std::u16string(info->pPrinterName), c.name);
        EXPECT_EQ(std::u16string(info->pPortName), c.port);
        EXPECT_EQ(info->Attributes, c.attributes);
        EXPECT_EQ(info->DeviceNotSelectedTimeout, 15000u);
        EXPECT_TRUE(store_find_printer(c.name)->devmode.empty());
        EXPECT_TRUE(ClosePrinter(printer));
    }
}

TEST_F(SpoolerFunctions, UnknownPrinterIsRefused)
{
    HANDLE printer = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"No Such Printer"), &printer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(printer, nullptr);
}

TEST_F(SpoolerFunctions, SetPrinterIsSavedAndSeenAfterReload)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Colour Laser"), &printer, nullptr));
    std::vector<BYTE> buffer = two_calls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer, 2, b, n, need); });
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info->pComment = const_cast<LPWSTR>(u"Second floor\tby the window");
    info->pPortName = const_cast<LPWSTR>(u"USB001");
    ASSERT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0));
    ClosePrinter(printer);

    store_reload();
    std::optional<PrinterRecord> saved = store_find_printer(u"Colour Laser");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->comment, u"Second floor\tby the window");
    EXPECT_EQ(saved->port, u"USB001");
}

// A job's road saves the same records again and again: a save that changes nothing must not
// rewrite the file (each rewrite costs a write-out), and one that changes something must.
TEST_F(SpoolerFunctions, ASaveThatChangesNothingLeavesTheFileAsItIs)
{
    const std::string path = dir_ + "/spooler.txt";
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    std::optional<PrinterRecord> printer = store_find_printer(u"Colour Laser");
    ASSERT_TRUE(printer);
    const ino_t before = inode();
    ASSERT_NE(before, ino_t{0});
    ASSERT_TRUE(store_put_printer(*printer));
    EXPECT_EQ(inode(), before);

    printer->comment = u"Second floor";
    ASSERT_TRUE(store_put_printer(*printer));
    EXPECT_NE(inode(), before);
    store_reload();
    ASSERT_TRUE(store_find_printer(u"Colour Laser"));
    EXPECT_EQ(store_find_printer(u"Colour Laser")->comment, u"Second floor");
}

TEST_F(SpoolerFunctions, EnumPortsListsMonitorNames)
{
    DWORD returned = 0;
    std::vector<BYTE> buffer = two_calls([&](LPBYTE b, DWORD n, LPDWORD need) {
        return EnumPortsW(nullptr, 2, b, n, need, &returned);
    });
    ASSERT_EQ(returned, 3u);
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(ports[0].pPortName), u"IP_127.0.0.1");
    EXPECT_EQ(std::u16string(ports[0].pMonitorName), u"TCPMON.DLL");
    EXPECT_EQ(std::u16string(ports[2].pPortName), u"USB001");
}

TEST_F(SpoolerFunctions, EnumPrintersWithNoPrintersSucceedsEmpty)
{
    store_delete_printer(u"Colour Laser");
    DWORD needed = 1, returned = 1;
    EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);
}

TEST_F(SpoolerFunctions, EnumPrintersLevelFiveGivesNamesPortsAndAttributes)
{
    PrinterRecord second;
    second.name = u"Back Office";
    second.port = u"LPT1:";
    second.attributes = PRINTER_ATTRIBUTE_LOCAL;
    store_put_printer(second);
    DWORD returned = 0;
    std::vector<BYTE> buffer = two_calls([&](LPBYTE b, DWORD n, LPDWORD need) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, b, n, need, &returned);
    });
    ASSERT_EQ(returned, 2u);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
    std::map<std::u16string, std::pair<std::u16string, DWORD>> seen;
    for (DWORD i = 0; i < returned; ++i) {
        seen[printers[i].pPrinterName] = {printers[i].pPortName, printers[i].Attributes};
        EXPECT_EQ(printers[i].DeviceNotSelectedTimeout, 15000u);
        EXPECT_EQ(printers[i].TransmissionRetryTimeout, 45000u);
    }
    EXPECT_EQ(seen[u"Back Office"], std::make_pair(std::u16string(u"LPT1:"), PRINTER_ATTRIBUTE_LOCAL));
    EXPECT_EQ(seen[u"Colour Laser"],
              std::make_pair(std::u16string(u"IP_127.0.0.1"), PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI));
    DWORD needed = 0;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(SpoolerFunctions, SetPortLevel3KeepsThePushedStatus)
{
    PORT_INFO_3W status{};
    status.dwStatus = 0;
    status.pszStatus = const_cast<LPWSTR>(u"Paper out");
    status.dwSeverity = PORT_STATUS_TYPE_ERROR;
    ASSERT_TRUE(SetPortW(nullptr, const_cast<LPWSTR>(u"usb001"), 3, reinterpret_cast<LPBYTE>(&status)));
    EXPECT_EQ(store_find_port(u"USB001")->status_text, u"Paper out");
    EXPECT_EQ(store_find_port(u"USB001")->severity, PORT_STATUS_TYPE_ERROR);
    EXPECT_FALSE(SetPortW(nullptr, const_cast<LPWSTR>(u"LPT9:"), 3, reinterpret_cast<LPBYTE>(&status)));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
    EXPECT_FALSE(SetPortW(nullptr, const_cast<LPWSTR>(u"USB001"), 2, reinterpret_cast<LPBYTE>(&status)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(SpoolerFunctions, XcvIpAddressAnswersAddressOrHostName)
{
    struct Case {
        const char16_t* port;
        const char16_t* answer;
    };
    const Case cases[] = {{u",XcvPort IP_127.0.0.1", u"127.0.0.1"}, {u",XcvPort IP_printer.local", u"printer.local"}};
    for (const Case& c : cases) {
        HANDLE xcv = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(c.port), &xcv, nullptr));
        BYTE out[260] = {};
        DWORD needed = 0, status = 99;
        ASSERT_TRUE(XcvDataW(xcv, u"IPAddress", nullptr, 0, out, 2, &needed, &status));
        EXPECT_EQ(status, ERROR_INSUFFICIENT_BUFFER);
        ASSERT_TRUE(XcvDataW(xcv, u"IPAddress", nullptr, 0, out, sizeof out, &needed, &status));
        EXPECT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.answer);
        ClosePrinter(xcv);
    }
    HANDLE xcv = nullptr;
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort IP_10.0.0.9"), &xcv, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
}

TEST_F(SpoolerFunctions, JobsAreReadAndControlled)
{
    JobRecord job;
    job.printer = u"Colour Laser";
    job.document = u"Report.pdf";
    job.status = JOB_STATUS_PRINTING;
    const DWORD id = store_add_job(job);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Colour Laser"), &printer, nullptr));
    std::vector<BYTE> buffer = two_calls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(printer, id, 2, b, n, need); });
    const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    EXPECT_EQ(info->JobId, id);
    EXPECT_EQ(std::u16string(info->pDocument), u"Report.pdf");
    EXPECT_EQ(info->Status, JOB_STATUS_PRINTING);

    EXPECT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
    EXPECT_EQ(store_find_job(u"Colour Laser", id)->commands, std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_FALSE(SetJobW(printer, id + 100, 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    DWORD needed = 0, returned = 0;
    std::vector<BYTE> all(1024);
    ASSERT_TRUE(EnumJobsW(printer, 0, 10, 1, all.data(), 1024, &needed, &returned));
    EXPECT_EQ(returned, 1u);
    ClosePrinter(printer);
}
