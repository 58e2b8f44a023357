// Control requests other than value names: cancel and reset, the device id, and the rest
// passed to the port monitor.
#include "language_monitor/job/lm_job.h"
#include "language_monitor/port/lm_port_lock.h"
#include "language_monitor/requests/lm_request.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_status.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"

namespace {

constexpr DWORD kCancelControl = 7;
constexpr DWORD kRewriteGiveUpMs = 60000;
constexpr DWORD kRewritePauseMs = 4000;
constexpr DWORD kPacedDeviceIdPauseMs = 200;
constexpr DWORD kCancelSettleMs = 1000;

bool device_error(const LmPortContext* port) { return (port->jobFlags & LM_JOB_DEVICE_ERROR) != 0; }

void set_job_status_bit(LmPortContext* port, bool on)
{
    if (on)
        UpdateJobStatusBits(port, 0x4, 0);
    else
        UpdateJobStatusBits(port, 0, 0x4);
}

// A cancel on USB gives the device the data tail again while the last write keeps failing.
// The rewrites end at the 60-second mark: the device may already hold those bytes and
// nothing else would end the loop. False when the port lock could not be taken back.
bool rewrite_tail(LmPortContext* port, bool& taken)
{
    const DWORD start = GetTickCount();
    while (port->writes.lastWriteFailed && port->writes.lastWriteError != ERROR_CANCELLED && !device_error(port)) {
        if (GetTickCount() - start >= kRewriteGiveUpMs) {
            set_job_status_bit(port, false);
            break;
        }
        LmReleasePortLock(port, taken);
        Sleep(kRewritePauseMs);
        if (!LmTakePortLock(port, taken)) return false;
        if (device_error(port)) break;
        DWORD accepted = 0;
        WriteToDevice(port, reinterpret_cast<const BYTE*>(port->writes.lastDataTail), port->writes.lastDataTailLength,
                      &accepted);
    }
    return true;
}

}  // namespace

BOOL LmControlRequest(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                      LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned)
{
    auto* port = static_cast<LmPortContext*>(hPort);
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return FALSE;
    if (port->portMonitor.pfnGetPrinterDataFromPort == nullptr) {
        LmReleasePortLock(port, taken);
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const bool cancel = ControlID == kCancelControl || ControlID == IOCTL_PAR_SET_INFORMATION;
    if (cancel) {
        if ((port->jobFlags & LM_JOB_NO_SPOOLER_INFO) == 0) set_job_status_bit(port, true);
        port->jobFlags |= LM_JOB_CANCEL_REACHED_PORT;
    }
    bool opened = false;
    if (!OpenStatusDocumentUnlessOpen(port, &opened)) {
        LmReleasePortLock(port, taken);
        return FALSE;
    }
    if (ControlID == kCancelControl && LmIsUsbPort(port) && !rewrite_tail(port, taken)) return FALSE;

    BOOL result = FALSE;
    const bool paced = LmIsPaced(port);
    if (ControlID == IOCTL_PAR_QUERY_DEVICE_ID && paced && port->channel.deviceCanTakeData) {
        // The device is taking data: its id is not asked for now.
        if (lpcbReturned != nullptr) *lpcbReturned = 1;
        result = TRUE;
    } else {
        if (ControlID == IOCTL_PAR_QUERY_DEVICE_ID && paced) Sleep(kPacedDeviceIdPauseMs);
        EnterCriticalSection(port->channel.channelLock);
        if (cancel) {
            if (port->job.postScriptJob) SendPostScriptJobEnd(port);
            FinishJobRecords(port, true);
            result = FALSE;
        } else {
            result = port->portMonitor.pfnGetPrinterDataFromPort(port->hPort, ControlID, pValueName, lpInBuffer,
                                                                 cbInBuffer, lpOutBuffer, cbOutBuffer, lpcbReturned);
        }
        LeaveCriticalSection(port->channel.channelLock);
        if (ControlID == IOCTL_PAR_SET_INFORMATION && LmIsUsbPort(port) && lpInBuffer != nullptr && cbInBuffer > 0 &&
            reinterpret_cast<const BYTE*>(lpInBuffer)[0] == 1)
            port->channel.deviceResetPending = 1;
    }
    const DWORD error = GetLastError();
    // The status document opened for this request is not left open below.
    if (opened && ClosePortDocument(port)) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    if (ControlID == kCancelControl && (port->jobFlags & LM_JOB_ACTIVE) != 0) Sleep(kCancelSettleMs);
    LmReleasePortLock(port, taken);
    SetLastError(error);
    return result;
}

BOOL LmGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                              LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned)
{
    if (hPort == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (ControlID == 0)
        return LmValueRequest(hPort, pValueName, lpInBuffer, cbInBuffer, lpOutBuffer, cbOutBuffer, lpcbReturned);
    return LmControlRequest(hPort, ControlID, pValueName, lpInBuffer, cbInBuffer, lpOutBuffer, cbOutBuffer,
                            lpcbReturned);
}
