// Critical sections over a recursive mutex kept outside the record.
#include "platform/win32/critical_section.h"

#include <atomic>
#include <mutex>
#include <new>

#include "platform/win32/last_error.h"

namespace {

// Gives Windows critical sections on top of std::recursive_mutex. Initialising allocates a mutex
// and keeps its pointer in DebugInfo; entering, leaving and deleting go through that pointer, so a
// section must be initialised before any of them. Enter and leave change the owner and depth
// fields only while the mutex is held. A process-wide counter lets tests make coming
// initialisations fail.
std::atomic<int> g_failures_to_inject{0};

std::recursive_mutex* lock_of(LPCRITICAL_SECTION section)
{
    return static_cast<std::recursive_mutex*>(section->DebugInfo);
}

HANDLE this_thread_tag()
{
    // A per-thread address serves as the owner tag; it is never dereferenced.
    thread_local char tag;
    return &tag;
}

// Uses up one injected failure, if any is left. A failed exchange reloads `left`, so the loop
// tests the fresh value and the count cannot drop below zero: with 2 set, two calls answer true
// and the third false.
bool take_injected_failure()
{
    int left = g_failures_to_inject.load();
    while (left > 0)
        if (g_failures_to_inject.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

}  // namespace

extern "C" BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spin_count, DWORD flags)
{
    if (section == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // nothrow turns a lack of memory into a null pointer, so injected and real failures share the
    // path below.
    auto* lock = take_injected_failure() ? nullptr : new (std::nothrow) std::recursive_mutex;
    if (lock == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    section->DebugInfo = lock;
    section->LockCount = -1;
    section->RecursionCount = 0;
    section->OwningThread = nullptr;
    section->LockSemaphore = nullptr;
    section->SpinCount = spin_count;
    return TRUE;
}

extern "C" BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count)
{
    return InitializeCriticalSectionEx(section, spin_count, 0);
}

extern "C" void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    InitializeCriticalSectionEx(section, 0, 0);
}

extern "C" void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    lock_of(section)->lock();
    section->OwningThread = this_thread_tag();
    ++section->RecursionCount;
}

extern "C" BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (!lock_of(section)->try_lock())
        return FALSE;
    section->OwningThread = this_thread_tag();
    ++section->RecursionCount;
    return TRUE;
}

extern "C" void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    // The fields are updated before the unlock, while this thread still owns them; afterwards
    // another thread may be writing them.
    if (--section->RecursionCount == 0)
        section->OwningThread = nullptr;
    lock_of(section)->unlock();
}

extern "C" void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    if (section == nullptr)
        return;
    delete lock_of(section);
    section->DebugInfo = nullptr;
}

namespace win32 {

void fail_next_critical_sections(int count)
{
    g_failures_to_inject.store(count < 0 ? 0 : count);
}

}  // namespace win32
