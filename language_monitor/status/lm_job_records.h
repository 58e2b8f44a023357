// Bookkeeping between the device state and the status values: error and device resets,
// the port status push, job records and the job-routed values.
#pragma once

#include "language_monitor/port/lm_port_context.h"
#include "language_monitor/status/lm_binding.h"
#include "language_monitor/status/lm_status.h"

// The device counts as answering: no device error, word 1 without 0x100, the supported model.
bool LmDeviceAnswering(LmPortContext* port);
void ResetErrorValues(LmPortContext* port, bool announce);
void ResetDeviceValues(LmPortContext* port, bool announce);

void SetInitialPrinterStatus(LmPortContext* port, bool publish);
void SetJobActiveBit(LmPortContext* port, bool on);
void ClearJobStatus(LmPortContext* port);
void PublishSendingJobInfo(LmPortContext* port, bool start);

LmJobRecord* AddJobRecord(DWORD jobId, LmPortContext* port);
void PopJobRecord(LmPortContext* port);
// 1 when a cancelled job was deleted at the spooler.
int FinishJobRecords(LmPortContext* port, bool cancel);
void LmFreeJobRecords(LmPortContext* port);
// Which id of a record: the first, the second, or either (both when an id is set).
enum class LmRecordId { first, second, either };
// The id of the newest record; FALSE without a record.
BOOL SetNewestRecordId(const char* id, LmRecordId which, LmPortContext* port);
LmJobRecord* FindRecordById(const char* id, LmRecordId which, LmPortContext* port);
// The record with the id (at least 10 characters) that a network printer's job table names;
// NULL when the record before it already has an id of its own.
LmJobRecord* FindNetworkJobRecord(const char* id, LmPortContext* port);
// The pending job-information queue.
bool LmQueueJobInfo(LmPortContext* port, const BYTE* record, DWORD flags);
void LmFreeJobInfoQueue(LmPortContext* port);
LmQueuedJobInfo* LmJobInfoQueue(LmPortContext* port);
// The staging record of "PrintingJobInfo2" (the reply parser's pending record): a zeroed start
// record, or an end record with the current value's flags (false when the value has no data).
bool LmPrepareJobInfoStart(LmPortContext* port);
bool LmPrepareJobInfoEnd(LmPortContext* port);
// The staged record, given its spooler job, becomes the value or waits in the queue behind
// an unended start; false when nothing was staged.
bool LmQueueStagedJobInfo(LmPortContext* port, DWORD jobId);
// Publication of a job-routed value (job id at byte 288); true when done.
bool PublishJobRouted(LmPortContext* port, StatusVariable& row, LONG size);

// 0 when any push failed.
int PushPortStatusAll(LmPortContext* port);
int PushPortStatus(LmPortContext* port, LmPrinterBinding* binding, const DWORD* words);
BOOL WritePortStatus(LmPortContext* port, const DWORD* words);
// The printer-status bits of the status words (OR of every matching row).
DWORD PortStatusPrinterBits(const DWORD words[3]);

// "PrinterExtStatus" from the port kind: 1 for a port under the monitor, 0x6 more when it is
// bidirectional; with bindings published and pushed.
void UpdatePrinterExtStatus(LmPortContext* port);
// "JobStatus" bit 0x2 from the spooler's state of the port's job.
void UpdateJobPausedBit(LmPortContext* port);
// 1 when the spooler still knows the port's job.
int JobExists(LmPortContext* port);
// Back to the state between jobs after a refresh or a job poll.
void ResetAfterJob(LmPortContext* port);

LmPrinterBinding* FindBindingByPrinterName(LPCWSTR printer, LmPortContext* port);
// Opens the binding's printer and then sets its printer-open event.
BOOL OpenBindingPrinter(LmPrinterBinding* binding);
// Unlinks and frees a binding after its watcher thread has ended; 0 when it is not the port's.
int RemovePrinterBinding(LmPrinterBinding* binding, LmPortContext* port);
void DropPendingOutput(LmPortContext* port);
