// Socket helpers of the spooler host's channel: the socket's address in the state directory,
// the peer's user, and whole reads and writes within a time limit.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <string>

namespace spooler {

// The address of a socket file; a path too long for an address is reached through the
// directory opened as a file (`directory_fd`, closed by the destructor).
struct HostAddress {
    sockaddr_un address{};
    socklen_t length = 0;
    int directory_fd = -1;
    ~HostAddress();
};
bool host_address(const std::string& directory, const char* file, HostAddress& address);

// Whether the process at the other end runs as this process's user.
bool host_peer_is_own_user(int fd);
// Every read and write of the socket waits at most `ms`.
void host_socket_time_limit(int fd, int ms);
bool host_read_exact(int fd, void* data, std::size_t size);
bool host_write_all(int fd, const void* data, std::size_t size);

}  // namespace spooler
