// One polling cycle of the job poller, its stop rule, the cleanup when polling ends and the
// text that switches the printer's unsolicited status off.
#include <cstring>

#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_manager_binding.h"
#include "language_monitor/status/lm_pollers.h"
#include "language_monitor/status/lm_status.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"

namespace {

// Carries out one polling cycle, decides when polling ends and tidies up afterwards. A cycle asks
// the device for its status, flushes output left over between jobs, reads replies while a job or a
// job record exists, and closes the status document if the poller opened it. The stop rule turns a
// suspend request, or a poller with nothing left to follow, into a stop and may leave a mark in
// ustatusOffAtStop. EndPolling acts on that mark and on the suspend request before it clears the
// poller's flags.
const char kUstatusOff[] = "\33%-12345X@PJL USTATUSOFF\r\n\33%-12345X";
constexpr int kPollingParserMode = 1;
constexpr DWORD kJobFlagsCleared = LM_JOB_PARSER_JOB_START | LM_JOB_PARSER_JOB_PENDING;
constexpr DWORD kJobFlagsAfterRestart = LM_JOB_PARSER_DEVICE_BUSY | LM_JOB_STATUS_CAME_BACK;
constexpr DWORD kPrintingJobInfoSize = 320;
constexpr DWORD kJobIdOffset = 288;

void open_status_document_for_poll(LmPortContext* port)
{
    // A document that is already open leaves the mark as it is, so the cycle closes only what the
    // poller opened.
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) != 0) return;
    if (OpenStatusDocument(port) && LmIsBidirectional(port)) port->channel.statusDocByPoller = 1;
}

void flush_pending(LmPortContext* port)
{
    OpenStatusDocument(port);
    // A USB port that is not paced is marked as paced and ready for data just for this send. A
    // port that was already paced keeps its own marks, which is why the undo below depends on the
    // same test.
    const bool paceForFlush = LmIsUsbPort(port) && !LmIsPaced(port);
    if (paceForFlush) {
        port->channel.deviceCanTakeData = 1;
        port->myPortMode |= LM_PORT_MODE_PACED;
    }
    DWORD accepted = 0;
    SendToDevice(port, nullptr, 0, &accepted, TRUE);
    if (paceForFlush) {
        port->channel.deviceCanTakeData = 0;
        port->myPortMode &= ~LM_PORT_MODE_PACED;
    }
}

}  // namespace

void PollOnce(LmPortContext* port)
{
    port->channel.statusDocByPoller = 0;
    bool pollDevice = true;
    // While the tick is less than 20000 ms old the device is not asked: with a tick of 50000,
    // cycles up to 69999 skip the poll, and the first one from 70000 clears the tick and polls.
    // The unsigned subtraction also holds when the tick count wraps. The values 0 and 0xFFFFFFFF
    // are not taken as ticks and let the poll go ahead.
    if (port->channel.shortWriteTick != 0 && port->channel.shortWriteTick != 0xFFFFFFFF) {
        if (GetTickCount() - port->channel.shortWriteTick < LM_SHORT_WRITE_QUIET_MS)
            pollDevice = false;
        else
            port->channel.shortWriteTick = 0;
    }
    if (pollDevice) {
        if (LmIsStandardTcpPort(port)) {
            PollDeviceStatus(port);
            if ((port->jobFlags & LM_JOB_HEADER_PENDING) == 0) TrackNetworkJobs(port);
            return;
        }
        if (LmIsBidirectional(port)) open_status_document_for_poll(port);
        PollDeviceStatus(port);
    }
    if (port->channel.pendingLength != 0 && !LmJobActive(port) &&
        (port->jobFlags & LM_JOB_CANCELLED_WHILE_PRINTING) == 0)
        flush_pending(port);
    if (port->records.jobRecordsHead != nullptr || LmJobActive(port)) {
        open_status_document_for_poll(port);
        ReadDeviceReplies(port, kPollingParserMode);
        if (port->channel.freeBuffers > 0) --port->channel.freeBuffers;
        // A job start seen by the parser during the read changes the picture: pending output is
        // dropped, the start and pending flags give way to busy and came-back, and the status is
        // asked for again within the same cycle.
        if ((port->jobFlags & LM_JOB_PARSER_JOB_START) != 0) {
            DropPendingOutput(port);
            port->jobFlags &= ~kJobFlagsCleared;
            port->jobFlags |= kJobFlagsAfterRestart;
            PollDeviceStatus(port);
        }
    }
    if (port->channel.statusDocByPoller) {
        ClosePortDocument(port);
        // The flag must go together with the document, because open_status_document_for_poll
        // returns early while it is set and the next cycle would then open nothing.
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
        port->channel.statusDocByPoller = 0;
    }
}

BOOL ShouldStopPolling(LmPortContext* port)
{
    if (port->poller.suspendRequested) {
        // An active job overrides the suspend: the request and its mark are withdrawn and polling
        // goes on.
        if (LmJobActive(port)) {
            port->poller.suspendRequested = 0;
            port->poller.ustatusOffAtStop = 0;
            return FALSE;
        }
        if (port->records.jobRecordsHead != nullptr && LmIsBidirectional(port)) port->poller.ustatusOffAtStop = 1;
        port->poller.wakeUpActive = 0;
        port->poller.trackJob = 0;
        return TRUE;
    }
    // The question also changes state: with no job to track, each call drops the pending-job flag.
    if (!port->poller.trackJob) port->jobFlags &= ~LM_JOB_PARSER_JOB_PENDING;
    return !port->poller.wakeUpActive && !port->poller.trackJob;
}

void EjectAllJobRecords(LmPortContext* port)
{
    if (port->records.jobRecordsHead == nullptr) return;
    for (LmJobRecord* r = port->records.jobRecordsHead; r != nullptr; r = r->next) {
        HANDLE printer = r->binding != nullptr ? r->binding->printerHandle : nullptr;
        // Records that were not sent, or whose printer has no open handle, are passed over.
        if (printer != nullptr && (r->flags & LM_RECORD_NOT_SENT) == 0)
            SetJobW(printer, r->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    }
    const DWORD empty = 0;
    LmWriteStatusValue(port, "PrinterQueue", &empty, sizeof(empty));
    BYTE info[kPrintingJobInfoSize] = {};
    // Starting from the published value keeps its other fields; only the DWORD at 288 becomes the
    // oldest record's job id and the one at 292 becomes 0. With nothing published, the rest stays
    // zero.
    if (const BYTE* current = LmStatusValue(port, "PrintingJobInfo2")) std::memcpy(info, current, sizeof(info));
    std::memcpy(info + kJobIdOffset, &port->records.jobRecordsHead->jobId, sizeof(DWORD));
    std::memset(info + kJobIdOffset + sizeof(DWORD), 0, sizeof(DWORD));
    LmWriteStatusValue(port, "PrintingJobInfo2", info, sizeof(info));
    LmPublishStatus(port);
}

void EndPolling(LmPortContext* port)
{
    // This must come before the flags are cleared below, as suspendRequested is what tells a
    // suspend from an ordinary stop.
    if (port->poller.suspendRequested) EjectAllJobRecords(port);
    if (port->poller.ustatusOffAtStop && !LmIsStandardTcpPort(port)) {
        // On a closing port nothing is sent, but the mark is cleared all the same.
        if ((port->jobFlags & LM_JOB_PORT_CLOSING) == 0) SendUstatusOff(port);
        port->poller.ustatusOffAtStop = 0;
    }
    if (port->status.statusVariables != nullptr) {
        SyncBindings(port);
        // Takes back the 0x10 bit that announce_polling set when the poller started.
        LmChangePrinterExtStatus(port, 0, 0x10);
        LmPublishStatus(port);
    }
    port->poller.suspendRequested = 0;
    port->poller.wakeUpActive = 0;
    port->poller.trackJob = 0;
    port->poller.ustatusOffAtStop = 0;
}

void SendUstatusOff(LmPortContext* port)
{
    if ((LmPrinterStatusWord(port, 1) & 0x100) != 0 || (port->jobFlags & LM_JOB_DEVICE_READY) == 0 ||
        (LmPrinterStatusWord(port, 2) & (0x1000 | 0x200)) != 0)
        return;
    bool opened = false;
    if (!OpenStatusDocumentUnlessOpen(port, &opened)) return;
    if (opened) SetReadTimeouts(port);
    DWORD accepted = 0;
    // The size less one leaves out the string's terminating zero.
    SendToDevice(port, reinterpret_cast<const BYTE*>(kUstatusOff), sizeof(kUstatusOff) - 1, &accepted, FALSE);
    if (opened) {
        ClosePortDocument(port);
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    }
    // What the device did not accept is dropped, so that a later cycle's flush does not send this
    // text.
    DropPendingOutput(port);
}
