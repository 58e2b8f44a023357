// LmReadPort: a read of the device's back channel inside the status document.
#include "language_monitor/port/lm_port_channel.h"
#include "language_monitor/port/lm_port_lock.h"
#include "platform/win32/last_error.h"

// Lock, open, read, close, unlock, in that order; the caller gets the result and last error of the
// read, not of the clean-up after it.
BOOL LmReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead)
{
    if (hPort == nullptr || pcbRead == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    *pcbRead = 0;
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return FALSE;
    if (!OpenPortDocument(port, port->printerName, LM_NO_JOB_ID, 3, reinterpret_cast<LPBYTE>(LmStatusDocument()))) {
        LmReleasePortLock(port, taken);
        // Set after the release, so any failure to open reaches the caller as ERROR_BUSY.
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    port->jobFlags |= LM_JOB_DOCUMENT_OPEN;
    const BOOL result = ReadFromPort(port, pBuffer, cbBuffer, pcbRead);
    const DWORD error = GetLastError();
    // If the close fails the flag stays set, so OpenStatusDocumentUnlessOpen still treats the
    // document as open.
    if (ClosePortDocument(port)) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    LmReleasePortLock(port, taken);
    SetLastError(error);
    return result;
}
