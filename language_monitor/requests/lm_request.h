// Requests of outside programs through GetPrinterDataFromPort: the entry, the answer convention
// and the handlers of the value names.
#pragma once

#include "language_monitor/port/lm_port_context.h"
#include "language_monitor/status/lm_binding.h"

// The monitor table's request entry (lm_entry.cpp says when the spooler calls it): value-name
// requests for control id 0, the control requests for the others.
BOOL LmGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                              LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
// The control requests other than 0 (cancel, reset, device id and the rest).
BOOL LmControlRequest(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                      LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
// Value-name requests (control id 0).
BOOL LmValueRequest(HANDLE hPort, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer, LPWSTR lpOutBuffer,
                    DWORD cbOutBuffer, LPDWORD lpcbReturned);

// Answer codes written to the start of the caller's buffer.
constexpr LONG LM_ANSWER_DONE = 0;
constexpr LONG LM_ANSWER_EXCHANGE_FAILED = 1;
constexpr LONG LM_ANSWER_NO_EXCHANGE = 87;
constexpr LONG LM_ANSWER_NO_BUFFER = 122;
constexpr LONG LM_ANSWER_AWAKE = 330;
constexpr LONG LM_ANSWER_NOT_AVAILABLE = -1;
constexpr LONG LM_ANSWER_REFUSED = -19;
constexpr LONG LM_ANSWER_PRINTER_UNAVAILABLE = -37;
constexpr LONG LM_ANSWER_BUSY = -38;
constexpr LONG LM_ANSWER_OTHER_MODEL = -80;

struct LmRequest {
    LmPortContext* port;
    const char* name;     // the value name in ANSI
    LPCWSTR wideName;     // as given
    LPCWSTR printer;      // the text after the prefix, or NULL
    BYTE* out;
    DWORD outSize;
    LPDWORD returned;
};

// Writes the answer: FALSE with ERROR_INVALID_PARAMETER, or ERROR_INSUFFICIENT_BUFFER without
// a buffer of 4 bytes.
BOOL LmAnswer(const LmRequest& request, LONG answer);
bool LmHasBuffer(const LmRequest& request);

BOOL HandleRefreshRequest(const LmRequest& request);
BOOL HandleToolBoxRequest(const LmRequest& request, bool wantsReply);
BOOL HandleUstatusStart(const LmRequest& request, int connectionMode);
BOOL HandleUstatusRead(const LmRequest& request);
BOOL HandleUstatusEnd(const LmRequest& request);

// The checks of the named printer after a device poll: 0, -19, -37, -80 or -38.
LONG LmPrinterChecks(LmPortContext* port, const LmPrinterBinding* binding);
// Sends bytes on the status channel and pushes out what stays pending while that moves on;
// false when something could not be sent (the rest is dropped).
bool LmSendRequestBytes(LmPortContext* port, const BYTE* bytes, DWORD count);
// True while a job, its records or a USTATUS exchange hold the channel.
bool LmChannelTaken(const LmPortContext* port);
