// The port monitors' socket sends: what the peer takes, a time-out only while the socket
// stays full, and a closed peer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "outside/port_monitors/socket_io.h"

using port_monitors::IoResult;

TEST(SocketIo, SendTakesWhatFitsTimesOutWhileFullAndSeesAClosedPeer)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::string data(8 << 20, 'x');
    DWORD sent = 0;
    // Nobody reads: the socket fills and the send ends at its time-out with the part it moved.
    EXPECT_EQ(port_monitors::send_with_timeout(pair[0], reinterpret_cast<const BYTE*>(data.data()),
                                               static_cast<DWORD>(data.size()), 50, sent),
              IoResult::timed_out);
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, data.size());

    // A reader drains it: the rest goes whole.
    std::size_t received = 0;
    std::thread reader([&] {
        char buffer[65536];
        for (ssize_t n; (n = ::recv(pair[1], buffer, sizeof buffer, 0)) > 0;) received += static_cast<std::size_t>(n);
    });
    const DWORD first = sent;
    EXPECT_EQ(port_monitors::send_with_timeout(pair[0], reinterpret_cast<const BYTE*>(data.data()) + first,
                                               static_cast<DWORD>(data.size() - first), 5000, sent),
              IoResult::done);
    EXPECT_EQ(first + sent, data.size());
    ::shutdown(pair[0], SHUT_WR);
    reader.join();
    EXPECT_EQ(received, data.size());

    ::close(pair[1]);
    EXPECT_EQ(port_monitors::send_with_timeout(pair[0], reinterpret_cast<const BYTE*>(data.data()), 10, 1000, sent),
              IoResult::broken);
    ::close(pair[0]);
}
