// The simulated printer over its two links: PJL answers, device id, limits and silence.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/usb_link.h"

namespace {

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
    while (text.find('\f') == std::string::npos && ::poll(&p, 1, timeout_ms) > 0) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

class SimulatedPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        printer_ = printer_sim::start();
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
    const Case cases[] = {
        {printer_sim::Condition::ready, "CODE=10001", "ONLINE=TRUE"},
        {printer_sim::Condition::paper_out, "CODE=41100", "ONLINE=TRUE"},
        {printer_sim::Condition::cover_open, "CODE=40021", "ONLINE=FALSE"},
        {printer_sim::Condition::offline, "CODE=10002", "ONLINE=FALSE"},
    };
    const int fd = connect_loopback(printer_sim::tcp_port(printer_));
    ASSERT_GE(fd, 0);
    for (const Case& c : cases) {
        printer_sim::set_condition(printer_, c.condition);
        const std::string request = "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";
        ::send(fd, request.data(), request.size(), 0);
        const std::string reply = read_reply(fd);
        EXPECT_EQ(reply.rfind("@PJL INFO STATUS\r\n", 0), 0u) << reply;
        EXPECT_NE(reply.find(c.code), std::string::npos) << reply;
        EXPECT_NE(reply.find(c.online), std::string::npos) << reply;
    }
    ::close(fd);
}

TEST_F(SimulatedPrinter, KeepsJobBytesAndEchoesAcrossSplitLines)
{
    const int fd = connect_loopback(printer_sim::tcp_port(printer_));
    const std::string job = "\x1b%-12345X@PJL ECHO hel";
    const std::string rest = "lo 42\r\n%!PS data\nmore\x1b%-12345X";
    ::send(fd, job.data(), job.size(), 0);
    ::send(fd, rest.data(), rest.size(), 0);
    EXPECT_EQ(read_reply(fd), "@PJL ECHO hello 42\r\n\f");
    ASSERT_TRUE(printer_sim::wait_received(printer_, job.size() + rest.size()));
    EXPECT_EQ(printer_sim::received(printer_), job + rest);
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
    EXPECT_EQ((static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]),
              static_cast<int>(payload.size()));
    const std::string id = payload.substr(2);
    const std::size_t sts = id.find("STS:");
    ASSERT_NE(sts, std::string::npos);
    EXPECT_EQ(id.find(';', sts) - sts - 4, 82u);

    printer_sim::set_write_limit(printer_, 10);
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kWrite, std::string(100, 'x')));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(kind, usb_link::kWritten);
    EXPECT_EQ(usb_link::read_u32_le(payload, 0), 10u);
    EXPECT_EQ(printer_sim::received(printer_), std::string(10, 'x'));

    printer_sim::set_silent(printer_, true);
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kWrite, "abc"));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(usb_link::read_u32_le(payload, 0), 0u);
    EXPECT_EQ(usb_link::read_u32_le(payload, 4), usb_link::kLinkTimeout);
    ::close(fd);
}

TEST_F(SimulatedPrinter, UsbRepliesWaitForAReadAndDroppedLinksReconnect)
{
    int fd = connect_loopback(printer_sim::usb_port(printer_));
    char kind = 0;
    std::string payload;
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kWrite, "@PJL USTATUS DEVICE=ON\r\n"));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(10)));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(payload, "@PJL USTAT");
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(1024)));
    ASSERT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(payload.rfind("US DEVICE\r\nCODE=10001", 0), 0u) << payload;

    printer_sim::drop_connections(printer_);
    EXPECT_FALSE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(1)) &&
                 usb_link::receive_frame(fd, kind, payload));
    ::close(fd);
    fd = connect_loopback(printer_sim::usb_port(printer_));
    ASSERT_TRUE(usb_link::send_frame(fd, usb_link::kRead, usb_link::u32_le(1)));
    EXPECT_TRUE(usb_link::receive_frame(fd, kind, payload));
    EXPECT_EQ(printer_sim::connections_accepted(printer_), 2);
    ::close(fd);
}
