// Jobs through the monitor over the fake port monitor: the header in front of the job once the
// device is ready, the job's own universal exit, refusals while the device is in error, the
// trailer, the last-page notice and the spooler thread's priority.
#include <cstring>
#include <string>

#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "language_monitor/tests/network_peers.h"
#include "outside/printer_sim/printer_sim.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

namespace {

const std::string kUel = "\x1b%-12345X";
const char kSupportedId[] = "MFG:QUARN;CMD:PJL,PCLXL;MDL:QX-M470;CLS:PRINTER;";

// The spooler's registry callbacks, holding "PrintingPriority" when a test sets one.
DWORD g_priority = 0;
bool g_priority_set = false;

LONG reg_open(HANDLE, LPCWSTR, DWORD, HANDLE* key, HANDLE)
{
    *key = reinterpret_cast<HANDLE>(1);
    return ERROR_SUCCESS;
}
LONG reg_close(HANDLE, HANDLE) { return ERROR_SUCCESS; }
LONG reg_query(HANDLE, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size, HANDLE)
{
    if (!g_priority_set || std::u16string(name) != u"PrintingPriority") return ERROR_FILE_NOT_FOUND;
    *type = REG_DWORD;
    std::memcpy(data, &g_priority, 4);
    *size = 4;
    return ERROR_SUCCESS;
}

class JobCycle : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        g_priority_set = false;
        registry_.cbSize = sizeof registry_;
        registry_.fnRegOpenKey = reg_open;
        registry_.fnRegCloseKey = reg_close;
        registry_.fnRegQueryValue = reg_query;
        init_.hSpooler = reinterpret_cast<HANDLE>(1);
        init_.hckRegistryRoot = reinterpret_cast<HKEYMONITOR>(1);
        init_.pMonitorReg = &registry_;
        LmModuleState().monitorInit = &init_;
        for (const char16_t* name : {u"USB001", u"LPT1:"}) {
            spooler::PortRecord record;
            record.name = name;
            record.monitor = u"USB Monitor";
            spooler::store_put_port(record);
        }
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Colour Laser"), &printer_, nullptr));
        // Being sent, as the spooler has a job while the monitor holds it.
        spooler::JobRecord job;
        job.printer = u"Colour Laser";
        job.document = u"report";
        job.status = JOB_STATUS_PRINTING;
        job_id_ = spooler::store_add_job(job);
    }
    void TearDown() override
    {
        for (LmPortContext* port : opened_) {
            LmFreeJobRecords(port);
            port->printers.bindings = nullptr;
            port->printers.currentBinding = nullptr;
        }
        ClosePrinter(printer_);
        LmModuleState().monitorInit = nullptr;
        MonitorTest::TearDown();
    }

    // A port whose printer is supported and bound to the fake manager.
    LmPortContext* monitored(const std::u16string& name)
    {
        LmPortContext* port = open(name);
        if (port == nullptr) return nullptr;
        fake_device().device_id = kSupportedId;
        port->status.supportedModel = 1;
        port->status.modelMask = LM_SUPPORTED_MODEL;
        binding_ = fake_binding(manager_, LM_SUPPORTED_MODEL);
        binding_.printerHandle = printer_;
        port->printers.bindings = &binding_;
        port->printers.currentBinding = &binding_;
        return port;
    }

    // Closes a port of monitored(): its job records go first, and its binding is the test's.
    void close_monitored(LmPortContext* port)
    {
        LmFreeJobRecords(port);
        port->printers.bindings = nullptr;
        port->printers.currentBinding = nullptr;
        LmClosePort(port);
        forget(port);
    }

    BOOL start(LmPortContext* port, DWORD level = 1, LPWSTR document = const_cast<LPWSTR>(u"report"))
    {
        DOC_INFO_2W info{};
        info.pDocName = document;
        return LmStartDocPort(port, const_cast<LPWSTR>(u"Colour Laser"), job_id_, level,
                              reinterpret_cast<LPBYTE>(&info));
    }

    // Hands the job over the way the spooler does: what is not accepted comes again.
    std::string write_all(LmPortContext* port, const std::string& job, int tries = 100)
    {
        std::string accepted;
        std::size_t at = 0;
        for (int i = 0; i < tries && at < job.size(); ++i) {
            std::string rest = job.substr(at);
            DWORD taken = 0;
            EXPECT_TRUE(LmWritePort(port, reinterpret_cast<LPBYTE>(rest.data()), static_cast<DWORD>(rest.size()), &taken));
            at += taken;
        }
        return job.substr(0, at);
    }

    std::vector<DWORD> commands() { return spooler::store_find_job(u"Colour Laser", job_id_)->commands; }

    MONITORREG registry_{};
    MONITORINIT init_{};
    HANDLE printer_ = nullptr;
    DWORD job_id_ = 0;
    FakeManager manager_;
    LmPrinterBinding binding_{};
};

std::string job_with_uel() { return kUel + "@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(600, '\x11') + kUel; }

TEST_F(JobCycle, UsbJobGetsTheHeaderInPlaceOfItsUelAndTheTrailerAtTheEnd)
{
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    const std::string job = job_with_uel();
    std::string data = job;
    DWORD taken = 0;
    ASSERT_TRUE(LmWritePort(port, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()), &taken));
    EXPECT_EQ(taken, 9u);
    const std::string header = fake_device().written;
    EXPECT_EQ(header.rfind(kUel + "@PJL USTATUS DEVICE=ON\r\n", 0), 0u) << header;
    EXPECT_NE(header.find("@PJL JOB NAME=\"" + std::string(port->job.jcid) + "\"\r\n"), std::string::npos) << header;
    EXPECT_EQ(write_all(port, job.substr(9)), job.substr(9));
    ASSERT_TRUE(LmEndDocPort(port));
    const std::string all = fake_device().written;
    const std::string trailer = "@PJL EOJ NAME=\"" + std::string(port->job.trailerJcid) + "\"\r\n" + kUel;
    EXPECT_EQ(all, header + job.substr(9) + trailer);
    EXPECT_EQ(commands(), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_EQ(port->jobFlags & LM_JOB_ACTIVE, 0u);
    EXPECT_EQ(port->channel.channelBusy, 0);
}

// With the job poller running the last-page notice waits for the device: the poll that finds
// the device past the job right after the end only clears the mark, a later one hands it over.
TEST_F(JobCycle, RunningPollerLeavesTheLastPageNoticeToTheDevicesEnd)
{
    PollerStandIn::mark_running = true;
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    EXPECT_EQ(PollerStandIn::starts, 1);
    const std::string job = job_with_uel();
    EXPECT_EQ(write_all(port, job), job);
    ASSERT_TRUE(LmEndDocPort(port));
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(port->job.trailerDone, 1);

    std::vector<std::uint8_t> record(60, 0);
    record[2] = 0x13;  // status code 0x1300: the device has finished a job
    fake_device().device_id = std::string(kSupportedId) + "STS:" + printer_sim::status_field_from_record(record) + ";";
    EXPECT_EQ(PollDeviceStatus(port), 1);
    EXPECT_TRUE(commands().empty());
    win32::test_clock_advance(3000);
    EXPECT_EQ(PollDeviceStatus(port), 1);
    EXPECT_EQ(commands(), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_EQ(port->job.trailerDone, 0);
    // A second job starts no second poller while the first still runs.
    ASSERT_TRUE(start(port));
    EXPECT_EQ(PollerStandIn::starts, 1);
    ASSERT_TRUE(LmEndDocPort(port));
}

// A job the user deletes while the printer has it: no trailer, and a PostScript job gets the
// PostScript job end (Ctrl-D, the universal exit and its end-of-job line).
TEST_F(JobCycle, DeletedJobGetsNoTrailerAndPostScriptGetsItsJobEnd)
{
    const std::string postscript = "%!PS-Adobe-3.0\n/Times findfont\nshowpage\n%%EOF\n";
    struct Case {
        const char* what;
        std::string job;
        bool postscript_end;
    };
    const Case cases[] = {{"PCL XL job", job_with_uel(), false}, {"PostScript job", postscript, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_reset();
        LmPortContext* port = monitored(u"USB001");
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(start(port));
        EXPECT_EQ(write_all(port, c.job), c.job);
        const std::string sent = fake_device().written;
        spooler::JobRecord job = *spooler::store_find_job(u"Colour Laser", job_id_);
        job.status |= JOB_STATUS_DELETING;
        ASSERT_TRUE(spooler::store_put_job(job));
        ASSERT_TRUE(LmEndDocPort(port));
        const std::string end =
            c.postscript_end ? "\x04" + kUel + "@PJL EOJ NAME=\"" + std::string(port->job.jcid) + "\"\r\n" + kUel : "";
        EXPECT_EQ(fake_device().written.substr(sent.size()), end);
        EXPECT_EQ(port->records.jobRecordsHead, nullptr);  // finished with cancel
        job.status &= ~JOB_STATUS_DELETING;
        job.commands.clear();
        ASSERT_TRUE(spooler::store_put_job(job));
        close_monitored(port);
    }
}

// Network ports are polled over SNMP: a loopback agent answers as our printer.
class TcpJobCycle : public JobCycle {
protected:
    void SetUp() override
    {
        JobCycle::SetUp();
        ASSERT_NE(network_peers::printer_agent(), nullptr);
        network_peers::use_agent(*network_peers::printer_agent());
    }
};

TEST_F(TcpJobCycle, TcpJobWithItsOwnIdKeepsItsUelWhenNoHeaderIsSent)
{
    LmPortContext* port = monitored(u"IP_127.0.0.1");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    const std::string job = kUel + "@PJL SET JOBATTR=\"@JCID=ABC123\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\nxyz" + kUel;
    EXPECT_EQ(write_all(port, job), job);
    ASSERT_TRUE(LmEndDocPort(port));
    // No job line, no status lines: no header, so the job's own exit reaches the printer.
    EXPECT_EQ(fake_device().written, job);
    EXPECT_STREQ(port->job.jcid, "ABC123");
}

// An empty id in the job's own job-attribute line is blanked in what the printer gets, even
// when the spooler hands each rest of the job from its own copy and the device takes the
// blanked characters over several writes; the job keeps the id the monitor made.
TEST_F(TcpJobCycle, EmptyOwnIdIsBlankedInWhatThePrinterGets)
{
    struct Case {
        const char16_t* port;
        long take;  // bytes the device takes per write, -1 all
    };
    const Case cases[] = {{u"USB001", -1}, {u"USB001", 10}, {u"IP_127.0.0.1", -1}, {u"IP_127.0.0.1", 10}};
    const std::string rest = "@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(600, '\x11') + kUel;
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::wide_to_utf8(c.port) + ", " + std::to_string(c.take) + " bytes a write");
        fake_reset();
        LmPortContext* port = monitored(c.port);
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(start(port));
        const std::string made = port->job.jcid;
        fake_device().take_default = c.take;
        const std::string job = kUel + "@PJL SET JOBATTR=\"@JCID=\"\r\n" + rest;
        EXPECT_EQ(write_all(port, job, 1000), job);
        ASSERT_TRUE(LmEndDocPort(port));
        const std::string& got = fake_device().written;
        EXPECT_NE(got.find("@PJL SET JOBATTR=\"      \"\r\n" + rest), std::string::npos) << got.substr(0, 200);
        EXPECT_EQ(port->job.jcid, made);
        EXPECT_EQ(port->job.jobHasOwnJcid, 0);
        close_monitored(port);
    }
}

TEST_F(TcpJobCycle, TcpJobWithoutAnIdGetsTheJobAttributeLine)
{
    LmPortContext* port = monitored(u"IP_127.0.0.1");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    const std::string job = job_with_uel();
    EXPECT_EQ(write_all(port, job), job);
    ASSERT_TRUE(LmEndDocPort(port));
    const std::string header = kUel + "@PJL SET JOBATTR=\"@JCID=" + std::string(port->job.jcid) + "\"\r\n";
    EXPECT_GE(std::strlen(port->job.jcid), 24u);
    EXPECT_EQ(fake_device().written, header + job.substr(9));  // no trailer on TCP
}

TEST_F(JobCycle, SilentUsbDeviceTakesNothingAndAsksForTheDataAgain)
{
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    fake_device().device_id.clear();
    std::string data = job_with_uel();
    for (int i = 0; i < 3; ++i) {
        DWORD taken = 77;
        SetLastError(ERROR_GEN_FAILURE);
        EXPECT_TRUE(LmWritePort(port, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()), &taken));
        EXPECT_EQ(taken, 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_EQ(fake_device().written, "");
    LmEndDocPort(port);
}

TEST_F(JobCycle, PaperOutInTheMiddleHoldsTheJobAndResumesWithNoByteLostOrDoubled)
{
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    const std::string job = job_with_uel();
    const std::string first = job.substr(0, 300);
    std::string data = first;
    DWORD taken = 0;
    ASSERT_TRUE(LmWritePort(port, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()), &taken));
    ASSERT_EQ(taken, 9u);
    EXPECT_EQ(write_all(port, first.substr(9)), first.substr(9));
    const std::size_t before = fake_device().written.size();
    // Out of paper the printer still answers but takes no data.
    fake_device().take_default = 0;
    std::string rest = job.substr(300);
    for (int i = 0; i < 3; ++i) {
        taken = 5;
        SetLastError(ERROR_GEN_FAILURE);
        EXPECT_TRUE(LmWritePort(port, reinterpret_cast<LPBYTE>(rest.data()), static_cast<DWORD>(rest.size()), &taken));
        EXPECT_EQ(taken, 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_EQ(fake_device().written.size(), before);
    fake_device().take_default = 100;  // paper loaded: it takes data again, a piece at a time
    EXPECT_EQ(write_all(port, rest), rest);
    ASSERT_TRUE(LmEndDocPort(port));
    const std::string& all = fake_device().written;
    const std::size_t body = all.find("@PJL ENTER LANGUAGE");
    ASSERT_NE(body, std::string::npos);
    const std::string trailer_start = "@PJL EOJ";
    EXPECT_EQ(all.substr(body, all.rfind(trailer_start) - body), job.substr(9));
}

TEST_F(JobCycle, StartIsRefusedDuringAJobOrAnOpenExchange)
{
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    EXPECT_FALSE(start(port));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    ASSERT_TRUE(LmEndDocPort(port));
    port->channel.channelBusy = 1;  // a ToolBox exchange is open
    EXPECT_FALSE(start(port));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    port->channel.channelBusy = 0;
}

TEST_F(JobCycle, OpeningWithoutADocumentLeavesNoJob)
{
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port, 2, nullptr));
    EXPECT_EQ(port->jobFlags & (LM_JOB_ACTIVE | LM_JOB_OPENED_WITHOUT_DOCUMENT), LM_JOB_OPENED_WITHOUT_DOCUMENT);
    EXPECT_EQ(port->records.jobRecordsHead, nullptr);
    ASSERT_TRUE(LmEndDocPort(port));
    EXPECT_EQ(port->jobFlags & LM_JOB_OPENED_WITHOUT_DOCUMENT, 0u);
    EXPECT_EQ(fake_device().count("start:report"), 0);
    EXPECT_TRUE(commands().empty());
}

TEST_F(JobCycle, PrintingPriorityLastsForTheJobOnly)
{
    g_priority = static_cast<DWORD>(THREAD_PRIORITY_BELOW_NORMAL);
    g_priority_set = true;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(start(port));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    ASSERT_TRUE(LmEndDocPort(port));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST_F(JobCycle, UnsupportedPrinterGetsTheJobByteForByte)
{
    LmPortContext* port = monitored(u"USB001");
    ASSERT_NE(port, nullptr);
    fake_device().device_id = "MFG:OTHER;MDL:Mono 9;";
    port->status.supportedModel = 0;
    ASSERT_TRUE(start(port));
    const std::string job = job_with_uel();
    EXPECT_EQ(write_all(port, job), job);
    ASSERT_TRUE(LmEndDocPort(port));
    EXPECT_EQ(fake_device().written, job);
    EXPECT_EQ(commands(), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
}

// A port that dies in the middle of a job: the write fails with the port's error and the job's
// last page is never reported ejected, neither at the job's end nor when its record is
// finished later, on a port that wraps the job and on one it passes through.
TEST_F(JobCycle, JobWhosePortDiedIsNeverReportedEjected)
{
    struct Case {
        const char* what;
        bool supported;  // the printer's model: the monitor wraps the job
    };
    const Case cases[] = {{"wrapped job", true}, {"passed-through job", false}};
    const std::string job = job_with_uel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_reset();
        LmPortContext* port = monitored(u"USB001");
        ASSERT_NE(port, nullptr);
        if (!c.supported) {
            fake_device().device_id = "MFG:OTHER;MDL:Mono 9;";
            port->status.supportedModel = 0;
        }
        ASSERT_TRUE(start(port));
        const std::string first = job.substr(0, 200);
        EXPECT_EQ(write_all(port, first), first);
        fake_device().take_default = 0;
        fake_device().write_result = FALSE;
        fake_device().write_error = WSAECONNRESET;
        std::string rest = job.substr(200);
        DWORD taken = 0;
        EXPECT_FALSE(LmWritePort(port, reinterpret_cast<LPBYTE>(rest.data()), static_cast<DWORD>(rest.size()), &taken));
        EXPECT_EQ(GetLastError(), WSAECONNRESET);
        EXPECT_EQ(taken, 0u);
        ASSERT_TRUE(LmEndDocPort(port));
        EXPECT_TRUE(commands().empty());
        FinishJobRecords(port, false);
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(port->channel.channelBusy, 0);
        close_monitored(port);
    }
}

}  // namespace
