// Datagram sockets of the three transports, all through the bound socket table.
#include "snmp/transport/datagram_socket.h"

#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"
#include "snmp/transport/pmc_network_address.h"
#include "snmp/transport/pmc_socket_api.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Opens, binds and uses datagram sockets of three transports through a table of socket functions.
// The factory picks the class, gives it a local address with protocol, port and wildcard text, and
// then has create_and_bind() start the library, open the socket and bind it. The base class
// carries the common path of sending, waiting and receiving, while the subclasses convert between
// address objects and sockaddr bytes. The local address must be adopted before binding, because
// the conversions and the choice of family read it; after binding it holds what the system
// assigned. Failures come back as PMC_E codes.
constexpr int sockaddr_buffer_size = 128;

// Can be null, which the destructor and last_error() test for. The other methods use it untested
// and so depend on a successful startup().
const NPmcSocketAPI* api() { return pmc_socket_api(); }

// Without a log category the message is dropped. The arguments are passed on unchecked, so they
// must match the printf-style format.
template <typename... Args>
void log_socket(int level, const char* format, Args... args)
{
    if (IPmcLogCategory* log = pmc_socket_log()) log->log(level, format, args...);
}

int last_error() { return api() ? api()->WSAGetLastError() : 0; }

// Uses the steady clock, so that setting the system time neither lengthens nor shortens a running
// wait.
long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The remainder
// keeps the second field below one million. A negative time-out has no meaning here; receive()
// passes select() a null pointer instead.
winsock::timeval pmc_timeout_to_timeval(int timeout_ms)
{
    return winsock::timeval{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
}

// Writes out the groups that "::" stands for and then insists on eight hex groups. "ff02::1" has
// two colons, so six zeros are inserted, giving "ff02:0:0:0:0:0:0:1" and the bytes ff 02, thirteen
// zeros and 01.
int pmc_ipv6_text_to_bytes(const char* text, unsigned char (&out)[16])
{
    if (!text) return PMC_E_INVALID_ARG;
    // Bounds how far the text is read; eight groups of four digits with seven colons need 39
    // characters.
    std::string s(text, strnlen(text, 43));
    const size_t gap = s.find("::");
    if (gap != std::string::npos) {
        int colons = 0;
        // The count stops at 8, so the numbers of zeros computed from it below cannot become
        // negative.
        for (char c : s)
            if (c == ':' && colons < 8) ++colons;
        std::string zeros;
        // A leading gap has no group before it, so each zero brings its own colon after it: "::1"
        // has two colons, gets 9 - 2 = 7 zeros and becomes "0:0:0:0:0:0:0:1".
        if (gap == 0) {
            for (int k = 0; k < 9 - colons; ++k) zeros += "0:";
        } else {
            zeros = ":";
            for (int k = 0; k < 8 - colons; ++k) zeros += k ? ":0" : "0";
            zeros += ":";
        }
        s.replace(gap, 2, zeros);
    }
    unsigned groups[8];
    int consumed = 0;
    // %n stores the number of characters read and does not count as a conversion. Comparing it
    // with the length refuses text after the eighth group, such as a zone suffix.
    if (std::sscanf(s.c_str(), "%x:%x:%x:%x:%x:%x:%x:%x%n", &groups[0], &groups[1], &groups[2], &groups[3], &groups[4],
                    &groups[5], &groups[6], &groups[7], &consumed) != 8 ||
        static_cast<size_t>(consumed) != s.size())
        return PMC_E_INVALID_ARG;
    for (int k = 0; k < 8; ++k) {
        // %x accepts any number of digits, so a group like 12345 is caught only here. Earlier
        // groups may already be in out by then; its content counts only on PMC_OK.
        if (groups[k] > 0xffff) return PMC_E_INVALID_ARG;
        out[2 * k] = static_cast<unsigned char>(groups[k] >> 8);
        out[2 * k + 1] = static_cast<unsigned char>(groups[k]);
    }
    return PMC_OK;
}

// ---- DataGramSocket ----

void DataGramSocket::release() { delete this; }

// Takes apart whatever exists, testing each part, so a socket that failed halfway through its
// creation can be released as well. The socket is closed before the library is cleaned up, since
// closing needs the library.
DataGramSocket::~DataGramSocket()
{
    if (local_) local_->release();
    if (socket_ != winsock::INVALID_SOCKET && api()) api()->closesocket(socket_);
    if (started_) pmc_socket_cleanup();
}

IPmcNetworkAddress* DataGramSocket::get_address() { return local_; }

// On failure, what has been opened so far stays in place and is freed by the destructor; the
// caller only has to release the object.
int DataGramSocket::create_and_bind()
{
    int result = startup();
    if (result != PMC_OK) return result;
    // Set before anything else can fail, so that the destructor pairs this startup with a cleanup,
    // and does so only if startup() succeeded.
    started_ = true;
    // The code from create_socket() is replaced, so that callers can tell a socket that could not
    // be opened from one that could not be bound.
    if (create_socket() != PMC_OK) {
        log_socket(PMC_LOG_ERROR, "fail socket(). WSAGetLastError()=%d", last_error());
        return PMC_E_SOCKET_CREATE;
    }
    alignas(8) unsigned char local[sockaddr_buffer_size] = {};
    auto* address = reinterpret_cast<winsock::sockaddr*>(local);
    if (!to_sockaddr(address, local_)) return PMC_E_SOCKET_BIND;
    // The whole buffer's length is given for each family; the bytes beyond the actual address are
    // zero.
    if (api()->bind(socket_, address, sockaddr_buffer_size) != 0) {
        log_socket(PMC_LOG_ERROR, "fail bind(). WSAGetLastError()=%d", last_error());
        return PMC_E_SOCKET_BIND;
    }
    // With port 0 the system chooses the port during bind(), so the result is read back into
    // local_. From then on get_port() gives the port that answers arrive on.
    int length = sockaddr_buffer_size;
    std::memset(local, 0, sizeof local);
    if (api()->getsockname(socket_, address, &length) != 0 || !to_address(address, local_)) return PMC_E_FAILED;
    log_socket(PMC_LOG_DEBUG, "create socket. id:0x%x port:%d(0x%x)", static_cast<unsigned>(socket_),
               local_->get_port(), local_->get_port());
    return PMC_OK;
}

// The subclass's to_sockaddr() converts the destination first, so when it refuses the text nothing
// is sent and the caller gets PMC_E_INVALID_ARG.
int DataGramSocket::send(const void* data, unsigned length, IPmcNetworkAddress* to)
{
    if (!data || !to) return PMC_E_INVALID_ARG;
    const char* text = pmc_address_text(to);
    log_socket(PMC_LOG_DEBUG, "[DataGramSocket::send] send packet. port:%d(0x%x) -> %s:%d(0x%x).", local_->get_port(),
               local_->get_port(), text ? text : "", to->get_port(), to->get_port());
    alignas(8) unsigned char peer[sockaddr_buffer_size] = {};
    auto* address = reinterpret_cast<winsock::sockaddr*>(peer);
    if (!to_sockaddr(address, to)) return PMC_E_INVALID_ARG;
    const int sent = api()->sendto(socket_, static_cast<const char*>(data), static_cast<int>(length), 0, address,
                                   sockaddr_buffer_size);
    if (sent == winsock::SOCKET_ERROR) {
        log_socket(PMC_LOG_ERROR, "fail send(). WSAGetLastError()=%d", last_error());
        return PMC_E_SEND;
    }
    if (static_cast<unsigned>(sent) != length) {
        // A datagram cut short is not the request the caller built: report it as failed.
        log_socket(PMC_LOG_WARN, "send(). size of sended bytes is not same that of buffer.");
        return PMC_E_SEND;
    }
    return PMC_OK;
}

// Waits in select() and then reads one datagram, going round again only after an oversize one.
// *from is set only together with PMC_OK, so there is nothing to release on failure. An empty
// datagram is a success with *received at 0.
int DataGramSocket::receive(void* buffer, unsigned size, int timeout_ms, int* received, IPmcNetworkAddress** from)
{
    if (!buffer || !received || !from) return PMC_E_INVALID_ARG;
    *from = nullptr;
    // A fixed end time keeps dropped datagrams from stretching the wait: with 1000 ms and an
    // oversize datagram after 400 ms, the next select() gets the remaining 600 ms. For a negative
    // time-out the value is not used.
    const long long deadline = timeout_ms < 0 ? 0 : now_ms() + timeout_ms;
    alignas(8) unsigned char sender[sockaddr_buffer_size];
    for (;;) {
        // select() overwrites the set with the sockets that are ready, so it is filled again in
        // each round.
        winsock::fd_set readable{};
        readable.fd_count = 1;
        readable.fd_array[0] = socket_;
        winsock::timeval wait{};
        if (timeout_ms >= 0) {
            const long long left = deadline - now_ms();
            // Once the deadline has passed the wait is 0, so select() merely polls and a datagram
            // already queued is still taken.
            wait = pmc_timeout_to_timeval(left > 0 ? static_cast<int>(left) : 0);
        }
        // A null time-out blocks without limit. Winsock ignores the first argument.
        const int ready = api()->select(0, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &wait);
        if (ready == winsock::SOCKET_ERROR) {
            log_socket(PMC_LOG_ERROR, "fail select(). WSAGetLastError()=%d", last_error());
            return PMC_E_RECEIVE;
        }
        if (ready == 0) {
            log_socket(PMC_LOG_TRACE, "select API timeout.");
            return PMC_E_TIMEOUT;
        }
        std::memset(sender, 0, sizeof sender);
        // Goes in as the buffer's size and comes back as the sender's length, so it has to be
        // reset in each round.
        int sender_length = sockaddr_buffer_size;
        const int count = api()->recvfrom(socket_, static_cast<char*>(buffer), static_cast<int>(size), 0,
                                          reinterpret_cast<winsock::sockaddr*>(sender), &sender_length);
        if (count == winsock::SOCKET_ERROR) {
            // Kept in a variable because it decides what follows after the log call, which could
            // itself change the last error.
            const int error = last_error();
            log_socket(PMC_LOG_ERROR, "fail recvfrom(). WSAGetLastError()=%d", error);
            // Any host may send an oversize datagram to our port; it must not end the wait.
            if (error == winsock::WSAEMSGSIZE) continue;
            return PMC_E_RECEIVE;
        }
        *received = count;
        int result = PMC_OK;
        IPmcNetworkAddress* source = pmc_create_network_address(&result);
        if (!source) return PMC_E_NO_MEMORY;
        // The new address has no protocol yet, so set_address() does not hold the sender's text
        // against one. The datagram has already left the queue, so a failure here loses it.
        if (!to_address(reinterpret_cast<winsock::sockaddr*>(sender), source)) {
            log_socket(PMC_LOG_ERROR,
                       "[DataGramSocket::receive] fail create CPmcNetworkAddress ( success recvfrom() ).");
            source->release();
            return PMC_E_FAILED;
        }
        const char* text = pmc_address_text(source);
        log_socket(PMC_LOG_DEBUG, "[DataGramSocket::receive] receive packet port:%d(0x%x) <- %s:%d(0x%x).",
                   local_->get_port(), local_->get_port(), text ? text : "", source->get_port(), source->get_port());
        *from = source;
        return PMC_OK;
    }
}

// The system refuses to send to a broadcast address unless this option is on, so it has to be set
// before send().
int DataGramSocket::set_broadcast(bool on)
{
    const int flag = on ? 1 : 0;
    if (api()->setsockopt(socket_, winsock::SOL_SOCKET, winsock::SO_BROADCAST, reinterpret_cast<const char*>(&flag),
                          sizeof flag) != 0) {
        log_socket(PMC_LOG_ERROR, "fail setsockopt(). can't set broadcast flag. WSAGetLastError()=%d", last_error());
        return PMC_E_FAILED;
    }
    return PMC_OK;
}

// Joins a group so that datagrams sent to it reach this socket. The protocol of local_ chooses the
// form of the request; IPX, or a socket without a local address, gets PMC_E_INVALID_ARG.
int DataGramSocket::set_multicast(const char* group)
{
    if (!group) return PMC_E_INVALID_ARG;
    const int protocol = local_ ? local_->get_protocol() : 0;
    if (protocol == IPmcNetworkAddress::PROTOCOL_UDP) {
        const winsock::u_long address = api()->inet_addr(group);
        if (address == winsock::INADDR_NONE && std::strncmp(group, "255.255.255.255", 15) != 0) {
            log_socket(PMC_LOG_ERROR, "fail inet_addr(). WSAGetLastError()=%d", last_error());
            return PMC_E_FAILED;
        }
        winsock::ip_mreq membership{};
        membership.imr_multiaddr.s_addr = address;
        membership.imr_interface.s_addr = winsock::INADDR_ANY;
        if (api()->setsockopt(socket_, winsock::IPPROTO_IP, winsock::IP_ADD_MEMBERSHIP,
                              reinterpret_cast<const char*>(&membership), sizeof membership) != 0) {
            log_socket(PMC_LOG_ERROR, "fail setsockopt(). can't set multicast flag. WSAGetLastError()=%d", last_error());
            return PMC_E_FAILED;
        }
        return PMC_OK;
    }
    if (protocol == IPmcNetworkAddress::PROTOCOL_UDP6) {
        winsock::ipv6_mreq membership{};
        // The bytes arrive high byte first, the network order s6_addr needs, so no further
        // conversion follows.
        const int result = pmc_ipv6_text_to_bytes(group, membership.ipv6mr_multiaddr.s6_addr);
        if (result != PMC_OK) return result;
        // Index 0 leaves the choice of the interface to the system.
        membership.ipv6mr_interface = 0;
        if (api()->setsockopt(socket_, winsock::IPPROTO_IPV6, winsock::IPV6_ADD_MEMBERSHIP,
                              reinterpret_cast<const char*>(&membership), sizeof membership) != 0) {
            log_socket(PMC_LOG_ERROR, "fail setsockopt(). can't set multicast flag. WSAGetLastError()=%d", last_error());
            return PMC_E_FAILED;
        }
        return PMC_OK;
    }
    return PMC_E_INVALID_ARG;
}

// ---- UDP over IPv4 ----

int CPmcUdpSocket::startup() { return pmc_socket_startup(PMC_SOCKET_VERSION_1_1); }

// The wildcard address makes the socket receive on all local interfaces. Here, as in the other two
// classes, set_address() checks the text against the protocol that the factory set before.
int CPmcUdpSocket::set_any_address(IPmcNetworkAddress* address) { return address->set_address("0.0.0.0"); }

int CPmcUdpSocket::create_socket()
{
    socket_ = api()->socket(winsock::AF_INET, winsock::SOCK_DGRAM, 0);
    return socket_ == winsock::INVALID_SOCKET ? PMC_E_SOCKET_BIND : PMC_OK;
}

bool CPmcUdpSocket::to_address(const winsock::sockaddr* from, IPmcNetworkAddress* address)
{
    const auto* in = reinterpret_cast<const winsock::sockaddr_in*>(from);
    // The text lies in a buffer that the socket library may reuse at its next call, so it is
    // handed to set_address() at once, which copies it.
    const char* text = api()->inet_ntoa(in->sin_addr);
    if (!text || address->set_address(text) != PMC_OK) return false;
    address->set_port(api()->ntohs(in->sin_port));
    address->set_protocol(IPmcNetworkAddress::PROTOCOL_UDP);
    return true;
}

// Writes only family, address and port; the padding stays as the caller left it, which is why
// callers pass a zeroed buffer.
bool CPmcUdpSocket::to_sockaddr(winsock::sockaddr* to, const IPmcNetworkAddress* address)
{
    const char* text = pmc_address_text(address);
    if (!text) return false;
    const winsock::u_long value = api()->inet_addr(text);
    if (value == winsock::INADDR_NONE && std::strncmp(text, "255.255.255.255", 15) != 0) return false;
    auto* in = reinterpret_cast<winsock::sockaddr_in*>(to);
    in->sin_family = winsock::AF_INET;
    in->sin_addr.s_addr = value;
    // The port travels high byte first: 161 is 0x00a1 and is stored as the bytes 00 a1.
    in->sin_port = api()->htons(address->get_port());
    return true;
}

// ---- UDP over IPv6 ----

int CPmcUdp6Socket::startup() { return pmc_socket_startup(PMC_SOCKET_VERSION_2_2); }

// IPv6 has no broadcast. Reporting success lets callers make the same call whatever the transport.
int CPmcUdp6Socket::set_broadcast(bool) { return PMC_OK; }

// Chooses by the protocol of the address and not by the class, as create_socket() below does,
// although the factory makes this class for UDP6 only.
int CPmcUdp6Socket::set_any_address(IPmcNetworkAddress* address)
{
    switch (address->get_protocol()) {
    case IPmcNetworkAddress::PROTOCOL_UDP: return address->set_address("0.0.0.0");
    case IPmcNetworkAddress::PROTOCOL_IPX: return address->set_address("00000000:000000000000");
    case IPmcNetworkAddress::PROTOCOL_UDP6: return address->set_address("0000:0000:0000:0000:0000:0000:0000:0000");
    default: return PMC_E_NO_VALUE;
    }
}

int CPmcUdp6Socket::create_socket()
{
    // Reads local_ without a test, so adopt_local_address() must have come first.
    socket_ = api()->socket(pmc_family_of_protocol(local_->get_protocol()), winsock::SOCK_DGRAM, 0);
    return socket_ == winsock::INVALID_SOCKET ? PMC_E_SOCKET_BIND : PMC_OK;
}

bool CPmcUdp6Socket::to_address(const winsock::sockaddr* from, IPmcNetworkAddress* address)
{
    // The table may lack this function, and then addresses cannot be converted.
    if (!api()->getnameinfo) return false;
    int length = sockaddr_buffer_size;
    // getnameinfo() wants the length that belongs to the family: 16 bytes for an IPv4 sockaddr, 14
    // for IPX and 28 for IPv6. With another protocol or no local address the whole buffer's length
    // is given.
    switch (local_ ? local_->get_protocol() : 0) {
    case IPmcNetworkAddress::PROTOCOL_UDP: length = 16; break;
    case IPmcNetworkAddress::PROTOCOL_IPX: length = 14; break;
    case IPmcNetworkAddress::PROTOCOL_UDP6: length = 28; break;
    default: break;
    }
    char host[winsock::NI_MAXHOST], service[winsock::NI_MAXSERV];
    // The numeric flags avoid a name lookup for each datagram and keep the port as digits: atoi()
    // below needs "161", not "snmp".
    if (api()->getnameinfo(from, length, host, sizeof host, service, sizeof service,
                           winsock::NI_NUMERICHOST | winsock::NI_NUMERICSERV) != 0)
        return false;
    if (address->set_address(host) != PMC_OK) return false;
    address->set_port(static_cast<unsigned short>(std::atoi(service)));
    address->set_protocol(pmc_protocol_of_family(from->sa_family));
    return true;
}

// getaddrinfo() builds the complete sockaddr from text and port, with both in network order. The
// family is left open in the hints, so the text decides it.
bool CPmcUdp6Socket::to_sockaddr(winsock::sockaddr* to, const IPmcNetworkAddress* address)
{
    const char* text = pmc_address_text(address);
    if (!text || !api()->getaddrinfo) return false;
    char port[16];
    std::snprintf(port, sizeof port, "%d", address->get_port());
    winsock::addrinfo hints{};
    hints.ai_flags = winsock::AI_PASSIVE;
    hints.ai_family = winsock::AF_UNSPEC;
    hints.ai_socktype = winsock::SOCK_DGRAM;
    winsock::addrinfo* list = nullptr;
    if (api()->getaddrinfo(text, port, &hints, &list) != 0 || !list) return false;
    // Takes the first result only, and it must be copied before the list is freed. The limit
    // protects the target, which must have room for sockaddr_buffer_size bytes.
    std::memcpy(to, list->ai_addr, list->ai_addrlen < sockaddr_buffer_size ? list->ai_addrlen : sockaddr_buffer_size);
    api()->freeaddrinfo(list);
    return true;
}

// ---- IPX ----

int CPmcIpxSocket::startup() { return pmc_socket_startup(PMC_SOCKET_VERSION_1_1); }

// Eight hex digits of network number, a colon and twelve of node number: the form that
// to_address() writes and to_sockaddr() reads.
int CPmcIpxSocket::set_any_address(IPmcNetworkAddress* address) { return address->set_address("00000000:000000000000"); }

int CPmcIpxSocket::create_socket()
{
    socket_ = api()->socket(winsock::AF_IPX, winsock::SOCK_DGRAM, winsock::NSPROTO_IPX);
    return socket_ == winsock::INVALID_SOCKET ? PMC_E_SOCKET_BIND : PMC_OK;
}

bool CPmcIpxSocket::to_address(const winsock::sockaddr* from, IPmcNetworkAddress* address)
{
    const auto* ipx = reinterpret_cast<const winsock::sockaddr_ipx*>(from);
    // Seen as unsigned because a plain char may be signed: a byte of 0xff would otherwise print as
    // ffffffff and not as ff.
    const auto* net = reinterpret_cast<const unsigned char*>(ipx->sa_netnum);
    const auto* node = reinterpret_cast<const unsigned char*>(ipx->sa_nodenum);
    // The text needs 8 + 1 + 12 characters and the closing zero, 22 in all.
    char text[32];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x", net[0], net[1], net[2], net[3],
                  node[0], node[1], node[2], node[3], node[4], node[5]);
    if (address->set_address(text) != PMC_OK) return false;
    address->set_port(api()->ntohs(ipx->sa_socket));
    address->set_protocol(IPmcNetworkAddress::PROTOCOL_IPX);
    return true;
}

bool CPmcIpxSocket::to_sockaddr(winsock::sockaddr* to, const IPmcNetworkAddress* address)
{
    const char* text = pmc_address_text(address);
    // Each %2x below reads one byte, the four of the network first and then the six of the node:
    // "00000001:0000000000ff" gives v[3] = 1 and v[9] = 255.
    unsigned v[10] = {};
    if (text)
        std::sscanf(text, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                    &v[8], &v[9]);
    auto* ipx = reinterpret_cast<winsock::sockaddr_ipx*>(to);
    ipx->sa_family = winsock::AF_IPX;
    for (int k = 0; k < 4; ++k) ipx->sa_netnum[k] = static_cast<char>(v[k]);
    for (int k = 0; k < 6; ++k) ipx->sa_nodenum[k] = static_cast<char>(v[4 + k]);
    ipx->sa_socket = api()->htons(address->get_port());
    return true;
}

// ---- factory ----

int pmc_create_datagram_socket(int protocol, unsigned short port, DataGramSocket** out)
{
    if (!out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    DataGramSocket* socket = nullptr;
    switch (protocol) {
    case IPmcNetworkAddress::PROTOCOL_UDP: socket = new (std::nothrow) CPmcUdpSocket(); break;
    case IPmcNetworkAddress::PROTOCOL_IPX: socket = new (std::nothrow) CPmcIpxSocket(); break;
    case IPmcNetworkAddress::PROTOCOL_UDP6: socket = new (std::nothrow) CPmcUdp6Socket(); break;
    default: return PMC_E_INVALID_ARG;
    }
    if (!socket) return PMC_E_NO_MEMORY;
    int result = PMC_OK;
    IPmcNetworkAddress* local = pmc_create_network_address(&result);
    if (!local) {
        socket->release();
        return result;
    }
    // The protocol has to be in place before set_any_address(), because the IPv6 class selects its
    // wildcard text by it.
    local->set_protocol(protocol);
    local->set_port(port);
    // From here on the socket owns the address and its destructor releases it, so the failure path
    // below releases the socket alone.
    socket->adopt_local_address(local);
    result = socket->set_any_address(local);
    if (result == PMC_OK) result = socket->create_and_bind();
    if (result != PMC_OK) {
        socket->release();
        return result;
    }
    *out = socket;
    return PMC_OK;
}

// With port 0 the system picks a free port, which get_address() then shows.
int pmc_create_datagram_socket(int protocol, DataGramSocket** out) { return pmc_create_datagram_socket(protocol, 0, out); }
