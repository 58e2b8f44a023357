// Socket helpers of the port monitors: sends that wait only while the socket is full, and
// poll-bounded receives.
#include "outside/port_monitors/socket_io.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace port_monitors {

// Connects, sends and receives on stream sockets for the port monitors. split_endpoint turns text
// into the host and port for connect_stream, which tries each resolved address in turn; the caller
// owns the descriptor it returns and passes it to the send and receive helpers. Those two start
// waiting afresh after an interrupted call, so the time-out bounds a single wait and not the whole
// transfer.
int connect_stream(const std::string& host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* at = found; at != nullptr; at = at->ai_next) {
        fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) break;
        ::close(fd);
        // Without this reset, a failure on the last address would return the number of a closed
        // descriptor.
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

bool split_endpoint(const std::string& endpoint, std::string& host, std::uint16_t& port)
{
    // Splitting at the last colon keeps IPv6 addresses whole: "[::1]:9100" gives host "::1", its
    // brackets removed below, and port 9100.
    const std::size_t colon = endpoint.rfind(':');
    if (colon == std::string::npos || colon + 1 >= endpoint.size()) return false;
    host = endpoint.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const unsigned long value = std::strtoul(endpoint.c_str() + colon + 1, nullptr, 10);
    // strtoul gives 0 when there are no digits, so this also rejects text that is not a number.
    // host has already been changed by then.
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

IoResult send_with_timeout(int fd, const BYTE* data, DWORD size, DWORD timeout_ms, DWORD& sent)
{
    sent = 0;
    // Without a limit the kernel waits for room itself; with one, a full socket is polled.
    const int flags = MSG_NOSIGNAL | (timeout_ms == 0 ? 0 : MSG_DONTWAIT);
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, flags);
        if (n > 0) {
            sent += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // errno means something only after a negative result, so n == 0 is tested first.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return IoResult::broken;
        // Only a full socket waits, for room or for the time-out.
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, timeout_ms == 0 ? -1 : static_cast<int>(timeout_ms));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return IoResult::timed_out;
        if (ready < 0 || (p.revents & (POLLERR | POLLHUP)) != 0) return IoResult::broken;
    }
    return IoResult::done;
}

IoResult receive_with_timeout(int fd, BYTE* data, DWORD size, DWORD timeout_ms, DWORD& received)
{
    received = 0;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(timeout_ms));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return IoResult::timed_out;
        if (ready < 0) return IoResult::broken;
        const ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
        // poll can announce data that recv then does not find; the non-blocking call returns
        // EAGAIN and the loop waits again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return IoResult::broken;
        received = static_cast<DWORD>(n);
        return IoResult::done;
    }
}

}  // namespace port_monitors
