// Driver environments of the spooler: the one the running system uses, their driver folders
// under the system folder and the driver versions each accepts, and the registry key of an
// installed driver.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/types.h"

extern "C" {
// Level 1: "<system>\Spool\Drivers\<folder>" of the environment (null or empty: the running
// system's), in bytes with the two-call size protocol; an unknown environment fails with
// ERROR_INVALID_ENVIRONMENT. The folder is made when missing, as the spooler always has it.
BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded);
BOOL GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded);
}

namespace spooler {

inline constexpr const char16_t* kEnvironmentX64 = u"Windows x64";
inline constexpr const char16_t* kEnvironmentNtX86 = u"Windows NT x86";
inline constexpr const char16_t* kEnvironmentWin40 = u"Windows 4.0";

struct DriverEnvironment {
    const char16_t* name;
    const char16_t* folder;      // below "<system>\Spool\Drivers"
    DWORD versions[2];           // the driver versions it accepts (a second 0 ends the list)
    const char16_t* drivers_key; // below the environment's key
};

// The environment of the running system: "Windows 4.0" on the 9x platform, "Windows x64" on a
// 64-bit NT of 5.2 or later, "Windows NT x86" otherwise.
const DriverEnvironment& current_environment();
// The environment of that name (case-blind); null or empty names the running system's.
const DriverEnvironment* find_environment(const char16_t* name);
bool environment_accepts(const DriverEnvironment& environment, DWORD version);

// "<system>\Spool\Drivers\<folder>", and the colour folder "<system>\Spool\Drivers\Color".
std::u16string driver_directory(const DriverEnvironment& environment);
std::u16string colour_directory();
// The version subfolder of a driver version: "\3", "\2", none for version 0.
std::u16string version_subfolder(DWORD version);
// "System\CurrentControlSet\control\Print\Environments\<env>\Drivers\Version-<n>\<name>"
// ("...\Drivers\<name>" on "Windows 4.0").
std::u16string driver_key(const DriverEnvironment& environment, DWORD version, const std::u16string& name);

}  // namespace spooler
