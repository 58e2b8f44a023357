// The numbered locks: critical sections with a created flag each.
#include "driver_core/base/runtime_locks.h"

#include <atomic>

#include "platform/win32/critical_section.h"

namespace {

// Keeps a fixed array of critical sections addressed by number, with the module kind deciding how
// many are in use and which number a role has. rt_CreateLocks sets the kind before creating
// anything, and the kind must then stay put, because range checks, role lookup and deletion all
// read it again.
constexpr int kMaxLocks = 8;
constexpr DWORD kSpinCount = 4000;

struct NumberedLock {
    CRITICAL_SECTION section;
    bool created;
};

NumberedLock g_locks[kMaxLocks];
std::atomic<int> g_kind{RT_MODULE_USER_INTERFACE};

bool in_range(int number)
{
    return number >= 0 && number < rt_LockCount();
}

}  // namespace

void rt_SetModuleKind(RuntimeModuleKind kind)
{
    g_kind.store(kind);
}

RuntimeModuleKind rt_GetModuleKind()
{
    return static_cast<RuntimeModuleKind>(g_kind.load());
}

int rt_LockCount()
{
    return rt_GetModuleKind() == RT_MODULE_RENDERING ? 8 : 7;
}

int rt_LockFor(RuntimeLockRole role)
{
    // Indexed by RuntimeLockRole, so the order must follow that enum. RT_LOCK_LOCALE is 6 or 7 by
    // module; -1 fails in_range, which makes entering it do nothing.
    static const int kUserInterface[] = {0, 1, 2, 3, -1, 4, 5, 6};
    static const int kRendering[] = {0, 1, 2, 3, 4, 5, 6, 7};
    return (rt_GetModuleKind() == RT_MODULE_RENDERING ? kRendering : kUserInterface)[role];
}

int InitLock(int number)
{
    if (!in_range(number))
        return 0;
    NumberedLock& lock = g_locks[number];
    if (lock.created)
        return 1;
    if (!InitializeCriticalSectionAndSpinCount(&lock.section, kSpinCount))
        return 0;
    lock.created = true;
    return 1;
}

void EnterLock(int number)
{
    if (in_range(number) && g_locks[number].created)
        EnterCriticalSection(&g_locks[number].section);
}

void LeaveLock(int number)
{
    if (in_range(number) && g_locks[number].created)
        LeaveCriticalSection(&g_locks[number].section);
}

void DeleteLock(int number)
{
    if (!in_range(number) || !g_locks[number].created)
        return;
    DeleteCriticalSection(&g_locks[number].section);
    // Cleared so that InitLock can create the lock again.
    g_locks[number].created = false;
}

int IsLockCreated(int number)
{
    return in_range(number) && g_locks[number].created ? 1 : 0;
}

int rt_CreateLocks(RuntimeModuleKind kind)
{
    rt_SetModuleKind(kind);
    for (int i = 0; i < rt_LockCount(); ++i)
        if (!InitLock(i)) {
            // Lock i was not made, so only those below it are deleted.
            for (int k = 0; k < i; ++k)
                DeleteLock(k);
            return 0;
        }
    return 1;
}

void rt_DeleteLocks()
{
    for (int i = 0; i < rt_LockCount(); ++i)
        DeleteLock(i);
}
