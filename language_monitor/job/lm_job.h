// The job life cycle: the monitor table's job entries, the job-data writers, the monitored-mode
// test and the small calls the life cycle makes into other parts of the monitor.
#pragma once

#include "language_monitor/port/lm_port_context.h"

constexpr DWORD LM_PACED_CHUNK = 4096;
constexpr DWORD LM_DATA_TAIL = 80;

// The monitor table's job entries (lm_entry.cpp says when the spooler calls them).
BOOL LmStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL LmWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL LmEndDocPort(HANDLE hPort);

// The two writers of job data; both remember the last bytes handed to the port. The paced one
// writes at most LM_PACED_CHUNK bytes and counts them off the device's free receive memory.
BOOL WriteJobData(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted);
BOOL WriteJobDataPaced(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted);

// A job is monitored on a bidirectional port with a supported model, when no duplex unit is
// reported and the port is not Standard TCP/IP or the device answered at start, or when the
// job's printer has an open binding.
bool LmMonitoredJob(LmPortContext* port);
// "MyPortMode": a missing or zero value keeps the previous nonzero mode (1 when none).
void LmReadPortMode(LmPortContext* port);
// "PrintingPriority" applied to the calling thread; the previous priority is kept on the port.
void LmApplyPrintingPriority(LmPortContext* port);
// Puts the thread of LmApplyPrintingPriority back to its previous priority.
void LmRestorePrintingPriority(LmPortContext* port);
// Stops the idle poller before a job takes the channel; the caller does not hold the port lock.
void LmStopIdlePoller(LmPortContext* port);
// Starts the job poller unless a poller runs.
void LmStartJobPoller(LmPortContext* port);
// What LmStartJobPoller starts the poller with: StartJobPoller, or a test's own starter
// (NULL puts StartJobPoller back).
using LmPollerStart = BOOL (*)(LmPortContext* port);
void LmSetJobPollerStart(LmPollerStart start);
// Ends a PostScript job at the printer on a cancel or a deleted job: Ctrl-D, the universal
// exit and the end-of-job line with the job's id, kept among the pending bytes when the
// device does not take them.
void SendPostScriptJobEnd(LmPortContext* port);
// Finds or creates the binding of the port's printer and makes it current; NULL when the
// printer has none (its driver is not one of our models).
LmPrinterBinding* LmBindJobPrinter(LmPortContext* port);
