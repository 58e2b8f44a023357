// The port's small values between jobs, and the printer bindings' life.
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// ResetAfterJob ANDs jobFlags with this mask, so a bit survives the end of a job when it is set
// here. In the lowest digit, 0xE, bits 0x2, 0x4 and 0x8 are kept and bit 0x1 is dropped.
constexpr DWORD kJobFlagsKeptAfterJob = 0xF4401D4E;

// The result points into the caller's buffer, as do the strings of the record, so it must not
// outlive that buffer. Null stands for no current binding, no open printer handle and any failure
// of GetJobW, including a record larger than the buffer.
JOB_INFO_1W* read_job(LmPortContext* port, BYTE* buffer, DWORD size)
{
    LmPrinterBinding* b = port->printers.currentBinding;
    if (b == nullptr || b->printerHandle == nullptr) return nullptr;
    DWORD needed = 0;
    if (!GetJobW(b->printerHandle, port->job.jobId, 1, buffer, size, &needed)) return nullptr;
    return reinterpret_cast<JOB_INFO_1W*>(buffer);
}

}  // namespace

// Bits 0 to 2 are worked out anew and the higher bits come from the stored value. A stored 0xF
// becomes 0x8, and 0xE on a bidirectional port; with LM_PORT_ALWAYS the stored value is not read
// and the results are 0x1 and 0x7.
void UpdatePrinterExtStatus(LmPortContext* port)
{
    DWORD value = 0;
    if ((port->portKind & LM_PORT_ALWAYS) != 0) {
        value = 1;
    } else {
        port->portKind = 0;
        value = LmStatusWord(port, "PrinterExtStatus") & ~0x7u;
    }
    if (LmIsBidirectional(port)) value |= 0x6;
    LmWriteStatusValue(port, "PrinterExtStatus", &value, sizeof value);
    if (port->printers.bindings != nullptr) {
        // The row is marked dirty before the publish call, so that call already finds the mark.
        if (StatusVariable* row = LookupStatusVariable("PrinterExtStatus", port->status.statusVariables, port))
            row->dirty = 1;
        PublishStatusVariables(port);
        PushPortStatusAll(port);
    }
}

int JobExists(LmPortContext* port)
{
    BYTE buffer[2048];
    return read_job(port, buffer, sizeof buffer) != nullptr ? 1 : 0;
}

void UpdateJobPausedBit(LmPortContext* port)
{
    BYTE buffer[2048];
    const JOB_INFO_1W* job = read_job(port, buffer, sizeof buffer);
    // A job that cannot be read counts as not paused, so the bit is cleared rather than left from
    // an earlier state.
    const bool paused = job != nullptr && (job->Status & JOB_STATUS_PAUSED) != 0 && (port->jobFlags & LM_JOB_ACTIVE) != 0;
    if (paused)
        UpdateJobStatusBits(port, 0x2, 0);
    else
        UpdateJobStatusBits(port, 0, 0x2);
}

void ResetAfterJob(LmPortContext* port)
{
    port->jobFlags &= kJobFlagsKeptAfterJob;
    port->records.finishedRecordCount = 0;
    port->records.printedPages = 0;
    ResetErrorValues(port, true);
    ResetDeviceValues(port, true);
    ClearJobStatus(port);
    DropPendingOutput(port);
    // The full reset also frees the parser's pending job record, so nothing of this job is carried
    // into the next one.
    ResetReplyParser(port, true);
    LmFreeJobRecords(port);
    LmFreeJobInfoQueue(port);
    if (!port->status.refreshInProgress)
        for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) PushPortStatus(port, b, nullptr);
    SetJobActiveBit(port, false);
}

BOOL OpenBindingPrinter(LmPrinterBinding* binding)
{
    // The event is manual-reset: once set it stays signaled, and later waiters pass at once.
    if (binding->printerOpenEvent == nullptr) binding->printerOpenEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const BOOL opened = binding->printerName != nullptr && OpenPrinterW(binding->printerName, &binding->printerHandle, nullptr);
    // Set after a failed open too, so that waiters are released; success shows in the return
    // value, not in the event.
    if (binding->printerOpenEvent != nullptr) SetEvent(binding->printerOpenEvent);
    return opened;
}

int RemovePrinterBinding(LmPrinterBinding* binding, LmPortContext* port)
{
    EnterCriticalSection(port->channel.channelLock);
    // Walking the links rather than the nodes lets the head and a middle entry be unlinked by the
    // same assignment. Until the binding is found it is only compared, not dereferenced, so a
    // pointer no longer listed just gives 0.
    LmPrinterBinding** link = &port->printers.bindings;
    while (*link != nullptr && *link != binding) link = &(*link)->next;
    const bool listed = *link != nullptr;
    if (listed) *link = binding->next;
    // The lock is left before the join because the watcher takes it too. A caller on another
    // thread must not hold it either, or the endless wait below could block both.
    LeaveCriticalSection(port->channel.channelLock);
    if (!listed) return 0;
    // Must come before the join, since this event is what wakes the watcher from its wait.
    if (binding->stopEvent != nullptr) SetEvent(binding->stopEvent);
    // The watcher uses the binding until it ends: it is joined before anything is freed,
    // unless the watcher itself removes its binding as its last act.
    if (binding->watcherThread != nullptr) {
        if (binding->watcherThreadId != GetCurrentThreadId()) WaitForSingleObject(binding->watcherThread, INFINITE);
        CloseHandle(binding->watcherThread);
    }
    PushPortStatus(port, binding, nullptr);
    LmFree(binding->printerName);
    if (binding->stopEvent != nullptr) CloseHandle(binding->stopEvent);
    if (binding->printerOpenEvent != nullptr) CloseHandle(binding->printerOpenEvent);
    if (binding->printerHandle != nullptr) ClosePrinter(binding->printerHandle);
    // The manager is already null when the watcher closed it after a manager restart.
    if (binding->closeManager != nullptr && binding->manager != nullptr) binding->closeManager(binding->manager);
    if (binding->managerModule != nullptr) FreeLibrary(static_cast<HMODULE>(binding->managerModule));
    // read_job tests this pointer for null, so it must not keep pointing at the freed binding.
    if (port->printers.currentBinding == binding) port->printers.currentBinding = nullptr;
    LmFree(binding);
    return 1;
}
