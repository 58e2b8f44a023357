// Windows Sockets functions over the host's POSIX sockets: start-up count, errors, options, I/O.
#include "platform/net/host_net.h"

#include "platform/net/winsock.h"
#include "platform/win32/last_error.h"

#include <atomic>
#include <cstring>

namespace winsock {

namespace {

// Each function here checks that the library was started, converts Windows arguments to the host's
// form, makes the POSIX call and turns a failure into a Windows code in the last error. Addresses,
// options and error numbers each have their own translation, shared by the calls that need it. The
// only state kept is this count: WSAStartup raises it, WSACleanup lowers it, and while it is zero
// the socket calls fail with WSANOTINITIALISED. Socket handles are plain host descriptors, so no
// handle table exists. A successful call leaves the last error as it was, so callers must look at
// the return value first.
std::atomic<int> startup_count{0};

struct ErrnoMap {
    int host;
    int windows;
};

// Searched from the top, with the first match winning. Two host codes may share a Windows code:
// both EMFILE and ENFILE become WSAEMFILE, and ENOMEM joins ENOBUFS.
const ErrnoMap errno_table[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

// One socket option: Windows level and name, host level and name, and whether the value is
// a plain int (everything else is passed through as it is laid out the same on both sides).
struct OptionMap {
    int level;
    int option;
    int host_level;
    int host_option;
};

// This is also the list of what is supported: an option without a row is refused with
// WSAENOPROTOOPT and never reaches the host. The two time-out options are handled apart because
// their values need converting.
const OptionMap option_table[] = {
    {SOL_SOCKET, SO_REUSEADDR, host::sol_socket, host::so_reuseaddr},
    {SOL_SOCKET, SO_BROADCAST, host::sol_socket, host::so_broadcast},
    {SOL_SOCKET, SO_SNDBUF, host::sol_socket, host::so_sndbuf},
    {SOL_SOCKET, SO_RCVBUF, host::sol_socket, host::so_rcvbuf},
    {SOL_SOCKET, SO_ERROR, host::sol_socket, host::so_error},
    {SOL_SOCKET, SO_TYPE, host::sol_socket, host::so_type},
    {IPPROTO_IP, IP_MULTICAST_TTL, host::ipproto_ip, host::ip_multicast_ttl},
    {IPPROTO_IP, IP_ADD_MEMBERSHIP, host::ipproto_ip, host::ip_add_membership},
    {IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, host::ipproto_ipv6, host::ipv6_add_membership},
    {IPPROTO_IPV6, IPV6_V6ONLY, host::ipproto_ipv6, host::ipv6_v6only},
};

void fail(int code) { SetLastError(static_cast<DWORD>(code)); }

// Must come directly after the failed host call, before anything else can change errno.
void fail_errno() { fail(error_from_errno(errno)); }

bool started()
{
    if (startup_count.load() > 0) return true;
    fail(WSANOTINITIALISED);
    return false;
}

// A value that does not fit a descriptor, such as INVALID_SOCKET, becomes -1, which host calls on
// a descriptor reject with EBADF; the error table turns that into WSAENOTSOCK.
int host_fd(SOCKET s) { return s > 0x7fffffff ? -1 : static_cast<int>(s); }

// The time-out options carry a DWORD of milliseconds on Windows and a timeval on the host.
int host_timeout_option(int level, int option)
{
    // The result -1 means that this is not a time-out option, and the caller goes on to the option
    // table.
    if (level != SOL_SOCKET) return -1;
    if (option == SO_RCVTIMEO) return host::so_rcvtimeo;
    if (option == SO_SNDTIMEO) return host::so_sndtimeo;
    return -1;
}

// A call that found nothing to do: on a blocking socket that is its time-out running out,
// which Windows reports as WSAETIMEDOUT; on a non-blocking one WSAEWOULDBLOCK.
void fail_io(int fd)
{
    // The code is saved first because the fcntl call below may overwrite errno.
    const int code = errno;
    if ((code == EAGAIN || code == EWOULDBLOCK) && (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0)
        fail(WSAETIMEDOUT);
    else
        fail(error_from_errno(code));
}

}  // namespace

// Also used for the value of SO_ERROR, which carries a host error number. Zero must not be passed
// in: it has no row and would come back as WSAEINVAL.
int error_from_errno(int host_errno)
{
    for (const ErrnoMap& row : errno_table)
        if (row.host == host_errno) return row.windows;
    return WSAEINVAL;
}

// Returns the number of bytes written to host_address, or 0 when the address is null, too short,
// of another family or too large for host_size. Callers treat 0 as failure and choose the error
// code themselves.
int to_host_sockaddr(const sockaddr* windows_address, int length, void* host_address, int host_size)
{
    // The family field takes two bytes, so a shorter address cannot even be examined.
    if (!windows_address || length < 2) return 0;
    if (windows_address->sa_family == AF_INET && length >= static_cast<int>(sizeof(sockaddr_in)) &&
        host_size >= static_cast<int>(sizeof(::sockaddr_in))) {
        ::sockaddr_in out{};
        const auto* in = reinterpret_cast<const sockaddr_in*>(windows_address);
        out.sin_family = host::af_inet;
        // Ports and addresses are in network byte order on both sides and are copied unchanged;
        // only the family number and the record layout need care.
        out.sin_port = in->sin_port;
        std::memcpy(&out.sin_addr, &in->sin_addr, 4);
        // The address is built in a local and copied as bytes, so the caller's buffer needs no
        // particular alignment.
        std::memcpy(host_address, &out, sizeof out);
        return sizeof out;
    }
    if (windows_address->sa_family == AF_INET6 && length >= static_cast<int>(sizeof(sockaddr_in6)) &&
        host_size >= static_cast<int>(sizeof(::sockaddr_in6))) {
        ::sockaddr_in6 out{};
        const auto* in = reinterpret_cast<const sockaddr_in6*>(windows_address);
        // The two systems number this family differently; it is 23 on Windows and 10 on Linux, for
        // example.
        out.sin6_family = host::af_inet6;
        out.sin6_port = in->sin6_port;
        out.sin6_flowinfo = in->sin6_flowinfo;
        std::memcpy(&out.sin6_addr, &in->sin6_addr, 16);
        out.sin6_scope_id = in->sin6_scope_id;
        std::memcpy(host_address, &out, sizeof out);
        return sizeof out;
    }
    return 0;
}

// The reverse of to_host_sockaddr, with the same convention: the size written, or 0 with the
// output untouched when the family is neither IPv4 nor IPv6 or windows_size is too small.
int from_host_sockaddr(const void* host_address, sockaddr* windows_address, int windows_size)
{
    const auto* any = static_cast<const ::sockaddr*>(host_address);
    if (any->sa_family == host::af_inet && windows_size >= static_cast<int>(sizeof(sockaddr_in))) {
        const auto* in = static_cast<const ::sockaddr_in*>(host_address);
        sockaddr_in out{};
        out.sin_family = AF_INET;
        out.sin_port = in->sin_port;
        std::memcpy(&out.sin_addr, &in->sin_addr, 4);
        std::memcpy(windows_address, &out, sizeof out);
        return sizeof out;
    }
    if (any->sa_family == host::af_inet6 && windows_size >= static_cast<int>(sizeof(sockaddr_in6))) {
        const auto* in = static_cast<const ::sockaddr_in6*>(host_address);
        sockaddr_in6 out{};
        out.sin6_family = AF_INET6;
        out.sin6_port = in->sin6_port;
        out.sin6_flowinfo = in->sin6_flowinfo;
        std::memcpy(&out.sin6_addr, &in->sin6_addr, 16);
        out.sin6_scope_id = in->sin6_scope_id;
        std::memcpy(windows_address, &out, sizeof out);
        return sizeof out;
    }
    return 0;
}

// Returns its error code directly and does not set the last error. A refused call leaves the count
// alone, so it must not be paired with a WSACleanup.
int WSAStartup(WORD version, WSADATA* data)
{
    if (!data) return WSAEFAULT;
    // Versions from 1.1 to 2.2 are served, as by the Windows library.
    const int major = LOBYTE(version), minor = HIBYTE(version);
    // The major version is in the low byte. Version 1.0 is refused here, while 1.1 passes.
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    // A request for major version 2 or above is answered with 2.2, so 3.0 gets 2.2; a lower one
    // gets back the version it asked for.
    data->wVersion = major >= 2 ? MAKEWORD(2, 2) : version;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    ++startup_count;
    return 0;
}

// Undoes one successful WSAStartup. Sockets should be closed before the last cleanup, since
// closesocket fails once the count is zero.
int WSACleanup()
{
    int count = startup_count.load();
    // A plain decrement could take the count below zero when two threads clean up at once. A
    // failed exchange reloads count and tries again; a successful one leaves the old, positive
    // value in it, so a value of zero afterwards means that nothing was taken.
    while (count > 0 && !startup_count.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0) {
        fail(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

// Socket errors share the general last error, so any later SetLastError replaces them; read the
// code right after the failing call.
int WSAGetLastError() { return static_cast<int>(GetLastError()); }

// Only IPv4 and IPv6 with datagram or stream type are accepted. The protocol number passes through
// unchanged, and the descriptor becomes the handle.
SOCKET socket(int family, int type, int protocol)
{
    if (!started()) return INVALID_SOCKET;
    int host_family;
    if (family == AF_INET) host_family = host::af_inet;
    else if (family == AF_INET6) host_family = host::af_inet6;
    else {
        // The host has no IPX stack; other families are not offered either.
        fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_DGRAM && type != SOCK_STREAM) {
        fail(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    const int fd = ::socket(host_family, type == SOCK_DGRAM ? SOCK_DGRAM : SOCK_STREAM, protocol);
    if (fd < 0) {
        fail_errno();
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s)
{
    if (!started()) return SOCKET_ERROR;
    if (::close(host_fd(s)) != 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    return 0;
}

namespace {

// bind and connect: the Windows address converted, then the host call.
template <typename Call>
int with_host_address(SOCKET s, const sockaddr* name, int length, Call call)
{
    // The start-up check comes first, so a call before WSAStartup reports that even when its
    // address is also bad.
    if (!started()) return SOCKET_ERROR;
    ::sockaddr_storage host_address{};
    const int host_length = to_host_sockaddr(name, length, &host_address, sizeof host_address);
    if (host_length == 0) {
        // A zero length covers several cases: a null name is a bad pointer, while an unknown
        // family or a length too short for its family is reported as an unsupported family.
        fail(name ? WSAEAFNOSUPPORT : WSAEFAULT);
        return SOCKET_ERROR;
    }
    // The call must follow the POSIX convention of returning 0 on success and setting errno
    // otherwise.
    if (call(host_fd(s), reinterpret_cast<::sockaddr*>(&host_address), static_cast<socklen_t>(host_length)) != 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    return 0;
}

}  // namespace

int bind(SOCKET s, const sockaddr* name, int length)
{
    return with_host_address(s, name, length, [](int fd, ::sockaddr* a, socklen_t n) { return ::bind(fd, a, n); });
}

int connect(SOCKET s, const sockaddr* name, int length)
{
    const int result =
        with_host_address(s, name, length, [](int fd, ::sockaddr* a, socklen_t n) { return ::connect(fd, a, n); });
    // A non-blocking connect under way is WSAEWOULDBLOCK on Windows, EINPROGRESS here.
    if (result == SOCKET_ERROR && WSAGetLastError() == WSAEINPROGRESS) fail(WSAEWOULDBLOCK);
    // The result stays SOCKET_ERROR while the connection is under way; the caller waits with
    // select for the socket to become writable and then reads SO_ERROR.
    return result;
}

// On entry *length is the room at name, and on success it becomes the size written: 16 for IPv4 or
// 28 for IPv6. It is left unchanged on failure.
int getsockname(SOCKET s, sockaddr* name, int* length)
{
    if (!started()) return SOCKET_ERROR;
    if (!name || !length) {
        fail(WSAEFAULT);
        return SOCKET_ERROR;
    }
    ::sockaddr_storage host_address{};
    socklen_t host_length = sizeof host_address;
    if (::getsockname(host_fd(s), reinterpret_cast<::sockaddr*>(&host_address), &host_length) != 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    const int written = from_host_sockaddr(&host_address, name, *length);
    if (written == 0) {
        fail(WSAEFAULT);
        return SOCKET_ERROR;
    }
    *length = written;
    return 0;
}

int getsockopt(SOCKET s, int level, int option, char* value, int* length)
{
    if (!started()) return SOCKET_ERROR;
    // Time-outs are tried before the table, since their value changes both size and unit on the
    // way.
    if (const int host_option = host_timeout_option(level, option); host_option >= 0) {
        if (!value || !length || *length < static_cast<int>(sizeof(DWORD))) {
            fail(WSAEFAULT);
            return SOCKET_ERROR;
        }
        ::timeval wait{};
        socklen_t host_length = sizeof wait;
        if (::getsockopt(host_fd(s), host::sol_socket, host_option, &wait, &host_length) != 0) {
            fail_errno();
            return SOCKET_ERROR;
        }
        // Two seconds and 500000 microseconds give 2000 + 500 = 2500 milliseconds. The result may
        // differ slightly from the value set, as the host may round it to its clock.
        const DWORD ms = static_cast<DWORD>(wait.tv_sec * 1000 + wait.tv_usec / 1000);
        std::memcpy(value, &ms, sizeof ms);
        *length = sizeof ms;
        return 0;
    }
    for (const OptionMap& row : option_table) {
        if (row.level != level || row.option != option) continue;
        if (!value || !length) {
            fail(WSAEFAULT);
            return SOCKET_ERROR;
        }
        socklen_t host_length = static_cast<socklen_t>(*length);
        if (::getsockopt(host_fd(s), row.host_level, row.host_option, value, &host_length) != 0) {
            fail_errno();
            return SOCKET_ERROR;
        }
        // The pending error is a host number and must be translated, so a refused connection reads
        // as WSAECONNREFUSED. Zero means no error and bypasses the table, where it would turn into
        // WSAEINVAL.
        if (row.option == SO_ERROR && host_length >= sizeof(int)) {
            int code;
            std::memcpy(&code, value, sizeof code);
            code = code ? error_from_errno(code) : 0;
            std::memcpy(value, &code, sizeof code);
        }
        *length = static_cast<int>(host_length);
        return 0;
    }
    fail(WSAENOPROTOOPT);
    return SOCKET_ERROR;
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length)
{
    if (!started()) return SOCKET_ERROR;
    if (const int host_option = host_timeout_option(level, option); host_option >= 0) {
        if (!value || length < static_cast<int>(sizeof(DWORD))) {
            fail(WSAEFAULT);
            return SOCKET_ERROR;
        }
        // Copied as bytes because the caller's char pointer need not be aligned for a DWORD.
        DWORD ms = 0;
        std::memcpy(&ms, value, sizeof ms);
        ::timeval wait{};
        // For example, 1500 milliseconds become 1 second and 500000 microseconds. Zero stays zero,
        // which means no time-out on both systems.
        wait.tv_sec = static_cast<time_t>(ms / 1000);
        wait.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
        if (::setsockopt(host_fd(s), host::sol_socket, host_option, &wait, sizeof wait) != 0) {
            fail_errno();
            return SOCKET_ERROR;
        }
        return 0;
    }
    for (const OptionMap& row : option_table) {
        if (row.level != level || row.option != option) continue;
        if (!value || length < 0) {
            fail(WSAEFAULT);
            return SOCKET_ERROR;
        }
        // Windows accepts a one-byte BOOL for the flag options; the host wants an int.
        int flag = 0;
        const void* host_value = value;
        socklen_t host_length = static_cast<socklen_t>(length);
        // A single byte of 1 is widened to an int of 1 with a length of 4. Passing the byte's own
        // address with that length would make the host read past the caller's value.
        if (row.host_level == host::sol_socket && length < static_cast<int>(sizeof(int))) {
            flag = length > 0 && value[0] != 0;
            host_value = &flag;
            host_length = sizeof flag;
        }
        if (::setsockopt(host_fd(s), row.host_level, row.host_option, host_value, host_length) != 0) {
            fail_errno();
            return SOCKET_ERROR;
        }
        return 0;
    }
    fail(WSAENOPROTOOPT);
    return SOCKET_ERROR;
}

int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int to_length)
{
    if (!started()) return SOCKET_ERROR;
    // An empty datagram is legal, so null data is accepted when the length is zero.
    if (length < 0 || (!data && length > 0)) {
        fail(WSAEFAULT);
        return SOCKET_ERROR;
    }
    ::sockaddr_storage host_address{};
    const int host_length = to_host_sockaddr(to, to_length, &host_address, sizeof host_address);
    if (host_length == 0) {
        // A missing destination and one that cannot be converted get different codes.
        fail(to ? WSAEAFNOSUPPORT : WSAEDESTADDRREQ);
        return SOCKET_ERROR;
    }
    // MSG_NOSIGNAL makes a write to a closed stream connection return an error. Without it the
    // host would raise SIGPIPE, which ends the process by default and does not exist on Windows.
    const ssize_t sent = ::sendto(host_fd(s), data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                  reinterpret_cast<::sockaddr*>(&host_address), host_length);
    if (sent < 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    return static_cast<int>(sent);
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* from_length)
{
    if (!started()) return SOCKET_ERROR;
    if (!buffer || length < 0) {
        fail(WSAEFAULT);
        return SOCKET_ERROR;
    }
    ::sockaddr_storage host_address{};
    socklen_t host_length = sizeof host_address;
    // MSG_TRUNC makes the host tell the datagram's real length, so that one longer than the
    // buffer fails with WSAEMSGSIZE as on Windows instead of arriving cut short.
    const ssize_t got = ::recvfrom(host_fd(s), buffer, static_cast<size_t>(length), host::msg_trunc,
                                   reinterpret_cast<::sockaddr*>(&host_address), &host_length);
    if (got < 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    // The sender is stored before the size check, so the caller learns it even when the datagram
    // is too long. If the address cannot be converted, *from_length keeps its value and the
    // receive still counts.
    if (from && from_length) {
        const int written = from_host_sockaddr(&host_address, from, *from_length);
        if (written) *from_length = written;
    }
    // A 100-byte datagram read into 10 bytes gives 100 here. The buffer then holds the first 10
    // bytes, and the rest is gone.
    if (got > length) {
        fail(WSAEMSGSIZE);
        return SOCKET_ERROR;
    }
    return static_cast<int>(got);
}

// A result of 0 for a nonzero length on a stream means that the peer has closed its side; it is
// not an error and sets no code.
int recv(SOCKET s, char* buffer, int length, int flags)
{
    if (!started()) return SOCKET_ERROR;
    const ssize_t got = ::recv(host_fd(s), buffer, static_cast<size_t>(length), 0);
    if (got < 0) {
        // Unlike fail_errno, this looks at the socket's mode to tell an expired time-out from a
        // call that would have blocked.
        fail_io(host_fd(s));
        return SOCKET_ERROR;
    }
    return static_cast<int>(got);
}

int send(SOCKET s, const char* data, int length, int flags)
{
    if (!started()) return SOCKET_ERROR;
    // A stream may take fewer bytes than offered, so the caller must compare the result with
    // length and send the rest.
    const ssize_t sent = ::send(host_fd(s), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (sent < 0) {
        fail_io(host_fd(s));
        return SOCKET_ERROR;
    }
    return static_cast<int>(sent);
}

int listen(SOCKET s, int backlog)
{
    if (!started()) return SOCKET_ERROR;
    if (::listen(host_fd(s), backlog) != 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    return 0;
}

// The new handle belongs to the caller, who must close it apart from the listening socket. The
// peer address is optional.
SOCKET accept(SOCKET s, sockaddr* address, int* length)
{
    if (!started()) return INVALID_SOCKET;
    ::sockaddr_storage host_address{};
    socklen_t host_length = sizeof host_address;
    const int fd = ::accept(host_fd(s), reinterpret_cast<::sockaddr*>(&host_address), &host_length);
    if (fd < 0) {
        fail_errno();
        return INVALID_SOCKET;
    }
    if (address && length) {
        const int written = from_host_sockaddr(&host_address, address, *length);
        // An address that does not fit leaves *length alone and does not fail the call, because
        // the connection has already been accepted.
        if (written) *length = written;
    }
    return static_cast<SOCKET>(fd);
}

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    if (!started()) return SOCKET_ERROR;
    if (!argument) {
        fail(WSAEFAULT);
        return SOCKET_ERROR;
    }
    // The host's ioctl reads and writes an int through the pointer, so the argument goes through a
    // local of that type.
    int value = static_cast<int>(*argument);
    unsigned long host_command;
    if (command == FIONBIO) host_command = host::fionbio;
    else if (command == FIONREAD) host_command = host::fionread;
    else {
        fail(WSAEINVAL);
        return SOCKET_ERROR;
    }
    if (::ioctl(host_fd(s), host_command, &value) != 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    // FIONREAD returns the number of bytes waiting; FIONBIO only takes a value, so its argument is
    // left as the caller set it.
    if (command == FIONREAD) *argument = static_cast<u_long>(value);
    return 0;
}

// Works in two passes around poll: the first flattens the three sets into one array, and the
// second walks them in the same order to read the results. On an error the sets stay as they were;
// when the time runs out they all end up empty and the result is 0.
int select(int ignored, fd_set* readable, fd_set* writable, fd_set* failed, const timeval* timeout)
{
    if (!started()) return SOCKET_ERROR;
    fd_set* sets[3] = {readable, writable, failed};
    const short events[3] = {POLLIN, POLLOUT, POLLPRI};
    // There is room for three full sets, because a socket listed in two sets takes two entries.
    // The check of fd_count below keeps the filling within this bound.
    pollfd polls[3 * FD_SETSIZE];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        if (!sets[k]) continue;
        if (sets[k]->fd_count > static_cast<u_int>(FD_SETSIZE)) {
            fail(WSAEINVAL);
            return SOCKET_ERROR;
        }
        for (u_int i = 0; i < sets[k]->fd_count; ++i)
            polls[count++] = pollfd{host_fd(sets[k]->fd_array[i]), events[k], 0};
    }
    if (count == 0) {
        // Windows refuses a select without any socket.
        fail(WSAEINVAL);
        return SOCKET_ERROR;
    }
    // A null timeout keeps -1, which makes poll wait without limit.
    int wait_ms = -1;
    if (timeout) {
        // Part milliseconds round up: 500 microseconds become 1 millisecond, where rounding down
        // would give 0 and turn a short wait into a busy loop.
        const long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000 +
                             (timeout->tv_usec % 1000 ? 1 : 0);
        // The limits matter at both ends: a value too large for int is capped, and a negative one
        // becomes 0 because poll would take it as waiting forever.
        wait_ms = ms > 0x7fffffff ? 0x7fffffff : ms < 0 ? 0 : static_cast<int>(ms);
    }
    int ready;
    do {
        ready = ::poll(polls, static_cast<nfds_t>(count), wait_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        fail_errno();
        return SOCKET_ERROR;
    }
    // Keep in each set only the sockets that are ready, as Windows does.
    int index = 0, total = 0;
    for (int k = 0; k < 3; ++k) {
        if (!sets[k]) continue;
        u_int kept = 0;
        // The count is read before the set is rewritten, and index advances for sockets that are
        // not ready too; otherwise later sockets would be matched with the wrong poll entries.
        const u_int n = sets[k]->fd_count;
        for (u_int i = 0; i < n; ++i, ++index) {
            // The host reports POLLHUP and POLLERR without being asked. Counting them as readable
            // wakes a reader whose connection has ended, so that its next receive finds out.
            const short mask = k == 0 ? (POLLIN | POLLHUP | POLLERR) : k == 1 ? (POLLOUT | POLLERR) : POLLPRI;
            // The set is compacted in place; kept never exceeds i, so no entry is overwritten
            // before it has been read.
            if (polls[index].revents & mask) sets[k]->fd_array[kept++] = sets[k]->fd_array[i];
        }
        sets[k]->fd_count = kept;
        // A socket that is ready in two sets counts twice.
        total += static_cast<int>(kept);
    }
    return total;
}

// Used after select, which leaves only ready sockets in a set, so being present means being ready.
// It needs no start-up and sets no error.
int __WSAFDIsSet(SOCKET s, fd_set* set)
{
    if (!set) return 0;
    // The second bound keeps the scan inside the array even if the caller's count is too large.
    for (u_int i = 0; i < set->fd_count && i < static_cast<u_int>(FD_SETSIZE); ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}

// The host is little-endian, as Windows x64.
u_short htons(u_short value) { return __builtin_bswap16(value); }
// Swapping the two bytes is its own inverse, so both directions share the operation: 8080 is
// 0x1f90 and becomes 0x901f, and back.
u_short ntohs(u_short value) { return __builtin_bswap16(value); }
// The type is 32 bits wide here, as on Windows: 0x0a010203 becomes 0x0302010a, which lies in
// memory as 10, 1, 2, 3.
u_long htonl(u_long value) { return __builtin_bswap32(value); }
u_long ntohl(u_long value) { return __builtin_bswap32(value); }

}  // namespace winsock
