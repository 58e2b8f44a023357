// The simulated printer over its two links: PJL answers, device id, limits and silence,
// and the pages of PCL XL jobs, in the process and as a program.
#include <arpa/inet.h>
#include <cairo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/tests/pclxl_sample.h"
#include "outside/printer_sim/usb_link.h"

namespace {

// Drives the simulated printer over loopback sockets and checks what it answers, keeps and
// decodes. The helpers connect, send and read replies; one fixture starts a printer inside the
// test process for each test, and another runs the printer as a child program under a descriptor
// limit. The printer works on its own while a test sends, so tests wait for a reply, a byte count,
// a finished stream or a command before they look at its state. Settings such as condition, trays
// and write limit change the running printer between requests.
int connect_loopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until a form feed ends a reply or `timeout_ms` passes.
std::string read_reply(int fd, int timeout_ms = 2000)
{
    std::string text;
    char buffer[512];
    pollfd p{fd, POLLIN, 0};
    // The timeout counts anew for each poll, so a reply that trickles in may take longer in all.
    // Bytes that arrive in the same read after the form feed are returned too.
    while (text.find('\f') == std::string::npos && ::poll(&p, 1, timeout_ms) > 0) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // A closed or failed connection ends the reply early; the caller gets whatever came
        // before, perhaps an empty string.
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

void send_all(int fd, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        // One send may take just a part of the bytes, so the loop goes on from where it stopped.
        // Without MSG_NOSIGNAL, writing to a connection the printer has closed would raise SIGPIPE
        // and end the test process.
        const ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        // Gives up without reporting it; a test notices through the waits and checks that follow.
        if (sent <= 0) return;
        at += static_cast<std::size_t>(sent);
    }
}

// Writes the bytes over the USB link in frames of `piece`, each answered.
void usb_write_all(int fd, const std::string& bytes, std::size_t piece)
{
    char kind = 0;
    std::string payload;
    // The step must not be 0, or the loop would never end. The last frame may be shorter, as
    // substr stops at the end of the bytes.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kWrite, bytes.substr(at, piece)));
        // The count in the answer is not looked at, so this suits a printer without a write limit:
        // bytes it did not take are not sent again.
        ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    }
}

const char kUel[] = "\x1b%-12345X";

// A job as the driver's own PJL wraps a PCL XL stream.
std::string pclxl_job(const std::string& stream)
{
    // The sample stream ends with its own universal exit, which brings the printer back to PJL
    // before the EOJ line. A stream without one would run on into that line.
    return std::string(kUel) + "@PJL JOB NAME=\"pages\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n" + stream +
           "@PJL EOJ NAME=\"pages\"\r\n" + kUel;
}

// A printer that keeps everything it receives and decodes, for tests that read it all.
printer_sim::Options kept_whole()
{
    // Sets just the limits on bytes and pages; the bound on kept PJL command lines stays at its
    // default.
    printer_sim::Options options;
    options.kept_bytes = printer_sim::kKeepAll;
    options.kept_pages = printer_sim::kKeepAll;
    return options;
}

class SimulatedPrinter : public ::testing::Test {
protected:
    // Runs before each test, so conditions, limits and received bytes never carry over from one
    // test to the next. A failed assertion here skips the test body.
    void SetUp() override
    {
        printer_ = printer_sim::start(kept_whole());
        ASSERT_NE(printer_, nullptr);
    }
    void TearDown() override { printer_sim::stop(printer_); }
    printer_sim::Printer* printer_ = nullptr;
};

}  // namespace

TEST_F(SimulatedPrinter, AnswersInfoStatusForEachCondition)
{
    struct Case {
        printer_sim::Condition condition;
        const char* code;
        const char* online;
    };
    // Running out of paper leaves the printer online, while an open cover takes it offline, so the
    // code and the online flag are checked separately.
    const Case cases[] = {
        {printer_sim::Condition::ready, "CODE=10001", "ONLINE=TRUE"},
        {printer_sim::Condition::paper_out, "CODE=41100", "ONLINE=TRUE"},
        {printer_sim::Condition::cover_open, "CODE=40021", "ONLINE=FALSE"},
        {printer_sim::Condition::offline, "CODE=10002", "ONLINE=FALSE"},
    };
    // One connection serves all the cases, which shows that a change of condition reaches a link
    // that is already open.
    const int fd = connect_loopback(printer_sim::tcp_port(printer_));
    ASSERT_GE(fd, 0);
    for (const Case& c : cases) {
        // The condition is set before the request goes out, and the reply is read to its form feed
        // before the next case, so replies cannot mix.
        printer_sim::set_condition(printer_, c.condition);
        const std::string request = "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";
        ::send(fd, request.data(), request.size(), 0);
        const std::string reply = read_reply(fd);
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // reply begins with the line.
        EXPECT_EQ(reply.rfind("@PJL INFO STATUS\r\n", 0), 0u) << reply;
        EXPECT_NE(reply.find(c.code), std::string::npos) << reply;
        EXPECT_NE(reply.find(c.online), std::string::npos) << reply;
    }
    ::close(fd);
}

TEST_F(SimulatedPrinter, KeepsJobBytesAndEchoesAcrossSplitLines)
{
    const int fd = connect_loopback(printer_sim::tcp_port(printer_));
    // The command is cut in the middle of a word, and the rest arrives with the next send. The
    // printer has to join both before it answers.
    const std::string job = "\x1b%-12345X@PJL ECHO hel";
    const std::string rest = "lo 42\r\n%!PS data\nmore\x1b%-12345X";
    ::send(fd, job.data(), job.size(), 0);
    ::send(fd, rest.data(), rest.size(), 0);
    EXPECT_EQ(read_reply(fd), "@PJL ECHO hello 42\r\n\f");
    // The echo proves no more than that its own line was read; the data after it may still be on
    // the way, hence this wait.
    ASSERT_TRUE(printer_sim::wait_received(printer_, job.size() + rest.size()));
    EXPECT_EQ(printer_sim::received(printer_), job + rest);
    // The lines of the print data between the escapes must not turn up as commands.
    EXPECT_EQ(printer_sim::pjl_commands(printer_), std::vector<std::string>{"@PJL ECHO hello 42"});
    ::close(fd);
}

TEST_F(SimulatedPrinter, UsbLinkGivesDeviceIdWithItsLengthAndLimitsWrites)
{
    const int fd = connect_loopback(printer_sim::usb_port(printer_));
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kDeviceId, ""));
    char kind = 0;
    std::string payload;
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(kind, usb_link::kDeviceIdData);
    ASSERT_GE(payload.size(), 2u);
    // The first two bytes hold the length, high byte first, and count themselves, so the value
    // equals the size of the whole payload.
    EXPECT_EQ((static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]),
              static_cast<int>(payload.size()));
    const std::string id = payload.substr(2);
    const std::size_t sts = id.find("STS:");
    ASSERT_NE(sts, std::string::npos);
    // Subtracts the four characters of "STS:" to get the length of the value up to its semicolon.
    EXPECT_EQ(id.find(';', sts) - sts - 4, 82u);

    // Of the 100 bytes offered, 10 are taken. The answer gives that count, and the received bytes
    // show that the other 90 were dropped and not kept for later.
    printer_sim::set_write_limit(printer_, 10);
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kWrite, std::string(100, 'x')));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(kind, usb_link::kWritten);
    EXPECT_EQ(usb_link::read_u32_le(payload, 0), 10u);
    EXPECT_EQ(printer_sim::received(printer_), std::string(10, 'x'));

    // A silent printer still gets the frame answered by the link, with no bytes written and the
    // timeout code at offset 4, so the receive below does not hang.
    printer_sim::set_silent(printer_, true);
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kWrite, "abc"));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(usb_link::read_u32_le(payload, 0), 0u);
    EXPECT_EQ(usb_link::read_u32_le(payload, 4), usb_link::kLinkTimeout);
    ::close(fd);
}

namespace {

// The status record the "STS:" field of the device id carries, decoded from its base64.
std::vector<std::uint8_t> status_record_of(const std::string& id)
{
    const std::size_t at = id.find("STS:");
    // Without the field the text is empty and so is the result, which the size checks of the
    // callers catch.
    const std::string field = at == std::string::npos ? std::string() : id.substr(at + 4, id.find(';', at) - at - 4);
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t group = 0;
    int count = 0;
    for (char c : field) {
        const std::size_t value = kAlphabet.find(c);
        // Characters outside the alphabet are skipped, so they do not shift the groups.
        if (value == std::string::npos) continue;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        // Four characters of 6 bits make three bytes: "AQID" has the values 0, 16, 8 and 3, which
        // join to 0x010203. A last group of fewer than four is dropped; a record of 60 bytes fills
        // 20 groups exactly.
        if (++count == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    return bytes;
}

}  // namespace

// The trays the test sets reach the status record's manual-feed tray word (class index in
// bits 14 and 15, paper in bit 12, big-endian at byte 30), beside what the record held.
TEST_F(SimulatedPrinter, ReportsItsTraysInTheStatusRecordOfItsDeviceId)
{
    struct Case {
        printer_sim::InputTrays trays;
        std::uint8_t high;
    };
    // The class index sits in the two top bits and paper adds 0x10, so class 1 with paper gives
    // 0x40 + 0x10 = 0x50 and class 3 gives 0xD0. Class 0 expects 0x00 even with paper set.
    const Case cases[] = {{{0, true}, 0x00}, {{1, true}, 0x50}, {{2, false}, 0x80}, {{3, true}, 0xD0}};
    std::vector<std::uint8_t> record(60, 0);
    record[13] = 4;
    record[31] = 0x07;  // bits of the word the trays leave alone are replaced, not kept
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trays.manual_feed_class);
        // The record goes in first, since the trays are written over it. Setting it again for each
        // case also brings back the 0x07 that the trays must clear.
        printer_sim::set_status_record(printer_, record);
        printer_sim::set_input_trays(printer_, c.trays);
        const std::vector<std::uint8_t> got = status_record_of(printer_sim::device_id(printer_));
        ASSERT_EQ(got.size(), 60u);
        EXPECT_EQ(got[30], c.high);
        EXPECT_EQ(got[31], 0);
        EXPECT_EQ(got[13], 4);
    }
}

// Each condition writes its status code, error number and the fields that show it into the
// status record (big-endian), over what the test set; ready takes them back.
TEST_F(SimulatedPrinter, EachConditionSetsTheStatusRecordOfItsDeviceId)
{
    struct Case {
        printer_sim::Condition condition;
        std::uint16_t code;
        std::uint16_t major;
        std::uint16_t minor;
        std::uint16_t tray;    // word 30
        std::uint16_t paper;   // word 48
        std::uint16_t cover;   // word 14
        std::uint16_t black;   // word 22
    };
    // The order matters: ready comes right after paper out, so it has to clear the error numbers
    // and the paper word and put the tray word back. The later cases in turn must not show what
    // the case before them left.
    const Case cases[] = {
        {printer_sim::Condition::paper_out, 0x1002, 24, 963, 0x4000, 0x009C, 0x00FF, 0x6403},
        {printer_sim::Condition::ready, 0x1400, 0, 0, 0x5000, 0, 0x00FF, 0x6403},
        {printer_sim::Condition::cover_open, 0x0F00, 0, 0, 0x5000, 0, 0x00FE, 0x6403},
        {printer_sim::Condition::toner_low, 0x1308, 93, 426, 0x5000, 0, 0x00FF, 0x7703},
        {printer_sim::Condition::offline, 0x1100, 0, 0, 0x5000, 0, 0x00FF, 0x6403},
        {printer_sim::Condition::busy, 0x1200, 0, 0, 0x5000, 0, 0x00FF, 0x6403},
    };
    std::vector<std::uint8_t> record(60, 0);
    record[13] = 4;                      // memory, which no condition touches
    record[14] = 0x00, record[15] = 0xFF;  // the cover closed
    record[22] = 0x64, record[23] = 0x03;  // black toner at 100
    printer_sim::set_status_record(printer_, record);
    // Class 1 with paper makes the tray word 0x4000 + 0x1000 = 0x5000. Paper out takes the paper
    // bit away and leaves the class, hence 0x4000 in its case.
    printer_sim::set_input_trays(printer_, {1, true});
    auto word = [](const std::vector<std::uint8_t>& r, std::size_t at) {
        // Joins two bytes with the high one first: 0x10 and 0x02 make 0x1002.
        return static_cast<std::uint16_t>((r[at] << 8) | r[at + 1]);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.condition));
        printer_sim::set_condition(printer_, c.condition);
        const std::vector<std::uint8_t> got = status_record_of(printer_sim::device_id(printer_));
        ASSERT_EQ(got.size(), 60u);
        EXPECT_EQ(word(got, 0), 0);
        EXPECT_EQ(word(got, 2), c.code);
        EXPECT_EQ(word(got, 4), c.major);
        EXPECT_EQ(word(got, 6), c.minor);
        EXPECT_EQ(word(got, 30), c.tray);
        EXPECT_EQ(word(got, 48), c.paper);
        EXPECT_EQ(word(got, 14), c.cover);
        EXPECT_EQ(word(got, 22), c.black);
        EXPECT_EQ(got[13], 4);
    }
    // A record set afterwards is taken as it is.
    printer_sim::set_status_record(printer_, record);
    // The printer is still busy and its trays are still set at this point, yet neither may show:
    // the record comes back byte for byte.
    EXPECT_EQ(status_record_of(printer_sim::device_id(printer_)), record);
}

// Loaded trays are listed in a pair of their own after the status field, in the order set, and
// go when the test sets none.
TEST_F(SimulatedPrinter, ListsItsLoadedTraysInTheDeviceId)
{
    printer_sim::InputTrays trays;
    // Each tray is eight numbers, joined by commas, with a slash between trays. The second tray
    // has -1 for two of them, which must be written out as it stands.
    trays.loaded = {{1, 3, 1, 6, 0, 2970, 2100, 1}, {2, 4, 0, 1, 0, -1, -1, 2}};
    printer_sim::set_input_trays(printer_, trays);
    const std::string id = printer_sim::device_id(printer_);
    // The semicolons on both sides are part of the search, so the list has to be a whole field and
    // not the tail of another.
    EXPECT_NE(id.find(";TRAYS:1,3,1,6,0,2970,2100,1/2,4,0,1,0,-1,-1,2;"), std::string::npos) << id;
    EXPECT_EQ(id.back(), ';');
    // With no loaded trays the field goes completely, instead of staying with an empty value.
    printer_sim::set_input_trays(printer_, printer_sim::InputTrays{});
    EXPECT_EQ(printer_sim::device_id(printer_).find("TRAYS:"), std::string::npos);
}

TEST_F(SimulatedPrinter, UsbRepliesWaitForAReadAndDroppedLinksReconnect)
{
    int fd = connect_loopback(printer_sim::usb_port(printer_));
    char kind = 0;
    std::string payload;
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kWrite, "@PJL USTATUS DEVICE=ON\r\n"));
    // This answer belongs to the write; the status text that the command caused is not in it and
    // has to be fetched with read frames.
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(10)));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    // A read of 10 takes the first 10 characters and leaves the rest, so the next read goes on
    // with "US DEVICE".
    EXPECT_EQ(payload, "@PJL USTAT");
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(1024)));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(payload.rfind("US DEVICE\r\nCODE=10001", 0), 0u) << payload;

    printer_sim::drop_connections(printer_);
    // The send may still succeed on a link the other side has dropped, as the bytes just go into
    // the socket buffer. So the exchange as a whole must fail, not the send alone.
    EXPECT_FALSE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(1)) &&
                 usb_link::receive_frame(fd, kind, payload));
    ::close(fd);
    fd = connect_loopback(printer_sim::usb_port(printer_));
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(1)));
    EXPECT_TRUE(usb_link::receive_frame(fd, kind, payload));
    // Counts the dropped connection and the new one.
    EXPECT_EQ(printer_sim::connections_accepted(printer_), 2);
    ::close(fd);
}

TEST(SimulatedPrinterPages, DecodesThePagesOfAPclxlJobOnEitherLink)
{
    const std::string job = pclxl_job(pclxl_test::two_page_sample().stream);
    for (const bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "usb" : "tcp");
        printer_sim::Printer* printer = printer_sim::start(kept_whole());
        ASSERT_NE(printer, nullptr);
        const int fd = connect_loopback(usb ? printer_sim::usb_port(printer) : printer_sim::tcp_port(printer));
        // USB goes in frames of 5000 bytes, so tokens and image blocks are split at places that
        // have nothing to do with the format.
        if (usb)
            usb_write_all(fd, job, 5000);
        else
            send_all(fd, job);
        // The pages are looked at once the stream has ended. The EOJ line comes after that, so the
        // bytes and commands need the second wait below.
        EXPECT_TRUE(printer_sim::wait_streams(printer, 1));
        pclxl_test::expect_sample_pages(printer_sim::pages(printer));
        EXPECT_TRUE(printer_sim::page_errors(printer).empty());
        ASSERT_TRUE(printer_sim::wait_received(printer, job.size()));
        EXPECT_EQ(printer_sim::received(printer), job);
        const std::vector<std::string> commands = printer_sim::pjl_commands(printer);
        EXPECT_EQ(commands.front(), "@PJL JOB NAME=\"pages\"");
        EXPECT_EQ(commands.back(), "@PJL EOJ NAME=\"pages\"");
        ::close(fd);
        printer_sim::stop(printer);
    }
}

// A printer keeps what it is asked to keep, and by default a bounded part, however much it
// gets: every byte and page is counted, the first bytes and pages are kept, with their pixels
// or, when asked, without them.
TEST(SimulatedPrinterMemory, KeepsTheFirstBytesAndPagesAndCountsThemAll)
{
    // A mebibyte of another language comes first. It pushes the total past the default byte limit
    // and adds no pages.
    const std::string filler = std::string(kUel) + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + std::string(1 << 20, 'p') + kUel;
    const std::string pages_job = pclxl_job(pclxl_test::two_page_sample().stream);
    // Three jobs of two pages each give the 6 pages and 3 streams expected below.
    const std::string all = filler + pages_job + pages_job + pages_job;
    struct Case {
        const char* name;
        std::size_t kept_bytes;
        std::size_t kept_pages;
        bool keep_pixels;
    };
    const printer_sim::Options defaults;
    EXPECT_TRUE(defaults.keep_pixels);
    const Case cases[] = {
        {"default", defaults.kept_bytes, defaults.kept_pages, true},
        {"small", 10, 1, true},
        {"whole", printer_sim::kKeepAll, printer_sim::kKeepAll, true},
        {"whole without pixels", printer_sim::kKeepAll, printer_sim::kKeepAll, false},
    };
    // These two guard the test itself: if the defaults were large enough for the whole input, the
    // default case would no longer show any limit.
    EXPECT_LT(defaults.kept_bytes, all.size());
    EXPECT_LT(defaults.kept_pages, 6u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_sim::Options options;
        options.kept_bytes = c.kept_bytes;
        options.kept_pages = c.kept_pages;
        options.keep_pixels = c.keep_pixels;
        printer_sim::Printer* printer = printer_sim::start(options);
        ASSERT_NE(printer, nullptr);
        const int fd = connect_loopback(printer_sim::tcp_port(printer));
        send_all(fd, all);
        ::close(fd);
        // The connection is closed already, but the printer may still be reading what it was sent,
        // so both waits come before any count.
        ASSERT_TRUE(printer_sim::wait_streams(printer, 3));
        ASSERT_TRUE(printer_sim::wait_received(printer, all.size()));
        EXPECT_EQ(printer_sim::received_count(printer), all.size());
        // The first bytes are kept, not the latest. With kKeepAll, substr stops at the end and
        // gives the whole input.
        EXPECT_EQ(printer_sim::received(printer), all.substr(0, c.kept_bytes));
        EXPECT_EQ(printer_sim::pages_decoded(printer), 6u);
        const std::vector<printer_sim::DecodedPage> kept = printer_sim::pages(printer);
        ASSERT_EQ(kept.size(), std::min<std::size_t>(c.kept_pages, 6));
        for (std::size_t k = 0; k < kept.size(); ++k) {
            // Page numbers start again with each job, so the kept pages run 1, 2, 1, 2, 1, 2.
            EXPECT_EQ(kept[k].number, static_cast<int>(k % 2 + 1));
            EXPECT_GT(kept[k].width, 0);
            // A page kept without pixels still has its number and size.
            EXPECT_EQ(kept[k].pixels.empty(), !c.keep_pixels) << k;
        }
        printer_sim::stop(printer);
    }
}

// However many PJL command lines arrive, a printer keeps a bounded number of the latest.
TEST(SimulatedPrinterMemory, KeepsTheLatestPjlCommandLinesHoweverManyArrive)
{
    EXPECT_LT(printer_sim::Options{}.kept_commands, printer_sim::kKeepAll);
    printer_sim::Options options;
    options.kept_commands = 8;
    printer_sim::Printer* printer = printer_sim::start(options);
    ASSERT_NE(printer, nullptr);
    std::string lines = kUel;
    for (int i = 0; i < 100; ++i) lines += "@PJL COMMENT line " + std::to_string(i) + "\r\n";
    const int fd = connect_loopback(printer_sim::tcp_port(printer));
    send_all(fd, lines);
    ::close(fd);
    // Waits for the last line sent, since the list changes while the printer is still reading.
    EXPECT_TRUE(printer_sim::wait_pjl_command(printer, "@PJL COMMENT line 99"));
    const std::vector<std::string> kept = printer_sim::pjl_commands(printer);
    EXPECT_GE(kept.size(), 8u);
    // The list may grow to twice the limit, so the test asks for 8 to 16 lines and for the newest
    // at the end; 100 lines are far more than either bound.
    EXPECT_LE(kept.size(), 16u);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), "@PJL COMMENT line 99");
    printer_sim::stop(printer);
}

TEST_F(SimulatedPrinter, JobsOfOtherLanguagesAndRefusedStreamsLeaveTheNextJobWhole)
{
    // The text in parentheses looks like a PCL XL header, but it is PostScript data and must not
    // start a stream.
    const std::string postscript =
        std::string(kUel) + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\n( HP-PCL XL;2;0 ) show\n" + kUel;
    // An opening parenthesis marks the other binding, where the sample's header has a closing one.
    // The two bytes after the line stand for operators that must not be read.
    const std::string big_endian = pclxl_job("( HP-PCL XL;2;0;other binding\n\x41\x42" + std::string(kUel));
    const int fd = connect_loopback(printer_sim::tcp_port(printer_));
    send_all(fd, postscript + big_endian + pclxl_job(pclxl_test::two_page_sample().stream));
    // The refused stream counts as a stream, the PostScript job does not, so two are expected.
    EXPECT_TRUE(printer_sim::wait_streams(printer_, 2));
    pclxl_test::expect_sample_pages(printer_sim::pages(printer_));
    const std::vector<printer_sim::PclxlErrorRecord> errors = printer_sim::page_errors(printer_);
    // One error for the refused stream, and none from the PostScript job or the sample after it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, printer_sim::PclxlError::unsupported_binding);
    ::close(fd);
}

TEST_F(SimulatedPrinter, AStreamCutOffInsideItsDataByItsConnectionEndsThere)
{
    const std::string& stream = pclxl_test::two_page_sample().stream;
    // Finds page 2 by its attributes: orientation 0 under id 0x28 and media 0, Letter, under id
    // 0x25. Page 1 has A4 as its media, so it does not match. The length 8 is given because the
    // bytes include zeros.
    const std::size_t second_page = stream.find(std::string("\xc0\x00\xf8\x28\xc0\x00\xf8\x25", 8));
    ASSERT_NE(second_page, std::string::npos);
    const int fd = connect_loopback(printer_sim::tcp_port(printer_));
    // With an empty stream the EOJ line stands exactly where the stream would begin, so its
    // position is the length of the PJL in front.
    const std::size_t stream_start = pclxl_job("").find("@PJL EOJ");
    // Cuts 200 bytes into page 2. Its image has rows of 304 bytes, so the cut falls within the
    // block's data.
    send_all(fd, pclxl_job(stream).substr(0, stream_start + second_page + 200));
    ::close(fd);
    EXPECT_TRUE(printer_sim::wait_streams(printer_, 1));
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer_);
    // The finished first page is kept; the second appears just as the page number of the error.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].media_name, "A4");
    const std::vector<printer_sim::PclxlErrorRecord> errors = printer_sim::page_errors(printer_);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, printer_sim::PclxlError::data_past_end);
    EXPECT_EQ(errors[0].page, 2);
}

namespace {

// The program with its standard input and output on pipes.
struct Program {
    // The starting values mean that nothing runs: pid stays -1 when a pipe cannot be made, and the
    // tests check it before using the rest.
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;
};

// `descriptors`, when not 0, is the most descriptors the program may hold open.
Program start_program(const std::vector<std::string>& arguments, rlim_t descriptors = 0)
{
    int to_child[2], from_child[2];
    Program program;
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return program;
    const char* bin = std::getenv("PACKAGE_BIN_DIR");
    // Built before the fork, so the child has just to point its arguments at strings that already
    // exist.
    const std::string path = std::string(bin != nullptr ? bin : ".") + "/printer_sim";
    program.pid = ::fork();
    if (program.pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::close(to_child[1]);
        ::close(from_child[0]);
        if (descriptors != 0) {
            // Sets the soft and the hard limit alike, in the child and before execv, so the
            // program inherits it and the test process keeps its own.
            const rlimit limit{descriptors, descriptors};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        // execv needs a null pointer after the last argument. The others point into strings that
        // stay alive until the call.
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    program.input = to_child[1];
    // The stream takes over the descriptor, so the test closes it with fclose. The write end is
    // closed on this side, so reading ends when the program does.
    program.output = ::fdopen(from_child[0], "r");
    return program;
}

// The pixel at (x, y) of a PNG file as 0xRRGGBB, or -1 when the file cannot be read.
struct PngFile {
    cairo_surface_t* surface;
    // cairo returns a surface even when loading fails, with the error as its status, so readable
    // has to be checked before the size or a pixel is used.
    explicit PngFile(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~PngFile() { cairo_surface_destroy(surface); }
    bool readable() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    long pixel(int x, int y) const
    {
        // Rows are stepped by the stride, which may be larger than four bytes per pixel times the
        // width.
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        // A pixel is one 32-bit word in the machine's byte order, with red above green above blue.
        // The mask removes the top byte, which is alpha or unused.
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
    }
};

}  // namespace

TEST(SimulatedPrinterProgram, WritesEachDecodedPageAsPng)
{
    // The process id in the name keeps test runs at the same time apart; what an earlier run with
    // the same id left is removed first.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("printer_sim_pages_" + std::to_string(::getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    Program program = start_program({"--pages", directory.string()});
    ASSERT_GT(program.pid, 0);
    unsigned tcp = 0, usb = 0;
    // The program prints its two ports as its first output, so reading them also waits until it
    // has them.
    ASSERT_EQ(std::fscanf(program.output, "tcp %u usb %u", &tcp, &usb), 2);

    // The echo comes back once every byte before it was read, pages included.
    const int fd = connect_loopback(static_cast<std::uint16_t>(tcp));
    send_all(fd, pclxl_job(pclxl_test::two_page_sample().stream) + kUel + "@PJL ECHO read\r\n");
    EXPECT_EQ(read_reply(fd, 10000), "@PJL ECHO read\r\n\f");
    ::close(fd);
    ::close(program.input);
    // With its standard input closed the program finishes, so reading its output to the end does
    // not block and waitpid finds it done.
    std::string said;
    char line[256];
    while (std::fgets(line, sizeof line, program.output) != nullptr) said += line;
    std::fclose(program.output);
    int status = 0;
    ASSERT_EQ(::waitpid(program.pid, &status, 0), program.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The sizes follow from the media at 150 dpi: A4 is 210 by 297 mm, which rounds to 1240 by
    // 1754, and Letter is 8.5 by 11 inches, 1275 by 1650.
    EXPECT_NE(said.find("page 1: A4 1240x1754 pixels at 150x150 dpi, RGB"), std::string::npos) << said;
    EXPECT_NE(said.find("page 2: Letter 1275x1650 pixels at 150x150 dpi, gray"), std::string::npos) << said;

    const pclxl_test::Sample& sample = pclxl_test::two_page_sample();
    const PngFile a4((directory / "page-001.png").string());
    ASSERT_TRUE(a4.readable());
    EXPECT_EQ(a4.width(), 1240);
    EXPECT_EQ(a4.height(), 1754);
    EXPECT_EQ(a4.pixel(0, 0), 0xffffff);
    // Row 5, column 7 starts at byte (5 * 600 + 7) * 3 = 9021. The row lies in the run-length
    // band, which loses nothing, so the colour can be compared exactly; the JPEG band would not
    // allow that.
    const std::uint8_t* source = &sample.rgb.pixels[(5 * pclxl_test::kRgbWidth + 7) * 3];
    EXPECT_EQ(a4.pixel(pclxl_test::kRgbX + 7, pclxl_test::kRgbY + 5), (source[0] << 16) | (source[1] << 8) | source[2]);
    const PngFile letter((directory / "page-002.png").string());
    ASSERT_TRUE(letter.readable());
    EXPECT_EQ(letter.width(), 1275);
    EXPECT_EQ(letter.height(), 1650);
    const std::uint8_t gray = sample.gray.pixels[3 * pclxl_test::kGrayWidth + 4];
    // The multiplication repeats the gray value in all three channels: 0x28 becomes 0x282828.
    EXPECT_EQ(letter.pixel(pclxl_test::kGrayX + 4, pclxl_test::kGrayY + 3), gray * 0x010101L);
    EXPECT_FALSE(std::filesystem::exists(directory / "page-003.png"));
    std::filesystem::remove_all(directory);
}

namespace {

// The program with few descriptors to spare, as a printer that serves for days must manage.
class LimitedPrinterProgram : public ::testing::Test {
protected:
    static constexpr rlim_t kDescriptors = 24;
    void SetUp() override
    {
        program_ = start_program({}, kDescriptors);
        ASSERT_GT(program_.pid, 0);
        unsigned usb = 0;
        ASSERT_EQ(std::fscanf(program_.output, "tcp %u usb %u", &tcp_, &usb), 2);
    }
    void TearDown() override
    {
        // When the start failed there are no pipes to close and no process to wait for.
        if (program_.pid <= 0) return;
        ::close(program_.input);
        std::fclose(program_.output);
        // A program that hangs is ended, so that the test stops by itself.
        for (int waited = 0; ::waitpid(program_.pid, nullptr, WNOHANG) == 0; waited += 10) {
            // Happens once, after about ten seconds of waiting. The loop then goes on until
            // waitpid has collected the ended process.
            if (waited == 10000) ::kill(program_.pid, SIGKILL);
            ::usleep(10000);
        }
    }
    // A connection whose handshake is under way; with `wait_ms`, -1 unless it was made then.
    int connect_to_printer(int wait_ms) const
    {
        // Non-blocking, so connect returns at once and the poll below bounds the wait. The socket
        // stays that way, which suits read_reply, as it polls before each read.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(tcp_));
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // A connect may wait for its handshake's second try (a second) while the printer
        // still takes connections.
        pollfd connected{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // A failed connect also makes the socket ready, so the poll result is not enough; SO_ERROR
        // tells whether the connection was made.
        if (::poll(&connected, 1, wait_ms) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
            error != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // One status exchange on a connection of its own; true when the printer answered.
    bool answers()
    {
        const int fd = connect_to_printer(2500);
        if (fd < 0) return false;
        send_all(fd, std::string(kUel) + "@PJL INFO STATUS\r\n" + kUel);
        const bool answered = read_reply(fd).find("CODE=10001") != std::string::npos;
        ::close(fd);
        return answered;
    }
    std::size_t entries(const std::string& what) const
    {
        const std::filesystem::path folder = "/proc/" + std::to_string(program_.pid) + "/" + what;
        std::error_code error;
        // Counts the entries of a /proc folder: "fd" has one for each open descriptor, "task" one
        // for each thread. If the folder cannot be opened the count is 0.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder, error), {}));
    }
    // The program's processor time so far, in clock ticks.
    long cpu_ticks() const
    {
        std::ifstream in("/proc/" + std::to_string(program_.pid) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The program name stands in parentheses and may hold spaces, so the fields are split
        // after the last closing one.
        std::istringstream fields(text.substr(text.rfind(')') + 1));
        std::string field;
        long ticks = 0;
        // The first field after the name is number 3 of the line. Fields 14 and 15 are the time
        // spent in user and in kernel mode.
        for (int n = 3; fields >> field && n <= 15; ++n)
            if (n == 14 || n == 15) ticks += std::stol(field);
        return ticks;
    }
    // Waits (real time, bounded) until the program holds at most `descriptors` and `threads`.
    bool settles_to(std::size_t descriptors, std::size_t threads)
    {
        for (int waited = 0; waited < 5000; waited += 10) {
            // Both counts must be low enough in the same round; it looks again every 10 ms for
            // about 5 seconds.
            if (entries("fd") <= descriptors && entries("task") <= threads) return true;
            ::usleep(10000);
        }
        return false;
    }

    Program program_;
    unsigned tcp_ = 0;
};

}  // namespace

// Each connection's descriptor and thread go when it ends: thousands of jobs one after the
// other never run the printer out of descriptors, and it holds what it held at the start.
TEST_F(LimitedPrinterProgram, ThousandsOfConnectionsOneAfterTheOtherAreAllServed)
{
    ASSERT_TRUE(answers());
    ASSERT_TRUE(settles_to(kDescriptors, 64));
    // The counts are taken after one connection has been served and are the mark the printer must
    // come back to.
    const std::size_t descriptors = entries("fd");
    const std::size_t threads = entries("task");
    // With 24 descriptors at most, losing even one per connection would stop the printer within
    // the first few dozen rounds.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(answers()) << "connection " << i + 2;
    // The printer gives up a connection some time after the test has closed it, so the counts get
    // time to fall instead of being compared at once.
    EXPECT_TRUE(settles_to(descriptors, threads)) << entries("fd") << " descriptors, " << entries("task")
                                                  << " threads; " << descriptors << " and " << threads << " at the start";
}

// At its limit the printer waits for a connection to end instead of trying again at once,
// and serves new ones as soon as there is room.
TEST_F(LimitedPrinterProgram, OutOfDescriptorsItWaitsAndThenServesAgain)
{
    // Connections held open until the printer can take no more and the rest wait in its
    // listener's queue; the first that the full queue holds back ends the filling.
    std::vector<int> held;
    // The bound of 48 connections ends the loop even if none is ever held back.
    for (rlim_t i = 0; i < 2 * kDescriptors; ++i) {
        const int fd = connect_to_printer(2500);
        // Connections wait in the listener's queue without being accepted, so connecting still
        // works for a while at the limit. A failure means that the queue is full too.
        if (fd < 0) break;
        held.push_back(fd);
    }
    // More than 16 must have got through; the margin of 8 leaves room for descriptors the program
    // needs for itself.
    ASSERT_GT(held.size(), kDescriptors - 8) << "the printer stopped taking connections early";
    ::usleep(200000);
    // Measured after a short pause, so the work of taking the last connections is not counted.
    const long before = cpu_ticks();
    ::usleep(1000000);
    const long spent = cpu_ticks() - before;
    // A fifth of a second of processor time: with 100 ticks a second, fewer than 20. A printer
    // that tried to accept again without a pause would use up most of that second.
    EXPECT_LT(spent, ::sysconf(_SC_CLK_TCK) / 5) << "processor ticks in one second at the limit";
    // Closing these frees descriptors in the printer as it sees each connection end, and that is
    // the room the last exchange needs.
    for (int fd : held) ::close(fd);
    EXPECT_TRUE(answers());
}
