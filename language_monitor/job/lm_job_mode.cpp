// What a job's life cycle reads at its start: the monitored-mode test, the port mode, the
// spooler thread's printing priority, and the hand-over from the idle poller.
#include <cstring>

#include "language_monitor/job/lm_job.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_manager_binding.h"
#include "language_monitor/status/lm_pollers.h"
#include "language_monitor/status/lm_status.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// Settles what a job needs before it takes the port. The monitored-mode test weighs the port's
// direction, the model, the reported options and the device's answer. The port mode comes from the
// machine's registry, while the thread priority is read through the spooler's own registry
// callbacks; a setting that cannot be read leaves the earlier state or a default. The poller
// functions work on the port record's poller fields and job flags, which the poller thread is
// steered by.
constexpr DWORD kPollerEndWaitMs = 4000;
constexpr DWORD kOptionEntrySize = 8;
constexpr DWORD kDuplexOptionType = 1;

// The value is a 4-byte count followed by entries of 8 bytes, a type and then its value. For i = 1
// the type is read at offset 12 and the value at offset 16.
bool duplex_reported(LmPortContext* port)
{
    const BYTE* data = LmStatusValue(port, "PrinterOptConfig");
    if (data == nullptr) return false;
    DWORD count = 0;
    std::memcpy(&count, data, 4);
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = 0;
        DWORD value = 0;
        std::memcpy(&type, data + 4 + i * kOptionEntrySize, 4);
        std::memcpy(&value, data + 8 + i * kOptionEntrySize, 4);
        if (type == kDuplexOptionType && value == 1) return true;
    }
    return false;
}

}  // namespace

bool LmMonitoredJob(LmPortContext* port)
{
    // These two conditions come first because nothing later can make up for them: even an open
    // binding does not make a job monitored on a one-way port or with another model.
    if (!LmIsBidirectional(port) || port->status.supportedModel != 1) return false;
    const bool tcp = LmIsStandardTcpPort(port);
    if (!duplex_reported(port) && (!tcp || port->job.deviceAnsweredAtStart != 0)) return true;
    return LmHasOpenBinding(port);
}

void LmReadPortMode(LmPortContext* port)
{
    // Zero stands for every failure alike: no key, no value, another type than REG_DWORD, or data
    // longer than four bytes. If the port holds mode 3 from before, each of them leaves 3.
    DWORD mode = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        DWORD size = sizeof mode;
        DWORD type = 0;
        if (RegQueryValueExW(key, u"MyPortMode", nullptr, &type, reinterpret_cast<LPBYTE>(&mode), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            mode = 0;
        RegCloseKey(key);
    }
    if (mode != 0)
        port->myPortMode = static_cast<LONG>(mode);
    else if (port->myPortMode == 0)
        port->myPortMode = LM_PORT_MODE_DEFAULT;
}

void LmApplyPrintingPriority(LmPortContext* port)
{
    const PMONITORINIT init = LmModuleState().monitorInit;
    if (init == nullptr || init->pMonitorReg == nullptr) return;
    const MONITORREG& reg = *init->pMonitorReg;
    if (reg.fnRegOpenKey == nullptr || reg.fnRegQueryValue == nullptr || reg.fnRegCloseKey == nullptr) return;
    HANDLE key = nullptr;
    if (reg.fnRegOpenKey(init->hckRegistryRoot, u"", KEY_READ, &key, init->hSpooler) != ERROR_SUCCESS) return;
    DWORD priority = 0;
    DWORD size = sizeof priority;
    DWORD type = 0;
    const LONG read = reg.fnRegQueryValue(key, u"PrintingPriority", &type, reinterpret_cast<LPBYTE>(&priority), &size,
                                          init->hSpooler);
    reg.fnRegCloseKey(key, init->hSpooler);
    if (read != ERROR_SUCCESS || type != REG_DWORD) return;
    HANDLE thread = GetCurrentThread();
    // Read before the change, because afterwards the old priority can no longer be asked for. The
    // port's fields are filled only once the change has succeeded.
    const int before = GetThreadPriority(thread);
    if (before == THREAD_PRIORITY_ERROR_RETURN) return;
    if (!SetThreadPriority(thread, static_cast<int>(static_cast<LONG>(priority)))) return;
    // Kept so that the end of the job gives the spooler's thread its own priority back.
    port->job.spoolerThread = thread;
    port->job.spoolerThreadPriority = before;
}

void LmRestorePrintingPriority(LmPortContext* port)
{
    // No thread is kept when no priority was changed, so an unmatched or repeated call does
    // nothing.
    if (port->job.spoolerThread == nullptr) return;
    SetThreadPriority(port->job.spoolerThread, static_cast<int>(port->job.spoolerThreadPriority));
    port->job.spoolerThread = nullptr;
    port->job.spoolerThreadPriority = 0;
}

void LmStopIdlePoller(LmPortContext* port)
{
    if (port->poller.pollerThread == nullptr || port->poller.trackJob) return;
    port->jobFlags &= ~LM_JOB_POLLING_WANTED;
    if (port->poller.pollerStopEvent != nullptr) SetEvent(port->poller.pollerStopEvent);
    // The wait is bounded: after 4 seconds the job goes on even if the poller has not signalled
    // its end.
    if (port->poller.pollerEndedEvent != nullptr) WaitForSingleObject(port->poller.pollerEndedEvent, kPollerEndWaitMs);
}

namespace {
LmPollerStart g_pollerStart = StartJobPoller;
}

void LmSetJobPollerStart(LmPollerStart start) { g_pollerStart = start != nullptr ? start : StartJobPoller; }

void LmStartJobPoller(LmPortContext* port)
{
    if ((port->jobFlags & LM_JOB_POLLER_RUNS) == 0) g_pollerStart(port);
}

LmPrinterBinding* LmBindJobPrinter(LmPortContext* port)
{
    LmPrinterBinding* binding = FindBindingByPrinterName(port->printerName, port);
    if (binding == nullptr) binding = AddPrinterBinding(port->printerName, port, TRUE);
    if (binding != nullptr) port->printers.currentBinding = binding;
    return port->printers.currentBinding;
}
