// Version tests with cached answers under the version lock, and the optional component probe.
#include "driver_core/base/runtime_version.h"

#include "driver_core/base/runtime_locks.h"
#include "platform/win32/system_info.h"

namespace {

// Answers Windows version questions in two ways: GetVersionExW's numbers reduced to a code, and an
// at-least test through VerifyVersionInfoW. The three named tests go through cached(), which asks
// once for its slot and keeps the answer until rt_ResetVersionCache clears it. The slots are
// shared between threads under the version lock, which must be created beforehand because
// EnterLock does nothing for a missing lock.
struct CachedAnswer {
    bool computed = false;
    int answer = 0;
};
CachedAnswer g_xp, g_vista, g_win8;

int cached(CachedAnswer& cache, DWORD major, DWORD minor)
{
    const int lock = rt_LockFor(RT_LOCK_VERSION);
    EnterLock(lock);
    // A separate flag is needed because 0 is itself a valid answer and could not mark an empty
    // slot.
    if (!cache.computed) {
        cache.answer = IsVersionAtLeast(major, minor);
        cache.computed = true;
    }
    const int answer = cache.answer;
    LeaveLock(lock);
    return answer;
}

}  // namespace

int GetPlatformVersionCode(WORD* code)
{
    if (code == nullptr)
        return -1;
    OSVERSIONINFOW info{};
    // GetVersionExW fails unless the structure's size is filled in first.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        return -1;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (info.dwMajorVersion < 4)
            *code = 0x100;
        else if (info.dwMajorVersion == 4 && info.dwMinorVersion == 0)
            *code = 0x101;
        else
            *code = 0x102;
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        *code = info.dwMajorVersion < 4 ? 0x200 : info.dwMajorVersion == 4 ? 0x201 : 0x202;
    } else {
        *code = 0;
    }
    return 1;
}

int IsWin98OrNT5Plus(WORD* word)
{
    WORD code = 0;
    if (GetPlatformVersionCode(&code) != 1)
        return -1;
    // The high byte is the system family and the low byte the step within it: NT 4 gives 0x201, so
    // 2 and 1, and is refused, while 0x202 passes.
    const int high = code >> 8;
    if ((high == 1 || high == 2) && (code & 0xFF) < 2)
        return 0;
    if (word != nullptr)
        *word = 512;
    return 1;
}

int IsVersionAtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.dwMajorVersion = major;
    want.dwMinorVersion = minor;
    // With both conditions set, the system compares the minor number only when the major numbers
    // are equal, so version 10.0 satisfies 6.2 although its minor number is lower.
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask) ? 1 : 0;
}

int IsXPOrLater()
{
    return cached(g_xp, 5, 1);
}

int IsVistaOrLater()
{
    return cached(g_vista, 6, 0);
}

int IsWin8OrLater()
{
    return cached(g_win8, 6, 2);
}

void rt_ResetVersionCache()
{
    const int lock = rt_LockFor(RT_LOCK_VERSION);
    EnterLock(lock);
    g_xp = g_vista = g_win8 = CachedAnswer{};
    LeaveLock(lock);
}

int IsIEProtectedMode()
{
    return 0;
}

