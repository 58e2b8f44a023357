// The port's background status pollers, one polling cycle and the printer's network job table.
#pragma once

#include "language_monitor/port/lm_port_context.h"

constexpr DWORD LM_POLL_IN_JOB_MS = 3000;
constexpr DWORD LM_POLL_IDLE_MS = 4000;
constexpr DWORD LM_IDLE_POLL_MS = 3000;
constexpr DWORD LM_SHORT_WRITE_QUIET_MS = 20000;
constexpr SIZE_T LM_THREAD_STACK = 16 * 1024;

// Start the job poller (during and after jobs, "Wake Up") or the idle poller (waiting jobs
// and a printer error); FALSE on ports other than USB, serial and Standard TCP/IP, or when a
// poller already runs. The caller does not hold the port lock.
BOOL StartJobPoller(LmPortContext* port);
BOOL StartIdlePoller(LmPortContext* port);
// Wakes the running poller, lets it end and joins its thread; nothing when none runs. The
// caller must not hold the port lock (the poller ends by taking it).
void StopPoller(LmPortContext* port);

DWORD JobStatusPollThread(LPVOID port);
DWORD IdleStatusPollThread(LPVOID port);

// One polling cycle; the caller holds the port lock.
void PollOnce(LmPortContext* port);
BOOL ShouldStopPolling(LmPortContext* port);
void EndPolling(LmPortContext* port);
// Tells the spooler the last page of every job record's job left, empties "PrinterQueue" and
// points "PrintingJobInfo2" at the oldest record; the records stay.
void EjectAllJobRecords(LmPortContext* port);
void SendUstatusOff(LmPortContext* port);
// Follows the port's job records in the printer's own job table (Standard TCP/IP ports).
void TrackNetworkJobs(LmPortContext* port);

constexpr char LM_JOB_TABLE_OID[] = "1.3.6.1.4.1.64781.8.59.6.1.1";
constexpr LONG LM_NETWORK_JOB_DONE = 17;
constexpr LONG LM_NETWORK_JOB_ENDED = 14;
