// The running Windows as the installer classifies it: OsCode from the version calls and the
// WOW64 test, PlatformClass from the OsCode, and the driver environment and setup-ini key
// suffix of each class.
#pragma once

#include "platform/win32/types.h"

constexpr LONG OS_CODE_UNKNOWN = 0;

constexpr LONG PLATFORM_CLASS_WIN40 = 0;        // "Windows 4.0"
constexpr LONG PLATFORM_CLASS_NT_X86_V2 = 2;    // "Windows NT x86", driver version 2
constexpr LONG PLATFORM_CLASS_NT_X86 = 3;       // "Windows NT x86", driver version 3
constexpr LONG PLATFORM_CLASS_X64 = 6;          // "Windows x64", driver version 3
constexpr LONG PLATFORM_CLASS_UNSUPPORTED = 128;

// What the version calls and the WOW64 test told of the running system.
struct SystemVersion {
    bool known = false;  // false: both version calls failed
    DWORD platform = 0;
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    BYTE product_type = 0;  // 1 a workstation, any other value a server
    WORD suite_mask = 0;
    bool wow64 = false;
};

// The driver environment a platform class installs for.
struct PlatformEnvironment {
    LONG platform_class;
    const char* environment;  // empty for the unsupported class
    DWORD driver_version;
    const char* key_suffix;   // appended to setup-ini keys; empty: none
};

// Asks GetVersionExA for the extended record, else the basic one, and IsWow64Process, looked
// up in "kernel32" (missing or failing: not WOW64).
SystemVersion inst_ReadSystemVersion();
LONG inst_OsCodeOf(const SystemVersion& system);
LONG inst_PlatformClassOf(LONG os_code);
// The environment of a class; the unsupported class's for any class not listed.
const PlatformEnvironment& inst_PlatformEnvironment(LONG platform_class);
