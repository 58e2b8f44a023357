// The monitor's entry points in its MONITOR2 table: the port's opening, closing and the
// shutdown here, the others from the headers of the parts that serve them.
#pragma once

#include "language_monitor/job/lm_job.h"
#include "language_monitor/port/lm_port_channel.h"
#include "language_monitor/requests/lm_request.h"
#include "platform/spooler/monitor.h"

BOOL LmOpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                  MONITOR2* pMonitor);
BOOL LmClosePort(HANDLE hPort);
void LmShutdown(HANDLE hMonitor);
