// The monitor's entry, port kinds, the port life cycle and control requests.
#include <atomic>
#include <cstring>
#include <thread>

#include "language_monitor/port/lm_classify.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

// Drives the language monitor's entry points over a fake port monitor: the function table given at
// initialisation, port classification, opening, reading, control requests and closing. The port
// tests open a port through the fixture, put the returned record or the fake device into a chosen
// state, make the call, then compare the result, the last error and the calls that reached the
// device. Elapsed times are measured on the fixture's self-advancing test clock. Ports from open()
// are closed in TearDown, so a test that closes one itself must call forget() first.
extern "C" LPMONITOR2 InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor);

namespace {

LONG no_registry() { return 0; }

}  // namespace

TEST_F(MonitorTest, InitializeRefusesAnIncompleteRecordAndGivesTheTable)
{
    // A zeroed registry table with just its size set is enough for initialisation to succeed
    // below.
    MONITORREG reg{};
    reg.cbSize = sizeof reg;
    // The addresses of these two locals serve as non-null handles.
    int spooler = 0, root = 0;
    struct Case {
        HANDLE spooler;
        HANDLE root;
        MONITORREG* reg;
    };
    // Each row leaves exactly one of the three pointers null, so a refusal can be put down to that
    // pointer alone.
    const Case incomplete[] = {{nullptr, &root, &reg}, {&spooler, nullptr, &reg}, {&spooler, &root, nullptr}};
    for (const Case& c : incomplete) {
        MONITORINIT init{sizeof(MONITORINIT), c.spooler, c.root, c.reg, TRUE, nullptr};
        HANDLE monitor = nullptr;
        // Cleared for each row, so that the error left by the previous row cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_EQ(InitializePrintMonitor2(&init, &monitor), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    (void)no_registry;
    MONITORINIT init{sizeof(MONITORINIT), &spooler, &root, &reg, TRUE, nullptr};
    HANDLE monitor = nullptr;
    LPMONITOR2 table = InitializePrintMonitor2(&init, &monitor);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(monitor, nullptr);
    // On a 64-bit build this is 8 bytes for cbSize with its padding plus 19 pointers of 8 bytes,
    // so the table ends with pfnSendRecvBidiDataFromPort.
    EXPECT_EQ(table->cbSize, 160u);
    EXPECT_EQ(table->pfnEnumPorts, nullptr);
    // Ports are opened through pfnOpenPortEx instead, which is also handed the table of the port
    // monitor below.
    EXPECT_EQ(table->pfnOpenPort, nullptr);
    EXPECT_EQ(table->pfnOpenPortEx, &LmOpenPortEx);
    EXPECT_EQ(table->pfnWritePort, &LmWritePort);
    EXPECT_EQ(table->pfnGetPrinterDataFromPort, &LmGetPrinterDataFromPort);
    EXPECT_EQ(table->pfnSetPortTimeOuts, nullptr);
    EXPECT_EQ(table->pfnXcvDataPort, nullptr);
    EXPECT_EQ(table->pfnShutdown, &LmShutdown);
    EXPECT_EQ(table->pfnSendRecvBidiDataFromPort, nullptr);
    table->pfnShutdown(monitor);
}

TEST_F(MonitorTest, PortKindsFromNames)
{
    struct Case {
        const char16_t* name;
        DWORD kind;
    };
    const Case cases[] = {
        {u"USB001", 0x7},  {u"usb128", 0x7},         {u"USB000", 0x21},          {u"USB129", 0x21},
        {u"USB1", 0x21},   {u"USB01x", 0x21},        {u"COM1", 0x11},            {u"COM10", 0x11},
        {u"COM0", 0x21},   {u"COM", 0x21},           {u"\\\\host\\queue", 0x41}, {u"\\\\host\\a\\b", 0x21},
        {u"LPT1:", 0x21},  {u"IP_127.0.0.1", 0x105}, {u"ip_127.0.0.1", 0x21},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyPort(c.name), c.kind) << win32::wide_to_utf8(c.name);
}

// An IP_ name alone is not enough: the stored port record must name the TCP monitor. Lower case
// and text after the file name are accepted, as the second record shows.
TEST_F(MonitorTest, TcpPortsNeedTheirMonitorName)
{
    spooler::PortRecord other;
    other.name = u"IP_10.1.1.1";
    other.monitor = u"Some Other Monitor";
    spooler::store_put_port(other);
    other.name = u"IP_10.1.1.2";
    other.monitor = u"tcpmon.dll (Standard)";
    spooler::store_put_port(other);
    EXPECT_EQ(ClassifyPort(u"IP_10.1.1.1"), 0x21u);
    EXPECT_EQ(ClassifyPort(u"IP_10.1.1.2"), 0x105u);
}

TEST_F(MonitorTest, OpenRefusesNexxAndAPortAlreadyOpen)
{
    // The refusal depends on the exact letter case: the lower-case spelling opens two lines below.
    EXPECT_EQ(open(u"NExx:"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINT_MONITOR);
    EXPECT_NE(open(u"nexx:"), nullptr);
    LmPortContext* usb = open(u"USB001");
    ASSERT_NE(usb, nullptr);
    // The search for an open port ignores case, so this spelling collides with the USB001 record.
    // The checks that follow also show that the refused open left that record as it was.
    EXPECT_EQ(open(u"usb001"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_EQ(usb->portKind, 0x7u);
    EXPECT_EQ(usb->jobFlags, LM_JOB_STATUS_CAME_BACK);
    EXPECT_EQ(LmPrinterStatusWord(usb, 1), 0x800u);
    EXPECT_EQ(std::u16string(usb->portName), u"USB001");
    EXPECT_EQ(std::u16string(usb->printerName), u"Colour Laser");
}

TEST_F(MonitorTest, FailedOpenBelowLeavesNoRecord)
{
    fake_device().open_result = FALSE;
    EXPECT_EQ(open(u"USB002"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A record left behind here would make the second open of USB002 fail with ERROR_BUSY.
    EXPECT_EQ(LmModuleState().ports, nullptr);
    fake_device().open_result = TRUE;
    EXPECT_NE(open(u"USB002"), nullptr);
}

TEST_F(MonitorTest, UsbReadFailureRuleDependsOnTheVersion)
{
    LmPortContext* usb = open(u"USB001");
    BYTE buffer[200];
    DWORD read = 0;
    // Two failures are queued because one LmReadPort call tries the device twice, as the call log
    // below confirms.
    fake_device().reads = {{"", FALSE, ERROR_GEN_FAILURE}, {"", FALSE, ERROR_GEN_FAILURE}};
    EXPECT_TRUE(LmReadPort(usb, buffer, 200, &read));
    EXPECT_EQ(read, 192u);
    // With no job open, the read brackets itself in a document of its own: start, set time-outs,
    // read, end. The document flag must therefore be clear again afterwards.
    const std::vector<std::string> expected = {"open", "start:WJLMON Doc", "timeouts", "read", "read", "end"};
    EXPECT_EQ(fake_device().calls, expected);
    EXPECT_EQ(usb->jobFlags & LM_JOB_DOCUMENT_OPEN, 0u);

    // The version is module state, not part of the port record, so the port already open follows
    // the other rule at once: the same two failures now reach the caller with a count of 0.
    LmModuleState().versionMajor = 5;
    LmModuleState().versionMinor = 0;
    fake_device().reads = {{"", FALSE, ERROR_GEN_FAILURE}, {"", FALSE, ERROR_GEN_FAILURE}};
    EXPECT_FALSE(LmReadPort(usb, buffer, 200, &read));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_EQ(read, 0u);
}

TEST_F(MonitorTest, ReadPortGivesBusyWhenTheStatusDocumentCannotOpen)
{
    LmPortContext* usb = open(u"USB001");
    // Without a status document there is nothing to read in, so the call must give up before any
    // read reaches the device.
    fake_device().start_doc_result = FALSE;
    BYTE buffer[16];
    DWORD read = 5;
    EXPECT_FALSE(LmReadPort(usb, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_EQ(fake_device().count("read"), 0);
}

// A port lock held elsewhere for longer than 30 s: the call fails and never reaches the
// device without the lock.
TEST_F(MonitorTest, PortLockTimeOutFailsTheCall)
{
    LmPortContext* usb = open(u"USB001");
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The lock has to be held by another thread: a Win32 mutex lets its owner take it again, so
    // holding it here would not block the calls under test. For the same reason the release must
    // happen inside this thread.
    std::thread holder([&] {
        WaitForSingleObject(usb->portLock, INFINITE);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        EXPECT_TRUE(ReleaseMutex(usb->portLock));
    });
    // Without this wait the read could take the lock before the holder does.
    WaitForSingleObject(held, INFINITE);
    const ULONGLONG before = GetTickCount64();
    BYTE buffer[16];
    DWORD read = 0;
    EXPECT_FALSE(LmReadPort(usb, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_GE(GetTickCount64() - before, 30000u);
    DWORD returned = 0;
    BYTE id[64];
    EXPECT_FALSE(LmGetPrinterDataFromPort(usb, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                          reinterpret_cast<LPWSTR>(id), sizeof id, &returned));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    // The log still holds just the open, so neither call started a document or asked for the
    // device id.
    EXPECT_TRUE(fake_device().calls == std::vector<std::string>{"open"});
    // Must come before the join, since the holder waits for this event without a time limit.
    SetEvent(release);
    holder.join();
    CloseHandle(held);
    CloseHandle(release);
}

TEST_F(MonitorTest, PacedDeviceIdWhileTheDeviceTakesDataIsAnsweredLocally)
{
    LmPortContext* usb = open(u"USB001");
    // In this mode, while the device can take data, a device id request succeeds with a count of 1
    // and nothing is sent below. Once deviceCanTakeData is 0 the request does go down, but only
    // after at least 200 ms.
    usb->myPortMode = 2;
    usb->channel.deviceCanTakeData = 1;
    BYTE id[256];
    DWORD returned = 0;
    EXPECT_TRUE(LmGetPrinterDataFromPort(usb, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                         reinterpret_cast<LPWSTR>(id), sizeof id, &returned));
    EXPECT_EQ(returned, 1u);
    EXPECT_EQ(fake_device().count("getdata:" + std::to_string(IOCTL_PAR_QUERY_DEVICE_ID)), 0);

    usb->channel.deviceCanTakeData = 0;
    const ULONGLONG before = GetTickCount64();
    EXPECT_TRUE(LmGetPrinterDataFromPort(usb, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                         reinterpret_cast<LPWSTR>(id), sizeof id, &returned));
    // The two extra bytes are the length prefix that stands before the text of an IEEE 1284 device
    // id.
    EXPECT_EQ(returned, fake_device().device_id.size() + 2);
    EXPECT_GE(GetTickCount64() - before, 200u);
}

TEST_F(MonitorTest, ResetRequestMarksTheUsbDeviceAndIsNotPassedDown)
{
    LmPortContext* usb = open(u"USB001");
    FakeManager manager;
    LmPrinterBinding binding = fake_binding(manager, 0);
    usb->printers.currentBinding = &binding;
    BYTE input[1] = {1};
    DWORD returned = 0;
    // The result is FALSE even though the request was acted on: the reset is noted on the channel,
    // the job is marked cancelled and bit 0x4 of JobStatus is published, all without passing the
    // control below.
    EXPECT_FALSE(LmGetPrinterDataFromPort(usb, IOCTL_PAR_SET_INFORMATION, nullptr, reinterpret_cast<LPWSTR>(input), 1,
                                          nullptr, 0, &returned));
    EXPECT_EQ(usb->channel.deviceResetPending, 1);
    EXPECT_NE(usb->jobFlags & LM_JOB_CANCEL_REACHED_PORT, 0u);
    EXPECT_EQ(manager.word("JobStatus") & 0x4, 0x4u);
    EXPECT_EQ(fake_device().count("getdata:" + std::to_string(IOCTL_PAR_SET_INFORMATION)), 0);
    EXPECT_EQ(usb->jobFlags & LM_JOB_DOCUMENT_OPEN, 0u);
    // The binding is a local of this test, while the port is closed later in TearDown, so the
    // record must not keep pointing at it.
    usb->printers.currentBinding = nullptr;
}

// The cancel on USB re-sends the data tail while writes keep failing, but stops at the
// 60-second mark instead of going on for ever.
TEST_F(MonitorTest, CancelRewritesOfTheTailEndAfterSixtySeconds)
{
    LmPortContext* usb = open(u"USB001");
    FakeManager manager;
    LmPrinterBinding binding = fake_binding(manager, 0);
    usb->printers.currentBinding = &binding;
    // Sets up the state a failed write leaves: a time-out error and four unsent bytes. The device
    // then goes on refusing, taking 0 bytes each time, so only the time limit can end the
    // rewrites.
    usb->writes.lastWriteFailed = 1;
    usb->writes.lastWriteError = ERROR_TIMEOUT;
    std::memcpy(usb->writes.lastDataTail, "tail", 4);
    usb->writes.lastDataTailLength = 4;
    fake_device().write_result = FALSE;
    fake_device().write_error = ERROR_TIMEOUT;
    fake_device().take_default = 0;
    const ULONGLONG before = GetTickCount64();
    DWORD returned = 0;
    EXPECT_FALSE(LmGetPrinterDataFromPort(usb, 7, nullptr, nullptr, 0, nullptr, 0, &returned));
    const ULONGLONG spent = GetTickCount64() - before;
    EXPECT_GE(spent, 60000u);
    EXPECT_LT(spent, 70000u);
    // 15 writes in about 60 seconds is one every 4 seconds on average, so the loop waits between
    // attempts instead of spinning.
    EXPECT_EQ(fake_device().count("write"), 15);
    // Set by the cancel, cleared again at the 60-second mark.
    ASSERT_GE(manager.sent.size(), 2u);
    // A cleared bit looks the same as one never set; the check for at least two sends above helps
    // tell them apart.
    EXPECT_EQ(manager.word("JobStatus") & 0x4, 0u);
    usb->printers.currentBinding = nullptr;
}

TEST_F(MonitorTest, OtherControlsArePassedDownUnchanged)
{
    LmPortContext* usb = open(u"USB001");
    BYTE id[256];
    DWORD returned = 0;
    ASSERT_TRUE(LmGetPrinterDataFromPort(usb, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                         reinterpret_cast<LPWSTR>(id), sizeof id, &returned));
    // The returned count includes the two-byte length prefix, so both the start and the length of
    // the text are shifted by 2.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id) + 2, returned - 2), fake_device().device_id);
}

// The thread below still writes to the record 5 seconds after the stop event. If the close freed
// the record without waiting for the thread, those writes would land in freed memory.
TEST_F(MonitorTest, ClosePortJoinsThePollerBeforeFreeingTheRecord)
{
    LmPortContext* usb = open(u"USB001");
    usb->poller.pollerStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    usb->jobFlags |= LM_JOB_POLLER_RUNS | LM_JOB_POLLING_WANTED;
    struct Poller {
        static DWORD run(LPVOID parameter)
        {
            auto* port = static_cast<LmPortContext*>(parameter);
            WaitForSingleObject(port->poller.pollerStopEvent, INFINITE);
            Sleep(5000);  // a poll cycle finishing after the stop
            port->poller.syncCounter += 1;
            // Clearing the flag is the thread's last use of the record.
            port->jobFlags &= ~LM_JOB_POLLER_RUNS;
            return 0;
        }
    };
    usb->poller.pollerThread = CreateThread(nullptr, 16384, Poller::run, usb, 0, nullptr);
    // TearDown would otherwise change the flags of a record that is already freed.
    forget(usb);
    EXPECT_TRUE(LmClosePort(usb));
    EXPECT_EQ(LmModuleState().ports, nullptr);
    EXPECT_EQ(fake_device().calls.back(), "close");
    // A handle no longer in the list: nothing done.
    EXPECT_TRUE(LmClosePort(usb));
    // Unlike a handle that has left the list, which succeeds quietly, null is reported as an
    // error.
    EXPECT_FALSE(LmClosePort(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(MonitorTest, CloseSignalsTheCloseEventWhileJobsRemain)
{
    LmPortContext* usb = open(u"USB001");
    // Named after the printer and created before the close, so the monitor's signal has an event
    // to reach. It is manual-reset, so the signal stays until it is checked.
    HANDLE close_event = CreateEventW(nullptr, TRUE, FALSE, u"Global\\LMCLOSE:Colour Laser");
    ASSERT_NE(AddJobRecord(4, usb), nullptr);  // a job the device never reported finished
    forget(usb);
    const ULONGLONG before = GetTickCount64();
    EXPECT_TRUE(LmClosePort(usb));
    // A zero time-out demands that the event was already set when the close returned.
    EXPECT_EQ(WaitForSingleObject(close_event, 0), WAIT_OBJECT_0);
    // With a job still recorded, the close takes at least 1.3 seconds before it finishes.
    EXPECT_GE(GetTickCount64() - before, 1300u);
    CloseHandle(close_event);
}
