// The three port monitors, loaded as the spooler loads them, against the simulated printer.
#include <fstream>
#include <sstream>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

using namespace spooler;

namespace {

// Loads the three monitor modules and drives them, through a port stack or straight through their
// function tables, against a printer simulator started anew for each test. The fixture puts the
// ports and a queue into the store of a fresh state directory, where the monitors look their
// settings up. The tests then check that jobs arrive byte for byte, and how replies, time-outs,
// short writes, unknown ports and lost links are reported.
constexpr DWORD kDeviceIdControl = 0x16000C;

// Without PACKAGE_BIN_DIR the modules are looked for in the current directory.
std::string bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

class PortMonitors : public FreshStateDir {
protected:
    void SetUp() override
    {
        // Comes first, because the store calls and the dir_ path below rely on the fresh state
        // directory.
        FreshStateDir::SetUp();
        printer_sim::Options options;
        options.kept_bytes = printer_sim::kKeepAll;  // the tests read what the printer received
        printer_ = printer_sim::start(options);
        ASSERT_NE(printer_, nullptr);
        printer_sim::store_ports(printer_, dir_ + "/out.prn");
        PrinterRecord queue;
        queue.name = u"Colour Laser";
        store_put_printer(queue);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, with the printer stopped before the state directory is
        // dealt with.
        printer_sim::stop(printer_);
        FreshStateDir::TearDown();
    }

    void load(const char* module, LoadedMonitor& monitor)
    {
        // A failed ASSERT leaves only this helper; the test that called load goes on.
        ASSERT_TRUE(monitor_load(bin_dir() + "/" + module, monitor)) << module << " " << GetLastError();
        // The monitors fill cbSize with sizeof(MONITOR2), so a change to the structure that alters
        // its size fails here.
        EXPECT_EQ(monitor.table->cbSize, 160u);
    }

    printer_sim::Printer* printer_ = nullptr;
};

}  // namespace

TEST_F(PortMonitors, EachPortPassesAJobUnchanged)
{
    struct Case {
        const char* module;
        const char16_t* port;
        bool to_file;
    };
    const Case cases[] = {{"tcpmon.so", u"IP_127.0.0.1", false}, {"usbmon.so", u"USB001", false},
                          {"localmon.so", u"FILE:", true}};
    // The TCP and USB ports lead to the same simulator, which keeps all it receives. The
    // expectation therefore grows: after the second case it is the tcpmon job followed by the
    // usbmon job.
    std::string expected_at_printer;
    for (const Case& c : cases) {
        LoadedMonitor monitor;
        load(c.module, monitor);
        PortStack stack;
        ASSERT_TRUE(port_stack_open(nullptr, monitor, c.port, u"Colour Laser", stack)) << c.module;
        // Control characters, 10000 bytes above ASCII and a zero byte would expose any text
        // conversion or any length taken from a terminator. The module name makes each job
        // different.
        std::string job = std::string("\x1b%-12345X@PJL JOB\r\n") + c.module + std::string(10000, '\xA5') +
                          std::string(1, '\0') + "end";
        JobRun run;
        ASSERT_TRUE(run_job(stack, u"Colour Laser", u"doc", job, run)) << c.module << " " << GetLastError();
        EXPECT_TRUE(port_stack_close(stack));
        monitor_unload(monitor);
        if (c.to_file) {
            std::ifstream in(dir_ + "/out.prn", std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            EXPECT_EQ(content.str(), job);
        } else {
            expected_at_printer += job;
            // Data can still be on its way when the port has been closed, so wait for the full
            // length before comparing.
            ASSERT_TRUE(printer_sim::wait_received(printer_, expected_at_printer.size())) << c.module;
            EXPECT_EQ(printer_sim::received(printer_), expected_at_printer);
        }
        // Compares this one bit only, as the status may carry others.
        EXPECT_EQ(store_find_job(u"Colour Laser", run.job_id)->status & JOB_STATUS_PRINTED, JOB_STATUS_PRINTED);
    }
}

TEST_F(PortMonitors, TcpRepliesComeBackThroughReadPort)
{
    LoadedMonitor monitor;
    load("tcpmon.so", monitor);
    HANDLE port = nullptr;
    std::u16string name = u"IP_127.0.0.1";
    ASSERT_TRUE(monitor.table->pfnOpenPort(monitor.handle, name.data(), &port));
    // The TCP monitor uses nothing but the handle here, so the other arguments can be arbitrary.
    ASSERT_TRUE(monitor.table->pfnStartDocPort(port, nullptr, 0xFFFFFFFF, 3, nullptr));
    std::string request = "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";
    DWORD count = 0;
    ASSERT_TRUE(monitor.table->pfnWritePort(port, reinterpret_cast<LPBYTE>(request.data()),
                                            static_cast<DWORD>(request.size()), &count));
    EXPECT_EQ(count, request.size());
    // By position: read interval 10, read constant 2000, write constant 0. The read below may wait
    // 2 seconds, and writes have no limit.
    COMMTIMEOUTS timeouts{10, 0, 2000, 0, 0};
    monitor.table->pfnSetPortTimeOuts(port, &timeouts, 0);
    BYTE reply[1024];
    ASSERT_TRUE(monitor.table->pfnReadPort(port, reply, sizeof reply, &count));
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), count).rfind("@PJL INFO STATUS\r\nCODE=10001", 0), 0u);

    // A printer that stops answering gives reads of nothing within the time-out.
    printer_sim::set_silent(printer_, true);
    timeouts.ReadTotalTimeoutConstant = 20;
    // The monitor keeps its own copy of the structure, so the changed constant has to be set
    // again.
    monitor.table->pfnSetPortTimeOuts(port, &timeouts, 0);
    ASSERT_TRUE(monitor.table->pfnReadPort(port, reply, sizeof reply, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(monitor.table->pfnEndDocPort(port));
    EXPECT_TRUE(monitor.table->pfnClosePort(port));
    monitor_unload(monitor);
}

TEST_F(PortMonitors, TcpPortWithoutAPrinterFailsToStart)
{
    // Starts from a working record, so that only the name and the port number differ from a port
    // that connects.
    PortRecord nowhere = *store_find_port(u"IP_127.0.0.1");
    nowhere.name = u"IP_nowhere";
    printer_sim::Printer* other = printer_sim::start();
    nowhere.port_number = printer_sim::tcp_port(other);
    printer_sim::stop(other);  // the port is free again: nobody listens
    store_put_port(nowhere);
    LoadedMonitor monitor;
    load("tcpmon.so", monitor);
    HANDLE port = nullptr;
    std::u16string name = u"IP_nowhere";
    // Opening only reads the store and succeeds without a printer; the connection is first tried
    // by pfnStartDocPort.
    ASSERT_TRUE(monitor.table->pfnOpenPort(monitor.handle, name.data(), &port));
    EXPECT_FALSE(monitor.table->pfnStartDocPort(port, nullptr, 1, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    monitor.table->pfnClosePort(port);
    std::u16string unknown = u"IP_unknown";
    // A failed open does not write the handle, so port still holds the closed one and must not be
    // used again.
    EXPECT_FALSE(monitor.table->pfnOpenPort(monitor.handle, unknown.data(), &port));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
    monitor_unload(monitor);
}

TEST_F(PortMonitors, UsbDeviceIdPartialWritesAndTimeOuts)
{
    LoadedMonitor monitor;
    load("usbmon.so", monitor);
    HANDLE port = nullptr;
    std::u16string name = u"USB001";
    ASSERT_TRUE(monitor.table->pfnOpenPort(monitor.handle, name.data(), &port));
    BYTE id[2048];
    DWORD count = 0;
    // No document has been started: the USB monitor connects by itself when a request needs the
    // link.
    ASSERT_TRUE(monitor.table->pfnGetPrinterDataFromPort(port, kDeviceIdControl, nullptr, nullptr, 0,
                                                         reinterpret_cast<LPWSTR>(id), 2047, &count));
    // An IEEE 1284 device id begins with a two-byte length, so the text starts at offset 2.
    const std::string text(reinterpret_cast<char*>(id) + 2, count - 2);
    EXPECT_EQ(text, printer_sim::device_id(printer_));
    EXPECT_FALSE(monitor.table->pfnGetPrinterDataFromPort(port, kDeviceIdControl, nullptr, nullptr, 0,
                                                          reinterpret_cast<LPWSTR>(id), 10, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // The device now takes 10 of the 100 bytes. The write still succeeds, so a caller has to look
    // at count to learn what remains.
    printer_sim::set_write_limit(printer_, 10);
    BYTE data[100] = {};
    ASSERT_TRUE(monitor.table->pfnWritePort(port, data, sizeof data, &count));
    EXPECT_EQ(count, 10u);
    printer_sim::set_silent(printer_, true);
    EXPECT_FALSE(monitor.table->pfnWritePort(port, data, sizeof data, &count));
    // This code comes from the error field of the device's reply; a failed exchange would have
    // given ERROR_GEN_FAILURE.
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(count, 0u);

    // A dropped link is made again on the next call.
    printer_sim::set_silent(printer_, false);
    printer_sim::drop_connections(printer_);
    ASSERT_TRUE(monitor.table->pfnWritePort(port, data, 5, &count));
    EXPECT_EQ(count, 5u);
    // The first connection served every call up to the drop, and the second is the one exchange
    // made when it retried.
    EXPECT_EQ(printer_sim::connections_accepted(printer_), 2);
    monitor.table->pfnClosePort(port);
    monitor_unload(monitor);
}
