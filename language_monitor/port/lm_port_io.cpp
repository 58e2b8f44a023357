// Port writes, which answer a paced write the device has no room for and a USB write cancelled
// in a job to their caller, and port reads with their retry and the USB failure rule.
#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_channel.h"
#include "platform/win32/last_error.h"

namespace {

LONG pacing_threshold(const LmPortContext* port) { return LmHasOpenBinding(port) ? 2 : 5; }

// Room in the device's receive buffers, by their free memory and by their count.
bool device_has_room(const LmPortContext* port)
{
    const DWORD buffer_bytes = static_cast<DWORD>(port->channel.bufferSizeKb) * 1024;
    const DWORD left = buffer_bytes == 0 ? 0 : port->channel.freeReceiveMemory / buffer_bytes;
    const LONG threshold = pacing_threshold(port);
    return static_cast<LONG>(left) >= threshold && port->channel.freeBuffers >= threshold;
}

// The write on the port below, with the USB failure record and the pacing bookkeeping.
LmWriteAnswer write_now(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    const BOOL written = port->portMonitor.pfnWritePort(port->hPort, const_cast<LPBYTE>(bytes), count, accepted);
    const DWORD error = GetLastError();
    const bool job_active = LmJobActive(port);
    bool cancelled = false;
    if (LmIsUsbPort(port) && !written) {
        port->writes.lastWriteFailed = 1;
        port->writes.lastWriteError = error;
        cancelled = LmWindowsAtLeast(5, 1) && error == ERROR_CANCELLED && job_active &&
                    (port->jobFlags & LM_JOB_DEVICE_ERROR) == 0;
    }
    if (LmIsPaced(port) && job_active) {
        if (*accepted > 0 || error == ERROR_TIMEOUT) port->channel.deviceCanTakeData = 1;
        if (!LmHasOpenBinding(port))
            port->channel.freeReceiveMemory =
                *accepted >= port->channel.freeReceiveMemory ? 0 : port->channel.freeReceiveMemory - *accepted;
    }
    SetLastError(error);
    if (cancelled) return LmWriteAnswer::cancelled;
    return written ? LmWriteAnswer::written : LmWriteAnswer::failed;
}

}  // namespace

LmWriteAnswer WriteToPort(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    port->writes.lastWriteError = 0;
    port->writes.lastWriteFailed = 0;
    *accepted = 0;
    if (LmIsPaced(port) && !device_has_room(port)) {
        port->channel.deviceCanTakeData = 0;
        return LmWriteAnswer::no_room;
    }
    return write_now(port, bytes, count, accepted);
}

LmWriteAnswer WriteToPortAfterPoll(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    *accepted = 0;
    if (port->channel.freeBuffers < pacing_threshold(port)) {
        port->writes.lastWriteFailed = 1;
        port->channel.deviceCanTakeData = 0;
        return LmWriteAnswer::no_room;
    }
    port->channel.deviceCanTakeData = 1;
    return write_now(port, bytes, count, accepted);
}

BOOL ReadFromPort(LmPortContext* port, BYTE* buffer, DWORD size, DWORD* read)
{
    *read = 0;
    BOOL result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, read);
    if (*read == 0) result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, read);
    if (!result && *read == 0 && LmIsUsbPort(port) && LmWindowsAtLeast(5, 1) && GetLastError() == ERROR_GEN_FAILURE) {
        *read = size - size % 64;
        return TRUE;
    }
    return result;
}
