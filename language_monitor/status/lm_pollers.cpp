// The job poller and the idle poller: background threads that keep the port's status current.
#include "language_monitor/status/lm_pollers.h"

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_lock.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_manager_binding.h"
#include "language_monitor/status/lm_status.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// Starts, runs and stops a port's background polling thread, in one form that follows jobs and one
// that watches for waiting jobs. Both forms share the same flags, thread handle and events, so a
// start is refused while either is marked as running. The polling itself is done under the port
// lock, except on remote queues, while the start and stop flags and the handle change under the
// channel lock, which is entered briefly and may be taken inside the port lock. A stop clears the
// wanted flag, signals the stop event and joins the thread, which does its own cleanup on the way
// out.
constexpr DWORD kPolledPortKinds = LM_PORT_USB | LM_PORT_SERIAL | LM_PORT_STANDARD_TCP;
constexpr DWORD kPollingActiveBit = 0x10;  // of "PrinterExtStatus"

bool wanted(LmPortContext* port) { return (port->jobFlags & LM_JOB_POLLING_WANTED) != 0; }

BOOL start_poller(LmPortContext* port, LPTHREAD_START_ROUTINE body)
{
    if ((port->portKind & kPolledPortKinds) == 0) return FALSE;
    EnterCriticalSection(port->channel.channelLock);
    const bool running = (port->jobFlags & LM_JOB_POLLER_RUNS) != 0;
    LeaveCriticalSection(port->channel.channelLock);
    if (running) return FALSE;
    // The previous poller has ended (it cleared 0x4 as its last step under the lock): join it.
    EnterCriticalSection(port->channel.channelLock);
    // Taking the handle out under the lock gives it a single owner: either this start or a
    // StopPoller joins and closes it, not both.
    HANDLE previous = port->poller.pollerThread;
    port->poller.pollerThread = nullptr;
    LeaveCriticalSection(port->channel.channelLock);
    if (previous != nullptr) {
        // The old thread may still be releasing the port lock after it cleared its flag, so it is
        // joined before a new one is made.
        WaitForSingleObject(previous, INFINITE);
        CloseHandle(previous);
    }
    EnterCriticalSection(port->channel.channelLock);
    port->jobFlags |= LM_JOB_POLLING_WANTED;
    // The event resets itself after waking one wait. A signal left over from an earlier StopPoller
    // is cleared here, or the new poller's first wait would return at once.
    if (port->poller.pollerStopEvent == nullptr)
        port->poller.pollerStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    else
        ResetEvent(port->poller.pollerStopEvent);
    ResetEvent(port->poller.pollerEndedEvent);
    const bool ready = port->poller.pollerStopEvent != nullptr;
    if (ready) port->jobFlags |= LM_JOB_POLLER_RUNS;
    LeaveCriticalSection(port->channel.channelLock);
    if (!ready) return FALSE;
    // Created suspended, so that the priority is set and pollerThread holds the handle before the
    // body runs.
    HANDLE thread = CreateThread(nullptr, LM_THREAD_STACK, body, port, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        EnterCriticalSection(port->channel.channelLock);
        port->jobFlags &= ~(LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS);
        LeaveCriticalSection(port->channel.channelLock);
        // The ended event was reset above and no thread exists to set it, so the failure path has
        // to, or a waiter would hang.
        SetEvent(port->poller.pollerEndedEvent);
        return FALSE;
    }
    SetThreadPriority(thread, LmIsPaced(port) ? THREAD_PRIORITY_BELOW_NORMAL : THREAD_PRIORITY_LOWEST);
    EnterCriticalSection(port->channel.channelLock);
    port->poller.pollerThread = thread;
    LeaveCriticalSection(port->channel.channelLock);
    ResumeThread(thread);
    return TRUE;
}

// The port lock, or the poller's stop event first: false when the lock was not obtained.
bool lock_or_stop(LmPortContext* port, bool& taken)
{
    taken = false;
    // A remote queue is polled without the port lock; `taken` stays false so that the release
    // knows nothing is held.
    if (LmIsRemoteQueue(port)) return true;
    // With both signalled, the lower index wins and the lock is obtained. If the stop event wins,
    // this wait uses up its signal, and the loops then end through the wanted flag instead.
    const HANDLE handles[] = {port->portLock, port->poller.pollerStopEvent};
    const DWORD got = WaitForMultipleObjects(2, handles, FALSE, LM_PORT_LOCK_WAIT_MS);
    // An abandoned mutex still passes to the waiter, so it counts as obtained; a timeout does not.
    taken = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    return taken;
}

void take_lock_unless_closing(LmPortContext* port, bool& taken)
{
    taken = false;
    // A closing port goes on without waiting for the lock, and `taken` stays false.
    if ((port->jobFlags & LM_JOB_PORT_CLOSING) != 0) return;
    LmTakePortLock(port, taken);
}

void announce_polling(LmPortContext* port, bool on)
{
    if (port->status.statusVariables == nullptr) return;
    SyncBindings(port);
    LmChangePrinterExtStatus(port, on ? kPollingActiveBit : 0, on ? 0 : kPollingActiveBit);
    LmPublishStatus(port);
}

// The last steps of the job poller; the stop event stays for the next poller and the closer.
void finish_job_poller(LmPortContext* port, bool taken)
{
    ResetAfterJob(port);
    EnterCriticalSection(port->channel.channelLock);
    // The flag and the event change in one hold of the lock. A start that finds the flag clear can
    // therefore reset the event without this thread setting it again afterwards.
    port->jobFlags &= ~(LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS);
    SetEvent(port->poller.pollerEndedEvent);
    LeaveCriticalSection(port->channel.channelLock);
    LmReleasePortLock(port, taken);
}

bool any_waiting_job(LmPortContext* port)
{
    for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) {
        if (b->printerHandle == nullptr) OpenBindingPrinter(b);
        if (LmPrinterHasWaitingJob(b)) return true;
    }
    return false;
}

DWORD next_wait(LmPortContext* port, DWORD releaseTook)
{
    // Within a job the time spent on the release is taken off the wait: 200 ms leaves 2800, and
    // 3000 or more leaves none. Without a job the wait is a full 3000 ms while records remain and
    // 4000 ms otherwise.
    if (LmJobActive(port)) return releaseTook >= LM_POLL_IN_JOB_MS ? 0 : LM_POLL_IN_JOB_MS - releaseTook;
    return port->records.jobRecordsHead != nullptr ? LM_POLL_IN_JOB_MS : LM_POLL_IDLE_MS;
}

}  // namespace

BOOL StartJobPoller(LmPortContext* port) { return start_poller(port, JobStatusPollThread); }

BOOL StartIdlePoller(LmPortContext* port) { return start_poller(port, IdleStatusPollThread); }

void StopPoller(LmPortContext* port)
{
    EnterCriticalSection(port->channel.channelLock);
    // The flag is cleared before the event is set, because a woken poller looks at the flag to
    // decide whether to go on.
    port->jobFlags &= ~LM_JOB_POLLING_WANTED;
    if (port->poller.pollerStopEvent != nullptr) SetEvent(port->poller.pollerStopEvent);
    HANDLE thread = port->poller.pollerThread;
    port->poller.pollerThread = nullptr;
    LeaveCriticalSection(port->channel.channelLock);
    if (thread == nullptr) return;
    // Joined outside the channel lock, since the ending poller enters that lock to clear its flags
    // and would otherwise never finish.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// Each round looks for a reason to end without the port lock, then looks again after trying to
// take it, because a job or printer may have arrived in between. The loop is left only from that
// second check, so `taken` tells finish_job_poller whether there is a lock to give back.
DWORD JobStatusPollThread(LPVOID parameter)
{
    auto* port = static_cast<LmPortContext*>(parameter);
    port->poller.syncCounter = 0;
    announce_polling(port, true);
    bool taken = false;
    if (ShouldStopPolling(port)) {
        LmTakePortLock(port, taken);
        EndPolling(port);
        finish_job_poller(port, taken);
        return 0;
    }
    const bool wasWanted = wanted(port);
    for (;;) {
        bool synced = false;
        bool stop = false;
        if (wanted(port)) {
            stop = ShouldStopPolling(port) != FALSE;
            if (!stop) {
                synced = port->poller.syncCounter == 0;
                if (synced) SyncBindings(port);
                // The counter runs 0, 1, 2 and back to 0, so the bindings are synced in every
                // third round that gets this far.
                port->poller.syncCounter = (port->poller.syncCounter + 1) % 3;
            }
        }
        if (stop || port->printers.bindings == nullptr || !wanted(port)) {
            take_lock_unless_closing(port, taken);
            if (wanted(port)) {
                if (ShouldStopPolling(port)) break;
                if (synced) SyncBindings(port);
            }
            if (port->printers.bindings == nullptr || !wanted(port)) break;
            LmReleasePortLock(port, taken);
        }
        // After a timeout the round simply starts over; after a stop signal the top of the loop
        // finds the wanted flag cleared and ends.
        if (!lock_or_stop(port, taken) && !LmIsRemoteQueue(port)) continue;
        BindStatusManager(port);
        if (LmJobActive(port)) UpdateJobPausedBit(port);
        if (!LmJobActive(port) && port->records.jobRecordsHead == nullptr && port->poller.trackJob) {
            port->poller.trackJob = 0;
            port->channel.deviceCanTakeData = 0;
        }
        if (wanted(port) && ShouldStopPolling(port)) {
            LmReleasePortLock(port, taken);
            continue;
        }
        if (port->printers.bindings != nullptr || port->records.jobRecordsHead != nullptr) PollOnce(port);
        if ((port->jobFlags & LM_JOB_DEVICE_ERROR) != 0 && port->records.jobRecordsHead != nullptr && !JobExists(port))
            FinishJobRecords(port, false);
        // The poll may have ended the last record. Unlike the same test before the poll, this one
        // also asks EndPolling to switch unsolicited status off.
        if (!LmJobActive(port) && port->records.jobRecordsHead == nullptr && port->poller.trackJob) {
            if (LmIsBidirectional(port)) port->poller.ustatusOffAtStop = 1;
            port->poller.trackJob = 0;
            port->channel.deviceCanTakeData = 0;
        }
        const DWORD before = GetTickCount();
        LmReleasePortLock(port, taken);
        if (port->printers.bindings != nullptr && wanted(port))
            WaitForSingleObject(port->poller.pollerStopEvent, next_wait(port, GetTickCount() - before));
    }
    EndPolling(port);
    if (port->printers.bindings == nullptr && wasWanted) {
        UpdatePrinterExtStatus(port);
        SetInitialPrinterStatus(port, false);
        ResetErrorValues(port, false);
    }
    finish_job_poller(port, taken);
    return 0;
}

// Waits before each poll and goes on only while a bound printer has a waiting job and no job is
// active on the port. It does not use EndPolling, so it withdraws the polling bit itself.
DWORD IdleStatusPollThread(LPVOID parameter)
{
    auto* port = static_cast<LmPortContext*>(parameter);
    announce_polling(port, true);
    bool taken = false;
    for (;;) {
        WaitForSingleObject(port->poller.pollerStopEvent, LM_IDLE_POLL_MS);
        if (port->poller.suspendRequested && LmJobActive(port)) {
            port->poller.suspendRequested = 0;
            port->poller.ustatusOffAtStop = 0;
            break;
        }
        if (!wanted(port) || LmJobActive(port) || !any_waiting_job(port)) break;
        if (!lock_or_stop(port, taken) && !LmIsRemoteQueue(port)) continue;
        // The wait for the lock may have been long, so the conditions are checked again. Leaving
        // here keeps the lock, which is why the code after the loop takes it only when it is not
        // held.
        if (!wanted(port) || LmJobActive(port)) break;
        BindStatusManager(port);
        PollDeviceStatus(port);
        LmReleasePortLock(port, taken);
    }
    if (!taken) LmTakePortLock(port, taken);
    EnterCriticalSection(port->channel.channelLock);
    // The running flag stays set until the end of polling has been announced. Cleared here as
    // well, it would let a new poller start and set the polling bit, which this thread would then
    // take away.
    port->jobFlags &= ~LM_JOB_POLLING_WANTED;
    port->poller.idlePollerStarted = 0;
    LeaveCriticalSection(port->channel.channelLock);
    announce_polling(port, false);
    EnterCriticalSection(port->channel.channelLock);
    port->jobFlags &= ~LM_JOB_POLLER_RUNS;
    SetEvent(port->poller.pollerEndedEvent);
    LeaveCriticalSection(port->channel.channelLock);
    LmReleasePortLock(port, taken);
    return 0;
}
