// Documents on the port below and the port time-outs each kind needs.
#include "language_monitor/port/lm_port_channel.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"

namespace {

// With both read fields at the maximum, a read returns at once with whatever has arrived, or waits
// up to 10 ms for a first byte. A write gets 10 seconds in total, whatever its length.
static const COMMTIMEOUTS kUsbTimeouts = {0xFFFFFFFF, 0xFFFFFFFF, 10, 0, 10000};
// A read ends after a 10 ms gap between bytes or 100 ms in all, whatever its size; the two zeros
// set no write limit.
static const COMMTIMEOUTS kReadTimeouts = {10, 0, 100, 0, 0};
constexpr DWORD kSerialPauseMs = 100;

}  // namespace

DOC_INFO_3W* LmStatusDocument()
{
    static WCHAR name[] = u"WJLMON Doc";
    static DOC_INFO_3W document = {name, nullptr, nullptr, 0};
    return &document;
}

// Leaves LM_JOB_DOCUMENT_OPEN to the caller. The start's error is saved first, because setting the
// USB time-outs may replace it.
BOOL OpenPortDocument(LmPortContext* port, LPWSTR printer, DWORD jobId, DWORD level, LPBYTE docInfo)
{
    if (LmIsSerialPort(port)) Sleep(kSerialPauseMs);
    const BOOL opened = port->portMonitor.pfnStartDocPort(port->hPort, printer, jobId, level, docInfo);
    const DWORD error = GetLastError();
    if (LmIsUsbPort(port) && port->portMonitor.pfnSetPortTimeOuts != nullptr) {
        COMMTIMEOUTS timeouts = kUsbTimeouts;
        port->portMonitor.pfnSetPortTimeOuts(port->hPort, &timeouts, 0);
    }
    SetLastError(error);
    return opened;
}

// FALSE means only that the port monitor has no time-out entry; the result of the call itself is
// not passed on.
BOOL SetReadTimeouts(LmPortContext* port)
{
    if (port->portMonitor.pfnSetPortTimeOuts == nullptr) return FALSE;
    COMMTIMEOUTS timeouts = kReadTimeouts;
    port->portMonitor.pfnSetPortTimeOuts(port->hPort, &timeouts, 0);
    return TRUE;
}

BOOL ClosePortDocument(LmPortContext* port)
{
    const BOOL closed = port->portMonitor.pfnEndDocPort(port->hPort);
    const DWORD error = GetLastError();
    if (LmIsSerialPort(port)) Sleep(kSerialPauseMs);
    SetLastError(error);
    return closed;
}

BOOL OpenStatusDocumentUnlessOpen(LmPortContext* port, bool* opened)
{
    *opened = false;
    // TRUE with `opened` false: the document belongs to someone else, and this caller must not
    // close it.
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) != 0) return TRUE;
    if (!OpenPortDocument(port, port->printerName, LM_NO_JOB_ID, 3, reinterpret_cast<LPBYTE>(LmStatusDocument())))
        return FALSE;
    port->jobFlags |= LM_JOB_DOCUMENT_OPEN;
    *opened = true;
    return TRUE;
}

BOOL OpenStatusDocument(LmPortContext* port)
{
    // A port without a back channel counts as success although nothing is opened.
    if (!LmIsBidirectional(port)) return TRUE;
    bool opened = false;
    if (!OpenStatusDocumentUnlessOpen(port, &opened)) return FALSE;
    if (!opened) return TRUE;
    port->channel.statusDocByPoller = 1;
    // USB ports keep the time-outs that OpenPortDocument has just set.
    if (!LmIsUsbPort(port)) SetReadTimeouts(port);
    return TRUE;
}
