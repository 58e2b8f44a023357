// The job operations: the job's document below and its data passed through the device channel.
#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_entry.h"
#include "language_monitor/lm_module.h"
#include "language_monitor/lm_port_lock.h"
#include "language_monitor/lm_text.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

// Brackets a print job on a port: start opens the document on the port below, writes pass the data
// through the device channel, and end closes the document again. Each call rejects a null handle
// and then takes the port lock, so a job call and a polling cycle holding that lock do not
// overlap. The job flags carry the state from one call to the next and tell the pollers whether a
// job is active.
BOOL LmStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo)
{
    if (hPort == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return FALSE;
    // The comparison ignores case. The old name is freed only once the copy exists, so a failed
    // allocation keeps the previous name.
    if (pPrinterName != nullptr && (port->printerName == nullptr || lstrcmpiW(port->printerName, pPrinterName) != 0)) {
        WCHAR* name = LmDuplicateWide(pPrinterName);
        if (name != nullptr) {
            LmFree(port->printerName);
            port->printerName = name;
        }
    }
    port->jobId = JobId;
    port->trailerDone = 0;
    port->jobFlags &= ~(LM_JOB_CANCEL_REACHED_PORT | LM_JOB_RECORDS_FINISHED | LM_JOB_CANCELLED_WHILE_PRINTING);
    BOOL opened = TRUE;
    // A document that is already open is reused, not opened twice. If opening fails, neither the
    // active flag nor channelBusy is set.
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) == 0) {
        opened = OpenPortDocument(port, pPrinterName, JobId, Level, pDocInfo);
        if (opened) port->jobFlags |= LM_JOB_DOCUMENT_OPEN;
    }
    if (opened) {
        port->jobFlags |= LM_JOB_ACTIVE;
        port->channelBusy = 1;
    }
    LmReleasePortLock(port, taken);
    return opened;
}

BOOL LmWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten)
{
    if (hPort == nullptr || pcbWritten == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    *pcbWritten = 0;
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return FALSE;
    const BOOL result = (port->myPortMode & 0x2) != 0 ? WriteJobDataPaced(port, pBuffer, cbBuf, pcbWritten)
                                                      : WriteJobData(port, pBuffer, cbBuf, pcbWritten);
    LmReleasePortLock(port, taken);
    if (result && *pcbWritten == 0) SetLastError(ERROR_SUCCESS);  // asks the spooler to try again
    return result;
}

BOOL LmEndDocPort(HANDLE hPort)
{
    if (hPort == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return FALSE;
    BOOL closed = TRUE;
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) != 0) {
        closed = ClosePortDocument(port);
        // When closing fails the flag stays set, so the next start reuses the document. The active
        // flag below is cleared either way.
        if (closed) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    }
    port->jobFlags &= ~LM_JOB_ACTIVE;
    port->jobFlags |= LM_JOB_STATUS_CAME_BACK;
    port->channelBusy = 0;
    port->trailerDone = 1;
    MarkLastPageEjected(port, port->jobId);
    LmReleasePortLock(port, taken);
    return closed;
}
