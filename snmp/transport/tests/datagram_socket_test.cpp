// Tests of the datagram sockets on loopback.
#include "snmp/core/pmc_result.h"
#include "snmp/transport/datagram_socket.h"
#include "snmp/transport/pmc_network_address.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives a socket back through release() when its unique_ptr goes out of scope, so an ASSERT that
// leaves a test early still releases every socket opened before it.
struct SocketDeleter {
    void operator()(DataGramSocket* s) const
    {
        if (s) s->release();
    }
};
using Socket = std::unique_ptr<DataGramSocket, SocketDeleter>;

struct AddressDeleter {
    void operator()(IPmcNetworkAddress* a) const
    {
        if (a) a->release();
    }
};
using Address = std::unique_ptr<IPmcNetworkAddress, AddressDeleter>;

// Reports a failed creation with EXPECT_EQ because ASSERT macros return void and cannot stand in a
// function with a result. The test goes on after such a failure, so a caller that needs the socket
// has to check the returned pointer itself.
Socket open(int protocol)
{
    DataGramSocket* s = nullptr;
    EXPECT_EQ(pmc_create_datagram_socket(protocol, &s), PMC_OK);
    return Socket(s);
}

Address address(const char* text, unsigned short port)
{
    int error = 0;
    return Address(pmc_create_network_address_from_text(text, port, &error));
}

}  // namespace

TEST(DatagramSocket, FactoryRefusesUnknownProtocolsAndIpx)
{
    // A junk, non-null start value that is never dereferenced: only a factory that clears its
    // output on refusal makes the null check below pass.
    DataGramSocket* s = reinterpret_cast<DataGramSocket*>(0x1);
    EXPECT_EQ(pmc_create_datagram_socket(3, 0, &s), PMC_E_INVALID_ARG);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(pmc_create_datagram_socket(1, nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(pmc_create_datagram_socket(IPmcNetworkAddress::PROTOCOL_IPX, &s), PMC_E_SOCKET_CREATE);
    EXPECT_EQ(s, nullptr);
}

TEST(DatagramSocket, TimeoutsAndIpv6GroupTexts)
{
    // 2500 ms splits into 2500 / 1000 = 2 whole seconds and a rest of 500 ms, which is 500000
    // microseconds.
    const winsock::timeval t = pmc_timeout_to_timeval(2500);
    EXPECT_EQ(t.tv_sec, 2);
    EXPECT_EQ(t.tv_usec, 500000);

    // Each group fills two bytes, high byte first, so "fe80" gives 0xfe 0x80 and "1" gives 0 1,
    // while "::" stands for the zero groups left out. A text ending in "::" is refused, and so is
    // one with three groups and no "::".
    struct Case {
        const char* text;
        int result;
        unsigned char bytes[16];
    } cases[] = {
        {"ff02::1", 0, {0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"::1", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"fe80:1:2:3:4:5:6:7", 0, {0xfe, 0x80, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7}},
        {"ff02::", -2, {}},
        {"1:2:3", -2, {}},
    };
    for (const Case& c : cases) {
        unsigned char out[16] = {};
        EXPECT_EQ(pmc_ipv6_text_to_bytes(c.text, out), c.result) << c.text;
        // Refused rows carry no expected bytes, so only the result code counts for them.
        if (c.result == 0) {
            EXPECT_EQ(std::memcmp(out, c.bytes, 16), 0) << c.text;
        }
    }
    unsigned char out[16];
    EXPECT_EQ(pmc_ipv6_text_to_bytes(nullptr, out), PMC_E_INVALID_ARG);
}

TEST(DatagramSocket, ExchangeOverBothIpTransports)
{
    for (int protocol : {IPmcNetworkAddress::PROTOCOL_UDP, IPmcNetworkAddress::PROTOCOL_UDP6}) {
        Socket a = open(protocol), b = open(protocol);
        ASSERT_TRUE(a && b);
        // No port was asked for, so a non-zero one shows that a new socket is already bound and
        // can be sent to.
        EXPECT_NE(b->get_address()->get_port(), 0);
        Address to = address(protocol == 1 ? "127.0.0.1" : "::1", b->get_address()->get_port());
        ASSERT_EQ(a->send("ping", 4, to.get()), PMC_OK);
        char buffer[16];
        int received = 0;
        IPmcNetworkAddress* from = nullptr;
        ASSERT_EQ(b->receive(buffer, sizeof buffer, 2000, &received, &from), PMC_OK);
        // The sender's address belongs to the caller after a successful receive; it is wrapped at
        // once so that it is released however the loop body ends.
        Address owned(from);
        // The buffer is not initialised and the datagram carries no terminator, so the string is
        // built from the received length.
        EXPECT_EQ(std::string(buffer, received), "ping");
        EXPECT_STREQ(pmc_address_text(from), protocol == 1 ? "127.0.0.1" : "::1");
        EXPECT_EQ(from->get_port(), a->get_address()->get_port());
        EXPECT_EQ(from->get_protocol(), protocol);
        EXPECT_EQ(a->set_broadcast(true), PMC_OK);
        EXPECT_EQ(a->send(nullptr, 4, to.get()), PMC_E_INVALID_ARG);
        EXPECT_EQ(a->receive(buffer, sizeof buffer, 0, &received, nullptr), PMC_E_INVALID_ARG);
    }
}

TEST(DatagramSocket, NothingWaitingTimesOutAtOnceWithZero)
{
    Socket s = open(IPmcNetworkAddress::PROTOCOL_UDP);
    char buffer[8];
    int received = 0;
    // As in the factory test, the junk pointer proves that a timeout clears the output.
    IPmcNetworkAddress* from = reinterpret_cast<IPmcNetworkAddress*>(0x1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s->receive(buffer, sizeof buffer, 0, &received, &from), PMC_E_TIMEOUT);
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(s->receive(buffer, sizeof buffer, 30, &received, &from), PMC_E_TIMEOUT);
    // Covers both waits, 0 and 30 ms together. The bound leaves room for a slow machine, yet a
    // timeout of 30 taken as seconds would break it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(DatagramSocket, OversizeDatagramIsDroppedAndTheWaitGoesOn)
{
    Socket a = open(IPmcNetworkAddress::PROTOCOL_UDP), b = open(IPmcNetworkAddress::PROTOCOL_UDP);
    Address to = address("127.0.0.1", b->get_address()->get_port());
    // 3000 bytes cannot fit the 2048-byte buffer below. This datagram is sent first, so one
    // receive call has to pass over it and go on to "fits" within the same 2000 ms wait.
    const std::vector<char> big(3000, 'x');
    ASSERT_EQ(a->send(big.data(), static_cast<unsigned>(big.size()), to.get()), PMC_OK);
    ASSERT_EQ(a->send("fits", 4, to.get()), PMC_OK);
    char buffer[2048];
    int received = 0;
    IPmcNetworkAddress* from = nullptr;
    ASSERT_EQ(b->receive(buffer, sizeof buffer, 2000, &received, &from), PMC_OK);
    Address owned(from);
    EXPECT_EQ(std::string(buffer, received), "fits");
}

TEST(DatagramSocket, MulticastMembershipByProtocol)
{
    Socket v4 = open(IPmcNetworkAddress::PROTOCOL_UDP);
    EXPECT_EQ(v4->set_multicast("not an address"), PMC_E_FAILED);
    Socket v6 = open(IPmcNetworkAddress::PROTOCOL_UDP6);
    EXPECT_EQ(v6->set_broadcast(true), PMC_OK);
    // The same text that pmc_ipv6_text_to_bytes refuses above, here refused by the membership call
    // with the invalid-argument code, where the IPv4 socket answers a bad text with PMC_E_FAILED.
    EXPECT_EQ(v6->set_multicast("ff02::"), PMC_E_INVALID_ARG);
}
