// The pollers' schedule and stop rules, the printer watcher's reactions and the bindings'
// life cycle, with the test clock and a built-in status manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "language_monitor/lm_entry.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_manager_binding.h"
#include "language_monitor/status/lm_pollers.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_port_monitor.h"
#include "language_monitor/tests/network_peers.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// The queue most tests use, and the name the fake manager reports by default. The watcher tests
// spell it out inside their event names, so a change here has to be made there as well.
const char16_t kPrinter[] = u"Colour Laser";

// The status manager as the monitor sees it: the values it reads and what it is told.
struct FakeStatusManager {
    // Guards the strings, values and event handles, because watcher threads read them while a test
    // changes them. The counters are atomic and can be read without it.
    std::mutex lock;
    std::u16string firstPort = u"USB001";
    std::u16string secondPort;
    // When zero, the monitor does not hold the reported port names against a binding, as the
    // NotInUse case shows.
    DWORD portInUse = 1;
    DWORD terminate = 0;
    std::u16string reportedName;  // empty: the printer's own name
    // The watcher's events in the order of its registration: 0 port, 1 printer name, 2 terminate,
    // 3 extended status. Tests signal a notification by this index.
    HANDLE events[4] = {};
    // The counters form two pairs: registered with killed for notifications, opened with closed
    // for connections. Tests compare the halves to find leaks and double releases.
    std::atomic<int> registered{0};
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::atomic<int> killed{0};
};
// The exported functions below have fixed signatures without a context argument, so they reach the
// current state through this pointer. SetUp points it there before the module is attached.
FakeStatusManager* sm = nullptr;

// Accepts just the client name and mode the monitor is expected to use, and counts accepted calls
// only. The handle is a running number from 0x1000 upwards and points to nothing.
int sm_open(LPCWSTR, LPCWSTR client, DWORD mode, HANDLE* manager)
{
    if (mode != 1 || std::u16string(client) != u"\\\\.\\wjlmon") return -19;
    *manager = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x1000 + sm->opened.fetch_add(1)));
    return 0;
}
int sm_close(HANDLE)
{
    ++sm->closed;
    return 0;
}
// Stores the needed size before checking the buffer, so a caller can ask for the size first. Names
// other than TerminateManager read as 0.
int sm_get_a(HANDLE, LPCSTR name, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    std::lock_guard<std::mutex> hold(sm->lock);
    DWORD value = std::string(name) == "TerminateManager" ? sm->terminate : 0;
    *needed = 4;
    if (buffer == nullptr || size < 4) return -33;
    std::memcpy(buffer, &value, 4);
    return 0;
}
int sm_get_w(HANDLE, LPCWSTR name, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    std::lock_guard<std::mutex> hold(sm->lock);
    const std::u16string which = name;
    // The answer has 516 bytes: a 4-byte in-use value, then two name fields of 256 bytes each, at
    // offsets 4 and 260.
    if (which == u"Port") {
        *needed = 516;
        if (size < 516) return -33;
        // Clearing the buffer first provides the terminating nulls, since only the characters
        // themselves are copied.
        std::memset(buffer, 0, 516);
        std::memcpy(buffer, &sm->portInUse, 4);
        std::memcpy(buffer + 4, sm->firstPort.c_str(), sm->firstPort.size() * 2);
        std::memcpy(buffer + 4 + 256, sm->secondPort.c_str(), sm->secondPort.size() * 2);
        return 0;
    }
    // A fixed field of 520 bytes, which is 260 UTF-16 characters with the null.
    if (which == u"PrinterName") {
        const std::u16string n = sm->reportedName.empty() ? std::u16string(kPrinter) : sm->reportedName;
        *needed = 520;
        if (size < 520) return -33;
        std::memset(buffer, 0, 520);
        std::memcpy(buffer, n.c_str(), n.size() * 2);
        return 0;
    }
    return -19;
}
int sm_update(HANDLE, LPCSTR, const BYTE*, DWORD) { return 0; }
// Insists on the exact list of names, because their order gives the event indexes their meaning.
// The counter goes up after the handles are stored, so a test that has seen it rise may signal
// them.
int sm_notify(HANDLE, DWORD count, LPCSTR names, const HANDLE* events, LPDWORD cookie)
{
    if (count != 4 || std::string(names) != "Port;PrinterName;TerminateManager;PrinterExtStatus") return -19;
    std::lock_guard<std::mutex> hold(sm->lock);  // watchers of several ports register at once
    std::memcpy(sm->events, events, sizeof(sm->events));
    *cookie = 7;
    ++sm->registered;
    return 0;
}
int sm_kill(HANDLE, DWORD cookie)
{
    // Counts just the cookie that sm_notify handed out, so ending some other notification would
    // leave the count short.
    if (cookie == 7) ++sm->killed;
    return 0;
}

// Gives a function the generic pointer type of the export table. The signature is lost on the way,
// so the fakes must be declared exactly as the monitor calls them.
template <typename F>
FARPROC proc(F f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

void register_status_manager()
{
    // The monitor finds these functions by name through the module loader. The table ends with the
    // null pair.
    static const win32::BuiltinExport exports[] = {
        {"OpenManagerExW", proc(sm_open)},         {"CloseManager", proc(sm_close)},
        {"GetPrinterStatusA", proc(sm_get_a)},     {"GetPrinterStatusW", proc(sm_get_w)},
        {"UpdatePrinterStatusA", proc(sm_update)}, {"SetNotificationEventExA", proc(sm_notify)},
        {"KillNotificationEvent", proc(sm_kill)},  {nullptr, nullptr},
    };
    // Every SetUp gets here, but the static initialiser registers the module just once per
    // process.
    static const bool once = (win32::register_builtin_module("QOTRAZ.DLL", exports), true);
    (void)once;
}

// Device-id reads of the poller, with their ticks; `on_poll` acts as the client or the
// spooler would at a given poll.
struct PollLog {
    std::mutex lock;
    std::vector<DWORD> ticks;
    // Runs on the thread that reads the device id, normally the poller. It is called without the
    // lock, so tests set it while no poller is running.
    std::function<void(LmPortContext*, size_t)> on_poll;
};
// While this is null, reads are passed through without being logged.
PollLog* polls = nullptr;
// The port opened last, which is what on_poll receives. With several ports open it need not be the
// one being polled.
LmPortContext* polled_port = nullptr;
// A copy of the fake port monitor with the data call replaced, so polls are counted without
// touching the fake itself.
MONITOR2 counting_monitor;

// Forwards the call first and logs it afterwards. What on_poll changes at poll n therefore cannot
// alter the answer of poll n, only what the poller decides from then on.
BOOL counting_get_data(HANDLE port, DWORD control, LPWSTR in, LPWSTR inBuf, DWORD inSize, LPWSTR out, DWORD outSize,
                       LPDWORD returned)
{
    const BOOL result = fake_port_monitor()->pfnGetPrinterDataFromPort(port, control, in, inBuf, inSize, out, outSize, returned);
    // A device-id query marks one poll; other control codes pass through uncounted.
    if (control == IOCTL_PAR_QUERY_DEVICE_ID && polls != nullptr) {
        size_t n = 0;
        {
            // The lock is released before on_poll runs, so the callback can call back into the
            // monitor while the test thread reads the log.
            std::lock_guard<std::mutex> hold(polls->lock);
            polls->ticks.push_back(GetTickCount());
            n = polls->ticks.size();
        }
        if (polls->on_poll) polls->on_poll(polled_port, n);
    }
    return result;
}

// Waits for something another thread does, checking up to 4000 times with a real sleep of 1 ms
// between checks. It returns false when the condition does not come true, so callers must test the
// result.
template <typename P>
bool eventually(P done)
{
    for (int i = 0; i < 4000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last check, for a condition that came true during the final sleep.
    return done();
}

// The monitor name that the drivers installed here carry. Queues sharing a port are bound together
// by comparing this name.
const std::u16string kOurLanguageMonitor = u"Status Monitor Language Monitor for QUARN QX-M470";

// Builds a whole print system in a temporary directory: stored ports, a fake device, the fake
// status manager and a simulated clock. Tests add printers, open ports through the monitor's own
// entry points and then observe the poller and watcher threads through the log, the counters and
// the port's fields.
class PollerWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("lm_poll");
        // Comes before anything is stored, so that the ports, printers and registry keys of this
        // test go to its own directory.
        win32::set_state_directory(dir_);
        register_status_manager();
        static FakeStatusManager manager_state;
        // The state is static and holds a mutex, which cannot be assigned, so it is reset field by
        // field. A new field needs its own line here.
        sm = &manager_state;
        sm->firstPort = u"USB001";
        sm->secondPort.clear();
        sm->portInUse = 1;
        sm->terminate = 0;
        sm->reportedName.clear();
        sm->registered = sm->opened = sm->closed = sm->killed = 0;
        std::memset(sm->events, 0, sizeof(sm->events));
        polls = &log_;
        fake_reset();
        fake_device().device_id = "MFG:QUARN;MDL:QX-M470;CMD:PJL;";
        // Copied anew for each test and then patched in the one place where polls are counted.
        counting_monitor = *fake_port_monitor();
        counting_monitor.pfnGetPrinterDataFromPort = counting_get_data;
        for (const char16_t* name : {u"USB001", u"COM1"}) {
            spooler::PortRecord port;
            port.name = name;
            port.monitor = u"USBMON.DLL";
            spooler::store_put_port(port);
        }
        spooler::PortRecord tcp;
        tcp.name = u"IP_127.0.0.1";
        tcp.monitor = u"TCPMON.DLL";
        tcp.address = u"127.0.0.1";
        spooler::store_put_port(tcp);
        ASSERT_TRUE(LmModuleAttach());
        win32::test_clock_start(100000, 0);
        // Waits on the test clock move the clock forward and do not take real time, so periods of
        // 3000 and 4000 ms pass quickly and the logged ticks are exact.
        win32::test_clock_set_auto_advance(true);
    }
    void TearDown() override
    {
        // Ports are closed first, which joins their pollers. Only then can the log, the clock and
        // the module go, since a running poller uses all three.
        for (LmPortContext* port : opened_) LmClosePort(port);
        polls = nullptr;
        win32::test_clock_stop();
        LmModuleDetach();
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    // Stores a queue with bidirectional support switched on. Calling it again with the same name
    // replaces the queue, which tests use to change its driver.
    void add_printer(const std::u16string& port, const std::u16string& driver = u"QUARN QX-M470",
                     const std::u16string& name = kPrinter)
    {
        spooler::PrinterRecord printer;
        printer.name = name;
        printer.port = port;
        printer.driver = driver;
        printer.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
        spooler::store_put_printer(printer);
        // A driver already in the store is left alone, so a language monitor that a test gave it
        // is kept.
        if (!spooler::store_find_driver(driver)) install_driver(driver, kOurLanguageMonitor);
    }
    // Installing a driver a second time replaces its entry; the language monitor cases below
    // depend on that.
    static void install_driver(const std::u16string& driver, const std::u16string& monitor)
    {
        // The structure takes writable string pointers, so the texts live in local strings that
        // last until the call is done.
        std::u16string name = driver, env = u"Windows x64", path = u"dorvkziu.dll", data = u"QX.DDD", type = u"RAW";
        std::u16string lm = monitor;
        DRIVER_INFO_3W info{3, name.data(), env.data(), path.data(), data.data(), path.data(), nullptr, nullptr,
                            lm.data(), type.data()};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    }
    // The package's status monitor lists the model: its printers connect to the manager.
    void list_model()
    {
        // The existence of the key is what counts. No values are written, so it is closed again at
        // once.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\QX-M470\\Status Variables",
                                  0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Opens the port through the monitor, with the counting port monitor beneath it. TearDown
    // closes what is noted in opened_, so a test that closes a port itself must clear that list or
    // the port is closed twice.
    LmPortContext* open(const std::u16string& name)
    {
        std::u16string port_name = name;
        std::u16string printer = kPrinter;
        HANDLE handle = nullptr;
        if (!LmOpenPortEx(nullptr, nullptr, port_name.data(), printer.data(), &handle, &counting_monitor)) return nullptr;
        opened_.push_back(static_cast<LmPortContext*>(handle));
        polled_port = static_cast<LmPortContext*>(handle);
        return polled_port;
    }
    static int binding_count(LmPortContext* port)
    {
        // Watchers and pollers change this list on their own threads, so it is walked under the
        // same lock.
        EnterCriticalSection(port->channel.channelLock);
        int n = 0;
        for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) ++n;
        LeaveCriticalSection(port->channel.channelLock);
        return n;
    }
    static void join_poller(LmPortContext* port)
    {
        ASSERT_NE(port->poller.pollerThread, nullptr);
        // The wait has no limit: a poller that does not end hangs the test here. A failed
        // assertion leaves just this helper, not the calling test.
        ASSERT_EQ(WaitForSingleObject(port->poller.pollerThread, INFINITE), WAIT_OBJECT_0);
    }
    std::vector<DWORD> intervals()
    {
        std::lock_guard<std::mutex> hold(log_.lock);
        std::vector<DWORD> out;
        // Three polls give two gaps. The unsigned difference stays right even if the tick count
        // wraps around.
        for (size_t i = 1; i < log_.ticks.size(); ++i) out.push_back(log_.ticks[i] - log_.ticks[i - 1]);
        return out;
    }

    std::string dir_;
    std::vector<LmPortContext*> opened_;
    PollLog log_;
};

// Searches everything written to the device so far in this test, so a check that it was not sent
// must come before any job that sends it.
bool sent_ustatus_off() { return fake_device().written.find("@PJL USTATUSOFF\r\n") != std::string::npos; }

// ---- Pollers ----

struct JobPollCase {
    const char* name;
    bool inJob;
    bool record;
    // 4000 ms for a port that was merely woken, 3000 ms while a job runs or its record remains.
    DWORD expectedPeriod;
    bool suspendAtThirdPoll;  // else the third poll ends the reason to poll
    // Expected in each case with a job or a record, whichever way polling ended, because the
    // device was then asked for status messages that have to be switched off again.
    bool expectUstatusOff;
};

class JobPollerSchedule : public PollerWatchTest, public ::testing::WithParamInterface<JobPollCase> {};

TEST_P(JobPollerSchedule, PollsAtItsPeriodAndStopsAsTold)
{
    const JobPollCase c = GetParam();
    add_printer(u"USB001");
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    // The record is added in all cases and removed again where the case wants none.
    AddJobRecord(3, port);  // a record makes the device count as tracked
    if (!c.record) LmFreeJobRecords(port);
    if (c.inJob) port->jobFlags |= LM_JOB_ACTIVE;
    port->poller.trackJob = c.inJob || c.record;
    // Exactly one of the two reasons to poll is set, so each case tests a single period.
    port->poller.wakeUpActive = !port->poller.trackJob;
    // The first two polls pass untouched and yield the two gaps that are checked; the third
    // changes the state and lets the poller find its way out.
    log_.on_poll = [c](LmPortContext* p, size_t n) {
        if (n != 3) return;
        if (c.suspendAtThirdPoll) {
            p->poller.suspendRequested = 1;
            return;
        }
        // Removes every reason to poll at once: the wake-up, the active job and the records.
        p->poller.wakeUpActive = 0;  // "Stop Polling"
        p->jobFlags &= ~LM_JOB_ACTIVE;
        LmFreeJobRecords(p);  // the job's record went
    };
    ASSERT_TRUE(StartJobPoller(port));
    EXPECT_EQ(GetThreadPriority(port->poller.pollerThread), THREAD_PRIORITY_LOWEST);
    join_poller(port);
    const std::vector<DWORD> gaps = intervals();
    // A lower limit rather than an exact number, because a suspended poller or one with its
    // reasons gone may read the device once more.
    ASSERT_GE(gaps.size(), 2u);
    EXPECT_EQ(gaps[0], c.expectedPeriod);
    EXPECT_EQ(gaps[1], c.expectedPeriod);
    EXPECT_EQ(sent_ustatus_off(), c.expectUstatusOff);
    EXPECT_EQ(port->jobFlags & (LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS), 0u);
    // The zero time-out only looks at the event: it must already be signalled when the thread has
    // ended.
    EXPECT_EQ(WaitForSingleObject(port->poller.pollerEndedEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(port->poller.wakeUpActive, 0);
    EXPECT_EQ(port->poller.trackJob, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobPollerSchedule,
    ::testing::Values(JobPollCase{"WakeUpIdle", false, false, 4000, false, false},
                      JobPollCase{"RecordAfterJob", false, true, 3000, false, true},
                      JobPollCase{"DuringJob", true, false, 3000, false, true},
                      JobPollCase{"SuspendWithRecord", false, true, 3000, true, true},
                      JobPollCase{"SuspendWithoutRecord", false, false, 4000, true, false}),
    [](const ::testing::TestParamInfo<JobPollCase>& info) { return std::string(info.param.name); });

TEST_F(PollerWatchTest, PollersStartOnlyOnPolledPortKindsAndPacedModeRunsBelowNormal)
{
    add_printer(u"USB001");
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    // This mode raises the poller from the lowest priority to below normal.
    port->myPortMode = 0x2;
    // Ends the reason to poll at the first poll, since only the priority matters here.
    log_.on_poll = [](LmPortContext* p, size_t) { p->poller.wakeUpActive = 0; };
    port->poller.wakeUpActive = 1;
    ASSERT_TRUE(StartJobPoller(port));
    EXPECT_EQ(GetThreadPriority(port->poller.pollerThread), THREAD_PRIORITY_BELOW_NORMAL);
    join_poller(port);

    // A port of the kind that is not polled: both starters have to refuse and leave no thread
    // handle behind.
    LmPortContext* other = open(u"FILE:");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(StartJobPoller(other));
    EXPECT_FALSE(StartIdlePoller(other));
    EXPECT_EQ(other->poller.pollerThread, nullptr);
}

TEST_F(PollerWatchTest, IdlePollerPollsWhileAJobWaitsAndEndsWhenItLeaves)
{
    add_printer(u"USB001");
    spooler::JobRecord job;
    job.printer = kPrinter;
    const DWORD id = spooler::store_add_job(job);
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    // The idle poller looks for waiting jobs through the port's bindings, so the queue has to be
    // bound before it starts.
    SyncBindings(port);
    ASSERT_EQ(binding_count(port), 1);
    log_.on_poll = [id](LmPortContext*, size_t n) {
        if (n == 3) spooler::store_delete_job(kPrinter, id);
    };
    // Set by hand because the test calls the starter directly; the poller must clear it when it
    // ends.
    port->poller.idlePollerStarted = 1;
    ASSERT_TRUE(StartIdlePoller(port));
    join_poller(port);
    // The exact list shows that the job deleted during the third poll prevents a fourth.
    EXPECT_EQ(intervals(), (std::vector<DWORD>{3000, 3000}));
    EXPECT_EQ(port->poller.idlePollerStarted, 0);
    EXPECT_EQ(port->jobFlags & (LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS), 0u);
    EXPECT_FALSE(sent_ustatus_off());
}

TEST_F(PollerWatchTest, ClosingThePortEndsARunningPoller)
{
    add_printer(u"USB001");
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    port->poller.wakeUpActive = 1;
    ASSERT_TRUE(StartJobPoller(port));
    // Two logged polls prove that the poller is really in its loop before the port is closed under
    // it.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> hold(log_.lock);
        return log_.ticks.size() >= 2;
    }));
    // Emptied first, because the port is gone after the next line and TearDown must not close it
    // again.
    opened_.clear();
    EXPECT_TRUE(LmClosePort(port));  // returns once the poller has been joined
    // Closing must not have lost the polls logged before it.
    std::lock_guard<std::mutex> hold(log_.lock);
    const size_t after = log_.ticks.size();
    EXPECT_GE(after, 2u);
}

// The spooler's own calls start the real poller: "Wake Up" on an idle port until "Stop
// Polling", and a job, whose poller stays while its record remains and says USTATUSOFF at
// the end.
TEST_F(PollerWatchTest, WakeUpAndJobsStartTheJobPoller)
{
    add_printer(u"USB001");
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    // Sends a command the way the spooler passes a data request. The answer starts at 99, so a
    // call that writes nothing cannot be taken for the success value 0.
    auto ask = [&](const char16_t* name) {
        std::u16string value = name;
        LONG answer = 99;
        DWORD size = 0;
        LmGetPrinterDataFromPort(port, 0, value.data(), nullptr, 0, reinterpret_cast<LPWSTR>(&answer), 4, &size);
        return answer;
    };
    // Asks for the stop from within a poll, on the poller's own thread, so the monitor has to
    // accept the request while that poll is under way.
    log_.on_poll = [&](LmPortContext*, size_t n) {
        if (n == 3) {
            EXPECT_EQ(ask(u"Stop Polling"), 0);
        }
    };
    EXPECT_EQ(ask(u"Wake Up"), 0);
    join_poller(port);
    EXPECT_EQ(intervals(), (std::vector<DWORD>{4000, 4000}));
    EXPECT_FALSE(sent_ustatus_off());

    spooler::JobRecord job;
    job.printer = kPrinter;
    job.document = u"report";
    const DWORD id = spooler::store_add_job(job);
    // The callback keeps references to these locals, so the poller has to be joined before the
    // function returns.
    std::atomic<bool> ended{false};
    std::atomic<int> polls_after{0};
    log_.on_poll = [&](LmPortContext* p, size_t) {
        // Polls count only once the document has ended. Finishing the record at the second of them
        // shows that the poller went on after the job just for its record.
        if (ended && ++polls_after == 2) FinishJobRecords(p, false);  // the device reports the job done
    };
    DOC_INFO_1W info{};
    info.pDocName = const_cast<LPWSTR>(u"report");
    ASSERT_TRUE(LmStartDocPort(port, const_cast<LPWSTR>(kPrinter), id, 1, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_NE(port->jobFlags & LM_JOB_POLLER_RUNS, 0u);
    std::string data = "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(200, '\x11');
    DWORD taken = 0;
    // Like the spooler, write again until the port took everything: while the poller holds the
    // port, a write takes nothing (its wait for the port runs out at once on the test clock).
    std::size_t at = 0;
    // A limit in real time, because the test clock can run far ahead while the loop waits for the
    // poller.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (at < data.size() && std::chrono::steady_clock::now() < deadline) {
        std::string rest = data.substr(at);
        ASSERT_TRUE(LmWritePort(port, reinterpret_cast<LPBYTE>(rest.data()), static_cast<DWORD>(rest.size()), &taken));
        at += taken;
        // Gives the poller thread a chance to run and let go of the port before the next try.
        if (taken == 0) std::this_thread::yield();
    }
    ASSERT_EQ(at, data.size());
    ASSERT_TRUE(LmEndDocPort(port));
    // Set after the end of the document, so polls made during the job do not bring the finish
    // forward.
    ended = true;
    join_poller(port);
    EXPECT_GE(polls_after.load(), 2);
    EXPECT_EQ(port->records.jobRecordsHead, nullptr);
    EXPECT_TRUE(sent_ustatus_off());
    EXPECT_EQ(port->jobFlags & (LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS), 0u);
}

// On a port of the kind "other" no poller runs: "Wake Up" brings the bindings up to date
// itself and does not leave the port woken, so it may be asked again.
TEST_F(PollerWatchTest, WakeUpOnAnOtherPortBindsItsQueuesWithoutAPoller)
{
    add_printer(u"LPT1:");
    LmPortContext* port = open(u"LPT1:");
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port->portKind & LM_PORT_OTHER, 0u);
    auto wake_up = [&] {
        std::u16string value = u"Wake Up";
        LONG answer = 99;
        DWORD size = 0;
        LmGetPrinterDataFromPort(port, 0, value.data(), nullptr, 0, reinterpret_cast<LPWSTR>(&answer), 4, &size);
        return answer;
    };
    // Opening alone binds nothing, so the binding seen after the first request comes from that
    // request.
    ASSERT_EQ(binding_count(port), 0);
    EXPECT_EQ(wake_up(), 0);
    EXPECT_EQ(binding_count(port), 1);
    EXPECT_EQ(port->poller.wakeUpActive, 0);
    EXPECT_EQ(port->poller.pollerThread, nullptr);
    // A second queue appears after the first request. It is bound only if the repeated request is
    // carried out and not dismissed as already done.
    add_printer(u"LPT1:", u"QUARN QX-M470", u"Second Queue");
    EXPECT_EQ(wake_up(), 0);
    EXPECT_EQ(binding_count(port), 2);
}

// ---- Bindings ----

TEST_F(PollerWatchTest, OnlyTheSupportedDriverGetsABinding)
{
    add_printer(u"USB001", u"Other Vendor Laser");
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(AddPrinterBinding(kPrinter, port, TRUE), nullptr);
    SyncBindings(port);
    EXPECT_EQ(binding_count(port), 0);
    // The driver is checked before the status manager is contacted, so a foreign printer causes no
    // connection.
    EXPECT_EQ(sm->opened, 0);
    EXPECT_EQ(DriverModelMaskOf(kPrinter), 0u);

    // Replaces the queue of the same name with one that uses the supported driver.
    add_printer(u"USB001");
    EXPECT_EQ(DriverModelMaskOf(kPrinter), LM_SUPPORTED_MODEL);
    // The driver alone gives the model mask, but counting as ours also needs the model's key in
    // the registry, which the next line creates.
    EXPECT_FALSE(IsOurPrinter(kPrinter));  // not in the status monitor's list
    list_model();
    EXPECT_TRUE(IsOurPrinter(kPrinter));
}

struct ManagerPortCase {
    const char* name;
    const char16_t* first;
    const char16_t* second;
    DWORD inUse;
    DWORD terminate;
    bool bound;
};
class ManagerPortCheck : public PollerWatchTest, public ::testing::WithParamInterface<ManagerPortCase> {};

TEST_P(ManagerPortCheck, TheManagersPortDecidesTheBinding)
{
    const ManagerPortCase c = GetParam();
    list_model();
    add_printer(u"USB001");
    sm->firstPort = c.first;
    sm->secondPort = c.second;
    sm->portInUse = c.inUse;
    sm->terminate = c.terminate;
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    LmPrinterBinding* binding = AddPrinterBinding(kPrinter, port, TRUE);
    EXPECT_EQ(binding != nullptr, c.bound);
    // The manager has to be opened before its port can be read, so a refusal still costs one
    // connection, which must be closed.
    EXPECT_EQ(sm->closed.load(), c.bound ? 0 : 1);  // a refused manager is closed again
    EXPECT_EQ((port->jobFlags & LM_JOB_MANAGER_TERMINATED) != 0, c.terminate != 0);
    // The terminated bit stays on the port: even with a running manager, binding is refused until
    // the bit is cleared.
    if (c.terminate != 0) {
        sm->terminate = 0;
        EXPECT_EQ(AddPrinterBinding(kPrinter, port, TRUE), nullptr);  // until the bit is cleared
        port->jobFlags &= ~LM_JOB_MANAGER_TERMINATED;
        EXPECT_NE(AddPrinterBinding(kPrinter, port, TRUE), nullptr);
    }
}

// Port names match without regard to case, so usb001 fits USB001. A port that is not in use is not
// held against the binding, while a second port name refuses it even when the first one matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerPortCheck,
    ::testing::Values(ManagerPortCase{"ThisPort", u"usb001", u"", 1, 0, true},
                      ManagerPortCase{"NotInUse", u"LPT1:", u"", 0, 0, true},
                      ManagerPortCase{"AnotherPort", u"LPT1:", u"", 1, 0, false},
                      ManagerPortCase{"TwoPorts", u"USB001", u"USB002", 1, 0, false},
                      ManagerPortCase{"Terminated", u"USB001", u"", 1, 1, false}),
    [](const ::testing::TestParamInfo<ManagerPortCase>& info) { return std::string(info.param.name); });

TEST_F(PollerWatchTest, SyncBindingsFollowsThePrintersOnThePortAndTheirBidiSetting)
{
    add_printer(u"USB001");
    add_printer(u"USB001", u"QUARN QX-M470", u"Second Queue");
    // Lies on another port and must not be counted: three queues exist, two get bound.
    add_printer(u"COM1", u"QUARN QX-M470", u"Elsewhere");
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    SyncBindings(port);
    ASSERT_EQ(binding_count(port), 2);
    EXPECT_EQ(std::u16string(port->printers.bindings->printerName), kPrinter);  // the port's printer first
    // The seen mark serves a single pass to tell which bindings still have a printer, so none may
    // remain set afterwards.
    EXPECT_EQ(port->printers.bindings->flags & (LM_BINDING_BIDI_OFF | LM_BINDING_SEEN), 0u);

    spooler::PrinterRecord second = *spooler::store_find_printer(u"Second Queue");
    // Clearing the attributes removes the bidirectional bit. The next pass must note that on the
    // existing binding.
    second.attributes = 0;
    spooler::store_put_printer(second);
    spooler::store_delete_printer(kPrinter);
    SyncBindings(port);
    ASSERT_EQ(binding_count(port), 1);
    EXPECT_NE(port->printers.bindings->flags & LM_BINDING_BIDI_OFF, 0u);
    // With its first printer deleted, the port takes over the name of the queue that is left.
    EXPECT_EQ(std::u16string(port->printerName), u"Second Queue");
}

// Another queue on the port is bound only when its driver names the same language monitor
// as the port's printer's driver (this package's monitor when that cannot be read).
TEST_F(PollerWatchTest, SyncBindingsTakesOnlyQueuesOfTheSameLanguageMonitor)
{
    add_printer(u"USB001");
    // A queue whose spooler driver is another one, registered as our model.
    add_printer(u"USB001", u"QX Alias", u"Alias Queue");
    HKEY key = nullptr;
    // Writes the driver name for this queue straight into the registry. The queue then counts as
    // the supported model although the spooler store names another driver.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\control\\Print\\Printers\\Alias Queue", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string our_driver = u"QUARN QX-M470";
    // The size is in bytes and includes the null, hence length plus one, times two.
    ASSERT_EQ(RegSetValueExW(key, u"Printer Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(our_driver.c_str()),
                             static_cast<DWORD>((our_driver.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    struct Case {
        const char* what;
        const char16_t* alias_monitor;  // NULL: the alias driver is not installed
        const char16_t* port_printer_monitor;
        int bindings;
    };
    // One port goes through all the cases, so the expected counts 1, 2, 1, 2, 2 also show that a
    // pass drops a binding which no longer fits and restores it later.
    const Case cases[] = {
        {"another monitor", u"Another Language Monitor", kOurLanguageMonitor.c_str(), 1},
        {"the same monitor, other case", u"status monitor language monitor for quarn qx-m470", kOurLanguageMonitor.c_str(), 2},
        {"its driver unreadable", nullptr, kOurLanguageMonitor.c_str(), 1},
        {"the port's driver names none: ours", kOurLanguageMonitor.c_str(), u"", 2},
        {"both name another", u"Another Language Monitor", u"Another Language Monitor", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spooler::PrinterRecord alias = *spooler::store_find_printer(u"Alias Queue");
        // No driver is ever installed under the second name, so its language monitor cannot be
        // read.
        alias.driver = c.alias_monitor != nullptr ? u"QX Alias" : u"QX Missing";
        spooler::store_put_printer(alias);
        if (c.alias_monitor != nullptr) install_driver(u"QX Alias", c.alias_monitor);
        // Reinstalls the driver of the port's own printer with the monitor name of this case; that
        // name is what the alias queue is compared with.
        install_driver(our_driver, c.port_printer_monitor);
        SyncBindings(port);
        EXPECT_EQ(binding_count(port), c.bindings);
        EXPECT_EQ(std::u16string(port->printers.bindings->printerName), kPrinter);
    }
}

// A request thread and the poller bring the same port's bindings up to date at once: the
// queue is bound once, and neither pass takes away the binding the other has just seen.
TEST_F(PollerWatchTest, TwoThreadsSyncingOnePortKeepOneBindingPerQueue)
{
    list_model();
    add_printer(u"USB001");
    LmPortContext* port = open(u"USB001");
    ASSERT_NE(port, nullptr);
    // A simple barrier: each thread reports in and spins until both are there, so their passes
    // overlap from the start.
    std::atomic<int> ready{0};
    auto sync_many = [&] {
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        // Many passes make it likely that the two threads meet at each step of the update.
        for (int i = 0; i < 150; ++i) SyncBindings(port);
    };
    std::thread request(sync_many);
    std::thread poller(sync_many);
    request.join();
    poller.join();
    EXPECT_EQ(binding_count(port), 1);
    // One manager connection, never closed: no binding was doubled, nor removed and made again.
    EXPECT_EQ(sm->opened.load(), 1);
    EXPECT_EQ(sm->closed.load(), 0);
}

// A ToolBox request and the poller connect the same unconnected binding at once: it gets one
// manager connection and one watcher.
TEST_F(PollerWatchTest, TwoThreadsBindingOnePortConnectTheManagerOnce)
{
    add_printer(u"USB001");
    const char16_t kListed[] = u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\QX-M470";
    // Connecting happens once per binding, so the race is repeated with a fresh port in each
    // round.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Takes the model off the list again, so the next binding starts without a manager as in
        // the first round.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kListed);
        LmPortContext* port = open(u"USB001");
        ASSERT_NE(port, nullptr);
        SyncBindings(port);  // the model is not listed yet: bound without a manager
        ASSERT_EQ(binding_count(port), 1);
        list_model();
        // The counters run on through all rounds, so the expected rise is measured from here.
        const int opened = sm->opened.load();
        const int registered = sm->registered.load();
        std::atomic<int> ready{0};
        auto bind = [&] {
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            BindStatusManager(port);
        };
        std::thread request(bind);
        std::thread poller(bind);
        request.join();
        poller.join();
        EXPECT_EQ(binding_count(port), 1);
        EXPECT_EQ(sm->opened.load(), opened + 1);
        // The watcher registers on its own thread after the connection is made, so this needs a
        // wait while the count of opened connections does not.
        EXPECT_TRUE(eventually([&] { return sm->registered.load() == registered + 1; }));
        EXPECT_TRUE(LmClosePort(port));
        opened_.clear();
        // After closing, each connection made so far is closed and each notification ended. A
        // second watcher or connection left behind would upset the balance.
        EXPECT_EQ(sm->closed.load(), sm->opened.load());
        EXPECT_EQ(sm->killed.load(), sm->registered.load());
    }
}

// ---- The watcher ----

class WatcherTest : public PollerWatchTest {
protected:
    // Lists the model first, so the new binding gets a manager and a watcher, then waits until
    // that watcher has registered. After this the handles in sm->events are valid. Returns null
    // when a step fails, so callers must assert on it.
    LmPortContext* bound_port()
    {
        list_model();
        add_printer(u"USB001");
        LmPortContext* port = open(u"USB001");
        if (port == nullptr) return nullptr;
        SyncBindings(port);
        if (binding_count(port) != 1 || !eventually([] { return sm->registered.load() == 1; })) return nullptr;
        return port;
    }
    // The watcher makes its named events after it has registered with the manager, so a
    // busy machine may get here before they exist: wait for the event, as a signaller would.
    static void set_named(const std::u16string& name)
    {
        HANDLE event = nullptr;
        // The result is not used here, because the assertion on the handle covers a time-out.
        eventually([&] { return (event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) != nullptr; });
        ASSERT_NE(event, nullptr);
        SetEvent(event);
        CloseHandle(event);
    }
};

struct WatchCase {
    const char* name;
    int notification;      // index of the manager notification to signal, or -1
    const char16_t* named; // named event to set, or null
    bool removed;
    int managerClosed;
};
class WatcherReaction : public WatcherTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatcherReaction, ReactsToItsEvent)
{
    const WatchCase c = GetParam();
    LmPortContext* port = bound_port();
    ASSERT_NE(port, nullptr);
    // What the manager reports is changed before the event is set, because the watcher reads it
    // again on waking.
    if (c.notification == 0) {
        std::lock_guard<std::mutex> hold(sm->lock);
        sm->firstPort = u"LPT1:";
    }
    if (c.notification == 2) {
        std::lock_guard<std::mutex> hold(sm->lock);
        sm->terminate = 1;
    }
    // For the extended status event the bit is set in advance, so that its clearing can be seen.
    port->jobFlags |= c.notification == 3 ? LM_JOB_MANAGER_TERMINATED : 0;
    if (c.notification >= 0) SetEvent(sm->events[c.notification]);
    if (c.named != nullptr) set_named(c.named);
    if (c.removed) {
        // The watcher unlinks its binding before it finishes, so the end of its notification is
        // awaited separately.
        EXPECT_TRUE(eventually([&] { return binding_count(port) == 0; }));
        EXPECT_TRUE(eventually([] { return sm->killed.load() == 1; }));
        EXPECT_EQ(sm->closed.load(), c.managerClosed);
    } else {
        EXPECT_TRUE(eventually([&] { return (port->jobFlags & LM_JOB_MANAGER_TERMINATED) == 0; }));
        EXPECT_EQ(binding_count(port), 1);
    }
    // The binding goes, but the bit stays on the port and holds off new bindings to the ending
    // manager.
    if (c.notification == 2) {
        EXPECT_NE(port->jobFlags & LM_JOB_MANAGER_TERMINATED, 0u);
    }
}

// The first two cases use named events, which other programs can signal, and the others the events
// registered with the manager. Four of the five end the binding and its connection; the last only
// clears the bit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatcherReaction,
    ::testing::Values(WatchCase{"PrinterDeleted", -1, u"TKMNPWD:DEL_PRN:Colour Laser", true, 1},
                      WatchCase{"ManagerRestarted", -1, u"Global\\TKMNSDB:START_STATUS", true, 1},
                      WatchCase{"MovedToAnotherPort", 0, nullptr, true, 1},
                      WatchCase{"ManagerTerminated", 2, nullptr, true, 1},
                      WatchCase{"ExtStatusClearsTerminated", 3, nullptr, false, 0}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

TEST_F(WatcherTest, ARenamedPrinterKeepsItsBindingAndTheDeletionEventFollows)
{
    LmPortContext* port = bound_port();
    ASSERT_NE(port, nullptr);
    {
        std::lock_guard<std::mutex> hold(sm->lock);
        sm->reportedName = u"Renamed Laser";
    }
    SetEvent(sm->events[1]);
    // The watcher writes the new name on its own thread, so it is compared under the channel lock.
    ASSERT_TRUE(eventually([&] {
        EnterCriticalSection(port->channel.channelLock);
        const bool renamed = std::u16string(port->printers.bindings->printerName) == u"Renamed Laser";
        LeaveCriticalSection(port->channel.channelLock);
        return renamed;
    }));
    // The binding is renamed in place, with its manager connection kept open.
    EXPECT_EQ(sm->closed.load(), 0);
    // Creating an existing named event opens it: the watcher made the one of the new name.
    set_named(u"TKMNPWD:DEL_PRN:Renamed Laser");
    EXPECT_TRUE(eventually([&] { return binding_count(port) == 0; }));
}

TEST_F(WatcherTest, ManagerRestartUnbindsAndTheNextPollBindsAnew)
{
    LmPortContext* port = bound_port();
    ASSERT_NE(port, nullptr);
    set_named(u"Global\\TKMNSDB:START_STATUS");
    ASSERT_TRUE(eventually([&] { return binding_count(port) == 0; }));
    // Does by hand what the next poll would do, so the test needs no poller.
    SyncBindings(port);
    EXPECT_EQ(binding_count(port), 1);
    // The old connection is not reused: the new binding opens a second one and its watcher
    // registers again.
    EXPECT_EQ(sm->opened.load(), 2);
    EXPECT_TRUE(eventually([] { return sm->registered.load() == 2; }));
}

TEST_F(WatcherTest, JobChangeWithTheDeviceInErrorStartsTheIdlePoller)
{
    LmPortContext* port = bound_port();
    ASSERT_NE(port, nullptr);
    spooler::JobRecord job;
    job.printer = kPrinter;
    const DWORD id = spooler::store_add_job(job);
    // The printer stays silent after an error status was pushed.
    fake_device().device_id.clear();
    // The error bit and the severity are set together, as they would be after an error was
    // reported to the spooler. The job event has this state to go on when it decides to poll.
    port->jobFlags |= LM_JOB_DEVICE_ERROR;
    port->status.lastPortStatusSeverity = static_cast<LONG>(PORT_STATUS_TYPE_ERROR);
    // The waiting job is what keeps the idle poller alive, so deleting it at the third poll lets
    // the thread end.
    log_.on_poll = [id](LmPortContext*, size_t n) {
        if (n == 3) spooler::store_delete_job(kPrinter, id);
    };
    set_named(u"Global\\PWDJOBEVENT:Colour Laser");
    ASSERT_TRUE(eventually([&] {
        // The watcher starts the poller on its own thread, so the handle is read under the lock
        // until it appears.
        EnterCriticalSection(port->channel.channelLock);
        const bool started = port->poller.pollerThread != nullptr;
        LeaveCriticalSection(port->channel.channelLock);
        return started;
    }));
    join_poller(port);
    EXPECT_EQ(port->poller.idlePollerStarted, 0);
    // The job event starts polling but leaves the binding alone, unlike the events that remove it.
    EXPECT_EQ(binding_count(port), 1);
}

// Several ports' pollers push port status under one named mutex while ports open and close.
TEST_F(PollerWatchTest, ManyPortsOpenedAndClosedUnderLoadLeaveNoThread)
{
    list_model();
    // Nothing answers SNMP on the network port: a short time-out keeps each poll of it brief.
    network_peers::set_dword("SnmpTimeout", 10);
    // Two ports of the local port monitor and one network port, so both ways of polling run side
    // by side.
    const std::u16string names[] = {u"USB001", u"COM1", u"IP_127.0.0.1"};
    for (int round = 0; round < 6; ++round) {
        std::vector<LmPortContext*> ports;
        for (const std::u16string& name : names) {
            add_printer(name, u"QUARN QX-M470", u"Queue on " + name);
            {
                std::lock_guard<std::mutex> hold(sm->lock);
                sm->firstPort = name;
                // Marks the manager's port as not in use, so one shared fake state suits all three
                // ports.
                sm->portInUse = 0;
            }
            LmPortContext* port = open(name);
            ASSERT_NE(port, nullptr);
            SyncBindings(port);
            port->poller.wakeUpActive = 1;
            StartJobPoller(port);
            ports.push_back(port);
        }
        // Closes the ports while the pollers of the others may still be running. A thread that
        // could not be joined would hang the test here.
        for (LmPortContext* port : ports) EXPECT_TRUE(LmClosePort(port));
        opened_.clear();
    }
}

}  // namespace

namespace {

// The binding is freed only after its watcher has ended: the watcher's notification is
// ended before the manager is closed, and both happen exactly once.
TEST_F(WatcherTest, ClosingThePortEndsTheWatcherBeforeItsBindingGoes)
{
    LmPortContext* port = bound_port();
    ASSERT_NE(port, nullptr);
    // The test closes the port itself, so TearDown must not find it in the list.
    opened_.clear();
    EXPECT_TRUE(LmClosePort(port));
    // Exact counts without waiting: when the close returns, the watcher must have ended and
    // released both the notification and the connection.
    EXPECT_EQ(sm->killed.load(), 1);
    EXPECT_EQ(sm->closed.load(), 1);
}

}  // namespace
