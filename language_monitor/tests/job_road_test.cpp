// Jobs on the spooler's road: spooled here, sent by the spooler host program through dorvkzil
// and the port monitor to the simulated printer, over the USB-style and the standard TCP/IP
// port (whose SNMP side is the loopback agent).
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "language_monitor/tests/network_peers.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/printer_road_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/handle.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"

using namespace spooler;

namespace {

const std::string kUel = "\x1b%-12345X";
constexpr char16_t kUsbQueue[] = u"Colour Laser";
constexpr char16_t kTcpQueue[] = u"Colour Laser (network)";

std::string bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class JobRoad : public PrinterRoad {
protected:
    void SetUp() override
    {
        PrinterRoad::SetUp();
        add_queue(kUsbQueue, u"USB001");
        add_queue(kTcpQueue, u"IP_127.0.0.1");
        // The host's monitor reads its SNMP and raw TCP peers from its settings.
        const snmp_testing::LoopbackAgent* agent = network_peers::printer_agent();
        ASSERT_NE(agent, nullptr);
        network_peers::set_dword("SnmpPort", agent->port());
        network_peers::set_dword("SnmpTimeout", 300);
        network_peers::set_text("SnmpCommunity", "public");
        network_peers::use_printer(printer_);
    }

    // Spools `data` as one job of `queue` in this process, as an application does; its id.
    DWORD spool(const char16_t* queue, const std::string& data)
    {
        HANDLE printer = nullptr;
        if (!OpenPrinterW(const_cast<LPWSTR>(queue), &printer, nullptr)) return 0;
        DOC_INFO_1W info{const_cast<LPWSTR>(u"road report"), nullptr, const_cast<LPWSTR>(u"RAW")};
        const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
        DWORD written = 0;
        const bool ok = id != 0 && WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()),
                                                &written) &&
                        written == data.size() && EndDocPrinter(printer);
        ClosePrinter(printer);
        return ok ? id : 0;
    }

    // Sends the spooled job with the spooler host program; its exit status.
    int host_sends(const char16_t* queue, DWORD id)
    {
        const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " " + bin_dir() + "/spooler_host --job '" +
                                    win32::wide_to_utf8(queue) + "' " + std::to_string(id) + " > " + dir_ +
                                    "/host.out 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string host_output() { return file_text(dir_ + "/host.out"); }

    std::vector<DWORD> commands(const char16_t* queue, DWORD id) { return store_find_job(queue, id)->commands; }
};

// The spooler's calls on the network port made here, over the monitor and the port monitor
// the host loads, so that a test can look between the end of a job and the port's close; a
// status-window client of the status manager watches "PrinterQueue".
class TcpJobEnd : public JobRoad {
protected:
    void SetUp() override
    {
        JobRoad::SetUp();
        ASSERT_TRUE(monitor_load(bin_dir() + "/dorvkzil.so", language_)) << GetLastError();
        ASSERT_TRUE(monitor_load(bin_dir() + "/tcpmon.so", below_)) << GetLastError();
        ASSERT_TRUE(port_stack_open(&language_, below_, u"IP_127.0.0.1", kTcpQueue, stack_)) << GetLastError();
        manager_module_ = LoadLibraryW(u"QOTRAZ.DLL");
        ASSERT_NE(manager_module_, nullptr);
        using Open = int (*)(LPCSTR, LPCSTR, DWORD, HANDLE*);
        using Watch = int (*)(HANDLE, LPCSTR, HANDLE, LPDWORD);
        auto open = win32::proc_as<Open>(GetProcAddress(manager_module_, "OpenManagerExA"));
        auto watch = win32::proc_as<Watch>(GetProcAddress(manager_module_, "SetNotificationEventA"));
        close_ = win32::proc_as<Close>(GetProcAddress(manager_module_, "CloseManager"));
        ASSERT_TRUE(open != nullptr && watch != nullptr && close_ != nullptr);
        ASSERT_EQ(open(win32::wide_to_utf8(kTcpQueue).c_str(), "observer", 3, &manager_), 0);
        queue_published_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD cookie = 0;
        ASSERT_EQ(watch(manager_, "PrinterQueue", queue_published_, &cookie), 0);
    }
    void TearDown() override
    {
        if (stack_.port != nullptr) port_stack_close(stack_);
        if (manager_ != nullptr) close_(manager_);
        if (queue_published_ != nullptr) CloseHandle(queue_published_);
        if (manager_module_ != nullptr) FreeLibrary(manager_module_);
        monitor_unload(below_);
        monitor_unload(language_);
        JobRoad::TearDown();
    }

    // StartDocPort and WritePort as the spooler calls them: what is not taken is handed again.
    void start_and_write(DWORD id, std::string data)
    {
        DOC_INFO_1W info{const_cast<LPWSTR>(u"road report"), nullptr, const_cast<LPWSTR>(u"RAW")};
        std::u16string printer = kTcpQueue;
        ASSERT_TRUE(stack_.calls()->pfnStartDocPort(stack_.port, printer.data(), id, 1, reinterpret_cast<LPBYTE>(&info)))
            << GetLastError();
        std::size_t at = 0;
        for (int refused = 0; at < data.size() && refused < 100;) {
            DWORD taken = 0;
            ASSERT_TRUE(stack_.calls()->pfnWritePort(stack_.port, reinterpret_cast<LPBYTE>(data.data() + at),
                                                     static_cast<DWORD>(data.size() - at), &taken))
                << GetLastError();
            at += taken;
            if (taken == 0) {
                ++refused;
                Sleep(100);
            }
        }
        ASSERT_EQ(at, data.size());
    }

    using Close = int (*)(HANDLE);
    LoadedMonitor language_;
    LoadedMonitor below_;
    PortStack stack_;
    HMODULE manager_module_ = nullptr;
    HANDLE manager_ = nullptr;
    Close close_ = nullptr;
    HANDLE queue_published_ = nullptr;
};

}  // namespace

// A job whose own job-attribute line names an empty id: the printer gets the line with the
// six characters of "@JCID=" blanked, on both kinds of port, and the rest of the job whole.
TEST_F(JobRoad, EmptyOwnJobControlIdReachesThePrinterBlanked)
{
    const std::string body = "@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(5000, '\x11') + kUel;
    for (const char16_t* queue : {kUsbQueue, kTcpQueue}) {
        SCOPED_TRACE(win32::wide_to_utf8(queue));
        const std::size_t before = printer_sim::received(printer_).size();
        const DWORD id = spool(queue, kUel + "@PJL SET JOBATTR=\"@JCID=\"\r\n" + body);
        ASSERT_NE(id, 0u) << GetLastError();
        ASSERT_EQ(host_sends(queue, id), 0) << host_output();
        const std::string blanked = "@PJL SET JOBATTR=\"      \"\r\n" + body;
        ASSERT_TRUE(printer_sim::wait_received(printer_, before + blanked.size()));
        const std::string got = printer_sim::received(printer_).substr(before);
        EXPECT_NE(got.find(blanked), std::string::npos) << got.substr(0, 200);
        EXPECT_EQ(got.find("@JCID=\"\""), std::string::npos) << got.substr(0, 200);
    }
}

// A job that brings its own job-control id gets no job line on the network port, but the
// header counts as sent: while the printer's job table shows the job printing, the end of the
// job tells the spooler nothing and publishes no "PrinterQueue"; a job the table shows done
// gets its last-page notice from the poller.
TEST_F(TcpJobEnd, OwnIdJobEndsWhenThePrintersJobTableSaysSo)
{
    struct Case {
        const char* jcid;
        bool done_at_the_printer;
    };
    const Case cases[] = {{network_peers::kJobPrinting, false}, {network_peers::kJobDone, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jcid);
        const std::string job = kUel + "@PJL SET JOBATTR=\"@JCID=" + c.jcid + "\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n" +
                                std::string(3000, '\x11') + kUel;
        const DWORD id = spool(kTcpQueue, job);
        ASSERT_NE(id, 0u) << GetLastError();
        start_and_write(id, job);
        ASSERT_TRUE(printer_sim::wait_received(printer_, job.size()));
        ResetEvent(queue_published_);
        ASSERT_TRUE(stack_.calls()->pfnEndDocPort(stack_.port)) << GetLastError();
        if (!c.done_at_the_printer) {
            EXPECT_TRUE(commands(kTcpQueue, id).empty());
            EXPECT_EQ(WaitForSingleObject(queue_published_, 1500), WAIT_TIMEOUT);
            continue;
        }
        const DWORD start = GetTickCount();
        while (commands(kTcpQueue, id).empty() && GetTickCount() - start < 15000) Sleep(100);
        EXPECT_EQ(commands(kTcpQueue, id), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    }
}
