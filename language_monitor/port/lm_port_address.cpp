// The address of a Standard TCP/IP port: from its port monitor (Windows 6 on) or the registry.
#include <string>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_channel.h"
#include "language_monitor/port/lm_text.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

// Finds the address of a Standard TCP/IP port and returns it as ANSI text, or null when there is
// none. GetPortAddress picks the source by Windows version: a query to the port monitor through
// the spooler, or the port's own registry key.
const WCHAR kTcpPortsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";

char* address_from_port_monitor(LPCWSTR portName)
{
    std::u16string object = u",XcvPort ";
    object += portName;
    HANDLE xcv = nullptr;
    if (!OpenPrinterW(object.data(), &xcv, nullptr)) return nullptr;
    WCHAR address[130] = {};  // 260 bytes
    DWORD needed = 0, status = 0;
    char* answer = nullptr;
    // The size passed is one character short of the array, 258 of 260 bytes, so the last character
    // stays zero and ends the text.
    if (XcvDataW(xcv, u"IPAddress", nullptr, 0, reinterpret_cast<PBYTE>(address), sizeof address - sizeof(WCHAR),
                 &needed, &status) &&
        status == ERROR_SUCCESS && address[0] != 0)
        answer = LmWideToAnsi(address);
    ClosePrinter(xcv);
    return answer;
}

char* registry_text(HKEY key, LPCWSTR name)
{
    DWORD size = 0;
    // Without a usable size the read is still tried, with room for 256 bytes.
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) size = 256;
    // The extra zeroed character ends a string that the registry holds without a terminator.
    auto* text = static_cast<WCHAR*>(LmAlloc(size + sizeof(WCHAR)));
    if (text == nullptr) return nullptr;
    char* answer = nullptr;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size) == ERROR_SUCCESS &&
        text[0] != 0)
        answer = LmWideToAnsi(text);
    LmFree(text);
    return answer;
}

char* address_from_registry(LPCWSTR portName)
{
    std::u16string path = kTcpPortsKey;
    path += u"\\";
    path += portName;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
    char* answer = registry_text(key, u"IPAddress");
    // The host name serves only when the IP address is missing or empty.
    if (answer == nullptr) answer = registry_text(key, u"HostName");
    RegCloseKey(key);
    return answer;
}

}  // namespace

// The caller owns the text and frees it with LmFree.
char* GetPortAddress(LPCWSTR portName)
{
    if (portName == nullptr) return nullptr;
    return LmWindowsAtLeast(6, 0) ? address_from_port_monitor(portName) : address_from_registry(portName);
}
