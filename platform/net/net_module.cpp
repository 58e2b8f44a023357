// Export tables of the socket and IP Helper substitutes, looked up by name.
#include "platform/net/net_module.h"

#include "platform/net/iphlpapi.h"
#include "platform/net/winsock.h"
#include "platform/win32/last_error.h"

#include <cstring>
#include <strings.h>

namespace {

// Binding happens in two steps over constant tables: a file name selects a module, then a function
// name selects an address in that module's export list. Both steps are linear scans that return at
// the first match and set the last error only on failure. The modules live as long as the program,
// so a returned pointer needs no release. The macro builds each entry from one identifier, which
// keeps the exported text and the function address from drifting apart.
#define NET_EXPORT(space, name) {#name, reinterpret_cast<void*>(&space::name)}

// The order matters at the end: getaddrinfo, getnameinfo and freeaddrinfo must stay the last three
// entries, because wsock32.dll shares this array and hides them by using a count three shorter.
// Add a new function above them.
const NetExport socket_exports[] = {
    NET_EXPORT(winsock, WSAStartup),  NET_EXPORT(winsock, WSACleanup),    NET_EXPORT(winsock, WSAGetLastError),
    NET_EXPORT(winsock, socket),      NET_EXPORT(winsock, bind),          NET_EXPORT(winsock, htons),
    NET_EXPORT(winsock, ntohs),       NET_EXPORT(winsock, getsockname),   NET_EXPORT(winsock, gethostname),
    NET_EXPORT(winsock, gethostbyname), NET_EXPORT(winsock, getsockopt),  NET_EXPORT(winsock, setsockopt),
    NET_EXPORT(winsock, inet_addr),   NET_EXPORT(winsock, inet_ntoa),     NET_EXPORT(winsock, sendto),
    NET_EXPORT(winsock, recvfrom),    NET_EXPORT(winsock, select),        NET_EXPORT(winsock, closesocket),
    NET_EXPORT(winsock, gethostbyaddr), NET_EXPORT(winsock, getservbyname), NET_EXPORT(winsock, htonl),
    NET_EXPORT(winsock, ntohl),       NET_EXPORT(winsock, connect),       NET_EXPORT(winsock, listen),
    NET_EXPORT(winsock, ioctlsocket), NET_EXPORT(winsock, recv),          NET_EXPORT(winsock, send),
    NET_EXPORT(winsock, accept),      NET_EXPORT(winsock, __WSAFDIsSet),  NET_EXPORT(winsock, getaddrinfo),
    NET_EXPORT(winsock, getnameinfo), NET_EXPORT(winsock, freeaddrinfo),
};

// The old library has no IPv6-era name functions.
constexpr std::size_t old_socket_export_count = sizeof socket_exports / sizeof socket_exports[0] - 3;

const NetExport ip_helper_exports[] = {
    NET_EXPORT(iphlpapi, GetBestInterfaceEx), NET_EXPORT(iphlpapi, GetAdaptersInfo),
    NET_EXPORT(iphlpapi, GetAdaptersAddresses), NET_EXPORT(iphlpapi, GetIpForwardTable),
    NET_EXPORT(iphlpapi, GetNumberOfInterfaces), NET_EXPORT(iphlpapi, GetIfTable),
    NET_EXPORT(iphlpapi, GetIpAddrTable),
};

#undef NET_EXPORT

// Both socket libraries point at the same array, so a function found in either has the same
// address.
const NetModule modules[] = {
    {"ws2_32.dll", socket_exports, sizeof socket_exports / sizeof socket_exports[0]},
    {"wsock32.dll", socket_exports, old_socket_export_count},
    {"iphlpapi.dll", ip_helper_exports, sizeof ip_helper_exports / sizeof ip_helper_exports[0]},
};

}  // namespace

// The comparison ignores case, as Windows file names do. A null name is treated like an unknown
// one.
const NetModule* net_load_module(const char* file_name)
{
    if (file_name)
        for (const NetModule& m : modules)
            if (strcasecmp(m.file_name, file_name) == 0) return &m;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Unlike the file name, the function name must match in case. A null module gives
// ERROR_INVALID_HANDLE, while a null name with a valid module gives ERROR_PROC_NOT_FOUND.
void* net_find_export(const NetModule* module, const char* name)
{
    if (module && name)
        for (std::size_t k = 0; k < module->export_count; ++k)
            if (std::strcmp(module->exports[k].name, name) == 0) return module->exports[k].function;
    SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
}
