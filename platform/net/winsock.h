// Windows Sockets substitute: the Windows records, constants and functions over POSIX sockets.
#pragma once

#include "platform/win32/types.h"

// Everything lives in its own namespace: the Windows names (socket, bind, select, timeval,
// fd_set ...) would otherwise clash with the C library that implements them.
// The host's <sys/select.h>, which most standard headers pull in, defines this one as a macro.
#ifdef FD_SETSIZE
#undef FD_SETSIZE
#endif

namespace winsock {

using SOCKET = UINT_PTR;
using u_short = unsigned short;
using u_long = ULONG;
using u_int = unsigned int;

// SOCKET is unsigned, so a test such as s < 0 is never true; a failed handle has to be compared
// with this all-ones value.
inline constexpr SOCKET INVALID_SOCKET = static_cast<SOCKET>(~static_cast<UINT_PTR>(0));
inline constexpr int SOCKET_ERROR = -1;

// Address families and socket kinds with their Windows values.
inline constexpr int AF_UNSPEC = 0;
inline constexpr int AF_INET = 2;
inline constexpr int AF_IPX = 6;
// Hosts commonly number this family differently, for example 10 on Linux, so a family must be
// translated and never passed straight to a host call.
inline constexpr int AF_INET6 = 23;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_IP = 0;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr int IPPROTO_IPV6 = 41;
inline constexpr int NSPROTO_IPX = 1000;

// Socket options (Windows Sockets 2 numbering).
inline constexpr int SOL_SOCKET = 0xffff;
inline constexpr int SO_REUSEADDR = 0x0004;
inline constexpr int SO_BROADCAST = 0x0020;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;
// Send and receive time-outs: a DWORD of milliseconds (0 waits without limit).
inline constexpr int SO_SNDTIMEO = 0x1005;
inline constexpr int SO_RCVTIMEO = 0x1006;
inline constexpr int SO_ERROR = 0x1007;
inline constexpr int SO_TYPE = 0x1008;
inline constexpr int IP_MULTICAST_TTL = 10;
inline constexpr int IP_ADD_MEMBERSHIP = 12;
// Shares the number 12 with IP_ADD_MEMBERSHIP. Only the level, IPPROTO_IP or IPPROTO_IPV6, tells
// the two apart, so an option must be looked up by level and number together.
inline constexpr int IPV6_ADD_MEMBERSHIP = 12;
inline constexpr int IPV6_V6ONLY = 27;
// Bit 31 is set, so the value is negative where long has 32 bits and positive where it has 64. The
// cast gives it the type of ioctlsocket's command parameter, so the two compare equal on either.
inline constexpr long FIONBIO = static_cast<long>(0x8004667EUL);
inline constexpr long FIONREAD = 0x4004667FL;

// getaddrinfo / getnameinfo flags.
inline constexpr int AI_PASSIVE = 0x01;
inline constexpr int AI_CANONNAME = 0x02;
inline constexpr int AI_NUMERICHOST = 0x04;
inline constexpr int AI_NUMERICSERV = 0x08;
// These bits overlap the AI_ flags with other meanings: 0x02 is AI_CANONNAME above but
// NI_NUMERICHOST here. Each set therefore needs its own translation table.
inline constexpr int NI_NOFQDN = 0x01;
inline constexpr int NI_NUMERICHOST = 0x02;
inline constexpr int NI_NAMEREQD = 0x04;
inline constexpr int NI_NUMERICSERV = 0x08;
inline constexpr int NI_DGRAM = 0x10;
inline constexpr int NI_MAXHOST = 1025;
inline constexpr int NI_MAXSERV = 32;

inline constexpr u_long INADDR_ANY = 0;
inline constexpr u_long INADDR_NONE = 0xffffffffUL;
// Limits how many sockets one fd_set holds, not how large a handle value may be. It sizes
// fd_array, so changing it changes the record's layout.
inline constexpr int FD_SETSIZE = 64;

// Windows Sockets error codes (WSAGetLastError).
inline constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSATYPE_NOT_FOUND = 10109;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

// The pointer stands before the two texts, as in the 64-bit Windows layout: 8 + 8 + 257 + 129 =
// 402 bytes, padded to 408 for the pointer's alignment.
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[257];
    char szSystemStatus[129];
};
static_assert(sizeof(WSADATA) == 408);

struct in_addr {
    u_long s_addr;
};
struct in6_addr {
    BYTE s6_addr[16];
};
// Generic view of the address records below. The leading 16-bit family decides which record it
// really is, so the calls also take a length.
struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    short sin_family;
    // Network byte order: port 80 is stored as the bytes 00 50, so values pass through htons and
    // ntohs.
    u_short sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
struct sockaddr_in6 {
    short sin6_family;
    u_short sin6_port;
    u_long sin6_flowinfo;
    in6_addr sin6_addr;
    u_long sin6_scope_id;
};
// The network number is a char array rather than a 32-bit integer, which keeps the alignment at 2
// and the size at 2 + 4 + 6 + 2 = 14 without padding.
struct sockaddr_ipx {
    short sa_family;
    char sa_netnum[4];
    char sa_nodenum[6];
    unsigned short sa_socket;
};
struct ip_mreq {
    in_addr imr_multiaddr;
    in_addr imr_interface;
};
struct ipv6_mreq {
    in6_addr ipv6mr_multiaddr;
    // An interface index, unlike ip_mreq, which names the interface by its address.
    unsigned int ipv6mr_interface;
};
// Large enough for any address record above. The LONGLONG member forces 8-byte alignment, and the
// padding around it gives 2 + 6 + 8 + 112 = 128 bytes.
struct SOCKADDR_STORAGE {
    short ss_family;
    char ss_pad1[6];
    LONGLONG ss_align;
    char ss_pad2[112];
};
static_assert(sizeof(sockaddr) == 16);
static_assert(sizeof(sockaddr_in) == 16);
static_assert(sizeof(sockaddr_in6) == 28);
static_assert(sizeof(sockaddr_ipx) == 14);
static_assert(sizeof(ip_mreq) == 8);
static_assert(sizeof(ipv6_mreq) == 20);
static_assert(sizeof(SOCKADDR_STORAGE) == 128);

// Windows keeps 32-bit fields here (its `long`).
struct timeval {
    LONG tv_sec;
    // Microseconds on top of tv_sec: 1.5 seconds is 1 and 500000. A host timeval usually has wider
    // fields, so values must be copied field by field, not through a cast pointer.
    LONG tv_usec;
};
using TIMEVAL = timeval;
static_assert(sizeof(timeval) == 8);

// A counted list of handles, not a bit mask indexed by descriptor. Only the first fd_count entries
// mean anything. Four bytes of padding follow the count: 4 + 4 + 64 * 8 = 520.
struct fd_set {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
static_assert(sizeof(fd_set) == 520);

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    // Ends with a null pointer. Each entry points to h_length raw address bytes, not to text.
    char** h_addr_list;
};
struct servent {
    char* s_name;
    char** s_aliases;
    char* s_proto;
    // Network byte order in a signed field, so a port can look negative until it goes through
    // ntohs.
    short s_port;
};
// The order of ai_canonname and ai_addr differs between systems, so a host node cannot be cast to
// this record; it has to be rebuilt member by member.
struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    char* ai_canonname;
    sockaddr* ai_addr;
    addrinfo* ai_next;
};
static_assert(sizeof(hostent) == 32);
static_assert(sizeof(servent) == 32);
static_assert(sizeof(addrinfo) == 48);

// The socket library's functions, with Windows behaviour: a per-process start-up count
// (calls before WSAStartup fail with WSANOTINITIALISED), errors through WSAGetLastError,
// Windows constants in and out.
int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
SOCKET socket(int family, int type, int protocol);
int bind(SOCKET s, const sockaddr* name, int length);
u_short htons(u_short value);
u_short ntohs(u_short value);
// The length is read as the buffer's capacity and written back as the address size, so it must be
// set before each call. The same holds for accept and recvfrom.
int getsockname(SOCKET s, sockaddr* name, int* length);
int gethostname(char* name, int length);
// The record belongs to the calling thread's storage. The next gethostbyname or gethostbyaddr on
// that thread overwrites it, and the caller must not free it.
hostent* gethostbyname(const char* name);
int getsockopt(SOCKET s, int level, int option, char* value, int* length);
int setsockopt(SOCKET s, int level, int option, const char* value, int length);
u_long inet_addr(const char* text);
char* inet_ntoa(in_addr address);
int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int to_length);
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* from_length);
// The sets are both input and output: on return they list only the ready sockets, so a loop must
// refill them before each call. A null timeout waits without limit.
int select(int ignored, fd_set* readable, fd_set* writable, fd_set* failed, const TIMEVAL* timeout);
int closesocket(SOCKET s);
hostent* gethostbyaddr(const char* address, int length, int family);
servent* getservbyname(const char* name, const char* protocol);
u_long htonl(u_long value);
u_long ntohl(u_long value);
int connect(SOCKET s, const sockaddr* name, int length);
int listen(SOCKET s, int backlog);
int ioctlsocket(SOCKET s, long command, u_long* argument);
int recv(SOCKET s, char* buffer, int length, int flags);
int send(SOCKET s, const char* data, int length, int flags);
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int __WSAFDIsSet(SOCKET s, fd_set* set);
// Answers the error code itself, not SOCKET_ERROR. The list must go back to this namespace's
// freeaddrinfo, since its nodes do not come from the host resolver.
int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
int getnameinfo(const sockaddr* address, int length, char* host, DWORD host_size, char* service,
                DWORD service_size, int flags);
void freeaddrinfo(addrinfo* list);

// Converts between the Windows socket address records and the host's; used by the IP Helper
// substitute as well. Both answer the length written, 0 when the family is not supported here.
int to_host_sockaddr(const sockaddr* windows_address, int length, void* host_address, int host_size);
int from_host_sockaddr(const void* host_address, sockaddr* windows_address, int windows_size);
// The Windows Sockets code of a host errno value.
int error_from_errno(int host_errno);

}  // namespace winsock
