// The module entry: process attach and detach, InitializePrintMonitor2 and its table.
#include "language_monitor/lm_entry.h"

#include "language_monitor/lm_module.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/system_info.h"

#define LM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// In the order of the structure; the entries the monitor does not offer stay empty.
MONITOR2 monitor_table()
{
    MONITOR2 table{};
    table.cbSize = sizeof(MONITOR2);
    table.pfnOpenPortEx = LmOpenPortEx;
    table.pfnStartDocPort = LmStartDocPort;
    table.pfnWritePort = LmWritePort;
    table.pfnReadPort = LmReadPort;
    table.pfnEndDocPort = LmEndDocPort;
    table.pfnClosePort = LmClosePort;
    table.pfnGetPrinterDataFromPort = LmGetPrinterDataFromPort;
    table.pfnShutdown = LmShutdown;
    return table;
}

// The monitor block: its address is the monitor handle.
struct LmMonitorBlock {
    PMONITORINIT init;
};

}  // namespace

LM_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) return LmModuleAttach();
    if (reason == DLL_PROCESS_DETACH) LmModuleDetach();
    return TRUE;
}

LM_EXPORT LPMONITOR2 InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor)
{
    static MONITOR2 table = monitor_table();
    if (pMonitorInit == nullptr || phMonitor == nullptr || pMonitorInit->hSpooler == nullptr ||
        pMonitorInit->hckRegistryRoot == nullptr || pMonitorInit->pMonitorReg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!LmModuleAttach()) return nullptr;
    auto* block = static_cast<LmMonitorBlock*>(LmAlloc(sizeof(LmMonitorBlock)));
    if (block == nullptr) return nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExW(&version)) {
        LmModuleState().versionMajor = version.dwMajorVersion;
        LmModuleState().versionMinor = version.dwMinorVersion;
    }
    LmSetQueuedJobMask();
    block->init = pMonitorInit;
    LmModuleState().monitorInit = pMonitorInit;
    *phMonitor = block;
    return &table;
}

void LmShutdown(HANDLE hMonitor)
{
    LmModuleState().monitorInit = nullptr;
    LmFree(hMonitor);
}
