// Which kind of port a name stands for.
#include "language_monitor/port/lm_classify.h"

#include <string>
#include <vector>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_context.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

// Sorts port names into kinds and returns them as bits. ClassifyPort asks the name tests in a
// fixed order and takes the first that fits. USB and serial ports are told by spelling alone,
// while a Standard TCP/IP port has to be looked up, in the spooler's list or in the registry
// depending on the Windows version.
const WCHAR kTcpPortsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
// Buffer size in bytes to try when the spooler twice fails to say how much it needs.
constexpr DWORD kAssumedPortListSize = 3072;

// Folds only the letters a to z. A text shorter than the prefix fails at its terminator, so
// nothing behind it is read.
bool starts_with_ignoring_case(LPCWSTR text, const char* prefix)
{
    for (; *prefix != 0; ++prefix, ++text) {
        WCHAR c = *text;
        if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
        char p = *prefix;
        if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
        if (c != static_cast<WCHAR>(p)) return false;
    }
    return true;
}

bool listed_by_spooler(LPCWSTR name)
{
    DWORD needed = 0, returned = 0;
    // Failing with ERROR_INSUFFICIENT_BUFFER is the normal answer to a size query; only another
    // error is worth a pause and a second try.
    if (!EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        Sleep(300);
        if (!EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            needed = kAssumedPortListSize;
    }
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned)) {
        Sleep(300);
        // The list may have grown since the size query, so the buffer takes the size just reported
        // before the last try.
        buffer.resize(needed);
        if (!EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned)) return false;
    }
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        // The port name must match in case too, while the monitor name below is compared without
        // regard to case.
        if (ports[i].pPortName == nullptr || lstrcmpW(ports[i].pPortName, name) != 0) continue;
        if (ports[i].pMonitorName != nullptr && starts_with_ignoring_case(ports[i].pMonitorName, "TCPMON.DLL"))
            return true;
    }
    return false;
}

bool listed_in_registry(LPCWSTR name)
{
    const int ansi_size = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (ansi_size <= 0) return false;
    std::string ansi_name(static_cast<std::size_t>(ansi_size), '\0');
    WideCharToMultiByte(CP_ACP, 0, name, -1, ansi_name.data(), ansi_size, nullptr, nullptr);
    // The size counted the terminator, which would spoil the comparison below: "IP_1" is measured
    // as 5 and cut to 4.
    ansi_name.resize(static_cast<std::size_t>(ansi_size - 1));
    HKEY ports = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTcpPortsKey, 0, KEY_READ, &ports) != ERROR_SUCCESS) return false;
    bool found = false;
    WCHAR key_name[256];
    for (DWORD index = 0; !found; ++index) {
        // RegEnumKeyExW overwrites this with the length of the name found, so it is set again for
        // each key.
        DWORD chars = 256;
        if (RegEnumKeyExW(ports, index, key_name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        char ansi_key[512] = {};
        WideCharToMultiByte(CP_ACP, 0, key_name, -1, ansi_key, sizeof ansi_key, nullptr, nullptr);
        found = ansi_name == ansi_key;
    }
    RegCloseKey(ports);
    return found;
}

}  // namespace

bool IsUsbPortName(LPCWSTR name)
{
    if (name == nullptr || lstrlenW(name) < 6 || !starts_with_ignoring_case(name, "USB")) return false;
    long value = 0;
    for (LPCWSTR at = name + 3; *at != 0; ++at) {
        if (*at < u'0' || *at > u'9') return false;
        value = value * 10 + (*at - u'0');
        // Leaving at once keeps a long row of digits from overflowing the value. "USB001" and
        // "USB128" pass, while "USB129" and "USB000" do not.
        if (value > 128) return false;
    }
    return value >= 1;
}

bool IsSerialPortName(LPCWSTR name)
{
    return name != nullptr && lstrlenW(name) > 3 && starts_with_ignoring_case(name, "COM") && name[3] >= u'1' &&
           name[3] <= u'9';
}

bool IsStandardTcpPort(LPCWSTR name)
{
    if (name == nullptr) return false;
    return LmWindowsAtLeast(6, 0) ? listed_by_spooler(name) : listed_in_registry(name);
}

DWORD ClassifyPort(LPCWSTR name)
{
    DWORD kind = LM_PORT_ALWAYS;
    // Asked first, so a port that the TCP/IP monitor lists is classed as such even if its name
    // looks like USB or COM.
    if (IsStandardTcpPort(name)) return kind | LM_PORT_STANDARD_TCP | LM_PORT_BIDIRECTIONAL;
    if (IsUsbPortName(name)) return kind | LM_PORT_USB | LM_PORT_BIDIRECTIONAL;
    if (IsSerialPortName(name)) return kind | LM_PORT_SERIAL;
    // One further backslash marks a queue on a server: \\server\queue is remote, while \\server
    // and \\server\a\b count as other.
    if (name != nullptr && name[0] == u'\\' && name[1] == u'\\') {
        int backslashes = 0;
        for (LPCWSTR at = name + 2; *at != 0; ++at)
            if (*at == u'\\') ++backslashes;
        return kind | (backslashes == 1 ? LM_PORT_REMOTE_QUEUE : LM_PORT_OTHER);
    }
    return kind | LM_PORT_OTHER;
}
