// Port addresses through the spooler's port list and its transceiver, and the address
// functions of Windows Sockets bound at run time.
#include "setting_utility/shell/network_helpers.h"

#include <cstring>
#include <vector>

#include "platform/net/net_module.h"
#include "platform/net/winsock.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"
#include "setting_utility/shell/printer_context.h"

namespace {

using GetAddrInfo = int (*)(const char*, const char*, const winsock::addrinfo*, winsock::addrinfo**);
using GetNameInfo = int (*)(const winsock::sockaddr*, int, char*, DWORD, char*, DWORD, int);
using FreeAddrInfo = void (*)(winsock::addrinfo*);

// The three address functions of the first library that has them.
struct AddressFunctions {
    GetAddrInfo getaddrinfo = nullptr;
    GetNameInfo getnameinfo = nullptr;
    FreeAddrInfo freeaddrinfo = nullptr;
};

// Takes all three functions from the same library, since a list made by one getaddrinfo must be
// freed by its partner. The result is complete or wholly null, so callers need to test only
// getaddrinfo.
AddressFunctions address_functions()
{
    for (const char* library : {"ws2_32.dll", "wship6.dll"}) {
        const NetModule* module = net_load_module(library);
        if (module == nullptr)
            continue;
        void* found = net_find_export(module, "getaddrinfo");
        if (found == nullptr)
            continue;
        AddressFunctions f;
        f.getaddrinfo = reinterpret_cast<GetAddrInfo>(found);
        f.getnameinfo = reinterpret_cast<GetNameInfo>(net_find_export(module, "getnameinfo"));
        f.freeaddrinfo = reinterpret_cast<FreeAddrInfo>(net_find_export(module, "freeaddrinfo"));
        if (f.getnameinfo != nullptr && f.freeaddrinfo != nullptr)
            return f;
    }
    return {};
}

// The text in the system ANSI code page, at most 255 bytes.
std::string to_ansi(const CString& text)
{
    char out[256] = {};
    WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), out, 255, nullptr, nullptr);
    return out;
}

// The spooler's level-2 port list, or false.
bool port_list(std::vector<BYTE>& buffer, DWORD& count)
{
    // The first call only asks for the size, and a size of 0 is taken as no list. A list that
    // grows before the second call no longer fits and gives false.
    DWORD needed = 0;
    count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return false;
    buffer.assign(needed, 0);
    return EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count) != FALSE;
}

// The result points into buffer, as do the strings of its entry, so it lasts only as long as
// buffer does. Names are compared with case.
const PORT_INFO_2W* find_port(const std::vector<BYTE>& buffer, DWORD count, LPCWSTR port_name)
{
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (ports[i].pPortName != nullptr && lstrcmpW(ports[i].pPortName, port_name) == 0)
            return &ports[i];
    return nullptr;
}

bool is_tcp_monitor(LPCWSTR monitor)
{
    static constexpr char16_t kTcpMonitor[] = u"TCPMON.DLL";
    // Only the first 10 characters count, and their case does: a longer name that starts with
    // TCPMON.DLL passes, tcpmon.dll does not.
    return monitor != nullptr && std::u16string_view(monitor).substr(0, 10) == kTcpMonitor;
}

bool is_usb_name(LPCWSTR port)
{
    return std::u16string_view(port).substr(0, 3) == u"USB";
}

constexpr int kMaxResolveAttempts = 7;

}  // namespace

// Winsock counts startups and cleanups, so each object pairs one with one and objects may overlap.
// The lookups below create none and rely on Winsock being started already.
CWinsockInit::CWinsockInit()
{
    winsock::WSADATA data{};
    winsock::WSAStartup(0x0002, &data);
}

CWinsockInit::~CWinsockInit()
{
    winsock::WSACleanup();
}

// Returns -1 when the name is null or the ports cannot be listed, 0 for a port that is unlisted or
// not standard TCP/IP, and 1 for one that is. With 1 the address can still be empty, if the port
// could not be opened or queried; a listed port of another kind gives back its own name.
int GetTcpPortAddress(LPCWSTR port_name, CString* address)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (port_name == nullptr || !port_list(buffer, count)) {
        address->Empty();
        return -1;
    }
    const PORT_INFO_2W* port = find_port(buffer, count, port_name);
    if (port == nullptr) {
        // Not listed: nothing to connect to.
        address->Empty();
        return 0;
    }
    if (!is_tcp_monitor(port->pMonitorName)) {
        *address = port_name;
        return 0;
    }
    CString xcv_name(u",XcvPort ");
    xcv_name += port_name;
    HANDLE xcv = nullptr;
    address->Empty();
    if (!OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(xcv_name)), &xcv, nullptr))
        return 1;
    BYTE output[260] = {};
    DWORD needed = 0, status = 0;
    // The size passed leaves out one WCHAR of the zeroed buffer, so the text is terminated even if
    // the rest is filled.
    if (XcvDataW(xcv, u"IPAddress", nullptr, 0, output, sizeof output - sizeof(WCHAR), &needed, &status) &&
        status == ERROR_SUCCESS)
        *address = reinterpret_cast<LPCWSTR>(output);
    ClosePrinter(xcv);
    return 1;
}

int GetPortAddressFamily(LPCWSTR port_name, CString* address)
{
    if (GetTcpPortAddress(port_name, address) != 1)
        return 0;
    const AddressFunctions f = address_functions();
    if (f.getaddrinfo == nullptr)
        return 0;
    const std::string host = to_ansi(*address);
    winsock::addrinfo hints{};
    // Only numeric addresses are parsed and no name is looked up, so a port set up with a host
    // name gives -1.
    hints.ai_flags = winsock::AI_NUMERICHOST;
    hints.ai_family = winsock::AF_UNSPEC;
    winsock::addrinfo* results = nullptr;
    if (f.getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0 || results == nullptr)
        return -1;
    const int family = results->ai_family == winsock::AF_INET ? 4 : results->ai_family == winsock::AF_INET6 ? 6 : -1;
    f.freeaddrinfo(results);
    return family;
}

BOOL ResolvePortHostAddress(const CString& name_or_port, CString* address)
{
    const AddressFunctions f = address_functions();
    if (f.getaddrinfo == nullptr)
        return FALSE;
    CString text = name_or_port;
    winsock::addrinfo* results = nullptr;
    // Each round tries the text as a host; if that fails, it is taken as a TCP/IP port name and
    // replaced by that port's address. A port called Office that holds a resolvable host name
    // succeeds on the second round. The limit of seven tries ends the search when ports name each
    // other.
    for (int attempt = 1;; ++attempt) {
        const std::string host = to_ansi(text);
        if (f.getaddrinfo(host.c_str(), nullptr, nullptr, &results) == 0 && results != nullptr)
            break;
        results = nullptr;
        if (attempt == kMaxResolveAttempts)
            return FALSE;
        CString port_address;
        if (GetTcpPortAddress(text, &port_address) != 1)
            return FALSE;
        text = port_address;
    }
    char host[1025] = {};
    // The address belongs to results, so the list is freed only after this call.
    const int rc = f.getnameinfo(results->ai_addr, static_cast<int>(results->ai_addrlen), host, sizeof host, nullptr,
                                 0, winsock::NI_NUMERICHOST);
    f.freeaddrinfo(results);
    if (rc != 0)
        return FALSE;
    WCHAR wide[256] = {};
    MultiByteToWideChar(CP_ACP, 0, host, -1, wide, 255);
    *address = wide;
    return TRUE;
}

int PortKindOf(LPCWSTR port_name, int unlisted, bool* listed)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    const PORT_INFO_2W* port = port_name != nullptr && port_list(buffer, count) ? find_port(buffer, count, port_name)
                                                                                 : nullptr;
    if (listed != nullptr)
        *listed = port != nullptr;
    if (port == nullptr)
        return unlisted;
    // The monitor decides before the name, so a TCP/IP port that someone called USB1 still counts
    // as TCP/IP.
    if (is_tcp_monitor(port->pMonitorName))
        return kPortStandardTcpIp;
    return is_usb_name(port_name) ? kPortUsb : kPortOther;
}
