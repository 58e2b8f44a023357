// Error and device resets, the port status push and the job records.
#include <cstring>
#include <thread>

#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "platform/spooler/winspool.h"

namespace {

// Checks how the monitor turns printer state into published status values, spooler port status and
// job commands. The fixture opens a USB port, binds it to a fake manager that keeps values by
// name, and gives the binding an opened printer. The tests set flags, status words and job records
// directly, call one status function, and read the outcome from the manager, the port or the
// spooler's store. The binding is a fixture member, so it has to leave the port's list before the
// base teardown.
class JobRecords : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // Pushed port status is read back from this store record, which starts with status 0.
        spooler::PortRecord usb;
        usb.name = u"USB001";
        usb.monitor = u"USB Monitor";
        spooler::store_put_port(usb);
        port_ = open(u"USB001");
        ASSERT_NE(port_, nullptr);
        port_->status.modelMask = LM_SUPPORTED_MODEL;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Colour Laser"), &printer_, nullptr));
        binding_ = fake_binding(manager_, LM_SUPPORTED_MODEL);
        // Replaces the manager's address, which fake_binding puts here, with a printer that was
        // really opened.
        binding_.printerHandle = printer_;
        port_->printers.bindings = &binding_;
        port_->printers.currentBinding = &binding_;
    }
    void TearDown() override
    {
        // Must come before MonitorTest::TearDown: closing a port may free the bindings in its
        // list, and binding_ is not on the module heap.
        LmFreeJobRecords(port_);
        port_->printers.bindings = nullptr;
        port_->printers.currentBinding = nullptr;
        ClosePrinter(printer_);
        MonitorTest::TearDown();
    }

    // Asks through the monitor's LmStatusWord, whereas manager_.word looks straight into what the
    // fake manager stored.
    DWORD word(const char* name) { return LmStatusWord(port_, name); }

    LmPortContext* port_ = nullptr;
    HANDLE printer_ = nullptr;
    FakeManager manager_;
    LmPrinterBinding binding_{};
};

}  // namespace

TEST_F(JobRecords, DeviceThatStopsAnsweringGetsTheResetValues)
{
    // The error flag and bit 0x100 of the second status word together describe a device that gives
    // no answer. The next test sets neither, and there the same reset leaves ErrSupplies alone.
    port_->jobFlags |= LM_JOB_DEVICE_ERROR;
    LmSetPrinterStatus(port_, 0, 0x100, 0);
    // A known value first, so that all ones afterwards can only come from the reset.
    const DWORD toner = 0x10203040;
    LmWriteStatusValue(port_, "TonerRemain", &toner, 4);
    ResetErrorValues(port_, true);
    ResetDeviceValues(port_, true);
    // FakeManager::word gives 0 for an absent or short value, so all ones also proves that each
    // name was sent.
    for (const char* name : {"ErrCoverOpen", "ErrSupplies", "ErrSupplies2"})
        EXPECT_EQ(manager_.word(name), 0xFFFFFFFFu) << name;
    EXPECT_EQ(manager_.word("TonerRemain"), 0xFFFFFFFFu);
    EXPECT_EQ(manager_.values["PrinterDisplay"], std::string(132, '\0'));
    // Six trays: the manual-feed tray unknown, five cassettes with no paper reported.
    const std::string trays = manager_.values["PrinterBinConfig"];
    // A 4-byte count, then six entries of 12 bytes: 76 bytes in all.
    ASSERT_EQ(trays.size(), 4u + 6 * 12);
    const BYTE expected_first[12] = {0xD1, 0x07, 0xD1, 0x07, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
    const BYTE expected_third[12] = {2, 0, 3, 0, 9, 0, 0xF9, 0, 0, 0, 0, 0};
    EXPECT_EQ(trays[0], 6);
    EXPECT_EQ(std::memcmp(trays.data() + 4, expected_first, 12), 0);
    // Offset 24 skips two 12-byte entries, so this is the third tray, the first one with the
    // cassette pattern.
    EXPECT_EQ(std::memcmp(trays.data() + 4 + 24, expected_third, 12), 0);

    ASSERT_EQ(PushPortStatusAll(port_), 1);
    const std::optional<spooler::PortRecord> pushed = spooler::store_find_port(u"USB001");
    EXPECT_EQ(pushed->status, 0u);
    EXPECT_EQ(pushed->severity, 0u);
    // The missing answer shows only in the binding's printer bits; the port record above stays at
    // 0.
    EXPECT_EQ(binding_.lastPrinterStatus, PRINTER_STATUS_USER_INTERVENTION);
}

TEST_F(JobRecords, AnsweringDeviceKeepsItsOwnSupplyValues)
{
    const DWORD supplies = 0x01020304;
    LmWriteStatusValue(port_, "ErrSupplies", &supplies, 4);
    // Bit 0x4 instead of 0x100: the device still answers. The reset is then selective, keeping the
    // supply value but setting ErrPaperJam to all ones.
    LmSetPrinterStatus(port_, 0, 0x4, 0);
    ResetErrorValues(port_, true);
    EXPECT_EQ(word("ErrSupplies"), supplies);
    EXPECT_EQ(word("ErrPaperJam"), 0xFFFFFFFFu);
}

TEST_F(JobRecords, PortStatusFollowsThePrinterStateTable)
{
    struct Case {
        DWORD words[3];
        DWORD port_status;
        DWORD severity;
        DWORD printer_bits;
    };
    // Each row gives the three status words, then the status and severity expected in the port
    // record, then the printer bits expected in the binding. The second row shows words combining:
    // 0x200 and 0x8 together give two printer bits while the port stays at 0.
    const Case cases[] = {
        {{0, 0x100, 0}, 0, 0, PRINTER_STATUS_USER_INTERVENTION},
        {{0, 0x200, 0x8}, 0, 0, PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_PRINTING},
        {{0, 0, 0x8000000}, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_ERROR,
         PRINTER_STATUS_USER_INTERVENTION | PRINTER_STATUS_BUSY},
        {{0, 0, 0x8000}, PORT_STATUS_DOOR_OPEN, PORT_STATUS_TYPE_ERROR, PRINTER_STATUS_DOOR_OPEN},
        {{0, 0, 0x800000}, PORT_STATUS_PAPER_OUT, PORT_STATUS_TYPE_ERROR, PRINTER_STATUS_PAPER_OUT},
        {{0, 0, 0x10}, PORT_STATUS_WARMING_UP, PORT_STATUS_TYPE_INFO, PRINTER_STATUS_WARMING_UP},
        // Toner low outside the supply states is pushed as a consumables warning.
        {{0, 0, 0x20000}, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_WARNING, PRINTER_STATUS_USER_INTERVENTION},
        {{0, 0x800, 0}, 0, 0, 0},
    };
    // The rows share one port and binding, so a push has to replace the earlier status rather than
    // add to it: after 0x8000 gives DOOR_OPEN, 0x800000 must give PAPER_OUT alone. The last row
    // must bring everything back to 0.
    for (const Case& c : cases) {
        ASSERT_EQ(PushPortStatus(port_, &binding_, c.words), 1);
        const std::optional<spooler::PortRecord> pushed = spooler::store_find_port(u"USB001");
        EXPECT_EQ(pushed->status, c.port_status) << std::hex << c.words[1] << " " << c.words[2];
        EXPECT_EQ(pushed->severity, c.severity) << std::hex << c.words[2];
        EXPECT_EQ(binding_.lastPrinterStatus, c.printer_bits) << std::hex << c.words[2];
        EXPECT_EQ(static_cast<DWORD>(port_->status.lastPortStatusSeverity), c.severity);
    }
    // In a supply state the toner-low bit keeps its own row.
    port_->status.supplyStateFlag = 1;
    // The same words gave USER_INTERVENTION in the table, where supplyStateFlag was not set.
    const DWORD low[3] = {0, 0, 0x20000};
    PushPortStatus(port_, &binding_, low);
    EXPECT_EQ(spooler::store_find_port(u"USB001")->status, PORT_STATUS_TONER_LOW);
}

TEST_F(JobRecords, OtherModelIsNotAvailableUnlessTheWordsSayWhy)
{
    // This binding is passed directly and never linked into the port's list, so teardown has
    // nothing to undo for it.
    FakeManager other_manager;
    LmPrinterBinding other = fake_binding(other_manager, 0x1);
    const DWORD busy[3] = {0, 0x4, 0};
    ASSERT_EQ(PushPortStatus(port_, &other, busy), 1);
    EXPECT_EQ(other.lastPrinterStatus, PRINTER_STATUS_NOT_AVAILABLE);
    // Bit 0x100 outranks the model mismatch: the missing answer is reported instead of
    // NOT_AVAILABLE.
    const DWORD no_answer[3] = {0, 0x100, 0};
    ASSERT_EQ(PushPortStatus(port_, &other, no_answer), 1);
    EXPECT_EQ(other.lastPrinterStatus, PRINTER_STATUS_USER_INTERVENTION);
}

TEST_F(JobRecords, BusyPushMutexSkipsThePush)
{
    // The name has to be the one PushPortStatus waits on, otherwise the test would hold an
    // unrelated mutex and the push would go through.
    HANDLE held = CreateMutexW(nullptr, FALSE, u"WPJLMON:OpenPrinterMutex");
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A second thread has to own the mutex, because Win32 lets the owning thread acquire it again
    // and a push from there would not be held up.
    std::thread holder([&] {
        WaitForSingleObject(held, INFINITE);
        SetEvent(taken);
        WaitForSingleObject(done, INFINITE);
        ReleaseMutex(held);
    });
    // Without this wait the push could run before the holder owns the mutex.
    WaitForSingleObject(taken, INFINITE);
    const DWORD words[3] = {0, 0, 0x8000};
    // EXPECT and not ASSERT while the holder runs: returning early would destroy a joinable
    // std::thread, which ends the process.
    EXPECT_EQ(PushPortStatus(port_, &binding_, words), 0);
    EXPECT_EQ(spooler::store_find_port(u"USB001")->status, 0u);
    SetEvent(done);
    // The holder releases the mutex before it exits, so after the join the second push finds it
    // free.
    holder.join();
    EXPECT_EQ(PushPortStatus(port_, &binding_, words), 1);
    EXPECT_EQ(spooler::store_find_port(u"USB001")->status, PORT_STATUS_DOOR_OPEN);
    CloseHandle(held);
    CloseHandle(taken);
    CloseHandle(done);
}

TEST_F(JobRecords, StartOfALaterJobFinishesTheOlderOne)
{
    spooler::JobRecord job;
    job.printer = u"Colour Laser";
    const DWORD a = spooler::store_add_job(job);
    const DWORD b = spooler::store_add_job(job);
    AddJobRecord(a, port_);
    AddJobRecord(b, port_);
    StatusVariable* row = FindStatusVariable("PrintingJobInfo2", port_->status.statusVariables, port_, true);
    ASSERT_NE(row, nullptr);
    // In this row the job id is at offset 288 and the page count at 292, each 4 bytes. They are
    // copied in directly, so the test also sets the start flag and the dirty mark that publishing
    // looks at.
    std::memcpy(row->data + 288, &b, 4);
    const DWORD pages = 3;
    std::memcpy(row->data + 292, &pages, 4);
    row->flags |= LM_VAR_JOB_START;
    row->dirty = 1;
    EXPECT_EQ(PublishStatusVariables(port_), 1);
    // One publish sends three values in order: job a with 0 pages, then id 0, then job b with its
    // 3 pages. The older job is thus closed before the new one appears.
    ASSERT_EQ(manager_.sent.size(), 3u);
    DWORD id = 0, count = 0;
    std::memcpy(&id, manager_.sent[0].second.data() + 288, 4);
    std::memcpy(&count, manager_.sent[0].second.data() + 292, 4);
    EXPECT_EQ(id, a);
    EXPECT_EQ(count, 0u);
    std::memcpy(&id, manager_.sent[1].second.data() + 288, 4);
    EXPECT_EQ(id, 0u);
    std::memcpy(&id, manager_.sent[2].second.data() + 288, 4);
    std::memcpy(&count, manager_.sent[2].second.data() + 292, 4);
    EXPECT_EQ(id, b);
    EXPECT_EQ(count, 3u);
    ASSERT_NE(port_->records.jobRecordsHead, nullptr);
    // Job a was added first, so b at the head means that a's record is gone.
    EXPECT_EQ(port_->records.jobRecordsHead->jobId, b);
    EXPECT_EQ(port_->records.jobRecordsHead->flags & LM_RECORD_START_PUBLISHED, LM_RECORD_START_PUBLISHED);
    // The spooler heard that job A's last page came out.
    EXPECT_EQ(spooler::store_find_job(u"Colour Laser", a)->commands, std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
}

TEST_F(JobRecords, CancelWithoutAHeaderDeletesNothing)
{
    spooler::JobRecord job;
    job.printer = u"Colour Laser";
    job.status = JOB_STATUS_PRINTING;  // being sent, so the delete waits for the send's end
    const DWORD id = spooler::store_add_job(job);
    port_->jobFlags |= LM_JOB_ACTIVE;
    AddJobRecord(id, port_);
    EXPECT_EQ(FinishJobRecords(port_, true), 0);
    EXPECT_TRUE(spooler::store_find_job(u"Colour Laser", id)->commands.empty());

    // Only this flag changes between the two cancels, so it alone decides between no command and
    // JOB_CONTROL_DELETE.
    port_->jobFlags |= LM_JOB_HEADER_SENT;
    EXPECT_EQ(FinishJobRecords(port_, true), 1);
    EXPECT_EQ(spooler::store_find_job(u"Colour Laser", id)->commands, std::vector<DWORD>{JOB_CONTROL_DELETE});
    // The job was PRINTING, so it stays in the store marked as deleting and can still be looked
    // up.
    EXPECT_NE(spooler::store_find_job(u"Colour Laser", id)->status & JOB_STATUS_DELETING, 0u);
    EXPECT_NE(port_->jobFlags & LM_JOB_DISCARD, 0u);
}

TEST_F(JobRecords, SendingJobInfoCarriesTheSpoolerJobTexts)
{
    spooler::JobRecord job;
    job.printer = u"Colour Laser";
    job.document = u"Quarterly report.xlsx";
    job.user = u"alice";
    port_->job.jobId = spooler::store_add_job(job);
    AddJobRecord(port_->job.jobId, port_);
    PublishSendingJobInfo(port_, true);
    std::string info = manager_.values["SendingJobInfo"];
    // The document name starts at 0, the user at 256 and the 4-byte job id at 288, which makes 292
    // bytes.
    ASSERT_EQ(info.size(), 292u);
    EXPECT_STREQ(info.c_str(), "Quarterly report.xlsx");
    EXPECT_STREQ(info.c_str() + 256, "alice");
    DWORD id = 0;
    std::memcpy(&id, info.data() + 288, 4);
    EXPECT_EQ(id, port_->job.jobId);
    // Passing false publishes the value again with both texts blanked.
    PublishSendingJobInfo(port_, false);
    info = manager_.values["SendingJobInfo"];
    EXPECT_EQ(info[0], '\0');
    EXPECT_EQ(info[256], '\0');

    port_->job.jobId = 999;  // a job the spooler does not know
    PublishSendingJobInfo(port_, true);
    EXPECT_NE(port_->jobFlags & LM_JOB_NO_SPOOLER_INFO, 0u);
}

TEST_F(JobRecords, ExtendedStatusFollowsThePortKind)
{
    UpdatePrinterExtStatus(port_);
    EXPECT_EQ(manager_.word("PrinterExtStatus"), 0x7u);
    LmPortContext* com = open(u"COM1");
    UpdatePrinterExtStatus(com);
    // Only port_ is bound to manager_, so the COM port's value is read through LmStatusWord. It
    // keeps bit 0x1 and lacks the 0x6 that USB has.
    EXPECT_EQ(LmStatusWord(com, "PrinterExtStatus"), 0x1u);
}

TEST_F(JobRecords, PausedJobSetsItsBit)
{
    spooler::JobRecord job;
    job.printer = u"Colour Laser";
    job.status = JOB_STATUS_PAUSED;
    port_->job.jobId = spooler::store_add_job(job);
    port_->jobFlags |= LM_JOB_ACTIVE;
    EXPECT_EQ(JobExists(port_), 1);
    UpdateJobPausedBit(port_);
    EXPECT_EQ(manager_.word("JobStatus") & 0x2, 0x2u);
    // The spooler's job is still paused; ending the active state is enough to clear the bit.
    port_->jobFlags &= ~LM_JOB_ACTIVE;
    UpdateJobPausedBit(port_);
    EXPECT_EQ(manager_.word("JobStatus") & 0x2, 0u);
    port_->job.jobId = 4242;
    EXPECT_EQ(JobExists(port_), 0);
}

TEST_F(JobRecords, ResetAfterJobKeepsOnlyTheLastingFlags)
{
    // With every flag set beforehand, the result is itself the mask of flags that outlast a job:
    // the bits of 0x0BBFE2B1 are cleared. A change to the set of lasting flags has to change the
    // expected number too.
    port_->jobFlags = 0xFFFFFFFF;
    AddJobRecord(1, port_);
    ResetAfterJob(port_);
    EXPECT_EQ(port_->jobFlags, 0xF4401D4Eu);
    EXPECT_EQ(port_->records.jobRecordsHead, nullptr);
    EXPECT_EQ(LmPrinterStatusWord(port_, 2) & 0x8, 0u);
}

TEST_F(JobRecords, RemovingABindingWaitsForItsWatcher)
{
    // On the module heap, unlike binding_, because the monitor may free a binding that it removes.
    auto* binding = static_cast<LmPrinterBinding*>(LmAlloc(sizeof(LmPrinterBinding)));
    binding->printerName = LmDuplicateWide(u"Colour Laser");
    binding->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Watcher {
        static DWORD run(LPVOID parameter)
        {
            auto* b = static_cast<LmPrinterBinding*>(parameter);
            WaitForSingleObject(b->stopEvent, INFINITE);
            // Keeps the watcher busy for two seconds after the stop event. If the removal did not
            // wait for the thread to end, the write to flags below could land in memory already
            // given back.
            Sleep(2000);  // still working on the binding after the stop
            b->flags |= 0x100;
            return 0;
        }
    };
    binding->watcherThread = CreateThread(nullptr, 0, Watcher::run, binding, 0, nullptr);
    EXPECT_TRUE(OpenBindingPrinter(binding));
    EXPECT_NE(binding->printerHandle, nullptr);
    // Linked in front of binding_, so the removal has to move the list head back to &binding_.
    binding->next = port_->printers.bindings;
    port_->printers.bindings = binding;
    port_->printers.currentBinding = binding;
    EXPECT_EQ(RemovePrinterBinding(binding, port_), 1);
    EXPECT_EQ(port_->printers.bindings, &binding_);
    // The current binding was the removed one, so it becomes null and does not move on to the next
    // in the list.
    EXPECT_EQ(port_->printers.currentBinding, nullptr);
    // The pointer now serves only as an address to look for in the list; it is no longer there, so
    // the result is 0.
    EXPECT_EQ(RemovePrinterBinding(binding, port_), 0);
    port_->printers.currentBinding = &binding_;
}
