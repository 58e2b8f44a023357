// The module entry: process attach and detach, InitializePrintMonitor2 and its table.
#include "language_monitor/lm_entry.h"

#include "language_monitor/port/lm_module.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/system_info.h"

#define LM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The table the spooler calls the monitor through, in the order of the structure; the entries
// the monitor does not offer stay empty. Every entry but the shutdown gets the port record that
// LmOpenPortEx made as its port handle.
MONITOR2 monitor_table()
{
    MONITOR2 table{};
    table.cbSize = sizeof(MONITOR2);
    // Called by the spooler when a printer on this monitor opens its port, before any job or
    // request reaches it, with the table of the port monitor below. Opens the port below and
    // leaves a port record in the module's port list: the port kind classified, the status
    // values reset and published, the port status pushed. A name already open is refused.
    table.pfnOpenPortEx = LmOpenPortEx;
    // Called by the spooler's port thread at the start of each job, before its first write.
    // Opens the job's document on the port below and reads the port mode; on a bidirectional
    // port it polls the device and decides whether the job is monitored: then the job's binding,
    // record and job-control id exist, the PJL header is pending and the job poller runs. Leaves
    // the job active and the channel busy until LmEndDocPort; a busy port is refused.
    table.pfnStartDocPort = LmStartDocPort;
    // Called by the spooler with each buffer of the job between LmStartDocPort and
    // LmEndDocPort. A job that is not monitored passes to the port below. A monitored job's
    // first buffer tells its language and id, the header goes first once the device is ready,
    // and while the device is in error the buffer is answered TRUE with nothing written, so
    // that the spooler hands it again. `pcbWritten` counts the bytes the device took.
    table.pfnWritePort = LmWritePort;
    // Called by the spooler to read the device's back channel, under the port lock; the status
    // document opened below for the read is closed again.
    table.pfnReadPort = LmReadPort;
    // Called by the spooler after the job's last write, also for a deleted job. A monitored
    // job gets its trailer; the device is given time to take the rest, the job's end is
    // published and the spooler told that its last page left. Leaves the port between jobs:
    // the job inactive, the channel free, the document below closed, paced mode off. The job's
    // records stay until the printer reports the job finished.
    table.pfnEndDocPort = LmEndDocPort;
    // Called by the spooler when the port is closed (the printer deleted, the spooler
    // stopping), after the last job ended. Finishes the job records still open, stops the
    // poller and every watcher, closes the port below and frees the port record: the handle is
    // gone afterwards. A handle not in the port list is answered TRUE and left alone.
    table.pfnClosePort = LmClosePort;
    // Called by the spooler for GetPrinterData of bidirectional clients (the status window,
    // the setting utility, the driver) and for the port monitor's control ids, at any time
    // between LmOpenPortEx and LmClosePort. Control id 0 is a value-name request answered in
    // the output buffer; other ids (cancel, reset, the device id) go to the port below under
    // the port lock.
    table.pfnGetPrinterDataFromPort = LmGetPrinterDataFromPort;
    // Called by the spooler once when it unloads the monitor, after every port was closed.
    // Forgets the spooler's registry callbacks and frees the monitor block; the module heap
    // stays until the process detaches.
    table.pfnShutdown = LmShutdown;
    return table;
}

// The monitor block: its address is the monitor handle.
struct LmMonitorBlock {
    PMONITORINIT init;
};

}  // namespace

// Called by the loader at process attach and detach: the module heap and the global lock exist
// from attach to detach.
LM_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) return LmModuleAttach();
    if (reason == DLL_PROCESS_DETACH) LmModuleDetach();
    return TRUE;
}

// Called by the spooler once when it loads the monitor, before any port is opened. Records the
// Windows version and the spooler's registry callbacks, and gives the monitor block as the
// monitor handle and the table above.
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
