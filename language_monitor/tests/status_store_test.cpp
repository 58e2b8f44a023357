// The status value table: change test, sizes, publish types, resend and refresh classes.
#include <cstring>
#include <string>
#include <vector>

#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"

namespace {

// Drives the status table of one open port through its write, lookup and publish calls and checks
// what reaches the printer managers. A test links bindings built on its own stack into the port's
// printer list, writes values by name and calls PublishStatusVariables, whose result it compares
// with the number of rows expected to be fully delivered. FakeManager keeps what it was sent and
// can be told to refuse. The fixture begins each test with a table that holds no data and no dirty
// row, and unhooks the stack objects from the port before the base class tears down.
std::string words(DWORD a, DWORD b, DWORD c)
{
    const DWORD w[3] = {a, b, c};
    // The explicit length keeps zero bytes in the string; words(0, 0x200, 0) would otherwise end
    // at its first byte.
    return std::string(reinterpret_cast<const char*>(w), 12);
}

class StatusStore : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        port_ = open(u"USB001");
        ASSERT_NE(port_, nullptr);
        // The mask decides which rows a write may find. With a mask of 0, names such as
        // OppPaperType5 are refused.
        port_->status.modelMask = LM_SUPPORTED_MODEL;
        PublishStatusVariables(port_);  // nothing bound: values stay dirty
        for (StatusVariable* row = port_->status.statusVariables->rows; row->name != nullptr; ++row) {
            // Emptying each row makes the first write of a test count as a change, and clearing
            // the dirty mark keeps the publish counts down to what the test itself wrote. The null
            // pointer must follow the release, or the row would still point at freed memory.
            LmFree(row->data);
            row->data = nullptr;
            row->dirty = 0;
        }
    }
    void TearDown() override
    {
        // Bindings and job records are locals of the test body and no longer exist here, so the
        // port must drop its pointers before the base class works on it.
        port_->printers.bindings = nullptr;
        port_->printers.currentBinding = nullptr;
        port_->records.jobRecordsHead = nullptr;
        MonitorTest::TearDown();
    }

    LmPrinterBinding make_binding(FakeManager& manager, ULONGLONG models) { return fake_binding(manager, models); }

    LmPortContext* port_ = nullptr;
};

}  // namespace

TEST_F(StatusStore, TheTableHasItsRowsInOrder)
{
    EXPECT_STREQ(kStatusVariableTable[0].name, "ErrPeriodicChange");
    EXPECT_STREQ(kStatusVariableTable[19].name, "PrinterStatus");
    EXPECT_EQ(kStatusVariableTable[19].publishType, 8u);
    EXPECT_STREQ(kStatusVariableTable[53].name, "IconState");
    // Rows 0 to 53 hold values; the null name in entry 54 is what ends the loops over a table.
    EXPECT_EQ(kStatusVariableTable[54].name, nullptr);
    EXPECT_EQ(kStatusVariableTable[39].models, LM_MODELS_BUT_32_TO_35);
}

TEST_F(StatusStore, SameBytesTwiceAreStoredAndPublishedOnce)
{
    FakeManager printer;
    LmPrinterBinding binding = make_binding(printer, LM_SUPPORTED_MODEL);
    port_->printers.bindings = &binding;
    const DWORD toner = 0x50607080;
    EXPECT_TRUE(LmWriteStatusValue(port_, "TonerRemain", &toner, 4));
    EXPECT_EQ(PublishStatusVariables(port_), 1);
    // Identical bytes do not mark the row dirty again, so the next publish finds nothing to send
    // and answers 0.
    EXPECT_FALSE(LmWriteStatusValue(port_, "TonerRemain", &toner, 4));
    EXPECT_EQ(PublishStatusVariables(port_), 0);
    ASSERT_EQ(printer.sent.size(), 1u);
    EXPECT_EQ(printer.sent[0].first, "TonerRemain");
    EXPECT_EQ(printer.sent[0].second, std::string(reinterpret_cast<const char*>(&toner), 4));
}

TEST_F(StatusStore, CountedValueSizesFollowTheirCount)
{
    FakeManager printer;
    LmPrinterBinding binding = make_binding(printer, LM_SUPPORTED_MODEL);
    port_->printers.bindings = &binding;
    const DWORD empty = 0;
    EXPECT_TRUE(LmWriteStatusValue(port_, "PrinterOptConfig", &empty, 4));
    StatusVariable* row = LookupStatusVariable("PrinterOptConfig", port_->status.statusVariables, port_);
    EXPECT_EQ(StatusVariableSize(row), 4);
    // Only the first byte is set, so the leading DWORD reads 2 on a little-endian machine. The
    // count takes 4 bytes and its two entries 4 each, which gives the 12 bytes written.
    BYTE two[4 + 16] = {2};
    EXPECT_TRUE(LmWriteStatusValue(port_, "EmulationInfo", two, 12));
    EXPECT_EQ(StatusVariableSize(LookupStatusVariable("EmulationInfo", port_->status.statusVariables, port_)), 12);
    EXPECT_EQ(PublishStatusVariables(port_), 2);
    EXPECT_EQ(printer.sent[0].second.size(), 4u);
    // A counted row without data has no size and cannot be found for writing.
    EXPECT_EQ(StatusVariableSize(LookupStatusVariable("PrinterBinConfig", port_->status.statusVariables, port_)), -1);
    EXPECT_EQ(FindStatusVariable("PrinterBinConfig", port_->status.statusVariables, port_, true), nullptr);
    // ErrNoPaper2 has had no data since SetUp either, yet it is found for writing: missing data
    // alone does not hide a row.
    ASSERT_NE(FindStatusVariable("ErrNoPaper2", port_->status.statusVariables, port_, true), nullptr);
}

TEST_F(StatusStore, OtherModelGetsTheSubstituteStatusAndNoModelValues)
{
    FakeManager ours, other;
    LmPrinterBinding first = make_binding(ours, LM_SUPPORTED_MODEL);
    LmPrinterBinding second = make_binding(other, 0x1);
    first.next = &second;
    port_->printers.bindings = &first;
    struct Case {
        DWORD word1;
        bool real_for_other;
    };
    // The first and third words written are 1 and 8, so even for 0x200 the real status (1, 0x200,
    // 8) differs from the substitute (0, 0x200, 0). With 0x4 the other model gets the substitute,
    // with 0x100 the real words.
    const Case cases[] = {{0x4, false}, {0x100, true}, {0x200, true}, {0x800, true}, {0x10000, true}, {0x20000, false}};
    for (const Case& c : cases) {
        ours.sent.clear();
        other.sent.clear();
        LmSetPrinterStatus(port_, 1, c.word1, 8);
        // The result counts rows, not deliveries: two managers receive the status and the answer
        // is still 1.
        EXPECT_EQ(PublishStatusVariables(port_), 1);
        ASSERT_EQ(ours.sent.size(), 1u);
        EXPECT_EQ(ours.sent[0].second, words(1, c.word1, 8));
        ASSERT_EQ(other.sent.size(), 1u);
        EXPECT_EQ(other.sent[0].second, c.real_for_other ? words(1, c.word1, 8) : words(0, 0x200, 0)) << c.word1;
    }
    ours.sent.clear();
    other.sent.clear();
    BYTE tag[32] = {'A', 'B', 'C'};
    LmWriteStatusValue(port_, "ServiceTag", tag, 32);
    // A binding passed over because of its model does not count as a failed delivery, so the row
    // is still reported as published.
    EXPECT_EQ(PublishStatusVariables(port_), 1);
    EXPECT_EQ(ours.sent.size(), 1u);
    EXPECT_TRUE(other.sent.empty());
}

TEST_F(StatusStore, UnknownModelDropsTheRowsOfSomeModels)
{
    port_->status.modelMask = 0;
    const DWORD minutes = 30;
    EXPECT_FALSE(LmWriteStatusValue(port_, "OppPowerSaveTime2", &minutes, 4));
    EXPECT_FALSE(LmWriteStatusValue(port_, "OppPaperType5", &minutes, 4));
    EXPECT_TRUE(LmWriteStatusValue(port_, "OppPowerSaveTime", &minutes, 4));
    EXPECT_FALSE(LmWriteStatusValue(port_, "OppCopies", &minutes, 4));
    port_->status.modelMask = LM_SUPPORTED_MODEL;
    // TRUE also shows that the refused write above stored nothing, since the same bytes would
    // otherwise be no change.
    EXPECT_TRUE(LmWriteStatusValue(port_, "OppPaperType5", &minutes, 4));
}

TEST_F(StatusStore, RefusingBindingKeepsTheRowDirtyButOthersStillReceive)
{
    FakeManager refusing, working;
    refusing.answer = -38;
    LmPrinterBinding first = make_binding(refusing, LM_SUPPORTED_MODEL);
    LmPrinterBinding second = make_binding(working, LM_SUPPORTED_MODEL);
    first.next = &second;
    port_->printers.bindings = &first;
    const DWORD value = 7;
    LmWriteStatusValue(port_, "CurrentFeeder", &value, 4);
    // A row counts only when no binding refused it. The walk goes on after the refusal, so the
    // second manager has the value although the answer is 0.
    EXPECT_EQ(PublishStatusVariables(port_), 0);
    EXPECT_EQ(working.sent.size(), 1u);
    refusing.answer = 0;
    EXPECT_EQ(PublishStatusVariables(port_), 1);
    // A retry sends the row to the whole list again, so a manager that had already taken the value
    // receives it twice.
    EXPECT_EQ(working.sent.size(), 2u);
    // A binding without a manager ends the walk: nothing is sent.
    LmPrinterBinding unbound{};
    port_->printers.bindings = &unbound;
    LmWriteStatusValue(port_, "IconState", &value, 4);
    EXPECT_EQ(PublishStatusVariables(port_), 0);
}

TEST_F(StatusStore, JobInformationIsFreedOncePublishedAndGoesToItsJob)
{
    FakeManager a, b;
    LmPrinterBinding first = make_binding(a, LM_SUPPORTED_MODEL);
    LmPrinterBinding second = make_binding(b, LM_SUPPORTED_MODEL);
    first.next = &second;
    port_->printers.bindings = &first;
    // The record ties job 12 to the second binding, the only link between the job information and
    // its receiver.
    LmJobRecord job{nullptr, 12, &second};
    port_->records.jobRecordsHead = &job;
    BYTE info[292] = {'d', 'o', 'c'};
    const DWORD id = 12;
    // The job id is the last DWORD of the 292 bytes, at offset 288. It has to match the record's
    // 12 for the value to reach that binding.
    std::memcpy(info + 288, &id, 4);
    LmWriteStatusValue(port_, "SendingJobInfo", info, 292);
    EXPECT_EQ(PublishStatusVariables(port_), 1);
    EXPECT_TRUE(a.sent.empty());
    ASSERT_EQ(b.sent.size(), 1u);
    EXPECT_EQ(LmStatusValue(port_, "SendingJobInfo"), nullptr);
}

TEST_F(StatusStore, QueueGoesOnceToEachBindingWithAJobAndJobStatusToTheCurrentOne)
{
    FakeManager a, b;
    LmPrinterBinding first = make_binding(a, LM_SUPPORTED_MODEL);
    LmPrinterBinding second = make_binding(b, LM_SUPPORTED_MODEL);
    first.next = &second;
    port_->printers.bindings = &first;
    LmJobRecord later{nullptr, 2, &second};
    // Two jobs share the second binding and the first binding has none, so one delivery to the
    // second shows that the queue is sent per binding and not per job.
    LmJobRecord earlier{&later, 1, &second};
    port_->records.jobRecordsHead = &earlier;
    const DWORD zero = 0;
    LmWriteStatusValue(port_, "PrinterQueue", &zero, 4);
    EXPECT_EQ(PublishStatusVariables(port_), 1);
    EXPECT_TRUE(a.sent.empty());
    EXPECT_EQ(b.sent.size(), 1u);
    // The served mark must not outlast the publish, or it would carry over into the next one.
    EXPECT_EQ(second.flags & LM_BINDING_SERVED, 0u);

    // "JobStatus" is the manager's: read back, changed, written only on a change.
    UpdateJobStatusBits(port_, 0x1, 0);
    EXPECT_TRUE(a.sent.empty());  // no current binding yet
    port_->printers.currentBinding = &first;
    // The length of 4 keeps the zero bytes, so the stored word is 0x10. Setting bit 0x1 must keep
    // that bit, which gives 0x11.
    a.values["JobStatus"] = std::string("\x10\0\0\0", 4);
    UpdateJobStatusBits(port_, 0x1, 0);
    ASSERT_EQ(a.sent.size(), 1u);
    EXPECT_EQ(a.word("JobStatus"), 0x11u);
    UpdateJobStatusBits(port_, 0x1, 0);
    EXPECT_EQ(a.sent.size(), 1u);
}

TEST_F(StatusStore, NewBindingReceivesTheKeptValues)
{
    LmSetPrinterStatus(port_, 0, 0x4, 0);
    const DWORD toner = 1;
    LmWriteStatusValue(port_, "TonerRemain", &toner, 4);
    BYTE tag[32] = {'T'};
    LmWriteStatusValue(port_, "ServiceTag", tag, 32);
    BYTE info[292] = {};
    LmWriteStatusValue(port_, "SendingJobInfo", info, 292);
    FakeManager other;
    LmPrinterBinding binding = make_binding(other, 0x1);
    // Four values are stored and two go out. The service tag is not for this model and the job
    // information is not resent, while the printer status goes as its substitute. TonerRemain
    // comes first although it was written after the status, so the order of writing does not
    // decide.
    EXPECT_EQ(RepublishToBinding(port_, &binding), 2);
    ASSERT_EQ(other.sent.size(), 2u);
    EXPECT_EQ(other.sent[0].first, "TonerRemain");
    EXPECT_EQ(other.sent[1].second, words(0, 0x200, 0));
    // A null binding answers -1, which keeps it apart from a resend that had nothing to send.
    EXPECT_EQ(RepublishToBinding(port_, nullptr), -1);
}

TEST_F(StatusStore, RefreshClassesOfANameList)
{
    // The classes of the listed names are joined into one set of bits, and the unknown name does
    // not spoil the result for the others.
    EXPECT_EQ(RefreshClassesOf("TonerRemain;PrinterBinConfig;ServiceTag;NoSuchValue", nullptr, port_), 0x13u);
    EXPECT_EQ(RefreshClassesOf("", nullptr, port_), 0u);
    // Value-initialised, so its model mask is 0 while the port's mask still names a supported
    // model.
    LmPrinterBinding unknown{};
    EXPECT_EQ(RefreshClassesOf("OppPaperType5;OppPaperType", &unknown, port_), 0x4u);
}

TEST_F(StatusStore, MarkAllForRepublishMarksPublishedRowsWithData)
{
    LmSetPrinterStatus(port_, 0, 0x4, 0);
    ClearJobStatus(port_);
    // The calls above may have left rows dirty; after this loop a mark can only come from
    // MarkAllForRepublish.
    for (StatusVariable* row = port_->status.statusVariables->rows; row->name != nullptr; ++row) row->dirty = 0;
    MarkAllForRepublish(port_->status.statusVariables);
    EXPECT_EQ(LookupStatusVariable("PrinterStatus", port_->status.statusVariables, port_)->dirty, 1);
    EXPECT_EQ(LookupStatusVariable("JobStatus", port_->status.statusVariables, port_)->dirty, 0);
}
