// The parser of the printer's PJL replies: reply heads, keyword tables and the values they set.
#pragma once

#include <string>

#include "language_monitor/port/lm_port_context.h"

constexpr BYTE LM_FORM_FEED = 0x0C;

struct LmReplyParser {
    std::string partial;  // the unconsumed text of an incomplete reply
    bool partialSaved = false;
    bool repeat = false;
    bool skipping = false;
    int currentEntry = -1;  // row of the reply table whose handler runs
    int lastResult = 5;
    DWORD mode = 0;  // 0x1 while an INQUIRE answer is read
    BYTE* pending = nullptr;  // the pending 320-byte "PrintingJobInfo2" record
    DWORD pendingFlags = 0;
    bool pendingPostScriptCancel = false;
};

LmReplyParser* LmReplyParserOf(LmPortContext* port);
void LmFreeReplyParser(LmPortContext* port);
void ResetReplyParser(LmPortContext* port, bool full);

// Results: 0 a reply was completed (the cursor is after its form feed), 1 the reply is
// incomplete (keep the text from the cursor for the next read), 2 it could not be handled.
int ParsePjlReplies(LmPortContext* port, const char* text, const char** next, int mode, DWORD* state);
BOOL DrainBackChannel(bool wait, LmPortContext* port);

// Reply handlers: 5 complete (out at the form feed), 6 more text needed (out at the first
// line not handled). `end` is the end of the text.
using LmReplyHandler = int (*)(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);
int HandleStatusReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state,
                      int table);
int HandlePageReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);
int HandlePageCountReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);
int HandleVariablesReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);
int HandleInquireReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);
int HandleConfigReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);
int HandleServiceTagReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);
int HandleLanguageReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state);

// "PrinterOptConfig" entries; 1 when the list changed.
int AddPrinterOption(WORD id, WORD second, DWORD installed, LmPortContext* port);
int RemovePrinterOption(WORD id, WORD second, LmPortContext* port);
int HasPrinterOption(WORD id, WORD second, LmPortContext* port);

// Helpers shared by the handlers.
const char* LmLineEnd(const char* text, const char* end);  // the LF of the line, or NULL
const char* LmLogicalLineEnd(const char* text, const char* end);  // LF of the last continuation line, or NULL
const char* LmFindFormFeed(const char* text, const char* end);
