// The channel to the port below: documents on it, single writes and reads through the port
// monitor's table, and the port's address. The caller holds the port lock.
#pragma once

#include "language_monitor/port/lm_port_context.h"

constexpr DWORD LM_NO_JOB_ID = 0xFFFFFFFF;
constexpr DWORD LM_PACING_WAIT_MS = 300;

constexpr DWORD IOCTL_PAR_QUERY_DEVICE_ID = 0x16000C;
constexpr DWORD IOCTL_PAR_SET_INFORMATION = 0x160008;

// The status document, DOC_INFO_3 {"WJLMON Doc", NULL, NULL, 0}.
DOC_INFO_3W* LmStatusDocument();

BOOL OpenPortDocument(LmPortContext* port, LPWSTR printer, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL SetReadTimeouts(LmPortContext* port);
BOOL ClosePortDocument(LmPortContext* port);
BOOL OpenStatusDocument(LmPortContext* port);
// Opens the status document unless a document is open below; FALSE when it cannot be opened.
// `opened` tells that this call opened it, and the caller closes it again.
BOOL OpenStatusDocumentUnlessOpen(LmPortContext* port, bool* opened);

// What a write on the port below came to; the port monitor's error stays the last error.
enum class LmWriteAnswer {
    written,    // the port monitor took the write (`accepted` may still be short)
    failed,     // it failed
    no_room,    // paced: too few free receive buffers in the device; nothing was written
    cancelled,  // a USB write was cancelled during a job the device reports no error for
};

// One write to the port below. In paced mode the device's free receive buffers are checked
// first: with too few, nothing is written and the answer is no_room (the caller polls the
// device and tries WriteToPortAfterPoll). The last write's result is kept on the port.
LmWriteAnswer WriteToPort(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted);
// The write after a no_room answer and a device poll: no_room again, and the write counted as
// failed, while the free buffer count is still below the threshold.
LmWriteAnswer WriteToPortAfterPoll(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted);
BOOL ReadFromPort(LmPortContext* port, BYTE* buffer, DWORD size, DWORD* read);
// The monitor table's read entry: a read of the device's back channel inside the status document.
BOOL LmReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);

// The port's IP address or host name as a heap ANSI string, or NULL.
char* GetPortAddress(LPCWSTR portName);

// With `start` stores the tick (1 for a tick of 0); otherwise true when a stored tick exists
// and `milliseconds` have passed since (a wrapped count counts as passed).
bool TickElapsed(DWORD* stored, bool start, DWORD milliseconds);
void MarkLastPageEjected(LmPortContext* port, DWORD jobId);
