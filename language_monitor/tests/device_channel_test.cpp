// The device channel: queued sends, pacing, documents, read loops and the job-data writers.
#include <cstring>
#include <thread>

#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "platform/win32/last_error.h"

namespace {

// Tests the device channel against a fake port monitor that records calls and written bytes and
// can be told how much each write takes, what it returns and what each read delivers. The fixture
// opens a USB port, and tests set its channel fields directly to reach a given state. They follow
// bytes from a send through the pending buffer to the device, and replies from the read loop into
// the status values. Elapsed time is read from the test clock, so pauses can be checked to the
// millisecond.
class DeviceChannel : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        usb_ = open(u"USB001");
        ASSERT_NE(usb_, nullptr);
        // Opening the port makes calls of its own; clearing them lets the tests compare the whole
        // list.
        fake_device().calls.clear();
    }
    LmPortContext* usb_ = nullptr;
};

// Gives a view, not a copy. A temporary string lives until the end of the full expression, long
// enough for the call it is passed to.
const BYTE* bytes_of(const std::string& text) { return reinterpret_cast<const BYTE*>(text.data()); }

}  // namespace

TEST_F(DeviceChannel, BytesTheDeviceDidNotTakeGoFirstNextTime)
{
    const std::string first(100, 'a');
    // The device takes 10 of the 100 bytes, so 90 stay pending. The next send writes those before
    // its own four.
    fake_device().takes = {10};
    DWORD accepted = 0;
    EXPECT_TRUE(SendToDevice(usb_, bytes_of(first), 100, &accepted, FALSE));
    EXPECT_EQ(accepted, 10u);
    EXPECT_EQ(usb_->channel.pendingLength, 90u);
    const std::string second = "next";
    EXPECT_TRUE(SendToDevice(usb_, bytes_of(second), 4, &accepted, FALSE));
    // Only the new bytes are counted, so the caller sees 4 and not 94.
    EXPECT_EQ(accepted, 4u);
    EXPECT_EQ(usb_->channel.pendingLength, 0u);
    EXPECT_EQ(fake_device().written, first + second);
}

TEST_F(DeviceChannel, StatusDocumentIsOpenedOnlyWhenNoneIsOpen)
{
    DWORD accepted = 0;
    EXPECT_TRUE(SendToDevice(usb_, bytes_of("x"), 1, &accepted, FALSE));
    EXPECT_EQ(fake_device().calls.front(), "start:WJLMON Doc");
    // A document the send opened itself is also closed by it, and the flag is clear again.
    EXPECT_EQ(fake_device().calls.back(), "end");
    EXPECT_EQ(usb_->jobFlags & LM_JOB_DOCUMENT_OPEN, 0u);
    // USB time-outs follow every opening.
    ASSERT_EQ(fake_device().timeouts.size(), 1u);
    EXPECT_EQ(fake_device().timeouts[0].WriteTotalTimeoutConstant, 10000u);
    EXPECT_EQ(fake_device().timeouts[0].ReadTotalTimeoutConstant, 10u);

    fake_device().calls.clear();
    // With a document already open, the send must neither start nor end one, as that would cut the
    // running job's document in two; a single write is all that remains.
    usb_->jobFlags |= LM_JOB_DOCUMENT_OPEN;
    EXPECT_TRUE(SendToDevice(usb_, bytes_of("y"), 1, &accepted, FALSE));
    EXPECT_EQ(fake_device().calls, std::vector<std::string>{"write"});
    EXPECT_NE(usb_->jobFlags & LM_JOB_DOCUMENT_OPEN, 0u);
}

TEST_F(DeviceChannel, NothingTakenForFiftyTriesFailsAndKeepsTheBytesWhenAsked)
{
    fake_device().take_default = 0;
    fake_device().write_result = FALSE;
    fake_device().write_error = ERROR_TIMEOUT;
    // A non-zero start value shows that the failed send sets the count to 0.
    DWORD accepted = 7;
    const ULONGLONG before = GetTickCount64();
    EXPECT_FALSE(SendToDevice(usb_, bytes_of("abc"), 3, &accepted, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(accepted, 0u);
    EXPECT_EQ(fake_device().count("write"), 50);
    // Fifty tries have 49 pauses between them, and 49 * 1000 ms is 49000; no pause follows the
    // last try.
    EXPECT_EQ(GetTickCount64() - before, 49000u);
    EXPECT_EQ(usb_->channel.pendingLength, 3u);

    // While the pending bytes still do not go, new ones join them unsent.
    EXPECT_FALSE(SendToDevice(usb_, bytes_of("de"), 2, &accepted, TRUE));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(usb_->channel.pendingData), usb_->channel.pendingLength), "abcde");
    fake_device().take_default = -1;
    fake_device().write_result = TRUE;
    fake_device().write_error = 0;
    // A send without data of its own pushes out what is pending.
    EXPECT_TRUE(SendToDevice(usb_, nullptr, 0, nullptr, FALSE));
    EXPECT_EQ(fake_device().written, "abcde");
}

// The device reports two bytes taken but also a failure. The count is ignored and all four bytes
// stay pending for the next send.
TEST_F(DeviceChannel, UsbWriteReportingFailureCountsAsNothingTaken)
{
    fake_device().takes = {2};
    fake_device().write_result = FALSE;
    fake_device().write_error = ERROR_TIMEOUT;
    fake_device().take_default = 0;
    DWORD accepted = 0;
    EXPECT_FALSE(SendToDevice(usb_, bytes_of("abcd"), 4, &accepted, TRUE));
    EXPECT_EQ(accepted, 0u);
    EXPECT_EQ(usb_->channel.pendingLength, 4u);
}

TEST_F(DeviceChannel, OneByteWriteMarksTheShortWriteTick)
{
    fake_device().takes = {1};
    DWORD accepted = 0;
    EXPECT_TRUE(SendToDevice(usb_, bytes_of("ab"), 2, &accepted, FALSE));
    EXPECT_EQ(accepted, 1u);
    // Taking exactly one byte is what sets this tick.
    EXPECT_EQ(usb_->channel.shortWriteTick, GetTickCount());
    EXPECT_TRUE(TickElapsed(&usb_->channel.shortWriteTick, false, 0));
    EXPECT_FALSE(TickElapsed(&usb_->channel.shortWriteTick, false, 20000));
    // The limit itself counts as elapsed: 20000 ms after the tick is enough for a limit of 20000.
    win32::test_clock_advance(20000);
    EXPECT_TRUE(TickElapsed(&usb_->channel.shortWriteTick, false, 20000));
}

TEST_F(DeviceChannel, TickElapsedStartsAndSeesWrappedCounts)
{
    DWORD stored = 0;
    // A stored 0 means not started, so the first call starts the count and answers false whatever
    // the limit.
    EXPECT_FALSE(TickElapsed(&stored, false, 10));
    win32::test_clock_stop();
    win32::test_clock_start(0xFFFFFFFFULL + 1, 0);  // the 32-bit count is 0
    win32::test_clock_set_auto_advance(true);
    TickElapsed(&stored, true, 0);
    // The current count is 0, but 1 is stored, because 0 would read as not started.
    EXPECT_EQ(stored, 1u);
    // The current count is now below the stored one. By plain subtraction only a few ticks have
    // passed, far less than 100000, yet a wrapped count is treated as elapsed.
    stored = 0xFFFFFFF0u;
    EXPECT_TRUE(TickElapsed(&stored, false, 100000));
}

TEST_F(DeviceChannel, PacingWaitsForFreeBuffers)
{
    struct Case {
        signed char free_buffers;
        bool written;
    };
    // The two sides of the limit: five free buffers of 4 KB let the write through, four hold it
    // back, even though four bytes would fit either way.
    const Case cases[] = {{5, true}, {4, false}};
    for (const Case& c : cases) {
        fake_device().calls.clear();
        usb_->myPortMode = 2;
        usb_->channel.bufferSizeKb = 4;
        usb_->channel.freeBuffers = c.free_buffers;
        usb_->channel.freeReceiveMemory = static_cast<DWORD>(c.free_buffers) * 4 * 1024;
        const ULONGLONG before = GetTickCount64();
        DWORD accepted = 99;
        // A write held back still returns TRUE; the caller must look at `accepted`, which is 0, to
        // know that the data has to be offered again.
        EXPECT_TRUE(WriteToDevice(usb_, bytes_of("data"), 4, &accepted));
        EXPECT_EQ(accepted, c.written ? 4u : 0u);
        EXPECT_EQ(fake_device().count("write"), c.written ? 1 : 0) << int(c.free_buffers);
        // Too few buffers: a 300 ms pause and a device poll before giving up.
        EXPECT_EQ(fake_device().count("getdata:" + std::to_string(IOCTL_PAR_QUERY_DEVICE_ID)), c.written ? 0 : 1);
        EXPECT_EQ(GetTickCount64() - before, c.written ? 0u : 300u);
        EXPECT_EQ(usb_->writes.lastWriteFailed, c.written ? 0 : 1);
        EXPECT_EQ(usb_->channel.deviceCanTakeData, 0);
    }
}

// The port write only answers: the device poll after no room and the records of a cancelled
// job are its caller's.
TEST_F(DeviceChannel, PortWriteAnswersNoRoomAndCancelledWithoutPollingOrWaiting)
{
    struct Case {
        const char* what;
        LONG mode;
        signed char free_buffers;
        BOOL result;
        DWORD error;
        DWORD flags;
        LmWriteAnswer answer;
    };
    // An ERROR_CANCELLED write is answered as cancelled only while a job is active and no device
    // error is marked; in the other two combinations it is an ordinary failure.
    const Case cases[] = {
        {"written", 1, 0, TRUE, 0, LM_JOB_ACTIVE, LmWriteAnswer::written},
        {"failed", 1, 0, FALSE, ERROR_TIMEOUT, LM_JOB_ACTIVE, LmWriteAnswer::failed},
        {"paced without room", 2, 4, TRUE, 0, LM_JOB_ACTIVE, LmWriteAnswer::no_room},
        {"paced with room", 2, 5, TRUE, 0, LM_JOB_ACTIVE, LmWriteAnswer::written},
        {"cancelled in a job", 1, 0, FALSE, ERROR_CANCELLED, LM_JOB_ACTIVE, LmWriteAnswer::cancelled},
        {"cancelled between jobs", 1, 0, FALSE, ERROR_CANCELLED, 0, LmWriteAnswer::failed},
        {"cancelled in a device error", 1, 0, FALSE, ERROR_CANCELLED, LM_JOB_ACTIVE | LM_JOB_DEVICE_ERROR,
         LmWriteAnswer::failed},
    };
    for (const Case& c : cases) {
        fake_device().calls.clear();
        fake_device().write_result = c.result;
        fake_device().write_error = c.error;
        usb_->myPortMode = c.mode;
        usb_->channel.bufferSizeKb = 4;
        usb_->channel.freeBuffers = c.free_buffers;
        usb_->channel.freeReceiveMemory = static_cast<DWORD>(c.free_buffers) * 4 * 1024;
        usb_->jobFlags |= c.flags;
        const ULONGLONG before = GetTickCount64();
        DWORD accepted = 99;
        EXPECT_EQ(WriteToPort(usb_, bytes_of("data"), 4, &accepted), c.answer) << c.what;
        EXPECT_EQ(fake_device().count("write"), c.answer == LmWriteAnswer::no_room ? 0 : 1) << c.what;
        EXPECT_EQ(fake_device().count("getdata:" + std::to_string(IOCTL_PAR_QUERY_DEVICE_ID)), 0) << c.what;
        EXPECT_EQ(GetTickCount64() - before, 0u) << c.what;
        // Having no room is not a failed write at this level. WriteToDevice marks it as one, which
        // the pacing test above expects.
        EXPECT_EQ(usb_->writes.lastWriteFailed, c.result ? 0 : 1) << c.what;
        // Taken back so the flags of one case do not carry over into the next.
        usb_->jobFlags &= ~c.flags;
    }
}

TEST_F(DeviceChannel, CancelledUsbWriteInAJobFinishesItsRecords)
{
    ASSERT_NE(AddJobRecord(1, usb_), nullptr);
    ASSERT_NE(AddJobRecord(2, usb_), nullptr);
    usb_->jobFlags |= LM_JOB_ACTIVE;
    fake_device().write_result = FALSE;
    fake_device().write_error = ERROR_CANCELLED;
    DWORD accepted = 0;
    EXPECT_FALSE(WriteToDevice(usb_, bytes_of("data"), 4, &accepted));
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    // The older job is finished; the one still being sent stays.
    ASSERT_NE(usb_->records.jobRecordsHead, nullptr);
    // Equal head and tail mean that a single record is left.
    EXPECT_EQ(usb_->records.jobRecordsHead, usb_->records.jobRecordsTail);
    EXPECT_EQ(usb_->records.jobRecordsHead->jobId, 2u);
    LmFreeJobRecords(usb_);
    usb_->jobFlags &= ~LM_JOB_ACTIVE;
}

TEST_F(DeviceChannel, ReplyEndingInsideALineWaitsForTheNextRead)
{
    usb_->status.modelMask = LM_SUPPORTED_MODEL;
    // The two empty reads let the loop see that nothing more is coming, so it stops with the
    // unfinished line in hand.
    fake_device().reads = {{"@PJL INFO STATUS\r\nCODE=10001\r\nDISP"}, {}, {}};
    EXPECT_TRUE(ReadDeviceReplies(usb_, 0));
    ASSERT_NE(usb_->status.replyLeftover, nullptr);
    EXPECT_STREQ(usb_->status.replyLeftover, "DISP");
    // The kept "DISP" is put before this text, which completes the line DISPLAY="Ready". The new
    // unfinished end, "CODE=4", is kept in turn: its number might continue in the next read.
    fake_device().reads = {{"LAY=\"Ready\"\r\nONLINE=TRUE\r\n\f@PJL USTATUS DEVICE\r\nCODE=4"}, {}, {}};
    EXPECT_TRUE(ReadDeviceReplies(usb_, 0));
    const BYTE* display = LmStatusValue(usb_, "PrinterDisplay");
    ASSERT_NE(display, nullptr);
    // The text starts after the first four bytes of the value.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(display + 4)), u"Ready");
    EXPECT_STREQ(usb_->status.replyLeftover, "CODE=4");
}

TEST_F(DeviceChannel, UsbReadLoopEndsWhenThePortKeepsFailing)
{
    // Far more failures are queued than the loop may use, so it is the limit that ends it and not
    // an empty queue.
    for (int i = 0; i < 100; ++i) fake_device().reads.push_back({"", FALSE, ERROR_GEN_FAILURE});
    EXPECT_TRUE(ReadDeviceReplies(usb_, 1));
    EXPECT_LE(fake_device().count("read"), 2 * static_cast<int>(LM_USB_FAILED_READS_LIMIT + 1));
}

TEST_F(DeviceChannel, ReadAllGrowsItsBufferBy4096)
{
    // Six reads of 1000 bytes pass the first 4096, so the buffer grows once to 8192 while 6000 are
    // filled. The bytes read before must survive the growth.
    for (int i = 0; i < 6; ++i) fake_device().reads.push_back({std::string(1000, static_cast<char>('a' + i))});
    BYTE* buffer = nullptr;
    DWORD size = 0, filled = 0;
    EXPECT_TRUE(ReadAllFromDevice(usb_, &buffer, &size, &filled));
    EXPECT_EQ(filled, 6000u);
    EXPECT_EQ(size, 8192u);
    EXPECT_EQ(buffer[5999], 'f');
    // The buffer belongs to the caller.
    LmFree(buffer);
}

TEST_F(DeviceChannel, OpeningFailureMarksTheUsbDevice)
{
    fake_device().start_doc_result = FALSE;
    usb_->myPortMode = 2;
    EXPECT_FALSE(ReadDeviceReplies(usb_, 0));
    EXPECT_NE(usb_->jobFlags & LM_JOB_DEVICE_ERROR, 0u);
    // The failed opening also drops the paced mode, and the send below fails while the start of a
    // document keeps failing.
    EXPECT_EQ(usb_->myPortMode, 0);
    DWORD accepted = 0;
    EXPECT_FALSE(SendToDevice(usb_, bytes_of("x"), 1, &accepted, FALSE));
}

// The poller paces and unpaces the port while the spooler's thread ends a job, which clears
// the paced bit and may set others: no change may undo the other thread's.
TEST_F(DeviceChannel, PortModeChangesOfTwoThreadsLoseNoBit)
{
    // A bit apart from the one the poller toggles, so the two threads meet only in the shared
    // word.
    constexpr LONG kJobBit = 0x100;
    usb_->myPortMode = LM_PORT_MODE_DEFAULT;
    std::thread poller([this] {
        for (int i = 0; i < 200000; ++i) {
            usb_->myPortMode |= LM_PORT_MODE_PACED;
            usb_->myPortMode &= ~LM_PORT_MODE_PACED;
        }
    });
    for (int i = 0; i < 200000; ++i) {
        usb_->myPortMode |= kJobBit;
        usb_->myPortMode &= ~kJobBit;
    }
    // Set once more while the poller may still be running: an update made of a separate read and
    // write could put back an old word and lose this bit.
    usb_->myPortMode |= kJobBit;
    poller.join();
    EXPECT_EQ(usb_->myPortMode, LM_PORT_MODE_DEFAULT | kJobBit);
}

TEST_F(DeviceChannel, JobDataKeepsTheTailAndStopsOnReset)
{
    std::string big(5000, 'x');
    // Marks bytes 4016 to 4095, the last 80 of the first 4096. The tail is expected from there,
    // not from the end of the 5000 bytes.
    for (int i = 0; i < 80; ++i) big[4016 + i] = static_cast<char>('0' + i % 10);
    DWORD accepted = 0;
    EXPECT_TRUE(WriteJobData(usb_, bytes_of(big), static_cast<DWORD>(big.size()), &accepted));
    EXPECT_EQ(accepted, 5000u);
    EXPECT_EQ(std::string(usb_->writes.lastDataTail, 80), big.substr(4016, 80));
    EXPECT_TRUE(WriteJobData(usb_, bytes_of("short"), 5, &accepted));
    // Data shorter than the tail is kept whole and ends in a zero, so nothing of the earlier tail
    // shows behind it.
    EXPECT_STREQ(usb_->writes.lastDataTail, "short");

    struct Case {
        DWORD error;
        BOOL result;
    };
    // A reset connection and a cancelled print make the call return FALSE; a time-out returns
    // TRUE. The error is kept in the port in all three cases.
    const Case cases[] = {{WSAECONNRESET, FALSE}, {ERROR_PRINT_CANCELLED, FALSE}, {ERROR_TIMEOUT, TRUE}};
    for (const Case& c : cases) {
        fake_device().write_result = FALSE;
        fake_device().write_error = c.error;
        EXPECT_EQ(WriteJobData(usb_, bytes_of("abc"), 3, &accepted), c.result) << c.error;
        EXPECT_EQ(usb_->writes.lastWriteError, c.error);
    }
}

TEST_F(DeviceChannel, PacedJobDataGoesInPiecesOf4096)
{
    usb_->channel.bufferSizeKb = 64;
    usb_->channel.freeBuffers = 10;
    // Ten free buffers of 64 KB, 655360 bytes, so room is not what limits the write.
    usb_->channel.freeReceiveMemory = 10 * 64 * 1024;
    usb_->myPortMode = 2;
    const std::string big(10000, 'p');
    DWORD accepted = 0;
    EXPECT_TRUE(WriteJobDataPaced(usb_, bytes_of(big), 10000, &accepted));
    // One call sends a single piece; the other 5904 bytes are left for the caller to offer again.
    EXPECT_EQ(accepted, 4096u);
    // The sent bytes are taken off the free memory at once, which leaves 651264.
    EXPECT_EQ(usb_->channel.freeReceiveMemory, 10u * 64 * 1024 - 4096);
}

TEST_F(DeviceChannel, PortAddressComesFromThePortMonitor)
{
    char* address = GetPortAddress(u"IP_127.0.0.1");
    ASSERT_NE(address, nullptr);
    EXPECT_STREQ(address, "127.0.0.1");
    // The address is an allocated text that the caller frees; an unknown port gives null.
    LmFree(address);
    EXPECT_EQ(GetPortAddress(u"IP_10.9.9.9"), nullptr);
}
