// The port lock around every use of the device channel: waits of at most 30 seconds.
#pragma once

#include "language_monitor/port/lm_port_context.h"

constexpr DWORD LM_PORT_LOCK_WAIT_MS = 30000;

// Takes the port lock; remote queues take none. After a wait that timed out the caller
// must not go on: false with ERROR_BUSY. `taken` tells LmReleasePortLock what to do.
bool LmTakePortLock(LmPortContext* port, bool& taken);
void LmReleasePortLock(LmPortContext* port, bool taken);
