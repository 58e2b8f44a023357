// The PJL reply parser, fed through the port's read loop with reply streams as the simulated
// printer sends them.
#include <cstring>
#include <string>
#include <vector>

#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "outside/printer_sim/pjl_responder.h"

namespace {

// Opens a port and pushes reply text through ReadDeviceReplies, so the tests judge the parser by
// the status values and job records it leaves on port_. Parser state stays with the port between
// calls of feed: a reply cut off in one call can be finished by the next, and a stored value
// remains until a test clears it or a later reply replaces it.
class ReplyParser : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        port_ = open(u"USB001");
        ASSERT_NE(port_, nullptr);
        // These tests feed no device id, so the model is set by hand before the first reply.
        port_->status.modelMask = LM_SUPPORTED_MODEL;
    }

    // One read loop over the pieces, each piece one read of the device.
    void feed(const std::vector<std::string>& pieces)
    {
        // Each piece is queued as a read of its own, so a test picks the exact byte where the
        // device's data breaks off. All pieces are queued before the loop starts.
        for (const std::string& piece : pieces) fake_device().reads.push_back({piece});
        ReadDeviceReplies(port_, 0);
    }
    // An empty text still queues one empty read, which lets a test run a further pass without
    // adding bytes.
    void feed(const std::string& text) { feed(std::vector<std::string>{text}); }

    DWORD word(const char* name) { return LmStatusWord(port_, name); }
    std::u16string display()
    {
        const BYTE* value = LmStatusValue(port_, "PrinterDisplay");
        return value == nullptr ? u"<none>" : std::u16string(reinterpret_cast<const char16_t*>(value + 4));
    }

    LmPortContext* port_ = nullptr;
};

}  // namespace

TEST_F(ReplyParser, DeviceStatusStoresThePanelDisplay)
{
    feed("@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f");
    const BYTE* value = LmStatusValue(port_, "PrinterDisplay");
    ASSERT_NE(value, nullptr);
    // The bytes not named here are zero, so comparing all 132 also demands zeros behind the text,
    // not just the right letters.
    BYTE expected[132] = {16};
    const char16_t ready[] = u"READY";
    // Ten bytes are the five UTF-16 units of READY; its terminator comes from the zero fill.
    std::memcpy(expected + 4, ready, 10);
    EXPECT_EQ(std::memcmp(value, expected, 132), 0);
    // A reply closed by its form feed is consumed whole, so nothing is held back for the next
    // read.
    EXPECT_EQ(port_->status.replyLeftover, nullptr);
}

// A display text of `length` characters that shows where it was cut.
std::string long_display(std::size_t length)
{
    // The letters run A to Z and start over, so each place in the text has a known letter: 32
    // characters end in F (index 31, 31 % 26 = 5). A run of one letter could not show a cut that
    // began at the wrong place.
    std::string text;
    while (text.size() < length) text += static_cast<char>('A' + text.size() % 26);
    return text;
}

TEST_F(ReplyParser, DisplayTextsAreConvertedAndCut)
{
    struct Case {
        std::string line;
        std::u16string shown;
    };
    const std::u16string first32 = u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF";
    // The two UTF-8 bytes c3 a9 become the one character U+00E9, and the check mark, three bytes
    // long, is shown as V. Forty x's are cut to 32. A value without quotes is not stored at all.
    const Case cases[] = {
        {"DISPLAY=\"Papier \xc3\xa9puis\xc3\xa9\"", u"Papier \u00e9puis\u00e9"},
        {"DISPLAY=\"\xe2\x9c\x93 Ready\"", u"V Ready"},
        {"DISPLAY=\"" + std::string(40, 'x') + "\"", std::u16string(32, u'x')},
        {"DISPLAY=READY", u"<none>"},
        // However long the text, its first 32 characters are kept.
        {"DISPLAY=\"" + long_display(510) + "\"", first32},
        {"DISPLAY=\"" + long_display(511) + "\"", first32},
        {"DISPLAY=\"" + long_display(600) + "\"", first32},
    };
    for (const Case& c : cases) {
        // The value of the case before must go first: the unquoted case stores nothing, and would
        // otherwise find the 32 x's still there. The pointer is cleared with the free so that the
        // row does not refer to released memory.
        if (StatusVariable* row = LookupStatusVariable("PrinterDisplay", port_->status.statusVariables, port_)) {
            LmFree(row->data);
            row->data = nullptr;
        }
        feed("@PJL INFO STATUS\r\n" + c.line + "\r\n\f");
        // The three long lines share their first 60 characters, so the size is what tells them
        // apart in a failure message.
        EXPECT_EQ(display(), c.shown) << c.line.substr(0, 60) << " (" << c.line.size() << " bytes)";
    }
}

TEST_F(ReplyParser, TheSimulatedPrintersRepliesAreUnderstood)
{
    const printer_sim::PjlStatus status{40021, "Cover Open", false};
    // The text comes from the simulator itself, so a change in its message format that the parser
    // cannot follow shows up here.
    feed(printer_sim::pjl_device_message(status));
    EXPECT_EQ(display(), u"Cover Open");
}

TEST_F(ReplyParser, SplitRepliesAreCompletedByLaterReadsAndHandledOnce)
{
    const std::string reply = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"Split Display\"\r\nONLINE=TRUE\r\n\f";
    // The cuts fall inside "@PJL" (3), inside the word CODE (20, as the first line takes 18
    // bytes), one character into the quoted text (40), and just before the closing form feed.
    for (std::size_t cut : {std::size_t{3}, std::size_t{20}, std::size_t{40}, reply.size() - 1}) {
        // Each round expects the same text, so a value left from the round before would hide a
        // failure.
        if (StatusVariable* row = LookupStatusVariable("PrinterDisplay", port_->status.statusVariables, port_)) {
            LmFree(row->data);
            row->data = nullptr;
        }
        // Two calls mean two runs of the read loop, so the first part has to be kept on the port
        // until the second arrives.
        feed(reply.substr(0, cut));
        feed(reply.substr(cut));
        EXPECT_EQ(display(), u"Split Display") << cut;
        EXPECT_EQ(port_->status.replyLeftover, nullptr) << cut;
    }
}

TEST_F(ReplyParser, NoiseAndUnknownRepliesAreSkippedToTheFormFeed)
{
    // Each stream puts something to skip before the first form feed and a good reply after it, so
    // skipping too much fails the test just as skipping too little does.
    const std::vector<std::string> streams = {
        "@PJL ECHO hello\r\n\f@PJL INFO STATUS\r\nDISPLAY=\"After Echo\"\r\n\f",
        "garbage without at sign\r\nmore\f@PJL INFO STATUS\r\nDISPLAY=\"After Noise\"\r\n\f",
        std::string(3000, 'z') + "\f@PJL INFO STATUS\r\nDISPLAY=\"After Long Noise\"\r\n\f",
    };
    const std::u16string expected[] = {u"After Echo", u"After Noise", u"After Long Noise"};
    for (std::size_t i = 0; i < streams.size(); ++i) {
        std::vector<std::string> pieces;
        // With pieces of 1000 bytes, the 3000 z's fill three whole reads and the form feed comes
        // first in the fourth: the noise has to be skipped across reads. The two short streams
        // stay in one piece.
        for (std::size_t at = 0; at < streams[i].size(); at += 1000) pieces.push_back(streams[i].substr(at, 1000));
        feed(pieces);
        EXPECT_EQ(display(), expected[i]) << i;
    }
}

TEST_F(ReplyParser, ARepliesThatNeverCompletesIsGivenUp)
{
    // A line the table does not know keeps the reply waiting; the third identical pass drops it.
    const std::string stuck = "@PJL INFO STATUS\r\nUNKNOWN=1\r\n";
    feed(stuck);
    // The empty reads add nothing, so the waiting text is the same in the second and third pass as
    // in the first.
    feed("");
    feed("");
    // The good reply follows the form feed in the same read, so it shows that giving up leaves the
    // parser ready for more.
    feed("\f@PJL INFO STATUS\r\nDISPLAY=\"Next Good\"\r\n\f");
    EXPECT_EQ(display(), u"Next Good");
}

TEST_F(ReplyParser, VariablesAndInquireAnswers)
{
    // COPIES and its tabbed range lines have to be passed over without disturbing the variables
    // behind them, and the bracketed note after COATED2 must not become part of the value. Words
    // are stored as numbers, such as COATED2 as 17 and HEAVY as 18, while 15 and 240 are taken as
    // they stand.
    feed("@PJL INFO VARIABLES\r\nCOPIES=1 [2 RANGE]\r\n\t1\r\n\t999\r\nPAPERTYPE3=COATED2 [2 ENUMERATED]\r\n"
         "POWERSAVETIME=15\r\nPOWERSAVETIME2=240\r\nOUTBIN=OUTTRAY2\r\nPAPERSORT=ON\r\nINTRAYMTDIR=LONG\r\n"
         "PAPERTYPE=HEAVY\r\n\f");
    EXPECT_EQ(word("OppPaperType3"), 17u);
    EXPECT_EQ(word("OppPowerSaveTime"), 15u);
    EXPECT_EQ(word("OppPowerSaveTime2"), 240u);
    EXPECT_EQ(word("OppOuttray"), 2u);
    EXPECT_EQ(word("OppPaperSort"), 1u);
    EXPECT_EQ(word("OppIntrayMTDir"), 1u);
    EXPECT_EQ(word("OppPaperType"), 18u);
    // An INQUIRE answer names the variable in its first line and gives the bare value in the next;
    // here 30 replaces the 15 stored above.
    feed("@PJL INQUIRE POWERSAVETIME\r\n30\r\n\f");
    EXPECT_EQ(word("OppPowerSaveTime"), 30u);
}

TEST_F(ReplyParser, PageCountServiceTagAndLanguage)
{
    port_->status.refreshInProgress = 1;
    // Three replies arrive in one read, each closed by its own form feed, and all three must be
    // handled.
    feed("@PJL INFO PAGECOUNT\r\nPAGECOUNT=12345\r\n\f@PJL INFO SERVICETAG\r\nABC1234XYZ\r\n\f"
         "@PJL DINQUIRE LANG\r\nJAPANESE\r\n\f");
    EXPECT_EQ(word("PageCount"), 12345u);
    // The tag is cut to seven characters: ABC1234XYZ is kept as ABC1234, both in the port's status
    // and in the stored value.
    EXPECT_STREQ(port_->status.serviceTag, "ABC1234");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(LmStatusValue(port_, "ServiceTag"))), "ABC1234");
    EXPECT_EQ(port_->status.displayLanguage, 14);
    EXPECT_EQ(word("DisplayLang"), 14u);
    feed("@PJL DINQUIRE LANG\r\nKLINGON\r\n\f");
    // A language that is not known sets the field back to 0 instead of leaving the earlier 14 in
    // place.
    EXPECT_EQ(port_->status.displayLanguage, 0);
}

TEST_F(ReplyParser, JobStartWithTheSpoolerJobIdAndPages)
{
    // The number after "MSJOB " is the spooler's job id, found at byte 288 of the job value; the
    // page count follows at byte 292.
    feed("@PJL USTATUS JOB\r\nSTART\r\nNAME=\"MSJOB 12\"\r\n\f");
    const BYTE* info = LmStatusValue(port_, "PrintingJobInfo2");
    ASSERT_NE(info, nullptr);
    DWORD id = 0;
    std::memcpy(&id, info + 288, 4);
    EXPECT_EQ(id, 12u);
    feed("@PJL USTATUS PAGE\r\n2\r\n\f");
    DWORD pages = 0;
    // The value is looked up again after each reply, so the check does not depend on the earlier
    // pointer outliving an update.
    std::memcpy(&pages, LmStatusValue(port_, "PrintingJobInfo2") + 292, 4);
    EXPECT_EQ(pages, 2u);
    // More lines before the form feed: no pages counted.
    feed("@PJL USTATUS PAGE\r\n3\r\nEXTRA\r\n\f");
    std::memcpy(&pages, LmStatusValue(port_, "PrintingJobInfo2") + 292, 4);
    EXPECT_EQ(pages, 2u);
}

TEST_F(ReplyParser, JobStartFoundByItsJobControlId)
{
    AddJobRecord(77, port_);
    const char* jcid = "0341420000001234ABCDEF01";
    // The name in this START carries no "MSJOB" number, so the id 77 can be reached through the
    // matching jcid of the record.
    std::strcpy(port_->records.jobRecordsTail->jcid, jcid);
    feed(std::string("@PJL USTATUS JOB\r\nSTART\r\nNAME=\"") + jcid + "\"\r\n\f");
    DWORD id = 0;
    const BYTE* info = LmStatusValue(port_, "PrintingJobInfo2");
    ASSERT_NE(info, nullptr);
    std::memcpy(&id, info + 288, 4);
    // Published to the job's record and then freed, or kept when nobody is bound.
    EXPECT_EQ(id, 77u);
    // The match uses up the jcid: it is emptied in the record once the job has been found.
    EXPECT_EQ(port_->records.jobRecordsTail->jcid[0], 0);
}

TEST_F(ReplyParser, JobEndKeepsItsRecordOnlyWhileTheQueueHoldsTheRecordItEnds)
{
    const std::string start = "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"MSJOB 4\"\r\n\f";
    const std::string end = "@PJL USTATUS JOB\r\nEND\r\n\f";  // no NAME: the end record stays pending
    const std::string named_end = "@PJL USTATUS JOB\r\nEND\r\nNAME=\"MSJOB 4\"\r\n\f";
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        bool empty_queue;  // the queue is emptied before the last reply
        DWORD keep;
    };
    const Case cases[] = {
        {"first entry holds the started record", {start, end}, false, LM_VAR_KEEP},
        {"an earlier end replaced that record", {start, named_end, end}, false, 0},
        {"no queue: the value's own flags", {start, end}, true, LM_VAR_KEEP},
    };
    StatusVariable* row = LookupStatusVariable("PrintingJobInfo2", port_->status.statusVariables, port_);
    ASSERT_NE(row, nullptr);
    // Replies may change the row's flags, so they are saved here and put back after each case.
    const DWORD row_flags = row->flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.replies.size(); ++i) {
            // Emptying the queue just before the last END leaves the started job's value stored
            // but no queue entry to compare it with.
            if (c.empty_queue && i + 1 == c.replies.size()) LmFreeJobInfoQueue(port_);
            feed(c.replies[i]);
        }
        const LmReplyParser* parser = LmReplyParserOf(port_);
        ASSERT_NE(parser->pending, nullptr);
        // The mask leaves out other flags. The job-end bit is expected in each case; the keep bit
        // is what the cases differ in.
        EXPECT_EQ(parser->pendingFlags & (LM_VAR_KEEP | LM_VAR_JOB_END), c.keep | LM_VAR_JOB_END);
        // The nameless END is still pending and would otherwise run into the next case.
        ResetReplyParser(port_, true);
        LmFreeJobInfoQueue(port_);
        LmFree(row->data);  // the next case starts without a job value
        row->data = nullptr;
        row->flags = row_flags;
    }
}

TEST_F(ReplyParser, HostCancelFinishesTheJobRecords)
{
    AddJobRecord(5, port_);
    // The cancel line arrives without END or NAME, yet it counts as the device's end of the job
    // and empties the record list.
    feed("@PJL USTATUS JOB\r\nCANCELED=HOST_CANCELED\r\n\f");
    EXPECT_EQ(port_->job.deviceEndSeen, 1);
    EXPECT_EQ(port_->records.jobRecordsHead, nullptr);
}

TEST_F(ReplyParser, ConfigurationSetsOptionsAndTrayClasses)
{
    ResetDeviceValues(port_, false);
    feed("@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\nINTRAY2TYPE=LARGE\r\nDUPLEX\r\nOUT TRAYS [2 ENUMERATED]\r\n"
         "\tOUTTRAY1\r\n\tOUTTRAY2\r\nMEMORY=65536\r\n\f");
    EXPECT_TRUE(HasPrinterOption(1, 1, port_));
    EXPECT_TRUE(HasPrinterOption(6001, 6001, port_));
    const BYTE* trays = LmStatusValue(port_, "PrinterBinConfig");
    ASSERT_NE(trays, nullptr);
    WORD tray_class = 0;
    // The offset skips a 4-byte head and two 12-byte entries, then 2 bytes into the third entry: 4
    // + 24 + 2 = 30. INTRAY2TYPE=LARGE gives class 3 there.
    std::memcpy(&tray_class, trays + 4 + 2 * 12 + 2, 2);
    EXPECT_EQ(tray_class, 3);
    // A fresh configuration reply removes the duplex unit first.
    feed("@PJL INFO CONFIG\r\nMEMORY=65536\r\n\f");
    EXPECT_FALSE(HasPrinterOption(1, 1, port_));
    // This option survives although the second reply does not list any trays, so a new
    // configuration does not clear the whole option list.
    EXPECT_TRUE(HasPrinterOption(6001, 6001, port_));
}

TEST_F(ReplyParser, OptionListKeepsItsOrderRule)
{
    EXPECT_EQ(AddPrinterOption(8001, 8001, 1, port_), 1);
    EXPECT_EQ(AddPrinterOption(1, 1, 0, port_), 1);
    EXPECT_EQ(AddPrinterOption(6001, 6001, 0, port_), 1);
    // Adding an option that is already listed returns 0 and leaves the count at three.
    EXPECT_EQ(AddPrinterOption(6001, 6001, 0, port_), 0);
    const BYTE* list = LmStatusValue(port_, "PrinterOptConfig");
    ASSERT_NE(list, nullptr);
    DWORD count = 0;
    std::memcpy(&count, list, 4);
    ASSERT_EQ(count, 3u);
    std::vector<WORD> ids;
    for (DWORD i = 0; i < count; ++i) {
        WORD id = 0;
        // The list is a 4-byte count followed by entries of 8 bytes, each with its id in the first
        // two.
        std::memcpy(&id, list + 4 + 8 * i, 2);
        ids.push_back(id);
    }
    // 6001 was added last but stands before 1, while 8001, added with a third argument of 1, stays
    // in front.
    EXPECT_EQ(ids, (std::vector<WORD>{8001, 6001, 1}));
    EXPECT_EQ(RemovePrinterOption(6001, 6001, port_), 1);
    EXPECT_EQ(RemovePrinterOption(6001, 6001, port_), 0);
}

TEST_F(ReplyParser, SecondStartWaitsInTheQueueUntilTheFirstJobEnds)
{
    FakeManager manager;
    LmPrinterBinding binding = fake_binding(manager, LM_SUPPORTED_MODEL);
    // Values sent through this binding are recorded in manager.sent, which is what the test reads.
    port_->printers.bindings = &binding;
    port_->printers.currentBinding = &binding;
    AddJobRecord(1, port_);
    AddJobRecord(2, port_);
    // Collects the ids of the job values in the order they were sent and skips other values, so
    // the result reads as a history of job starts and ends.
    auto job_ids = [&] {
        std::vector<DWORD> ids;
        for (const auto& [name, value] : manager.sent) {
            if (name != "PrintingJobInfo2") continue;
            DWORD id = 0;
            std::memcpy(&id, value.data() + 288, 4);
            ids.push_back(id);
        }
        return ids;
    };
    feed("@PJL USTATUS JOB\r\nSTART\r\nNAME=\"MSJOB 1\"\r\n\f");
    EXPECT_EQ(job_ids(), std::vector<DWORD>{1});
    feed("@PJL USTATUS JOB\r\nSTART\r\nNAME=\"MSJOB 2\"\r\n\f");
    EXPECT_EQ(job_ids(), std::vector<DWORD>{1});  // waits: job 1 has not ended
    // This END has its NAME, so unlike a nameless one it is complete and can go out at once.
    feed("@PJL USTATUS JOB\r\nEND\r\nNAME=\"MSJOB 1\"\r\nPAGES=1\r\n\f");
    // Job 1 ends (its id cleared in the end record), then job 2's start goes out.
    EXPECT_EQ(job_ids(), (std::vector<DWORD>{1, 0, 2}));
    ASSERT_NE(port_->records.jobRecordsHead, nullptr);
    // Job 1's record has left the list, which makes job 2 the head.
    EXPECT_EQ(port_->records.jobRecordsHead->jobId, 2u);
    // The records point at this test's binding: they go with it.
    LmFreeJobRecords(port_);
    LmFreeJobInfoQueue(port_);
    // The binding is a local of this test while the port lives on into the fixture's teardown, so
    // the port must not keep pointing at it.
    port_->printers.bindings = nullptr;
    port_->printers.currentBinding = nullptr;
}
