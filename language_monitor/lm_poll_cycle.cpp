// One polling cycle of the job poller, its stop rule, the cleanup when polling ends and the
// text that switches the printer's unsolicited status off.
#include <cstring>

#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_job_records.h"
#include "language_monitor/lm_manager_binding.h"
#include "language_monitor/lm_pollers.h"
#include "language_monitor/lm_status.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"

namespace {

// Performs one round of status polling, decides whether polling goes on, and cleans up when it
// ends. PollOnce queries the device, sends leftover output and reads replies, while standard TCP
// ports take a shorter path that ends with the network job table. ShouldStopPolling notes in
// ustatusOffAtStop whether unsolicited status must be switched off, and EndPolling acts on that
// note. A document marked with statusDocByPoller is closed again within the same cycle.
const char kUstatusOff[] = "\33%-12345X@PJL USTATUSOFF\r\n\33%-12345X";
constexpr int kPollingParserMode = 1;
constexpr DWORD kJobFlagsCleared = LM_JOB_PARSER_JOB_START | LM_JOB_PARSER_JOB_PENDING;
constexpr DWORD kJobFlagsAfterRestart = LM_JOB_PARSER_DEVICE_BUSY | LM_JOB_STATUS_CAME_BACK;
constexpr DWORD kPrintingJobInfoSize = 320;
constexpr DWORD kJobIdOffset = 288;

bool bidirectional(LmPortContext* port) { return (port->portKind & LM_PORT_BIDIRECTIONAL) != 0; }
bool standard_tcp(LmPortContext* port) { return (port->portKind & LM_PORT_STANDARD_TCP) != 0; }
bool in_job(LmPortContext* port) { return (port->jobFlags & LM_JOB_ACTIVE) != 0; }

void open_status_document_for_poll(LmPortContext* port)
{
    // A document already open, such as that of a running job, is left unmarked, so PollOnce does
    // not close it under its owner.
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) != 0) return;
    if (OpenStatusDocument(port) && bidirectional(port)) port->statusDocByPoller = 1;
}

void flush_pending(LmPortContext* port)
{
    OpenStatusDocument(port);
    // A USB port outside paced mode is switched to it for this one send. Both fields are put back
    // afterwards so that later writes run in the port's own mode; a port already in paced mode is
    // left as it is.
    const bool paceForFlush = (port->portKind & LM_PORT_USB) != 0 && (port->myPortMode & 0x2) == 0;
    if (paceForFlush) {
        port->deviceCanTakeData = 1;
        port->myPortMode |= 0x2;
    }
    DWORD accepted = 0;
    SendToDevice(port, nullptr, 0, &accepted, TRUE);
    if (paceForFlush) {
        port->deviceCanTakeData = 0;
        port->myPortMode &= ~0x2;
    }
}

}  // namespace

void PollOnce(LmPortContext* port)
{
    port->statusDocByPoller = 0;
    bool pollDevice = true;
    if (port->shortWriteTick != 0 && port->shortWriteTick != 0xFFFFFFFF) {
        // The unsigned subtraction stays right when the tick counter wraps: a stamp of 0xFFFFFFF0
        // read at 0x10 gives 0x20, or 32 ms.
        if (GetTickCount() - port->shortWriteTick < LM_SHORT_WRITE_QUIET_MS) pollDevice = false;
        else port->shortWriteTick = 0;
    }
    if (pollDevice) {
        if (standard_tcp(port)) {
            PollDeviceStatus(port);
            if ((port->jobFlags & LM_JOB_HEADER_PENDING) == 0) TrackNetworkJobs(port);
            return;
        }
        if (bidirectional(port)) open_status_document_for_poll(port);
        PollDeviceStatus(port);
    }
    // Leftover output is sent only between jobs, and not after a job cancelled while printing.
    if (port->pendingLength != 0 && !in_job(port) && (port->jobFlags & LM_JOB_CANCELLED_WHILE_PRINTING) == 0)
        flush_pending(port);
    if (port->jobRecordsHead != nullptr || in_job(port)) {
        open_status_document_for_poll(port);
        ReadDeviceReplies(port, kPollingParserMode);
        if (port->freeBuffers > 0) --port->freeBuffers;
        // Both parser flags are cleared here, or the next cycle would drop the pending output
        // again for the same job start. The extra poll picks up the device's state after the
        // change.
        if ((port->jobFlags & LM_JOB_PARSER_JOB_START) != 0) {
            DropPendingOutput(port);
            port->jobFlags &= ~kJobFlagsCleared;
            port->jobFlags |= kJobFlagsAfterRestart;
            PollDeviceStatus(port);
        }
    }
    if (port->statusDocByPoller) {
        ClosePortDocument(port);
        // Without this, LmStartDocPort would believe a document is open and would not open one for
        // the job.
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
        port->statusDocByPoller = 0;
    }
}

// More than a test, as it changes the port. An active job cancels a suspend request; otherwise the
// request ends polling and clears both reasons to run. With no request, polling stops once neither
// wakeUpActive nor trackJob is set.
BOOL ShouldStopPolling(LmPortContext* port)
{
    if (port->suspendRequested) {
        if (in_job(port)) {
            port->suspendRequested = 0;
            port->ustatusOffAtStop = 0;
            return FALSE;
        }
        if (port->jobRecordsHead != nullptr && bidirectional(port)) port->ustatusOffAtStop = 1;
        port->wakeUpActive = 0;
        port->trackJob = 0;
        return TRUE;
    }
    if (!port->trackJob) port->jobFlags &= ~LM_JOB_PARSER_JOB_PENDING;
    return !port->wakeUpActive && !port->trackJob;
}

// Reports each record's job to the spooler as ejected but leaves the records in the list. Those
// without a binding or an open printer handle are passed over.
void EjectAllJobRecords(LmPortContext* port)
{
    if (port->jobRecordsHead == nullptr) return;
    for (LmJobRecord* r = port->jobRecordsHead; r != nullptr; r = r->next) {
        HANDLE printer = r->binding != nullptr ? r->binding->printerHandle : nullptr;
        if (printer != nullptr) SetJobW(printer, r->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    }
    const DWORD empty = 0;
    LmWriteStatusValue(port, "PrinterQueue", &empty, sizeof(empty));
    BYTE info[kPrintingJobInfoSize] = {};
    if (const BYTE* current = LmStatusValue(port, "PrintingJobInfo2")) std::memcpy(info, current, sizeof(info));
    // The first record's job id goes to bytes 288 to 291 and the four bytes after it are zeroed;
    // the rest keeps its current value.
    std::memcpy(info + kJobIdOffset, &port->jobRecordsHead->jobId, sizeof(DWORD));
    std::memset(info + kJobIdOffset + sizeof(DWORD), 0, sizeof(DWORD));
    LmWriteStatusValue(port, "PrintingJobInfo2", info, sizeof(info));
    LmPublishStatus(port);
}

void EndPolling(LmPortContext* port)
{
    // Must come before the resets below, which clear the request it depends on.
    if (port->suspendRequested) EjectAllJobRecords(port);
    if (port->ustatusOffAtStop && !standard_tcp(port)) {
        if ((port->jobFlags & LM_JOB_PORT_CLOSING) == 0) SendUstatusOff(port);
        port->ustatusOffAtStop = 0;
    }
    if (port->statusVariables != nullptr) {
        SyncBindings(port);
        LmChangePrinterExtStatus(port, 0, 0x10);
        LmPublishStatus(port);
    }
    port->suspendRequested = 0;
    port->wakeUpActive = 0;
    port->trackJob = 0;
    port->ustatusOffAtStop = 0;
}

void SendUstatusOff(LmPortContext* port)
{
    // Nothing is sent unless the device is flagged ready and the tested status bits are clear.
    if ((LmPrinterStatusWord(port, 1) & 0x100) != 0 || (port->jobFlags & LM_JOB_DEVICE_READY) == 0 ||
        (LmPrinterStatusWord(port, 2) & (0x1000 | 0x200)) != 0)
        return;
    bool opened = false;
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) == 0) {
        if (!OpenPortDocument(port, port->printerName, LM_NO_JOB_ID, 3, reinterpret_cast<LPBYTE>(LmStatusDocument())))
            return;
        port->jobFlags |= LM_JOB_DOCUMENT_OPEN;
        // Only a document opened here is closed below; one that was already open stays open for
        // its owner.
        opened = true;
        SetReadTimeouts(port);
    }
    DWORD accepted = 0;
    // The size less one leaves the string's terminating zero out of the data sent.
    SendToDevice(port, reinterpret_cast<const BYTE*>(kUstatusOff), sizeof(kUstatusOff) - 1, &accepted, FALSE);
    if (opened) {
        ClosePortDocument(port);
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    }
    // What the device did not accept is discarded, so flush_pending does not send it later.
    DropPendingOutput(port);
}
