// Writes that wait for the device, and queued sends: bytes the device did not take stay
// pending and go out first next time.
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"

namespace {

// Up to 50 writes 1000 ms apart until one takes something; the count taken. A USB write
// that reports failure counts as taking nothing unless it took everything.
DWORD write_with_retries(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD& error)
{
    DWORD taken = 0;
    for (DWORD attempt = 0; attempt < LM_SEND_ATTEMPTS; ++attempt) {
        // The pause comes before a repeat, not after a failure, so the last attempt returns at
        // once: 50 attempts mean 49 pauses.
        if (attempt > 0) Sleep(LM_SEND_RETRY_MS);
        taken = 0;
        const BOOL written = WriteToDevice(port, bytes, count, &taken);
        // The error is read straight after the write, before another call can change it.
        error = GetLastError();
        if (LmIsUsbPort(port) && !written && taken != count) taken = 0;
        if (taken > 0) break;
    }
    return taken;
}

}  // namespace

// Tries once, and on no room waits, polls the device and tries once more. Still having no room is
// TRUE with a clear last error, so a caller has to look at accepted to see progress. accepted must
// not be null.
BOOL WriteToDevice(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    LmWriteAnswer answer = WriteToPort(port, bytes, count, accepted);
    if (answer == LmWriteAnswer::no_room) {
        Sleep(LM_PACING_WAIT_MS);
        PollDeviceStatus(port);
        answer = WriteToPortAfterPoll(port, bytes, count, accepted);
    }
    if (answer == LmWriteAnswer::no_room) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (answer == LmWriteAnswer::cancelled) {
        // The error is saved because finishing the records may change it, and the caller should
        // see why the write was cancelled.
        const DWORD error = GetLastError();
        FinishJobRecords(port, false);
        // Finishing clears a paced port's room mark; the bytes this write moved set it again.
        if (LmIsPaced(port) && *accepted > 0) port->channel.deviceCanTakeData = 1;
        SetLastError(error);
        return FALSE;
    }
    return answer == LmWriteAnswer::written;
}

// Pending bytes go out first, and new ones are tried only when none are left over, which keeps the
// byte order. TRUE with accepted below count means the rest is queued and must not be sent again:
// if 40 of 100 bytes are taken, 60 become pending. A count of 0 just flushes.
BOOL SendToDevice(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted, BOOL keepOnFailure)
{
    if (accepted != nullptr) *accepted = 0;
    bool opened = false;
    if (!OpenStatusDocumentUnlessOpen(port, &opened)) return FALSE;
    BOOL result = TRUE;
    DWORD error = ERROR_SUCCESS;
    DWORD taken_new = 0;
    bool pending_failed = false;
    if (port->channel.pendingLength > 0) {
        const DWORD pending = port->channel.pendingLength;
        const DWORD taken = write_with_retries(port, port->channel.pendingData, pending, error);
        if (taken == 1) port->channel.shortWriteTick = GetTickCount();
        if (taken >= pending) {
            LmDropPending(port);
            error = ERROR_SUCCESS;
        } else {
            pending_failed = true;
            result = FALSE;
            if (taken > 0) {
                LmRemovePending(port, taken);
                error = ERROR_SUCCESS;
            }
        }
    }
    if (pending_failed) {
        // New bytes are queued behind the older ones without being tried. accepted stays 0 and the
        // result FALSE, so the caller's own keepOnFailure tells whether they were kept.
        if (keepOnFailure && count > 0 && !LmAppendPending(port, bytes, count)) error = ERROR_NOT_ENOUGH_MEMORY;
    } else if (count > 0) {
        taken_new = write_with_retries(port, bytes, count, error);
        if (taken_new >= count) {
            taken_new = count;
            error = ERROR_SUCCESS;
        } else if (taken_new > 0) {
            if (!LmAppendPending(port, bytes + taken_new, count - taken_new)) {
                result = FALSE;
                error = ERROR_NOT_ENOUGH_MEMORY;
            } else {
                error = ERROR_SUCCESS;
            }
        } else {
            result = FALSE;
            if (keepOnFailure && !LmAppendPending(port, bytes, count)) error = ERROR_NOT_ENOUGH_MEMORY;
        }
        if (taken_new == 1) port->channel.shortWriteTick = GetTickCount();
    }
    if (accepted != nullptr) *accepted = taken_new;
    // A document that was already open belongs to someone else and stays open.
    if (opened) {
        ClosePortDocument(port);
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    }
    // The estimate stops at zero because the field is unsigned: 1000 free less 400 taken leaves
    // 600, but 1500 taken leaves 0.
    if (LmIsPaced(port) && result)
        port->channel.freeReceiveMemory =
            taken_new >= port->channel.freeReceiveMemory ? 0 : port->channel.freeReceiveMemory - taken_new;
    // Set last, since closing the document may overwrite it.
    SetLastError(error);
    return result;
}
