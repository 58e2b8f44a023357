// Port writes with pacing by the device's free receive buffers, and port reads with their
// retry and the USB failure rule.
#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_module.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"

namespace {

// False when the device has no room: the write is then answered with nothing taken.
bool wait_for_room(LmPortContext* port)
{
    // A buffer size of 0 would divide by zero below, so it counts as no room and sends the code on
    // to the status poll.
    const DWORD buffer_bytes = static_cast<DWORD>(port->channel.bufferSizeKb) * 1024;
    // Whole buffers that still fit: 200000 free bytes with 64 KB buffers give 3, enough for the
    // threshold of 2 but not for 5.
    const DWORD left = buffer_bytes == 0 ? 0 : port->channel.freeReceiveMemory / buffer_bytes;
    const LONG threshold = LmHasOpenBinding(port) ? 2 : 5;
    if (static_cast<LONG>(left) >= threshold && port->channel.freeBuffers >= threshold) return true;
    port->channel.deviceCanTakeData = 0;
    Sleep(LM_PACING_WAIT_MS);
    PollDeviceStatus(port);
    // After the wait and the fresh poll only the buffer count decides; the memory figure is not
    // looked at again.
    if (port->channel.freeBuffers < threshold) {
        port->writes.lastWriteFailed = 1;
        port->channel.deviceCanTakeData = 0;
        return false;
    }
    port->channel.deviceCanTakeData = 1;
    return true;
}

}  // namespace

BOOL WriteToPort(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    port->writes.lastWriteError = 0;
    port->writes.lastWriteFailed = 0;
    *accepted = 0;
    // A full device is no error to the caller: the port monitor is not called, and TRUE comes back
    // with 0 bytes accepted and lastWriteFailed set.
    if (LmIsPaced(port) && !wait_for_room(port)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    const BOOL written = port->portMonitor.pfnWritePort(port->hPort, const_cast<LPBYTE>(bytes), count, accepted);
    // Taken at once, because the calls below may change the last error; it is put back before
    // returning.
    const DWORD error = GetLastError();
    const bool job_active = (port->jobFlags & LM_JOB_ACTIVE) != 0;
    if (LmIsUsbPort(port) && !written) {
        port->writes.lastWriteFailed = 1;
        port->writes.lastWriteError = error;
        if (LmWindowsAtLeast(5, 1) && error == ERROR_CANCELLED && job_active &&
            (port->jobFlags & LM_JOB_DEVICE_ERROR) == 0)
            FinishJobRecords(port, false);
    }
    if (LmIsPaced(port) && job_active) {
        if (*accepted > 0 || error == ERROR_TIMEOUT) port->channel.deviceCanTakeData = 1;
        // Without an open binding the free memory is counted down here. It stops at 0, as the
        // unsigned value would wrap: 5000 free less 8000 accepted gives 0.
        if (!LmHasOpenBinding(port))
            port->channel.freeReceiveMemory =
                *accepted >= port->channel.freeReceiveMemory ? 0 : port->channel.freeReceiveMemory - *accepted;
    }
    SetLastError(error);
    return written;
}

BOOL ReadFromPort(LmPortContext* port, BYTE* buffer, DWORD size, DWORD* read)
{
    *read = 0;
    BOOL result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, read);
    // An empty first read is repeated once, whether it failed or succeeded, and the second result
    // replaces the first.
    if (*read == 0) result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, read);
    if (!result && *read == 0 && LmIsUsbPort(port) && LmWindowsAtLeast(5, 1) && GetLastError() == ERROR_GEN_FAILURE) {
        *read = size - size % 64;
        return TRUE;
    }
    return result;
}
