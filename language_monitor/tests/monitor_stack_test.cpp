// The spooler's road of a job: dorvkzil over each port monitor, to the simulated printer.
#include <fstream>
#include <sstream>
#include <iterator>

#include "language_monitor/tests/network_peers.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

using namespace spooler;

namespace {

std::string bin_dir()
{
    // The shared objects and the host program are looked up here. With the variable unset the
    // tests look in the current directory, so they then have to be started from the directory that
    // holds the binaries.
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

// Keeps the language monitor loaded and one simulated printer running for the length of a test.
// The tests load the port monitor they need themselves and unload it again.
class MonitorStack : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        win32::test_clock_start(5000, 0);
        win32::test_clock_set_auto_advance(true);
        printer_sim::Options options;
        options.kept_bytes = printer_sim::kKeepAll;  // the tests read what the printer received
        printer_ = printer_sim::start(options);
        ASSERT_NE(printer_, nullptr);
        // Gives the simulated ports both their ends: the printer for the USB port and this path
        // for what is printed to FILE:, which the first test reads back.
        printer_sim::store_ports(printer_, dir_ + "/job.prn");
        PrinterRecord queue;
        queue.name = u"Colour Laser";
        store_put_printer(queue);
        ASSERT_TRUE(monitor_load(bin_dir() + "/dorvkzil.so", language_)) << GetLastError();
    }
    void TearDown() override
    {
        // The monitor goes before the printer and the clock, in the reverse order of SetUp, so
        // that neither disappears while the monitor is still loaded.
        monitor_unload(language_);
        printer_sim::stop(printer_);
        win32::test_clock_stop();
        FreshStateDir::TearDown();
    }

    printer_sim::Printer* printer_ = nullptr;
    LoadedMonitor language_;
};

}  // namespace

TEST_F(MonitorStack, JobBytesReachEachPortUnchanged)
{
    // The standard TCP/IP port's SNMP side answers from the loopback agent at once, so that no
    // job waits out the time-outs of a device that is not there (the monitor reads its settings
    // as each port opens).
    const snmp_testing::LoopbackAgent* agent = network_peers::printer_agent();
    ASSERT_NE(agent, nullptr);
    network_peers::set_dword("SnmpPort", agent->port());
    network_peers::set_dword("SnmpTimeout", 300);
    network_peers::set_text("SnmpCommunity", "public");
    network_peers::use_printer(printer_);
    struct Case {
        const char* port_monitor;
        const char16_t* port;
        bool to_file;
    };
    const Case cases[] = {{"usbmon.so", u"USB001", false}, {"tcpmon.so", u"IP_127.0.0.1", false},
                          {"localmon.so", u"FILE:", true}};
    // Both printer ports lead to the same simulated printer, which keeps everything since its
    // start. The expected bytes therefore add up: 3042 after USB001 and 6084 after the TCP/IP
    // port.
    std::string at_printer;
    for (const Case& c : cases) {
        LoadedMonitor below;
        ASSERT_TRUE(monitor_load(bin_dir() + "/" + c.port_monitor, below)) << c.port_monitor;
        PortStack stack;
        ASSERT_TRUE(port_stack_open(&language_, below, c.port, u"Colour Laser", stack)) << c.port_monitor;
        std::string job = "\x1b%-12345X@PJL JOB NAME=\"report\"\r\n";
        // As 7 is odd, i * 7 runs through all 256 byte values before it repeats. The 3000 bytes
        // hold each value at least 11 times, so a port that alters or stops at a zero, a line end
        // or a high byte is found out.
        for (int i = 0; i < 3000; ++i) job += static_cast<char>(i * 7);
        job += "\x1b%-12345X";
        JobRun run;
        // Well below the 3042 bytes of the job (33 of header, 3000 of data, 9 of trailer), so the
        // job cannot pass in a single chunk.
        run.chunk_size = 1000;
        ASSERT_TRUE(run_job(stack, u"Colour Laser", u"report", job, run)) << c.port_monitor << " " << GetLastError();
        // The stack still uses the port monitor, so it has to be closed before that monitor is
        // unloaded.
        EXPECT_TRUE(port_stack_close(stack));
        monitor_unload(below);
        if (c.to_file) {
            std::ifstream in(dir_ + "/job.prn", std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            EXPECT_EQ(content.str(), job);
        } else {
            at_printer += job;
            ASSERT_TRUE(printer_sim::wait_received(printer_, at_printer.size())) << c.port_monitor;
            EXPECT_EQ(printer_sim::received(printer_), at_printer) << c.port_monitor;
        }
        // The monitor told the spooler that the last page came out.
        const std::optional<JobRecord> done = store_find_job(u"Colour Laser", run.job_id);
        ASSERT_TRUE(done);
        // Compares the whole list, so a second command or a repeated one fails the test as well.
        EXPECT_EQ(done->commands, std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED}) << c.port_monitor;
    }
}

TEST_F(MonitorStack, DeviceIdRequestReachesTheUsbPrinter)
{
    LoadedMonitor below;
    ASSERT_TRUE(monitor_load(bin_dir() + "/usbmon.so", below));
    PortStack stack;
    ASSERT_TRUE(port_stack_open(&language_, below, u"USB001", u"Colour Laser", stack));
    BYTE id[2048];
    DWORD returned = 0;
    ASSERT_TRUE(stack.calls()->pfnGetPrinterDataFromPort(stack.port, 0x16000C, nullptr, nullptr, 0,
                                                         reinterpret_cast<LPWSTR>(id), 2047, &returned));
    // Two bytes stand before the text and are counted in returned, so the text starts at id + 2
    // and is returned - 2 bytes long.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id) + 2, returned - 2), printer_sim::device_id(printer_));
    EXPECT_TRUE(port_stack_close(stack));
    monitor_unload(below);
}

TEST_F(MonitorStack, SpoolerHostProgramSendsAFileToTheUsbPrinter)
{
    // Starts from the stored record, so that only the port changes. SetUp has put the queue there,
    // which is why the result is dereferenced unchecked.
    PrinterRecord queue = *store_find_printer(u"Colour Laser");
    queue.port = u"USB001";
    store_put_printer(queue);
    const std::string job = "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\r\nbinary\x01\x02\x03";
    const std::string file = dir_ + "/job.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the host program opens it.
    std::ofstream(file, std::ios::binary) << job;
    // The host is a process of its own. The variable in front of the command gives it the state
    // directory of this test, where it finds the queue and its port; the quotes keep the queue
    // name one argument.
    const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " " + bin_dir() + "/spooler_host 'Colour Laser' " + file +
                                " report > " + dir_ + "/out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(printer_sim::wait_received(printer_, job.size()));
    EXPECT_EQ(printer_sim::received(printer_), job);
}

// A job file of several of the host's writes arrives whole and is reported with its size; a
// file that cannot be read is refused before any job is queued.
TEST_F(MonitorStack, SpoolerHostStreamsALargeFileWholeAndRefusesAMissingOne)
{
    PrinterRecord queue = *store_find_printer(u"Colour Laser");
    queue.port = u"USB001";
    store_put_printer(queue);
    std::string job = "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n";
    // Adds one character a round, so the loop ends at exactly 300001 bytes, the number looked for
    // in the host's output below.
    for (std::size_t i = 0; job.size() < 300001; ++i) job += static_cast<char>('a' + i % 26);
    const std::string file = dir_ + "/large.bin";
    std::ofstream(file, std::ios::binary) << job;
    const std::string host = "PACKAGE_STATE_DIR=" + dir_ + " " + bin_dir() + "/spooler_host 'Colour Laser' ";
    ASSERT_EQ(std::system((host + file + " > " + dir_ + "/out.txt").c_str()), 0);
    ASSERT_TRUE(printer_sim::wait_received(printer_, job.size()));
    EXPECT_EQ(printer_sim::received(printer_), job);
    std::ifstream out(dir_ + "/out.txt");
    const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("300001 bytes sent"), std::string::npos) << said;

    // Counted after the successful job, so that the comparison at the end shows that neither
    // refused file added one.
    const std::size_t jobs = store_jobs(u"Colour Laser").size();
    EXPECT_NE(std::system((host + dir_ + "/missing.bin 2> /dev/null").c_str()), 0);
    EXPECT_NE(std::system((host + dir_ + " 2> /dev/null").c_str()), 0);  // a directory is no job file
    EXPECT_EQ(store_jobs(u"Colour Laser").size(), jobs);
}
