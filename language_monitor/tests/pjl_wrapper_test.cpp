// The job's PJL header and trailer, sniffing the job's own PJL, and job-control ids.
#include <cstring>
#include <string>

#include "language_monitor/job/lm_pjl_wrapper.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "platform/win32/computer_name.h"

namespace {

// The escape sequence that switches a printer back to PJL. The expected strings are built from it,
// so the tests compare whole byte sequences, control character included.
const std::string kUel = "\x1b%-12345X";

// Opens a USB, a network and a serial port, because the wrapper shapes its lines by port kind. The
// tests drive the wrapper through these contexts and read back what it stored in their job fields.
class PjlWrapper : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        usb_ = open(u"USB001");
        tcp_ = open(u"IP_127.0.0.1");
        com_ = open(u"COM1");
        ASSERT_NE(usb_, nullptr);
        ASSERT_NE(tcp_, nullptr);
        ASSERT_NE(com_, nullptr);
    }
    void TearDown() override
    {
        // Replaces whatever computer name a test has set, so that it does not carry over into the
        // next test.
        win32::set_computer_name("");
        MonitorTest::TearDown();
    }
    LmPortContext* usb_ = nullptr;
    LmPortContext* tcp_ = nullptr;
    LmPortContext* com_ = nullptr;
};

// Takes the data by value because the sniffer may rewrite the buffer in place. The returned copy
// shows what it changed, while the language and id it found are left in the port's job fields.
std::string sniffed(LmPortContext* port, std::string data)
{
    SniffJobLanguage(port, reinterpret_cast<BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    return data;
}

}  // namespace

TEST_F(PjlWrapper, HeadersOfEachPortKind)
{
    const char* jcid = "03414200000012340000ABCD";
    char out[LM_PJL_BUFFER];
    LmPortContext* ports[] = {usb_, tcp_, com_};
    // Same order as ports. The USB port carries the id as the job name, the network port carries
    // it in a JOBATTR line, and the serial port gets a bare JOB line.
    const std::string expected[] = {
        kUel + "@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n"
               "@PJL JOB NAME=\"03414200000012340000ABCD\"\r\n",
        kUel + "@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n"
               "@PJL SET JOBATTR=\"@JCID=03414200000012340000ABCD\"\r\n",
        kUel + "@PJL JOB\r\n",  // not bidirectional: no status lines, no name
    };
    for (int i = 0; i < 3; ++i) {
        LmHeaderRequest request{true, true, true, jcid};
        // The text is cut at the returned length, so a wrong length fails the comparison just as
        // wrong bytes do.
        const DWORD length = BuildPjlJobHeader(out, request, ports[i]);
        EXPECT_EQ(std::string(out, length), expected[i]) << i;
    }
    LmHeaderRequest nothing{false, false, false, jcid};
    EXPECT_EQ(BuildPjlJobHeader(out, nothing, usb_), 0u);
    // The serial port gets no status lines, so asking for nothing else must give length 0 and not
    // a lone escape sequence.
    LmHeaderRequest status_only{true, false, false, jcid};
    EXPECT_EQ(BuildPjlJobHeader(out, status_only, com_), 0u);
}

TEST_F(PjlWrapper, TrailersWithAndWithoutCtrlD)
{
    char out[LM_PJL_BUFFER];
    LmTrailerRequest request{true, true, "JOBID"};
    EXPECT_EQ(std::string(out, BuildPjlJobTrailer(out, request, usb_)), "@PJL EOJ NAME=\"JOBID\"\r\n" + kUel);
    // With this field set, a Ctrl-D and one more escape sequence go ahead of the EOJ line; the
    // rest of the trailer stays as it was.
    usb_->job.ctrlDBeforeTrailer = 1;
    EXPECT_EQ(std::string(out, BuildPjlJobTrailer(out, request, usb_)),
              "\x04" + kUel + "@PJL EOJ NAME=\"JOBID\"\r\n" + kUel);
    EXPECT_EQ(std::string(out, BuildPjlJobTrailer(out, request, com_)), "@PJL EOJ\r\n" + kUel);
    // The first member decides whether there is a trailer at all: with it false the result is
    // empty, although an id is given.
    LmTrailerRequest none{false, true, "JOBID"};
    EXPECT_EQ(BuildPjlJobTrailer(out, none, usb_), 0u);
}

TEST_F(PjlWrapper, JobLanguagesFromTheFirstBuffer)
{
    struct Case {
        std::string data;
        LONG language;
        LONG postscript;
    };
    // PCLXL and QMPL give 2. PostScript gives 1 and also sets its own flag, whether announced by
    // PJL or recognised from a leading %!PS. Other text, PCL and a command cut off at "@PJL ENT"
    // give -1.
    const Case cases[] = {
        {kUel + "@PJL JOB\r\n@PJL ENTER LANGUAGE=PCLXL\r\n", 2, 0},
        {kUel + "@PJL ENTER LANGUAGE=QMPL\r\n", 2, 0},
        {kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS", 1, 1},
        {kUel + "@PJL ENTER LANGUAGE=PCL\r\n", -1, 0},
        {kUel + "@PJL COMMENT no language\r\n", -1, 0},
        {"%!PS-Adobe-3.0\n", 1, 1},
        {"plain text", -1, 0},
        {kUel + "@PJL ENT", -1, 0},
    };
    for (const Case& c : cases) {
        // All cases share one port, so both fields are reset. No case expects language 0, which
        // means a sniffer that stored nothing would be noticed.
        usb_->job.jobLanguage = 0;
        usb_->job.postScriptJob = 0;
        sniffed(usb_, c.data);
        EXPECT_EQ(usb_->job.jobLanguage, c.language) << c.data;
        EXPECT_EQ(usb_->job.postScriptJob, c.postscript) << c.data;
    }
}

TEST_F(PjlWrapper, OwnJobControlIdIsTakenAndAnEmptyOneBlankedOut)
{
    // Stands for an id the monitor made earlier. It has to survive a job whose own id is empty.
    std::strcpy(tcp_->job.jcid, "MONITORMADE0123456789ABC");
    const std::string empty = kUel + "@PJL SET JOBATTR=\"@JCID=\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
    const std::string blanked = sniffed(tcp_, empty);
    // The six characters of "@JCID=" become six spaces, so the data keeps its length and the
    // commands behind it stay where they were.
    EXPECT_EQ(blanked, kUel + "@PJL SET JOBATTR=\"      \"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n");
    EXPECT_STREQ(tcp_->job.jcid, "MONITORMADE0123456789ABC");
    EXPECT_EQ(tcp_->job.jobHasOwnJcid, 0);

    const std::string own = kUel + "@PJL SET JOBATTR=\"@JCID=HOSTJOB42\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
    EXPECT_EQ(sniffed(tcp_, own), own);
    EXPECT_STREQ(tcp_->job.jcid, "HOSTJOB42");
    EXPECT_EQ(tcp_->job.jobHasOwnJcid, 1);
    // The id is also copied for the trailer, so that the end of the job is reported under the same
    // id as its start.
    EXPECT_STREQ(tcp_->job.trailerJcid, "HOSTJOB42");

    // An id without its closing quote stops at 80 characters or at the end of the data.
    sniffed(tcp_, kUel + "@PJL SET JOBATTR=\"@JCID=" + std::string(100, 'Z'));
    EXPECT_EQ(std::string(tcp_->job.jcid), std::string(80, 'Z'));
    sniffed(tcp_, kUel + "@PJL SET JOBATTR=\"@JCID=ABC");
    EXPECT_STREQ(tcp_->job.jcid, "ABC");
}

// An id whose closing quote is missing ends with its line: the lines after it never become
// part of the id, so they never reach the monitor's own job line.
TEST_F(PjlWrapper, AnOwnIdWithoutItsQuoteEndsWithItsLine)
{
    // A PJL line ends with its line feed; a carriage return alone ends no line, but no id either.
    const struct {
        const char* end;
        LONG language;
    } cases[] = {{"\r\n", 2}, {"\n", 2}, {"\r", -1}};
    // With a lone carriage return the id still ends at ABC, but the ENTER command then belongs to
    // the same unfinished line and is not seen, hence -1.
    for (const auto& c : cases) {
        usb_->job.jobLanguage = 0;
        sniffed(usb_, kUel + "@PJL SET JOBATTR=\"@JCID=ABC" + c.end + "@PJL ENTER LANGUAGE=PCLXL\r\n");
        EXPECT_STREQ(usb_->job.jcid, "ABC");
        EXPECT_EQ(usb_->job.jobLanguage, c.language);
        char out[LM_PJL_BUFFER];
        // Builds a header from the id just taken. The exact match proves that neither the line end
        // nor the following command slipped into the quoted name.
        LmHeaderRequest request{false, true, true, usb_->job.jcid};
        EXPECT_EQ(std::string(out, BuildPjlJobHeader(out, request, usb_)), kUel + "@PJL JOB NAME=\"ABC\"\r\n");
    }
    // Nothing before the line's end is no id at all: the monitor's own stays.
    std::strcpy(tcp_->job.jcid, "MONITORMADE0123456789ABC");
    sniffed(tcp_, kUel + "@PJL SET JOBATTR=\"@JCID=\r\n@PJL ENTER LANGUAGE=PCLXL\r\n");
    EXPECT_STREQ(tcp_->job.jcid, "MONITORMADE0123456789ABC");
    EXPECT_EQ(tcp_->job.jobHasOwnJcid, 0);
}

TEST_F(PjlWrapper, JobModeSetsTheJobStatusBits)
{
    FakeManager manager;
    LmPrinterBinding binding = fake_binding(manager, 0);
    usb_->printers.currentBinding = &binding;
    sniffed(usb_, kUel + "@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=PCLXL\r\n");
    EXPECT_EQ(manager.word("JobStatus"), 0x1000000u);
    sniffed(usb_, kUel + "@PJL JOB MODE=DIRECTFAX\r\n");
    // 0x11000000 is bit 0x10000000 together with the 0x1000000 already seen for PRINTER.
    EXPECT_EQ(manager.word("JobStatus"), 0x11000000u);
    // The binding lives on this function's stack while the port lives until TearDown, so the port
    // must let go of it here.
    usb_->printers.currentBinding = nullptr;
}

TEST_F(PjlWrapper, JobControlIdFromTheComputerName)
{
    // 0xBB3D is the published check value of CRC-16/ARC for these nine digits. It pins down the
    // function before the id tests below rely on it.
    EXPECT_EQ(Crc16Arc(reinterpret_cast<const BYTE*>("123456789"), 9), 0xBB3D);
    // Subtracting 100000 cancels the clock's starting value, so the tick count becomes 0x10001234,
    // the last eight digits expected below.
    win32::test_clock_advance(0x1234 - 100000 + 0x10000000);
    win32::set_computer_name("AB");
    // 24 hexadecimal digits and the terminating null: twelve for the prefix and name bytes, four
    // for the checksum and eight for the tick count.
    char jcid[25];
    MakeJcidFromComputerName(jcid);
    EXPECT_EQ(std::strlen(jcid), 24u);
    // 03 is followed by the name in hexadecimal, 41 42 for "AB", and filled up with zeros to
    // twelve digits.
    EXPECT_EQ(std::string(jcid).substr(0, 12), "034142000000");
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", Crc16Arc(reinterpret_cast<const BYTE*>("AB"), 2));
    EXPECT_EQ(std::string(jcid).substr(12, 4), crc);
    EXPECT_EQ(std::string(jcid).substr(16), "10001234");
    win32::set_computer_name("123456789");
    MakeJcidFromComputerName(jcid);
    // The checksum covers all nine characters of the name, since it equals the check value from
    // above.
    EXPECT_EQ(std::string(jcid).substr(12, 4), "BB3D");
    win32::set_computer_name("", true);
    MakeJcidFromComputerName(jcid);
    std::snprintf(crc, sizeof crc, "%04X", Crc16Arc(reinterpret_cast<const BYTE*>("********"), 8));
    // Without a usable name the name bytes are zero and the checksum is that of eight asterisks.
    // The tick digits are left out of the comparison.
    EXPECT_EQ(std::string(jcid).substr(0, 16), std::string("030000000000") + crc);
}

TEST_F(PjlWrapper, JobControlIdFromAGuid)
{
    // Room for at most 32 digits and the null; the checks below accept 24 to 32.
    char a[33], b[33];
    MakeJcidFromGuid(a);
    MakeJcidFromGuid(b);
    EXPECT_GE(std::strlen(a), 24u);
    EXPECT_LE(std::strlen(a), 32u);
    EXPECT_STRNE(a, b);
    for (const char* c = a; *c != 0; ++c) EXPECT_TRUE((*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'F')) << a;
}

TEST_F(PjlWrapper, JobRecordsByTheirIds)
{
    // With no record on the port there is nothing to give an id to, which the call reports as
    // false.
    EXPECT_FALSE(SetNewestRecordId("X", LmRecordId::first, usb_));
    AddJobRecord(1, usb_);
    SetNewestRecordId("0123456789A", LmRecordId::first, usb_);
    AddJobRecord(2, usb_);
    SetNewestRecordId("BBBBBBBBBBBB", LmRecordId::either, usb_);
    // Record 2 was given its id as "either" and is found by its second id. Record 1 has only a
    // first id, so the same lookup for it finds nothing.
    EXPECT_EQ(FindRecordById("BBBBBBBBBBBB", LmRecordId::second, usb_)->jobId, 2u);
    EXPECT_EQ(FindRecordById("0123456789A", LmRecordId::second, usb_), nullptr);
    EXPECT_EQ(FindNetworkJobRecord("0123456789A", usb_)->jobId, 1u);
    // Not the oldest, and the one before it has an id: not this one.
    EXPECT_EQ(FindNetworkJobRecord("BBBBBBBBBBBB", usb_), nullptr);
    SetNewestRecordId("123456789", LmRecordId::first, usb_);
    EXPECT_EQ(FindNetworkJobRecord("123456789", usb_), nullptr);
}
