// Run-time binding of the socket library and the IP Helper library, and the start-up bracket.
#pragma once

#include "platform/net/iphlpapi.h"
#include "platform/net/net_module.h"
#include "platform/net/winsock.h"
#include "platform/win32/last_error.h"

using PmcModule = const NetModule*;

// Loads a system library by file name. Mode 1: the plain search only; mode 2: the altered
// search path only; other modes: the plain search first, then the altered one. Both searches
// find the same built-in modules here.
PmcModule pmc_load_library(const char* name, int mode);
// Mode 0 frees; mode 1 frees (this is always an NT platform) and answers 0; others answer 0.
int pmc_free_library(PmcModule module, int mode);

// The socket functions the framework calls, filled by name from the loaded library.
struct NPmcSocketAPI {
    int (*WSAStartup)(WORD, winsock::WSADATA*);
    int (*WSACleanup)();
    int (*WSAGetLastError)();
    winsock::SOCKET (*socket)(int, int, int);
    int (*bind)(winsock::SOCKET, const winsock::sockaddr*, int);
    winsock::u_short (*htons)(winsock::u_short);
    winsock::u_short (*ntohs)(winsock::u_short);
    int (*getsockname)(winsock::SOCKET, winsock::sockaddr*, int*);
    int (*gethostname)(char*, int);
    winsock::hostent* (*gethostbyname)(const char*);
    int (*getsockopt)(winsock::SOCKET, int, int, char*, int*);
    int (*setsockopt)(winsock::SOCKET, int, int, const char*, int);
    winsock::u_long (*inet_addr)(const char*);
    char* (*inet_ntoa)(winsock::in_addr);
    int (*sendto)(winsock::SOCKET, const char*, int, int, const winsock::sockaddr*, int);
    int (*recvfrom)(winsock::SOCKET, char*, int, int, winsock::sockaddr*, int*);
    int (*select)(int, winsock::fd_set*, winsock::fd_set*, winsock::fd_set*, const winsock::timeval*);
    int (*closesocket)(winsock::SOCKET);
    winsock::hostent* (*gethostbyaddr)(const char*, int, int);
    winsock::servent* (*getservbyname)(const char*, const char*);
    winsock::u_long (*htonl)(winsock::u_long);
    winsock::u_long (*ntohl)(winsock::u_long);
    int (*connect)(winsock::SOCKET, const winsock::sockaddr*, int);
    int (*listen)(winsock::SOCKET, int);
    int (*ioctlsocket)(winsock::SOCKET, long, winsock::u_long*);
    int (*recv)(winsock::SOCKET, char*, int, int);
    int (*send)(winsock::SOCKET, const char*, int, int);
    winsock::SOCKET (*accept)(winsock::SOCKET, winsock::sockaddr*, int*);
    int (*__WSAFDIsSet)(winsock::SOCKET, winsock::fd_set*);
    // Optional: present in the IPv6-era library only.
    int (*getaddrinfo)(const char*, const char*, const winsock::addrinfo*, winsock::addrinfo**);
    int (*getnameinfo)(const winsock::sockaddr*, int, char*, DWORD, char*, DWORD, int);
    void (*freeaddrinfo)(winsock::addrinfo*);

    // Fills the table (and `has_ipv6`) from a module: 0, or -1 when a required name is missing.
    static int set_api(NPmcSocketAPI* table, bool* has_ipv6, PmcModule module);
};

struct NPmcIpHelpAPI {
    DWORD (*GetBestInterfaceEx)(winsock::sockaddr*, DWORD*);
    DWORD (*GetAdaptersInfo)(iphlpapi::IP_ADAPTER_INFO*, ULONG*);
    ULONG (*GetAdaptersAddresses)(ULONG, ULONG, void*, iphlpapi::IP_ADAPTER_ADDRESSES*, ULONG*);

    // Missing names stay null (every user checks); always 0.
    static int set_api(NPmcIpHelpAPI* table, PmcModule module);
};

// The process's bound socket table, or null before pmc_load_socket_library succeeded.
const NPmcSocketAPI* pmc_socket_api();
// The process's IP Helper table, or null before pmc_load_ip_helper succeeded.
const NPmcIpHelpAPI* pmc_ip_help_api();

// Loads "ws2_32.dll", else "wsock32.dll", and binds it, once per process: 0, -10, or the
// binding's code (a failed binding is retried by the next caller).
int pmc_load_socket_library();
// Whether the bound library has the IPv6-era name functions (false when it cannot be bound).
bool pmc_socket_library_has_ipv6();
inline constexpr WORD PMC_SOCKET_VERSION_1_1 = 0x0101;
inline constexpr WORD PMC_SOCKET_VERSION_2_2 = 0x0202;
// Loads and binds the socket library, then WSAStartup in that version: 0, -10, the binding's
// code, or -1 when WSAStartup fails.
int pmc_socket_startup(WORD version);
void pmc_socket_cleanup();
// Loads and binds "iphlpapi.dll" once per process: 0 or -10.
int pmc_load_ip_helper();
