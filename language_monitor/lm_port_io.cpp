// Port writes with pacing by the device's free receive buffers, and port reads with their
// retry and the USB failure rule.
#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_module.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"

namespace {

bool paced(const LmPortContext* port) { return (port->myPortMode & 0x2) != 0; }
bool is_usb(const LmPortContext* port) { return (port->portKind & LM_PORT_USB) != 0; }

// False when the device has no room: the write is then answered with nothing taken.
bool wait_for_room(LmPortContext* port)
{
    const DWORD buffer_bytes = static_cast<DWORD>(port->bufferSizeKb) * 1024;
    const DWORD left = buffer_bytes == 0 ? 0 : port->freeReceiveMemory / buffer_bytes;
    const LONG threshold = LmHasOpenBinding(port) ? 2 : 5;
    if (static_cast<LONG>(left) >= threshold && port->freeBuffers >= threshold) return true;
    port->deviceCanTakeData = 0;
    Sleep(LM_PACING_WAIT_MS);
    PollDeviceStatus(port);
    if (port->freeBuffers < threshold) {
        port->lastWriteFailed = 1;
        port->deviceCanTakeData = 0;
        return false;
    }
    port->deviceCanTakeData = 1;
    return true;
}

}  // namespace

BOOL WriteToPort(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    port->lastWriteError = 0;
    port->lastWriteFailed = 0;
    *accepted = 0;
    if (paced(port) && !wait_for_room(port)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    const BOOL written = port->portMonitor.pfnWritePort(port->hPort, const_cast<LPBYTE>(bytes), count, accepted);
    const DWORD error = GetLastError();
    const bool job_active = (port->jobFlags & LM_JOB_ACTIVE) != 0;
    if (is_usb(port) && !written) {
        port->lastWriteFailed = 1;
        port->lastWriteError = error;
        if (LmWindowsAtLeast(5, 1) && error == ERROR_CANCELLED && job_active &&
            (port->jobFlags & LM_JOB_DEVICE_ERROR) == 0)
            FinishJobRecords(port, false);
    }
    if (paced(port) && job_active) {
        if (*accepted > 0 || error == ERROR_TIMEOUT) port->deviceCanTakeData = 1;
        if (!LmHasOpenBinding(port))
            port->freeReceiveMemory = *accepted >= port->freeReceiveMemory ? 0 : port->freeReceiveMemory - *accepted;
    }
    SetLastError(error);
    return written;
}

BOOL ReadFromPort(LmPortContext* port, BYTE* buffer, DWORD size, DWORD* read)
{
    *read = 0;
    BOOL result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, read);
    if (*read == 0) result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, read);
    if (!result && *read == 0 && is_usb(port) && LmWindowsAtLeast(5, 1) && GetLastError() == ERROR_GEN_FAILURE) {
        *read = size - size % 64;
        return TRUE;
    }
    return result;
}
