// Value-name requests of outside programs: the answer convention and the handlers.
#pragma once

#include "language_monitor/lm_binding.h"
#include "language_monitor/lm_port_context.h"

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
