// Module state, created at process attach and gone at detach.
#include "language_monitor/port/lm_module.h"

#include "platform/win32/heap.h"
#include "platform/win32/last_error.h"

// Holds the one module state and the private heap behind LmAlloc, LmReAlloc and LmFree.
// LmModuleAttach must run before any of them, and a heap that is not null marks the module as
// attached. The Windows version kept here steers LmWindowsAtLeast and, through it, the queued-job
// mask.
constexpr DWORD JOB_STATUS_MASK_QUEUED = 0x195;
constexpr DWORD JOB_STATUS_MASK_QUEUED_51 = 0x1195;

LmModule& LmModuleState()
{
    static LmModule module{};
    return module;
}

BOOL LmModuleAttach()
{
    LmModule& module = LmModuleState();
    // A repeated attach must not make a second heap or initialise the lock again.
    if (module.heap != nullptr) return TRUE;
    module.heap = HeapCreate(0, 0x8000, 0);
    if (module.heap == nullptr) return FALSE;
    InitializeCriticalSection(&module.globalLock);
    module.ports = nullptr;
    // Until the monitor is initialised it assumes the newest version it knows.
    module.versionMajor = 10;
    module.versionMinor = 0;
    module.queuedJobMask = JOB_STATUS_MASK_QUEUED_51;
    return TRUE;
}

void LmModuleDetach()
{
    LmModule& module = LmModuleState();
    if (module.heap == nullptr) return;
    DeleteCriticalSection(&module.globalLock);
    // Frees every block of the heap at once, so no pointer from LmAlloc may be used afterwards.
    HeapDestroy(module.heap);
    module = LmModule{};
}

bool LmWindowsAtLeast(DWORD major, DWORD minor)
{
    const LmModule& module = LmModuleState();
    // The minor number counts only when the major ones are equal: 10.0 is at least 6.1, but 6.0 is
    // not.
    return module.versionMajor > major || (module.versionMajor == major && module.versionMinor >= minor);
}

void* LmAlloc(SIZE_T bytes) { return HeapAlloc(LmModuleState().heap, HEAP_ZERO_MEMORY, bytes); }

void* LmReAlloc(void* block, SIZE_T bytes)
{
    if (block == nullptr) return LmAlloc(bytes);
    // On failure the old block stays valid, so callers must keep its pointer until they have
    // checked the result.
    return HeapReAlloc(LmModuleState().heap, HEAP_ZERO_MEMORY, block, bytes);
}

void LmFree(void* block)
{
    if (block != nullptr) HeapFree(LmModuleState().heap, 0, block);
}

// The queued-job mask follows the version recorded at initialisation.
void LmSetQueuedJobMask()
{
    LmModule& module = LmModuleState();
    module.queuedJobMask = LmWindowsAtLeast(5, 1) ? JOB_STATUS_MASK_QUEUED_51 : JOB_STATUS_MASK_QUEUED;
}
