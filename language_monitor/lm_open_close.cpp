// Opening and closing a port: the port record, the port below, and the end of every thread
// of the port before anything is freed.
#include <cstring>

#include "language_monitor/lm_entry.h"
#include "language_monitor/port/lm_classify.h"
#include "language_monitor/port/lm_close_event.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_tcp_client.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_option_cache.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "language_monitor/status/lm_status.h"
#include "platform/net/winsock.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

namespace {

// Creates, links and tears down the record behind each port handle. Opening checks the name,
// builds and links the record and opens the port below, all under the module's global lock, and
// undoes these steps if the port below refuses. Closing marks the port, finishes its job records,
// joins the poller and closes the port below before the record is unlinked and freed. Winsock is
// started with the first port in the list and ended when the list becomes empty.
constexpr DWORD kCloseEventWaitMs = 1000;
constexpr DWORD kCloseSettleMs = 300;

// Does no locking of its own, so the caller holds the global lock. Case is ignored: "USB001" and
// "usb001" count as the same port.
bool port_name_taken(LPCWSTR name)
{
    for (LmPortContext* at = LmModuleState().ports; at != nullptr; at = at->next)
        if (lstrcmpiW(at->portName, name) == 0) return true;
    return false;
}

// Following the address of each link means an empty list needs no separate case.
void link_port(LmPortContext* port)
{
    LmPortContext** tail = &LmModuleState().ports;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = port;
}

// Rewrites the link that points at the port, so the head and a later entry are removed alike. A
// port that is not listed changes nothing.
void unlink_port(LmPortContext* port)
{
    for (LmPortContext** at = &LmModuleState().ports; *at != nullptr; at = &(*at)->next) {
        if (*at == port) {
            *at = port->next;
            return;
        }
    }
}

// Compares addresses only and does not read through the given pointer, so it can be asked about a
// handle whose record is already freed.
bool port_listed(LmPortContext* port)
{
    for (LmPortContext* at = LmModuleState().ports; at != nullptr; at = at->next)
        if (at == port) return true;
    return false;
}

void close_handle(HANDLE& handle)
{
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
}

// A lock that cannot be initialized is freed again, so a caller has only null to test for.
CRITICAL_SECTION* create_lock()
{
    auto* lock = static_cast<CRITICAL_SECTION*>(LmAlloc(sizeof(CRITICAL_SECTION)));
    if (lock != nullptr && !InitializeCriticalSectionAndSpinCount(lock, 0)) {
        LmFree(lock);
        lock = nullptr;
    }
    return lock;
}

void delete_lock(CRITICAL_SECTION*& lock)
{
    if (lock == nullptr) return;
    DeleteCriticalSection(lock);
    LmFree(lock);
    lock = nullptr;
}

// Also the failure path of create_port, so it has to cope with a half-built record: close_handle
// and delete_lock skip what was not created. The port name needs no free of its own because it
// lies in the same block as the record.
void destroy_port(LmPortContext* port)
{
    while (port->printers.bindings != nullptr) RemovePrinterBinding(port->printers.bindings, port);
    LmFreeJobRecords(port);
    LmFreeJobInfoQueue(port);
    LmFreeReplyParser(port);
    LmFreeStatusTable(port);
    LmFreeInstalledOptions(port);
    LmFree(port->printerName);
    LmFree(port->job.docInfo);
    LmDropPending(port);
    LmFree(port->status.replyLeftover);
    close_handle(port->portLock);
    close_handle(port->printers.portStopEvent);
    close_handle(port->poller.pollerStopEvent);
    close_handle(port->poller.pollerEndedEvent);
    close_handle(port->poller.pollerThread);
    delete_lock(port->channel.channelLock);
    delete_lock(port->printers.bindingsLock);
    LmFree(port);
}

LmPortContext* create_port(LPCWSTR portName, LPCWSTR printerName)
{
    // Record and name share one allocation. "USB001" adds (6 + 1) * 2 = 14 bytes, and portName
    // points just behind the record.
    const SIZE_T name_bytes = (static_cast<SIZE_T>(lstrlenW(portName)) + 1) * sizeof(WCHAR);
    auto* port = static_cast<LmPortContext*>(LmAlloc(sizeof(LmPortContext) + name_bytes));
    if (port == nullptr) return nullptr;
    port->portName = reinterpret_cast<LPWSTR>(port + 1);
    std::memcpy(port->portName, portName, name_bytes);
    if (printerName != nullptr && *printerName != 0) port->printerName = LmDuplicateWide(printerName);
    port->jobFlags = LM_JOB_STATUS_CAME_BACK;
    // PollOnce reads this value, like 0, as no short write, so the first cycle polls the device
    // without a quiet period.
    port->channel.shortWriteTick = 0xFFFFFFFF;
    port->status.serviceTagStatus = 1;  // no query has run yet
    port->status.displayLanguageStatus = 1;
    port->portLock = CreateMutexW(nullptr, FALSE, nullptr);
    // Manual-reset events stay signalled for every waiter until they are reset. The poller's stop
    // event is not created here: start_poller makes it when it is first needed.
    port->printers.portStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    port->poller.pollerEndedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    port->channel.channelLock = create_lock();
    port->printers.bindingsLock = create_lock();
    if (port->portLock == nullptr || port->printers.portStopEvent == nullptr ||
        port->poller.pollerEndedEvent == nullptr || port->channel.channelLock == nullptr ||
        port->printers.bindingsLock == nullptr || !LmCreateStatusTable(port)) {
        destroy_port(port);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return port;
}

void start_sockets()
{
    winsock::WSADATA data{};
    // Only a successful start is recorded, which keeps WSACleanup paired with it in end_sockets.
    if (winsock::WSAStartup(MAKEWORD(1, 1), &data) == 0) LmModuleState().socketsStarted = 1;
}

void end_sockets()
{
    if (LmModuleState().socketsStarted == 0) return;
    winsock::WSACleanup();
    LmModuleState().socketsStarted = 0;
}

// The poller ends through its stop event; its thread is joined, never left running.
void stop_poller(LmPortContext* port)
{
    if (port->poller.pollerThread == nullptr) return;
    // The flag is cleared before the event is set, so a poller woken by it already sees that it is
    // no longer wanted. The caller must not hold the channel lock: the poller takes it in its last
    // steps and the endless wait would deadlock.
    port->jobFlags &= ~LM_JOB_POLLING_WANTED;
    if (port->poller.pollerStopEvent != nullptr) SetEvent(port->poller.pollerStopEvent);
    WaitForSingleObject(port->poller.pollerThread, INFINITE);
    close_handle(port->poller.pollerThread);
}

}  // namespace

BOOL LmOpenPortEx(HANDLE, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                  MONITOR2* pMonitor)
{
    if (pPortName == nullptr || pHandle == nullptr || pMonitor == nullptr || pMonitor->pfnOpenPort == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lstrcmpW(pPortName, u"NExx:") == 0) {
        SetLastError(ERROR_INVALID_PRINT_MONITOR);
        return FALSE;
    }
    LmModule& module = LmModuleState();
    // Held from the name check until the record is linked and opened, so two opens of the same
    // name cannot both pass the check.
    EnterCriticalSection(&module.globalLock);
    if (port_name_taken(pPortName)) {
        LeaveCriticalSection(&module.globalLock);
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    LmPortContext* port = create_port(pPortName, pPrinterName);
    if (port == nullptr) {
        LeaveCriticalSection(&module.globalLock);
        return FALSE;
    }
    // Must be read before linking, since the list is not empty afterwards.
    const bool first_port = module.ports == nullptr;
    link_port(port);
    if (!pMonitor->pfnOpenPort(hMonitorPort, pPortName, &port->hPort)) {
        // Saved first because the cleanup calls may overwrite the thread's last error, and the
        // caller should get the reason the port below gave.
        const DWORD error = GetLastError();
        unlink_port(port);
        destroy_port(port);
        LeaveCriticalSection(&module.globalLock);
        SetLastError(error);
        return FALSE;
    }
    *pHandle = port;
    if (first_port) start_sockets();
    // The whole table is copied because LmClosePort needs pfnClosePort long after this call has
    // returned.
    std::memcpy(&port->portMonitor, pMonitor, sizeof(MONITOR2));
    port->portKind = ClassifyPort(pPortName);
    const bool bidirectional = LmIsBidirectional(port);
    ClearJobStatus(port);
    ResetErrorValues(port, false);
    ResetDeviceValues(port, false);
    UpdatePrinterExtStatus(port);
    LmSetPrinterStatus(port, 0, bidirectional ? 0x800 : 0x400, 0);
    LmPublishStatus(port);
    PushPortStatusAll(port);
    LeaveCriticalSection(&module.globalLock);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL LmClosePort(HANDLE hPort)
{
    if (hPort == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    LmModule& module = LmModuleState();
    EnterCriticalSection(&module.globalLock);
    const bool listed = port_listed(port);
    LeaveCriticalSection(&module.globalLock);
    // A handle no longer in the list counts as closed, so a repeated close succeeds without
    // touching the record.
    if (!listed) return TRUE;

    // Set before the poller is stopped: from here on it skips the port lock on its way out, and
    // EndPolling sends no USTATUSOFF text.
    port->jobFlags |= LM_JOB_PORT_CLOSING;
    if (port->records.jobRecordsHead != nullptr) {
        if (LmSignalCloseEvent(port)) Sleep(kCloseEventWaitMs);
        FinishJobRecords(port, true);
    }
    // The poller is joined before the port below is closed, because a running cycle may still open
    // documents on it or read from it.
    stop_poller(port);
    SetEvent(port->printers.portStopEvent);
    EnterCriticalSection(port->channel.channelLock);
    port->portMonitor.pfnClosePort(port->hPort);
    LeaveCriticalSection(port->channel.channelLock);
    LmChangePrinterExtStatus(port, 0, 0x7);
    if (port->printers.bindings != nullptr) {
        LmPublishStatus(port);
        PushPortStatusAll(port);
    }
    // The port's SNMP client (and the plug-in reference it holds) ends with the port, and so
    // does the connection of a USTATUS exchange left open.
    LmReleasePortSnmpClient(port);
    TcpClose(port->network.tcpConnection);
    port->network.tcpConnection = nullptr;
    // The pause comes before the global lock is taken, so it does not hold up opens and closes of
    // other ports.
    Sleep(kCloseSettleMs);
    EnterCriticalSection(&module.globalLock);
    unlink_port(port);
    destroy_port(port);
    // Tested under the same lock as the unlinking, so a new first port cannot start Winsock
    // between the test and the cleanup.
    if (module.ports == nullptr) end_sockets();
    LeaveCriticalSection(&module.globalLock);
    return TRUE;
}
