// Reading the device id to learn whether the device answers.
#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_module.h"

// Asks the port monitor below for the device id under the channel lock, discards the text and
// keeps only whether any came, as the return value and in the job flags; a port that is not
// bidirectional counts as answering, with its flags untouched.
int PollDeviceStatus(LmPortContext* port)
{
    if ((port->portKind & LM_PORT_BIDIRECTIONAL) == 0) return 1;
    if (port->portMonitor.pfnGetPrinterDataFromPort == nullptr) return 0;
    constexpr DWORD kLargestId = 2047;
    auto* id = static_cast<BYTE*>(LmAlloc(kLargestId + 1));
    if (id == nullptr) return 0;
    DWORD returned = 0;
    EnterCriticalSection(port->channelLock);
    const BOOL answered = port->portMonitor.pfnGetPrinterDataFromPort(
        port->hPort, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, reinterpret_cast<LPWSTR>(id), kLargestId, &returned);
    LeaveCriticalSection(port->channelLock);
    LmFree(id);
    // A successful call that returned no bytes counts as no answer.
    if (answered && returned != 0) {
        port->jobFlags &= ~LM_JOB_DEVICE_ERROR;
        port->jobFlags |= LM_JOB_DEVICE_READY | LM_JOB_STATUS_CAME_BACK;
        return 1;
    }
    port->jobFlags |= LM_JOB_DEVICE_ERROR;
    port->jobFlags &= ~LM_JOB_DEVICE_READY;
    return 0;
}

bool LmHasOpenBinding(LmPortContext* port) { return port->currentBinding != nullptr; }
