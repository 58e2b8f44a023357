// The channel's socket helpers over Unix-domain stream sockets.
#include "platform/spooler/host_socket.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace spooler {

HostAddress::~HostAddress()
{
    // The descriptor has to stay open as long as the address is in use, since the path in it may
    // run through /proc/self/fd.
    if (directory_fd >= 0) ::close(directory_fd);
}

bool host_address(const std::string& directory, const char* file, HostAddress& address)
{
    std::string path = directory + "/" + file;
    // Equal length is already too long, as the closing zero needs a byte: a 108-byte sun_path
    // takes at most 107 characters.
    if (path.size() >= sizeof address.address.sun_path) {
        // Too long for an address: the same file through the directory's descriptor.
        address.directory_fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (address.directory_fd < 0) return false;
        path = "/proc/self/fd/" + std::to_string(address.directory_fd) + "/" + file;
    }
    address.address.sun_family = AF_UNIX;
    std::memcpy(address.address.sun_path, path.c_str(), path.size() + 1);
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// Asks the kernel for the peer's user id; a failed query counts as another user.
bool host_peer_is_own_user(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::geteuid();
}

void host_socket_time_limit(int fd, int ms)
{
    // 2500 ms becomes 2 s and 500000 µs. Zero would mean no limit at all.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool host_read_exact(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::recv(fd, at, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the peer closed early; an expired time limit arrives as an error. Either way
        // part of the data may already be filled in.
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool host_write_all(int fd, const void* data, std::size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end
        // the process.
        const ssize_t sent = ::send(fd, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        at += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace spooler
