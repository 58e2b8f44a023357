// The watcher thread of a bound printer: manager notifications and the named events that
// tell of a deleted printer, a restarted manager or changed spooler jobs.
#include <cstdio>
#include <string>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_lock.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_manager_binding.h"
#include "language_monitor/status/lm_pollers.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

namespace {

// The order must match the Notified enum, because the manager gets these names and the event array
// side by side.
const char kNotifiedNames[] = "Port;PrinterName;TerminateManager;PrinterExtStatus";
// The values index Watch::notified. kNotifiedCount is 4, the number of names and events given to
// the manager.
enum Notified { kPort, kPrinterName, kTerminate, kExtStatus, kNotifiedCount };
// A size in bytes: 520 bytes hold 260 WCHARs, the terminator included.
constexpr DWORD kPrinterNameBytes = 520;

// Lives on the watcher's stack and owns its event handles, while binding and port are borrowed. It
// starts zeroed, so close_watch can run after a setup that stopped halfway.
struct Watch {
    LmPrinterBinding* binding;
    LmPortContext* port;
    HANDLE notified[kNotifiedCount];
    // Has a meaning only while registered is true.
    DWORD cookie;
    bool registered;
    HANDLE deleted;      // "TKMNPWD:DEL_PRN:<printer>"
    HANDLE restarted;    // "Global\TKMNSDB:START_STATUS"
    HANDLE jobsChanged;  // "Global\PWDJOBEVENT:<printer>"
};

std::u16string named(const char16_t* prefix, LPCWSTR printer) { return std::u16string(prefix) + printer; }

// Opening first asks for just the rights needed to wait and signal, whereas CreateEventW asks for
// full access to an event that exists. The result is null when both calls fail.
HANDLE open_or_create(const std::u16string& name)
{
    HANDLE event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, name.c_str());
    return event != nullptr ? event : CreateEventW(nullptr, FALSE, FALSE, name.c_str());
}

// Takes the handle by reference and nulls it, so closing twice does no harm.
void close_event(HANDLE& event)
{
    if (event != nullptr) CloseHandle(event);
    event = nullptr;
}

// The poller is only told to stop: waiting here could wait on a poller that joins this watcher.
void stop_job_poller(LmPortContext* port)
{
    EnterCriticalSection(port->channel.channelLock);
    // A poller started as the idle poller is left running; only one that runs without
    // idlePollerStarted is told to stop.
    if (!port->poller.idlePollerStarted && (port->jobFlags & LM_JOB_POLLER_RUNS) != 0) {
        port->jobFlags &= ~LM_JOB_POLLING_WANTED;
        if (port->poller.pollerStopEvent != nullptr) SetEvent(port->poller.pollerStopEvent);
    }
    LeaveCriticalSection(port->channel.channelLock);
}

// The registration is ended before the events are closed, so the manager is not left with closed
// handles. A second call finds nothing to do, which lets remove_binding run after the restart case
// has already ended the registration.
void close_watch(Watch& w)
{
    if (w.registered && w.binding->manager != nullptr) w.binding->killNotificationEvent(w.binding->manager, w.cookie);
    w.registered = false;
    for (HANDLE& event : w.notified) close_event(event);
    close_event(w.deleted);
    close_event(w.restarted);
    close_event(w.jobsChanged);
}

// Ends the watcher; the binding stays without one.
DWORD end_watch(Watch& w)
{
    close_watch(w);
    stop_job_poller(w.port);
    return 0;
}

// The lock is entered again inside RemovePrinterBinding, which a critical section allows to the
// same thread. That call does not join here, as the caller is the watcher itself. Afterwards the
// binding is freed, so callers must return at once.
DWORD remove_binding(Watch& w)
{
    EnterCriticalSection(w.port->channel.channelLock);
    // Comes before the removal because it still calls through the binding.
    close_watch(w);
    stop_job_poller(w.port);
    RemovePrinterBinding(w.binding, w.port);
    LeaveCriticalSection(w.port->channel.channelLock);
    return 0;
}

// False means the value could not be read, and matches is then left as it was; a port that differs
// is reported through matches with a true result.
bool read_port(Watch& w, bool* matches)
{
    BYTE value[516] = {};
    DWORD needed = 0;
    if (w.binding->getPrinterStatusW == nullptr ||
        w.binding->getPrinterStatusW(w.binding->manager, u"Port", value, sizeof(value), &needed) != 0)
        return false;
    *matches = LmManagerPortMatches(w.port, value);
    return true;
}

// The caller's buffer must hold 260 WCHARs. Index 520 / 2 - 1 = 259 is forced to zero, so the name
// is terminated even if it fills the buffer.
bool read_printer_name(Watch& w, WCHAR* name)
{
    DWORD needed = 0;
    if (w.binding->getPrinterStatusW == nullptr ||
        w.binding->getPrinterStatusW(w.binding->manager, u"PrinterName", reinterpret_cast<LPBYTE>(name),
                                     kPrinterNameBytes, &needed) != 0)
        return false;
    name[kPrinterNameBytes / sizeof(WCHAR) - 1] = 0;
    return true;
}

DWORD read_terminate(Watch& w)
{
    // The call's result is not tested; starting from 0, a call that writes nothing reads as no
    // termination.
    DWORD value = 0;
    DWORD needed = 0;
    w.binding->getPrinterStatus(w.binding->manager, "TerminateManager", reinterpret_cast<LPBYTE>(&value),
                                sizeof(value), &needed);
    return value;
}

// Catches changes made before the events were registered. It sets the same events the manager
// would, so the main loop handles them in its usual cases. A failed read is passed over here,
// while in the loop it ends the watcher.
void initial_checks(Watch& w)
{
    bool matches = true;
    if (read_port(w, &matches) && !matches) SetEvent(w.notified[kPort]);
    WCHAR name[kPrinterNameBytes / sizeof(WCHAR)] = {};
    if (read_printer_name(w, name) && name[0] != 0 && lstrcmpW(name, w.binding->printerName) != 0)
        SetEvent(w.notified[kPrinterName]);
    if (read_terminate(w) != 0) {
        w.port->jobFlags |= LM_JOB_MANAGER_TERMINATED;
        SetEvent(w.notified[kTerminate]);
    }
}

// Takes the name the manager reports; false when the deletion event cannot follow it.
bool follow_rename(Watch& w, LPCWSTR name)
{
    WCHAR* copy = LmDuplicateWide(name);
    // Both the copy and the new event are obtained before anything is changed, so a failure leaves
    // the old name and the old event in place.
    HANDLE deleted = CreateEventW(nullptr, FALSE, FALSE, named(u"TKMNPWD:DEL_PRN:", name).c_str());
    if (copy == nullptr || deleted == nullptr) {
        LmFree(copy);
        close_event(deleted);
        return false;
    }
    // The lock covers freeing the old name and storing the new one, so a reader that holds it does
    // not meet a freed name.
    EnterCriticalSection(w.port->channel.channelLock);
    LmFree(w.binding->printerName);
    w.binding->printerName = copy;
    LeaveCriticalSection(w.port->channel.channelLock);
    close_event(w.deleted);
    w.deleted = deleted;
    return true;
}

bool no_job_nor_poller(LmPortContext* port) { return (port->jobFlags & (LM_JOB_ACTIVE | LM_JOB_POLLER_RUNS)) == 0; }

// Waiting jobs on a printer in error start the idle poller.
void jobs_changed(Watch& w)
{
    LmPortContext* port = w.port;
    // A cheap test without the port lock; it is repeated once the lock is held, because a job or
    // poller may have started during the wait.
    if (!no_job_nor_poller(port) || !LmPrinterHasWaitingJob(w.binding)) return;
    bool taken = false;
    if (!LmIsRemoteQueue(port)) {
        // The stop event is waited for as well, so a thread that joins this watcher is not held up
        // until the lock wait times out.
        const HANDLE handles[] = {port->portLock, w.binding->stopEvent};
        const DWORD got = WaitForMultipleObjects(2, handles, FALSE, LM_PORT_LOCK_WAIT_MS);
        // WAIT_ABANDONED also gives ownership, as the former owner ended without releasing the
        // lock. A stop or a timeout returns with nothing to release.
        if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) return;
        taken = true;
    }
    if (no_job_nor_poller(port)) {
        // Polling first makes the severity tested next a fresh one.
        PollDeviceStatus(port);
        if (port->status.lastPortStatusSeverity == static_cast<LONG>(PORT_STATUS_TYPE_ERROR) &&
            !port->poller.idlePollerStarted && StartIdlePoller(port))
            port->poller.idlePollerStarted = 1;
    }
    LmReleasePortLock(port, taken);
}

}  // namespace

// Sets up the events, checks for changes already made, then waits until a case returns. Some exits
// leave the binding listed without a watcher, others remove and free it; after remove_binding
// nothing here may touch it.
DWORD PrinterWatchThread(LPVOID parameter)
{
    auto* binding = static_cast<LmPrinterBinding*>(parameter);
    LmPortContext* port = binding->port;
    if (LmIsRemoteQueue(port) || binding->setNotificationEventEx == nullptr || binding->getPrinterStatus == nullptr ||
        binding->killNotificationEvent == nullptr)
        return 0;
    Watch w{};
    w.binding = binding;
    w.port = port;
    // These events are auto-reset: the wait that reports one also clears it, so each case needs no
    // reset.
    for (HANDLE& event : w.notified) {
        event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (event == nullptr) return end_watch(w);
    }
    w.registered = binding->setNotificationEventEx(binding->manager, kNotifiedCount, kNotifiedNames, w.notified,
                                                   &w.cookie) == 0;
    w.deleted = CreateEventW(nullptr, FALSE, FALSE, named(u"TKMNPWD:DEL_PRN:", binding->printerName).c_str());
    w.restarted = open_or_create(u"Global\\TKMNSDB:START_STATUS");
    w.jobsChanged = open_or_create(named(u"Global\\PWDJOBEVENT:", binding->printerName));
    if (!w.registered || w.deleted == nullptr || w.restarted == nullptr || w.jobsChanged == nullptr)
        return end_watch(w);
    initial_checks(w);
    for (;;) {
        // The position here is the case number below, so both must change together. When several
        // are signaled the lowest index wins: with a port change (1) and a rename (2) pending, the
        // port is handled first and the rename stays signaled for the next round.
        const HANDLE handles[] = {port->printers.portStopEvent, w.notified[kPort],      w.notified[kPrinterName],
                                  w.notified[kTerminate],       w.deleted,              w.restarted,
                                  w.jobsChanged,                w.notified[kExtStatus], binding->stopEvent};
        const DWORD got = WaitForMultipleObjects(9, handles, FALSE, INFINITE);
        switch (got) {
        case WAIT_OBJECT_0 + 0: {
            close_watch(w);
            stop_job_poller(port);
            return 0;
        }
        case WAIT_OBJECT_0 + 1: {
            bool matches = true;
            // An unreadable port ends the watcher but keeps the binding; only a port that was read
            // and differs removes it.
            if (!read_port(w, &matches)) return end_watch(w);
            PushPortStatus(port, binding, nullptr);
            if (!matches) return remove_binding(w);
            break;
        }
        case WAIT_OBJECT_0 + 2: {
            WCHAR name[kPrinterNameBytes / sizeof(WCHAR)] = {};
            if (!read_printer_name(w, name)) return end_watch(w);
            // An empty or unchanged name is ignored. If the new name cannot be followed, the
            // binding is removed.
            if (name[0] != 0 && lstrcmpW(name, binding->printerName) != 0 && !follow_rename(w, name))
                return remove_binding(w);
            break;
        }
        case WAIT_OBJECT_0 + 3:
            port->jobFlags |= LM_JOB_MANAGER_TERMINATED;
            return remove_binding(w);
        case WAIT_OBJECT_0 + 4:
            return remove_binding(w);
        // The registration must end while the manager handle is still valid. The handle is then
        // closed and nulled, so that neither close_watch nor RemovePrinterBinding uses it again.
        case WAIT_OBJECT_0 + 5: {
            EnterCriticalSection(port->channel.channelLock);
            if (w.registered) binding->killNotificationEvent(binding->manager, w.cookie);
            w.registered = false;
            if (binding->closeManager != nullptr) binding->closeManager(binding->manager);
            binding->manager = nullptr;
            LeaveCriticalSection(port->channel.channelLock);
            return remove_binding(w);
        }
        case WAIT_OBJECT_0 + 6:
            jobs_changed(w);
            break;
        case WAIT_OBJECT_0 + 7:
            port->jobFlags &= ~LM_JOB_MANAGER_TERMINATED;
            break;
        // RemovePrinterBinding on another thread sets this event and joins, so only the watcher's
        // own handles are closed here and the binding is left to that thread.
        case WAIT_OBJECT_0 + 8:
            close_watch(w);
            return 0;
        // Reached when the wait itself fails; returning avoids a loop that would spin on the
        // error.
        default:
            return end_watch(w);
        }
    }
}
