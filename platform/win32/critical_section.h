// Critical sections: reentrant process-local locks with the Windows record size.
#pragma once

#include "platform/win32/types.h"

// The layout of the Windows record; the lock itself lives behind `DebugInfo`.
struct CRITICAL_SECTION {
    void* DebugInfo;
    LONG LockCount;
    LONG RecursionCount;
    HANDLE OwningThread;
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
static_assert(sizeof(CRITICAL_SECTION) == 40);

extern "C" {
void InitializeCriticalSection(LPCRITICAL_SECTION section);
// FALSE when the lock cannot be made (memory), with the reason in the last error.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count);
BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spin_count, DWORD flags);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
}

namespace win32 {

// For tests of creation failures: the next `count` initialisations fail as if memory ran out.
void fail_next_critical_sections(int count);

}  // namespace win32
