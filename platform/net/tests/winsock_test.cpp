// Tests of the Windows Sockets substitute on loopback.
#include "platform/net/winsock.h"
#include "platform/net/net_module.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace winsock;

namespace {

// The tests drive the socket functions over real loopback sockets, so they need no outside
// network. This fixture wraps each test in one start-up and one matching cleanup, and a test must
// close its sockets before the cleanup runs. Datagram tests get their sockets from bound_udp and
// wait with readable before receiving, which keeps a lost packet from hanging the run. Tests that
// need the start-up count at zero, or do not depend on it, use plain TEST instead. Stream tests
// use TcpPair further down.
class Started : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0); }
    void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }

    // The port is left at zero so that the host picks a free one, and getsockname then reads the
    // choice into where. This lets tests run side by side without clashing over a fixed port.
    SOCKET bound_udp(sockaddr_in* where)
    {
        SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = inet_addr("127.0.0.1");
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
        int length = sizeof *where;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(where), &length), 0);
        return s;
    }

    WSADATA data_{};
};

// Waits up to ms milliseconds for data. The time is split into seconds and microseconds: 1500
// becomes 1 and 500000. A failed select also counts as not readable.
bool readable(SOCKET s, LONG ms)
{
    winsock::fd_set set{};
    set.fd_count = 1;
    set.fd_array[0] = s;
    winsock::timeval wait{ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) == 1 && __WSAFDIsSet(s, &set);
}

}  // namespace

// This must run with the start-up count at zero, so every other test has to balance its own
// start-ups.
TEST(Winsock, CallsBeforeStartupFailAndCleanupBalances)
{
    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    WSADATA data{};
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    // A refused version must not raise the count: only one start-up has succeeded here, so the
    // first cleanup below works and the second fails.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST_F(Started, DatagramRoundTripCarriesWindowsFamilies)
{
    sockaddr_in a{}, b{};
    SOCKET sa = bound_udp(&a), sb = bound_udp(&b);
    EXPECT_EQ(a.sin_family, AF_INET);
    EXPECT_NE(a.sin_port, 0);
    // Nothing has been sent yet; a wait of zero asks for the present state without blocking.
    EXPECT_FALSE(readable(sb, 0));
    ASSERT_EQ(sendto(sa, "hello", 5, 0, reinterpret_cast<sockaddr*>(&b), sizeof b), 5);
    ASSERT_TRUE(readable(sb, 2000));
    char buffer[16];
    sockaddr_in from{};
    int from_length = sizeof from;
    ASSERT_EQ(recvfrom(sb, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(from.sin_family, AF_INET);
    // Both ports are in network byte order, so they compare without conversion.
    EXPECT_EQ(from.sin_port, a.sin_port);
    EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.1");
    closesocket(sa);
    closesocket(sb);
}

TEST_F(Started, OversizeDatagramFailsWithMsgSizeAndNextOneArrives)
{
    sockaddr_in a{}, b{};
    SOCKET sa = bound_udp(&a), sb = bound_udp(&b);
    char big[100];
    std::memset(big, 'x', sizeof big);
    // The 100 bytes are ten times the receiving buffer used below, and the second datagram is
    // queued behind them.
    ASSERT_EQ(sendto(sa, big, sizeof big, 0, reinterpret_cast<sockaddr*>(&b), sizeof b), 100);
    ASSERT_EQ(sendto(sa, "ok", 2, 0, reinterpret_cast<sockaddr*>(&b), sizeof b), 2);
    ASSERT_TRUE(readable(sb, 2000));
    char buffer[10];
    sockaddr_in from{};
    int from_length = sizeof from;
    EXPECT_EQ(recvfrom(sb, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    ASSERT_TRUE(readable(sb, 2000));
    // Getting 2 bytes shows that the unread 90 bytes of the first datagram were discarded with it
    // and not delivered as the next message.
    EXPECT_EQ(recvfrom(sb, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length), 2);
    closesocket(sa);
    closesocket(sb);
}

TEST_F(Started, IpxIsNotAvailableAndUnknownOptionsAreRefused)
{
    EXPECT_EQ(socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), sizeof on), 0);
    int value = 0, length = sizeof value;
    EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&value), &length), 0);
    // A set flag is any nonzero value, so the test does not insist on 1.
    EXPECT_NE(value, 0);
    // The option number is in no row of the option table, so the call is refused before reaching
    // the host.
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&on), sizeof on), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    closesocket(s);
}

TEST_F(Started, Ipv6LoopbackRoundTrip)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* list = nullptr;
    // The service text "0" gives port zero, so the bind below lets the host choose a free port.
    ASSERT_EQ(getaddrinfo("::1", "0", &hints, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ai_family, AF_INET6);
    EXPECT_EQ(list->ai_addrlen, sizeof(sockaddr_in6));
    SOCKET s = socket(AF_INET6, SOCK_DGRAM, 0);
    ASSERT_EQ(bind(s, list->ai_addr, static_cast<int>(list->ai_addrlen)), 0);
    // The list can go as soon as bind has returned, because bind converts the address into its own
    // storage.
    freeaddrinfo(list);
    SOCKADDR_STORAGE self{};
    int length = sizeof self;
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&self), &length), 0);
    // The socket sends to its own bound address, so one socket covers both directions. The length
    // comes from getsockname and is that of an IPv6 address, not of the larger storage.
    ASSERT_EQ(sendto(s, "6", 1, 0, reinterpret_cast<sockaddr*>(&self), length), 1);
    ASSERT_TRUE(readable(s, 2000));
    char buffer[4];
    SOCKADDR_STORAGE from{};
    int from_length = sizeof from;
    ASSERT_EQ(recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length), 1);
    char host_text[NI_MAXHOST], service[NI_MAXSERV];
    ASSERT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&from), from_length, host_text, sizeof host_text, service,
                          sizeof service, NI_NUMERICHOST | NI_NUMERICSERV),
              0);
    EXPECT_STREQ(host_text, "::1");
    closesocket(s);
}

// There is no fixture here, so these name and conversion functions must work without a start-up.
TEST(WinsockNames, NumericLookupsRefuseBadTexts)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    struct Case {
        const char* text;
        int family;  // AF_UNSPEC: refused
    } cases[] = {{"10.1.2.3", AF_INET}, {"10.1.2.256", AF_UNSPEC}, {"FE80::1", AF_INET6}, {"printer", AF_UNSPEC}};
    for (const Case& c : cases) {
        addrinfo* list = nullptr;
        const int rc = getaddrinfo(c.text, nullptr, &hints, &list);
        if (c.family == AF_UNSPEC) {
            EXPECT_NE(rc, 0) << c.text;
        } else {
            ASSERT_EQ(rc, 0) << c.text;
            EXPECT_EQ(list->ai_family, c.family) << c.text;
        }
        freeaddrinfo(list);
    }
    EXPECT_EQ(inet_addr("10.1.2.3"), htonl(0x0a010203));
    EXPECT_EQ(inet_addr("junk"), INADDR_NONE);
}

TEST(NetModule, LibrariesOfferTheirFunctionsByName)
{
    // The table spells the name in lower case, so this also checks that case is ignored.
    const NetModule* ws2 = net_load_module("WS2_32.DLL");
    ASSERT_NE(ws2, nullptr);
    EXPECT_EQ(net_find_export(ws2, "getaddrinfo"), reinterpret_cast<void*>(&winsock::getaddrinfo));
    const NetModule* old = net_load_module("wsock32.dll");
    ASSERT_NE(old, nullptr);
    EXPECT_NE(net_find_export(old, "__WSAFDIsSet"), nullptr);
    // The function exists in the shared table but lies beyond the shorter count given to
    // wsock32.dll.
    EXPECT_EQ(net_find_export(old, "getaddrinfo"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(net_load_module("inetmib1.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

namespace {

// A listening TCP socket on 127.0.0.1 and a client socket connected to it, with the
// accepted side.
struct TcpPair {
    // The invalid value marks a socket that was never opened, so the destructor can skip it.
    SOCKET listener = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;
    sockaddr_in where{};

    // A failed ASSERT here leaves only this function and not the calling test, which then carries
    // on with whatever was set up so far.
    void listen_loopback()
    {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(listener, INVALID_SOCKET);
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = inet_addr("127.0.0.1");
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        int length = sizeof where;
        // Replaces the zero port in where with the one the host chose, so that the client knows
        // where to connect.
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length), 0);
        ASSERT_EQ(listen(listener, 4), 0);
    }
    // Runs when the test body ends, even after a failed ASSERT, and so before the fixture's
    // TearDown. That order is needed because closesocket fails once the start-up count is back to
    // zero.
    ~TcpPair()
    {
        for (SOCKET s : {client, server, listener})
            if (s != INVALID_SOCKET) closesocket(s);
    }
};

}  // namespace

TEST_F(Started, ReceiveTimeOutIsMillisecondsAndEndsABlockingReceiveWithTimedOut)
{
    TcpPair pair;
    pair.listen_loopback();
    pair.client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // One thread can do both ends: the connection completes in the listener's backlog, so connect
    // returns before accept is called.
    ASSERT_EQ(connect(pair.client, reinterpret_cast<sockaddr*>(&pair.where), sizeof pair.where), 0);
    pair.server = accept(pair.listener, nullptr, nullptr);
    ASSERT_NE(pair.server, INVALID_SOCKET);

    const DWORD timeout = 150;
    ASSERT_EQ(setsockopt(pair.client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout), 0);
    DWORD read_back = 0;
    int length = sizeof read_back;
    ASSERT_EQ(getsockopt(pair.client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&read_back), &length), 0);
    EXPECT_NEAR(read_back, 150u, 12u);  // the host keeps it in its own clock ticks
    EXPECT_EQ(length, 4);
    const char one = 1;
    EXPECT_EQ(setsockopt(pair.client, SOL_SOCKET, SO_RCVTIMEO, &one, 1), SOCKET_ERROR);  // not a DWORD
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

    // Data that is already waiting must be delivered normally with the time-out set; only the
    // second receive runs into it.
    ASSERT_EQ(send(pair.server, "abc", 3, 0), 3);
    char buffer[16];
    ASSERT_TRUE(readable(pair.client, 2000));
    EXPECT_EQ(recv(pair.client, buffer, sizeof buffer, 0), 3);
    // The peer keeps the connection open and sends nothing more.
    EXPECT_EQ(recv(pair.client, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
}

TEST_F(Started, NonBlockingConnectAndReceiveWouldBlock)
{
    TcpPair pair;
    pair.listen_loopback();
    pair.client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    winsock::u_long on = 1;
    ASSERT_EQ(ioctlsocket(pair.client, FIONBIO, &on), 0);
    // On loopback the connection may complete at once or still be under way, so both results are
    // accepted.
    const int connected = connect(pair.client, reinterpret_cast<sockaddr*>(&pair.where), sizeof pair.where);
    if (connected == SOCKET_ERROR) {
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        winsock::fd_set writable{};
        writable.fd_count = 1;
        writable.fd_array[0] = pair.client;
        winsock::timeval wait{2, 0};
        // A connecting socket becomes writable when the attempt has ended, whether it succeeded or
        // not, which is why SO_ERROR is read next.
        ASSERT_EQ(select(0, nullptr, &writable, nullptr, &wait), 1);
    }
    // Starting from -1 makes sure that the zero checked below was written by the call.
    int error = -1, length = sizeof error;
    ASSERT_EQ(getsockopt(pair.client, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
    EXPECT_EQ(error, 0);
    char buffer[4];
    EXPECT_EQ(recv(pair.client, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}
