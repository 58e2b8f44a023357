// COsVersion: the Windows version, probed once, and its platform predicates.
#pragma once

#include "platform/win32/system_info.h"

// Keeps the system's version record from construction on and answers questions about it without
// calling the system again. The single-version tests go through two helpers that match platform,
// major and minor exactly, while the two OrLater tests compare ranges on the NT platform. After a
// failed probe the record is all zeros, and each predicate is false.
class COsVersion {
public:
    COsVersion();
    virtual ~COsVersion() = default;

    DWORD Major() const { return info_.dwMajorVersion; }
    DWORD Minor() const { return info_.dwMinorVersion; }
    DWORD Build() const { return info_.dwBuildNumber; }
    DWORD Platform() const { return info_.dwPlatformId; }
    LPCWSTR ServicePack() const { return info_.szCSDVersion; }

    // Each true only on its own platform.
    bool IsWin95() const { return is_9x(4, 0); }
    bool IsWin98() const { return is_9x(4, 10); }
    bool IsWinMe() const { return is_9x(4, 90); }
    bool IsNT351() const { return is_nt(3, 51); }
    bool IsNT4() const { return is_nt(4, 0); }
    bool IsWin2000() const { return is_nt(5, 0); }
    bool IsWinXP() const { return is_nt(5, 1); }
    bool IsWin2003() const { return is_nt(5, 2); }
    bool IsWin2000OrLater() const { return Platform() == VER_PLATFORM_WIN32_NT && Major() > 4; }
    bool IsXPOrLater() const
    {
        // Within major 5 the minor must be nonzero: 5.0 fails, while 5.1, 5.2 and 6.0 pass.
        return Platform() == VER_PLATFORM_WIN32_NT && (Major() > 5 || (Major() == 5 && Minor() != 0));
    }

private:
    bool is_9x(DWORD major, DWORD minor) const
    {
        return Platform() == VER_PLATFORM_WIN32_WINDOWS && Major() == major && Minor() == minor;
    }
    bool is_nt(DWORD major, DWORD minor) const
    {
        return Platform() == VER_PLATFORM_WIN32_NT && Major() == major && Minor() == minor;
    }
    OSVERSIONINFOW info_{};
};
