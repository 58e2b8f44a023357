// The job poller and the idle poller: background threads that keep the port's status current.
#include "language_monitor/lm_pollers.h"

#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_job_records.h"
#include "language_monitor/lm_manager_binding.h"
#include "language_monitor/lm_module.h"
#include "language_monitor/lm_port_lock.h"
#include "language_monitor/lm_status.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// Runs a background thread for a port, as either a job poller or an idle poller. Both start
// through start_poller, where LM_JOB_POLLER_RUNS turns away a second one and the previous thread
// is joined first. Each thread takes the port lock for a cycle, releases it and waits on its stop
// event, and a cleared LM_JOB_POLLING_WANTED tells it to leave. On the way out it clears its flags
// and sets pollerEndedEvent under the channel lock, taken inside the port lock where both are
// held.
constexpr DWORD kPolledPortKinds = LM_PORT_USB | LM_PORT_SERIAL | LM_PORT_STANDARD_TCP;
constexpr DWORD kPollingActiveBit = 0x10;  // of "PrinterExtStatus"

bool remote(LmPortContext* port) { return (port->portKind & LM_PORT_REMOTE_QUEUE) != 0; }
bool wanted(LmPortContext* port) { return (port->jobFlags & LM_JOB_POLLING_WANTED) != 0; }
bool in_job(LmPortContext* port) { return (port->jobFlags & LM_JOB_ACTIVE) != 0; }

BOOL start_poller(LmPortContext* port, LPTHREAD_START_ROUTINE body)
{
    // FALSE covers several cases: a port kind that is not polled, a poller already running, and a
    // failure to create the event or the thread.
    if ((port->portKind & kPolledPortKinds) == 0) return FALSE;
    EnterCriticalSection(port->channelLock);
    const bool running = (port->jobFlags & LM_JOB_POLLER_RUNS) != 0;
    LeaveCriticalSection(port->channelLock);
    if (running) return FALSE;
    // The previous poller has ended (it cleared 0x4 as its last step under the lock): join it.
    EnterCriticalSection(port->channelLock);
    HANDLE previous = port->pollerThread;
    port->pollerThread = nullptr;
    LeaveCriticalSection(port->channelLock);
    if (previous != nullptr) {
        WaitForSingleObject(previous, INFINITE);
        CloseHandle(previous);
    }
    EnterCriticalSection(port->channelLock);
    port->jobFlags |= LM_JOB_POLLING_WANTED;
    // The event is auto-reset and reused by later pollers. A signal left from an earlier stop
    // would cut short the new thread's first wait, hence the reset.
    if (port->pollerStopEvent == nullptr) port->pollerStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    else ResetEvent(port->pollerStopEvent);
    ResetEvent(port->pollerEndedEvent);
    const bool ready = port->pollerStopEvent != nullptr;
    // Set before the thread exists, so that a second start arriving meanwhile is turned away.
    if (ready) port->jobFlags |= LM_JOB_POLLER_RUNS;
    LeaveCriticalSection(port->channelLock);
    if (!ready) return FALSE;
    // Created suspended so that its priority is set and its handle stored, where a stop can find
    // and join it, before it runs.
    HANDLE thread = CreateThread(nullptr, LM_THREAD_STACK, body, port, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        EnterCriticalSection(port->channelLock);
        port->jobFlags &= ~(LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS);
        LeaveCriticalSection(port->channelLock);
        // No thread will signal the end now, so it is done here for whoever waits on the event.
        SetEvent(port->pollerEndedEvent);
        return FALSE;
    }
    SetThreadPriority(thread, (port->myPortMode & 0x2) != 0 ? THREAD_PRIORITY_BELOW_NORMAL : THREAD_PRIORITY_LOWEST);
    EnterCriticalSection(port->channelLock);
    port->pollerThread = thread;
    LeaveCriticalSection(port->channelLock);
    ResumeThread(thread);
    return TRUE;
}

// The port lock, or the poller's stop event first: false when the lock was not obtained.
bool lock_or_stop(LmPortContext* port, bool& taken)
{
    taken = false;
    if (remote(port)) return true;
    const HANDLE handles[] = {port->portLock, port->pollerStopEvent};
    const DWORD got = WaitForMultipleObjects(2, handles, FALSE, LM_PORT_LOCK_WAIT_MS);
    // An abandoned mutex still passes to the waiter, so it counts as taken and must be released.
    // If both handles are signalled, the lower index, the lock, wins. A timeout gives false as
    // well.
    taken = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    return taken;
}

void take_lock_unless_closing(LmPortContext* port, bool& taken)
{
    taken = false;
    // LmClosePort is then waiting for this thread to end, so it leaves without the port lock and
    // taken stays false.
    if ((port->jobFlags & LM_JOB_PORT_CLOSING) != 0) return;
    LmTakePortLock(port, taken);
}

void announce_polling(LmPortContext* port, bool on)
{
    if (port->statusVariables == nullptr) return;
    SyncBindings(port);
    LmChangePrinterExtStatus(port, on ? kPollingActiveBit : 0, on ? 0 : kPollingActiveBit);
    LmPublishStatus(port);
}

// The last steps of the job poller; the stop event stays for the next poller and the closer.
void finish_job_poller(LmPortContext* port, bool taken)
{
    ResetAfterJob(port);
    // The flags and the event change in one locked section, so start_poller cannot see one without
    // the other. The port lock is released last.
    EnterCriticalSection(port->channelLock);
    port->jobFlags &= ~(LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS);
    SetEvent(port->pollerEndedEvent);
    LeaveCriticalSection(port->channelLock);
    LmReleasePortLock(port, taken);
}

bool any_waiting_job(LmPortContext* port)
{
    // Opens missing printer handles as it goes and stops at the first binding with a waiting job.
    for (LmPrinterBinding* b = port->bindings; b != nullptr; b = b->next) {
        if (b->printerHandle == nullptr) OpenBindingPrinter(b);
        if (LmPrinterHasWaitingJob(b)) return true;
    }
    return false;
}

DWORD next_wait(LmPortContext* port, DWORD releaseTook)
{
    // During a job, the time spent releasing the lock is taken off the interval: with an interval
    // of 500 ms and a release of 120 ms, the wait is 380 ms. A longer release gives no wait, and
    // the test keeps the unsigned subtraction from wrapping.
    if (in_job(port)) return releaseTook >= LM_POLL_IN_JOB_MS ? 0 : LM_POLL_IN_JOB_MS - releaseTook;
    return port->jobRecordsHead != nullptr ? LM_POLL_IN_JOB_MS : LM_POLL_IDLE_MS;
}

}  // namespace

BOOL StartJobPoller(LmPortContext* port) { return start_poller(port, JobStatusPollThread); }

BOOL StartIdlePoller(LmPortContext* port) { return start_poller(port, IdleStatusPollThread); }

// Takes the handle out of the record under the lock, so only one caller joins and closes it. The
// lock is let go before the wait because the poller needs it to finish. The poller itself must not
// call this, as it would wait for its own end.
void StopPoller(LmPortContext* port)
{
    EnterCriticalSection(port->channelLock);
    port->jobFlags &= ~LM_JOB_POLLING_WANTED;
    if (port->pollerStopEvent != nullptr) SetEvent(port->pollerStopEvent);
    HANDLE thread = port->pollerThread;
    port->pollerThread = nullptr;
    LeaveCriticalSection(port->channelLock);
    if (thread == nullptr) return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

DWORD JobStatusPollThread(LPVOID parameter)
{
    auto* port = static_cast<LmPortContext*>(parameter);
    port->syncCounter = 0;
    announce_polling(port, true);
    bool taken = false;
    // Even with nothing to poll, the full ending runs, since otherwise LM_JOB_POLLER_RUNS would
    // stay set and block later starts.
    if (ShouldStopPolling(port)) {
        LmTakePortLock(port, taken);
        EndPolling(port);
        finish_job_poller(port, taken);
        return 0;
    }
    // Remembered now because the flag may be cleared by the time the loop ends, where it decides
    // whether the status is reset.
    const bool wasWanted = wanted(port);
    for (;;) {
        bool synced = false;
        bool stop = false;
        if (wanted(port)) {
            stop = ShouldStopPolling(port) != FALSE;
            if (!stop) {
                synced = port->syncCounter == 0;
                if (synced) SyncBindings(port);
                // The counter runs 0, 1, 2, so the bindings are synced on every third pass.
                port->syncCounter = (port->syncCounter + 1) % 3;
            }
        }
        // This first look is made without the port lock. The conditions are tested again under it,
        // because a job may have started in between, and a break then keeps the lock for
        // EndPolling.
        if (stop || port->bindings == nullptr || !wanted(port)) {
            take_lock_unless_closing(port, taken);
            if (wanted(port)) {
                if (ShouldStopPolling(port)) break;
                if (synced) SyncBindings(port);
            }
            if (port->bindings == nullptr || !wanted(port)) break;
            LmReleasePortLock(port, taken);
        }
        // Without the lock the pass starts over, and the top of the loop notices if the poller is
        // no longer wanted. A remote queue goes on without a lock.
        if (!lock_or_stop(port, taken) && !remote(port)) continue;
        BindStatusManager(port);
        if (in_job(port)) UpdateJobPausedBit(port);
        if (!in_job(port) && port->jobRecordsHead == nullptr && port->trackJob) {
            port->trackJob = 0;
            port->deviceCanTakeData = 0;
        }
        // The loop is not left from here: the lock is released and the next pass repeats the
        // decision through the checks at the top.
        if (wanted(port) && ShouldStopPolling(port)) {
            LmReleasePortLock(port, taken);
            continue;
        }
        if (port->bindings != nullptr || port->jobRecordsHead != nullptr) PollOnce(port);
        // The device reports an error and the job behind the records is gone, so the records are
        // finished here.
        if ((port->jobFlags & LM_JOB_DEVICE_ERROR) != 0 && port->jobRecordsHead != nullptr && !JobExists(port))
            FinishJobRecords(port, false);
        // The same test as before the cycle, repeated because PollOnce may have ended the last
        // record. On a bidirectional port this also asks EndPolling to switch unsolicited status
        // off.
        if (!in_job(port) && port->jobRecordsHead == nullptr && port->trackJob) {
            if ((port->portKind & LM_PORT_BIDIRECTIONAL) != 0) port->ustatusOffAtStop = 1;
            port->trackJob = 0;
            port->deviceCanTakeData = 0;
        }
        const DWORD before = GetTickCount();
        LmReleasePortLock(port, taken);
        if (port->bindings != nullptr && wanted(port))
            WaitForSingleObject(port->pollerStopEvent, next_wait(port, GetTickCount() - before));
    }
    EndPolling(port);
    // With no printer bound any more, the status values go back to their starting state.
    if (port->bindings == nullptr && wasWanted) {
        UpdatePrinterExtStatus(port);
        SetInitialPrinterStatus(port, false);
        ResetErrorValues(port, false);
    }
    finish_job_poller(port, taken);
    return 0;
}

DWORD IdleStatusPollThread(LPVOID parameter)
{
    auto* port = static_cast<LmPortContext*>(parameter);
    announce_polling(port, true);
    bool taken = false;
    for (;;) {
        // The wait comes before the first poll, and setting the stop event cuts it short.
        WaitForSingleObject(port->pollerStopEvent, LM_IDLE_POLL_MS);
        if (port->suspendRequested && in_job(port)) {
            port->suspendRequested = 0;
            port->ustatusOffAtStop = 0;
            break;
        }
        // Idle polling lasts only while some job is waiting and none is active; a started job ends
        // it.
        if (!wanted(port) || in_job(port) || !any_waiting_job(port)) break;
        if (!lock_or_stop(port, taken) && !remote(port)) continue;
        // Tested again because a job may have started while this thread waited for the lock.
        if (!wanted(port) || in_job(port)) break;
        BindStatusManager(port);
        PollDeviceStatus(port);
        LmReleasePortLock(port, taken);
    }
    // The loop can be left with or without the port lock, and the closing steps try to run under
    // it in both cases.
    if (!taken) LmTakePortLock(port, taken);
    EnterCriticalSection(port->channelLock);
    port->jobFlags &= ~LM_JOB_POLLING_WANTED;
    port->idlePollerStarted = 0;
    LeaveCriticalSection(port->channelLock);
    announce_polling(port, false);
    EnterCriticalSection(port->channelLock);
    // Cleared only after the polling bit is withdrawn. Until then start_poller refuses, so a new
    // poller cannot announce itself and then have its bit removed by this one.
    port->jobFlags &= ~LM_JOB_POLLER_RUNS;
    SetEvent(port->pollerEndedEvent);
    LeaveCriticalSection(port->channelLock);
    LmReleasePortLock(port, taken);
    return 0;
}
