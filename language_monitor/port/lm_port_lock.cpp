// Taking and releasing the port lock; only a lock that was taken is released.
#include "language_monitor/port/lm_port_lock.h"

#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"

bool LmTakePortLock(LmPortContext* port, bool& taken)
{
    taken = false;
    if (LmIsRemoteQueue(port)) return true;
    const DWORD waited = WaitForSingleObject(port->portLock, LM_PORT_LOCK_WAIT_MS);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        taken = true;
        return true;
    }
    SetLastError(ERROR_BUSY);
    return false;
}

void LmReleasePortLock(LmPortContext* port, bool taken)
{
    if (!taken) return;
    const DWORD error = GetLastError();
    ReleaseMutex(port->portLock);
    SetLastError(error);
}
