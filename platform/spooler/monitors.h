// Port and language monitors registered with the spooler: keys below
// "System\CurrentControlSet\Control\Print\Monitors", each with the monitor's "Driver" file
// (in the system folder). A fresh machine has the four monitors of Windows.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

struct MONITOR_INFO_1W {
    LPWSTR pName;
};
struct MONITOR_INFO_2W {
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDLLName;
};
struct MONITOR_INFO_1A {
    LPSTR pName;
};
struct MONITOR_INFO_2A {
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDLLName;
};
static_assert(sizeof(MONITOR_INFO_1W) == 8);
static_assert(sizeof(MONITOR_INFO_2W) == 24);
static_assert(sizeof(MONITOR_INFO_2A) == 24);

constexpr DWORD ERROR_PRINT_MONITOR_ALREADY_INSTALLED = 3006;

extern "C" {
// Level 2: the name, an environment the spooler knows (null: the running system's) and the
// monitor's file, which must lie in the system folder (ERROR_MOD_NOT_FOUND). A name already
// registered fails with ERROR_PRINT_MONITOR_ALREADY_INSTALLED.
BOOL AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors);
BOOL AddMonitorA(LPSTR pName, DWORD Level, LPBYTE pMonitors);
// Levels 1 and 2, in name order, with the two-call size protocol.
BOOL EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL EnumMonitorsA(LPSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
}

namespace spooler {

inline constexpr const char16_t* kMonitorsKey = u"System\\CurrentControlSet\\Control\\Print\\Monitors";

struct MonitorRegistration {
    std::u16string name;
    std::u16string driver;  // the monitor's file name
};
// The registered monitors; a machine without the key gets the four of Windows first.
std::vector<MonitorRegistration> registered_monitors();

}  // namespace spooler
