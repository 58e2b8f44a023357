// The host's socket headers, with their values captured and their macros removed so that the
// Windows names of winsock.h can be used in the same file. Include it before winsock.h.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {
// Copies the host's socket constants into typed names in namespace host, then drops many of the
// macros behind them. The order matters: each initializer expands its macro where it stands, so
// the copies have to precede the #undef list. The two sets of numbers must not be mixed, as
// AF_INET6 is 10 on Linux and 23 in Winsock; calls to the host take the host:: values. Removing
// htons and its relatives as macros leaves the functions, which are called as ::htons.
inline constexpr int af_inet = AF_INET;
inline constexpr int af_inet6 = AF_INET6;
inline constexpr int af_unspec = AF_UNSPEC;
// Linux's link-layer family; getifaddrs uses it for the entries that carry hardware addresses.
inline constexpr int af_packet = AF_PACKET;
inline constexpr int sol_socket = SOL_SOCKET;
inline constexpr int so_broadcast = SO_BROADCAST;
inline constexpr int so_reuseaddr = SO_REUSEADDR;
inline constexpr int so_sndbuf = SO_SNDBUF;
inline constexpr int so_rcvbuf = SO_RCVBUF;
inline constexpr int so_error = SO_ERROR;
inline constexpr int so_type = SO_TYPE;
inline constexpr int so_rcvtimeo = SO_RCVTIMEO;
inline constexpr int so_sndtimeo = SO_SNDTIMEO;
inline constexpr int ipproto_ip = IPPROTO_IP;
inline constexpr int ipproto_ipv6 = IPPROTO_IPV6;
inline constexpr int ip_multicast_ttl = IP_MULTICAST_TTL;
inline constexpr int ip_add_membership = IP_ADD_MEMBERSHIP;
inline constexpr int ipv6_add_membership = IPV6_ADD_MEMBERSHIP;
inline constexpr int ipv6_v6only = IPV6_V6ONLY;
inline constexpr int ai_passive = AI_PASSIVE;
inline constexpr int ai_canonname = AI_CANONNAME;
inline constexpr int ai_numerichost = AI_NUMERICHOST;
inline constexpr int ai_numericserv = AI_NUMERICSERV;
inline constexpr int ni_nofqdn = NI_NOFQDN;
inline constexpr int ni_numerichost = NI_NUMERICHOST;
inline constexpr int ni_namereqd = NI_NAMEREQD;
inline constexpr int ni_numericserv = NI_NUMERICSERV;
inline constexpr int ni_dgram = NI_DGRAM;
// The EAI_ macros are copied too, but they are not in the #undef list, so this header leaves them
// defined.
inline constexpr int eai_noname = EAI_NONAME;
inline constexpr int eai_again = EAI_AGAIN;
inline constexpr int eai_fail = EAI_FAIL;
inline constexpr int eai_family = EAI_FAMILY;
inline constexpr int eai_memory = EAI_MEMORY;
inline constexpr int eai_service = EAI_SERVICE;
inline constexpr int eai_socktype = EAI_SOCKTYPE;
inline constexpr int eai_badflags = EAI_BADFLAGS;
inline constexpr int eai_nodata = EAI_NODATA;
inline constexpr int eai_system = EAI_SYSTEM;
// Unsigned long, the type glibc's ioctl takes for its request argument.
inline constexpr unsigned long fionbio = FIONBIO;
inline constexpr unsigned long fionread = FIONREAD;
inline constexpr int msg_trunc = MSG_TRUNC;
inline constexpr int iff_loopback = IFF_LOOPBACK;
inline constexpr int iff_up = IFF_UP;
}  // namespace host

#undef AF_INET
#undef AF_INET6
#undef AF_UNSPEC
#undef AF_IPX
#undef SOCK_STREAM
#undef SOCK_DGRAM
#undef IPPROTO_IP
#undef IPPROTO_TCP
#undef IPPROTO_UDP
#undef IPPROTO_IPV6
#undef SOL_SOCKET
#undef SO_REUSEADDR
#undef SO_BROADCAST
#undef SO_SNDBUF
#undef SO_RCVBUF
#undef SO_ERROR
#undef SO_TYPE
#undef SO_RCVTIMEO
#undef SO_SNDTIMEO
#undef IP_MULTICAST_TTL
#undef IP_ADD_MEMBERSHIP
#undef IPV6_ADD_MEMBERSHIP
#undef IPV6_V6ONLY
#undef FIONBIO
#undef FIONREAD
#undef AI_PASSIVE
#undef AI_CANONNAME
#undef AI_NUMERICHOST
#undef AI_NUMERICSERV
#undef NI_NOFQDN
#undef NI_NUMERICHOST
#undef NI_NAMEREQD
#undef NI_NUMERICSERV
#undef NI_DGRAM
#undef NI_MAXHOST
#undef NI_MAXSERV
#undef INADDR_ANY
#undef INADDR_NONE
#undef FD_SETSIZE
#undef s_addr
#undef s6_addr
#undef h_addr
#undef htons
#undef ntohs
#undef htonl
#undef ntohl
