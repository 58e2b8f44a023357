// The two writers of job data; both remember the last bytes handed to the port.
#include <cstring>

#include "language_monitor/job/lm_job.h"
#include "language_monitor/status/lm_device_channel.h"
#include "platform/win32/last_error.h"

namespace {

// The tail is the last 80 bytes of `count`, or of the first 4096 bytes of a longer buffer.
void remember_tail(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD window)
{
    std::memset(port->writes.lastDataTail, 0, sizeof port->writes.lastDataTail);
    const DWORD end = count > window ? window : count;
    const DWORD length = end < LM_DATA_TAIL ? end : LM_DATA_TAIL;
    std::memcpy(port->writes.lastDataTail, bytes + end - length, length);
    port->writes.lastDataTailLength = length;
}

}  // namespace

BOOL WriteJobData(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    DWORD taken = 0;
    WriteToDevice(port, bytes, count, &taken);
    const DWORD error = GetLastError();
    if (error == ERROR_TIMEOUT) port->writes.lastWriteError = error;
    if (error == WSAECONNRESET || error == ERROR_PRINT_CANCELLED) {
        port->writes.lastWriteError = error;
        *accepted = taken;
        SetLastError(error);
        return FALSE;
    }
    remember_tail(port, bytes, count, LM_PACED_CHUNK);
    *accepted = taken;
    return TRUE;
}

BOOL WriteJobDataPaced(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted)
{
    const DWORD piece = count > LM_PACED_CHUNK ? LM_PACED_CHUNK : count;
    DWORD taken = 0;
    WriteToDevice(port, bytes, piece, &taken);
    if (GetLastError() == ERROR_TIMEOUT) port->writes.lastWriteError = ERROR_TIMEOUT;
    remember_tail(port, bytes, piece, piece);
    *accepted = taken;
    port->channel.freeReceiveMemory =
        taken >= port->channel.freeReceiveMemory ? 0 : port->channel.freeReceiveMemory - taken;
    return TRUE;
}
