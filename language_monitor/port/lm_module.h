// The language monitor's module state: its heap, the global lock, the port list and the
// Windows version it runs on.
#pragma once

#include "language_monitor/port/lm_port_context.h"
#include "platform/spooler/monitor.h"

struct LmModule {
    HANDLE heap;
    CRITICAL_SECTION globalLock;
    LmPortContext* ports;
    DWORD versionMajor;
    DWORD versionMinor;
    DWORD queuedJobMask;
    LONG socketsStarted;
    PMONITORINIT monitorInit;  // the spooler's registry callbacks, from InitializePrintMonitor2
};

LmModule& LmModuleState();

// Process attach and detach: the heap and the global lock.
BOOL LmModuleAttach();
void LmModuleDetach();

bool LmWindowsAtLeast(DWORD major, DWORD minor);
// Sets the queued-job mask for the recorded version.
void LmSetQueuedJobMask();

// Zeroed memory of the module heap; NULL with ERROR_NOT_ENOUGH_MEMORY.
void* LmAlloc(SIZE_T bytes);
void* LmReAlloc(void* block, SIZE_T bytes);
void LmFree(void* block);
