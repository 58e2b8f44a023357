// Dispatch of the printer's replies by their heads, incomplete replies carried to the next
// read, and noise skipped to the next form feed.
#include "language_monitor/status/lm_reply_parser.h"

#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "platform/win32/clock.h"

namespace {

enum Handler { kStatus, kEndOfJob, kDevice, kJob, kPage, kPageCount, kVariables, kInquire, kConfig, kServiceTag, kLanguage };

// Pairs the text a reply begins with and the handler for the lines after it. The row index is kept
// in currentEntry, so a reply cut off by a read can be resumed.
struct ReplyHead {
    const char* head;
    Handler handler;
};

// Tried in this order.
static const ReplyHead kPjlReplyTable[] = {
    {"@PJL INFO STATUS", kStatus},        {"@PJL USTATUS EOJ", kEndOfJob},     {"@PJL USTATUS DEVICE", kDevice},
    {"@PJL USTATUS JOB", kJob},           {"@PJL USTATUS PAGE", kPage},        {"@PJL INFO PAGECOUNT", kPageCount},
    {"@PJL INFO VARIABLES", kVariables},  {"@PJL INQUIRE", kInquire},          {"@PJL INFO CONFIG", kConfig},
    {"@PJL INFO SERVICETAG", kServiceTag}, {"@PJL DINQUIRE LANG", kLanguage},
};

// Status, device, end-of-job and job replies share one handler and differ in the last argument: 0,
// 1 or 2. Handlers return 5 for a complete reply and 6 when more text is needed.
int run_handler(int entry, LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state)
{
    switch (kPjlReplyTable[entry].handler) {
    case kStatus:
    case kDevice: return HandleStatusReply(port, text, end, out, state, 0);
    case kEndOfJob: return HandleStatusReply(port, text, end, out, state, 1);
    case kJob: return HandleStatusReply(port, text, end, out, state, 2);
    case kPage: return HandlePageReply(port, text, end, out, state);
    case kPageCount: return HandlePageCountReply(port, text, end, out, state);
    case kVariables: return HandleVariablesReply(port, text, end, out, state);
    case kInquire: return HandleInquireReply(port, text, end, out, state);
    case kConfig: return HandleConfigReply(port, text, end, out, state);
    case kServiceTag: return HandleServiceTagReply(port, text, end, out, state);
    case kLanguage: return HandleLanguageReply(port, text, end, out, state);
    }
    return 6;
}

// Skips to the next form feed: 5 at it, 6 at the end of the text while still skipping.
int skip(LmReplyParser& parser, const char* text, const char* end, const char** out)
{
    // Set before the search, so that without a form feed the flag stays on and the next read goes
    // on skipping.
    parser.skipping = true;
    const char* feed = LmFindFormFeed(text, end);
    if (feed == nullptr) {
        *out = end;
        return 6;
    }
    parser.skipping = false;
    *out = feed;
    return 5;
}

// A skip in progress comes first, then a reply to resume, then a search for a new head. Text that
// fits none of these is skipped as noise.
int dispatch(LmPortContext* port, LmReplyParser& parser, const char* text, const char* end, const char** out,
             DWORD* state)
{
    if (parser.skipping) return skip(parser, text, end, out);
    // Resumed text begins at a line the handler had not finished, not at a head, so it goes
    // straight to the same handler.
    if (parser.lastResult == 6 && parser.currentEntry >= 0)
        return run_handler(parser.currentEntry, port, text, end, out, state);
    for (int i = 0; i < static_cast<int>(std::size(kPjlReplyTable)); ++i) {
        const std::size_t length = std::strlen(kPjlReplyTable[i].head);
        // The length is tested first, because memcmp would otherwise read beyond a short text.
        if (static_cast<std::size_t>(end - text) < length || std::memcmp(text, kPjlReplyTable[i].head, length) != 0)
            continue;
        const char* feed = LmLineEnd(text, end);
        // The head matches but its line is not complete; leaving the loop lets the test below keep
        // the text for the next read.
        if (feed == nullptr) break;
        parser.currentEntry = i;
        // This handler starts on the head's own line, one character after the head, while the
        // others start on the next line. The head "@PJL INQUIRE" has 12 characters, so the text
        // passed on begins at offset 13.
        if (kPjlReplyTable[i].handler == kInquire && text + length + 1 <= end)
            return run_handler(i, port, text + length + 1, end, out, state);
        return run_handler(i, port, feed + 1, end, out, state);
    }
    // Something like "@PJL INF" may still grow into a known head, so it is kept whole instead of
    // skipped.
    if (text < end && *text == '@' && LmLineEnd(text, end) == nullptr) {
        *out = text;
        return 6;
    }
    return skip(parser, text, end, out);
}

}  // namespace

const char* LmLineEnd(const char* text, const char* end)
{
    return static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
}

// In "A\n\tB\nC" the LF at 1 is followed by a TAB and passed over; the LF at 4 is returned. For
// "A\n" alone the result is null, since the next line may still turn out to be a continuation.
const char* LmLogicalLineEnd(const char* text, const char* end)
{
    const char* feed = LmLineEnd(text, end);
    // A line that starts with TAB continues the line before it; the next line must be there
    // to know.
    while (feed != nullptr) {
        if (feed + 1 >= end) return nullptr;
        if (feed[1] != '\t') return feed;
        feed = LmLineEnd(feed + 1, end);
    }
    return nullptr;
}

const char* LmFindFormFeed(const char* text, const char* end)
{
    return static_cast<const char*>(std::memchr(text, LM_FORM_FEED, static_cast<std::size_t>(end - text)));
}

// Creates the parser on first use; the port owns it until LmFreeReplyParser.
LmReplyParser* LmReplyParserOf(LmPortContext* port)
{
    if (port->status.replyParser == nullptr) port->status.replyParser = new LmReplyParser;
    return port->status.replyParser;
}

void LmFreeReplyParser(LmPortContext* port)
{
    auto* parser = port->status.replyParser;
    if (parser == nullptr) return;
    LmFree(parser->pending);
    delete parser;
    port->status.replyParser = nullptr;
}

// A partial reset forgets the current reply but keeps the pending record and its flags; a full one
// frees them too.
void ResetReplyParser(LmPortContext* port, bool full)
{
    LmReplyParser* parser = LmReplyParserOf(port);
    parser->partial.clear();
    parser->partialSaved = false;
    parser->repeat = false;
    parser->skipping = false;
    parser->currentEntry = -1;
    parser->mode = 0;
    // Together with currentEntry at -1, this makes dispatch look for a new head instead of
    // resuming.
    parser->lastResult = 5;
    if (full) {
        LmFree(parser->pending);
        parser->pending = nullptr;
        parser->pendingFlags = 0;
    }
}

// Handles one reply per call and maps the dispatch result: 5 becomes 0, and 6 becomes 1 while a
// reply is incomplete. The text must end with a NUL.
int ParsePjlReplies(LmPortContext* port, const char* text, const char** next, int mode, DWORD* state)
{
    LmReplyParser& parser = *LmReplyParserOf(port);
    const char* end = text + std::strlen(text);
    const char* out = text;
    const int result = dispatch(port, parser, text, end, &out, state);
    EnterCriticalSection(port->channel.channelLock);
    parser.lastResult = result;
    LeaveCriticalSection(port->channel.channelLock);
    if (result == 5) {
        // Mode 1 also clears the error values, pushes the port status and resets the parser fully;
        // other modes keep the pending record for later replies.
        const bool publish = mode == 1;
        if (publish) {
            PublishStatusVariables(port);
            ResetErrorValues(port, true);
            PushPortStatusAll(port);
        } else {
            PublishStatusVariables(port);
        }
        ResetReplyParser(port, publish);
        *next = out < end ? out + 1 : out;
        return 0;
    }
    if (result == 6 && !parser.skipping) {
        const std::string rest(out, end);
        // The first pass saves the text with repeat false and the second sets repeat. The third
        // gives up if its rest equals what the second saved, so a reply that still grows is kept.
        if (parser.partialSaved && parser.repeat && rest == parser.partial) {
            // The third pass over the same unfinished text: the reply is given up.
            ResetReplyParser(port, true);
            const char* feed = LmFindFormFeed(out, end);
            if (feed == nullptr) {
                // Set after the reset, which clears it, so the rest of the abandoned reply is
                // skipped in later reads.
                parser.skipping = true;
                *next = end;
                return 1;
            }
            *next = feed + 1;
            return 0;
        }
        parser.repeat = parser.partialSaved;
        parser.partial = rest;
        parser.partialSaved = true;
        *next = out;
        return 1;
    }
    *next = out;
    // Still skipping: the cursor is at the end of the text, so the caller has nothing to keep.
    if (result == 6) return 6;
    return 2;
}

// Reads and discards what the device sends. FALSE means the status document could not be opened;
// failed reads just end a round.
BOOL DrainBackChannel(bool wait, LmPortContext* port)
{
    const bool usb = LmIsUsbPort(port);
    bool opened = false;
    if (!OpenStatusDocumentUnlessOpen(port, &opened)) return FALSE;
    if (opened && !usb) SetReadTimeouts(port);
    BYTE buffer[1025];
    const DWORD size = usb ? 1024 : 1023;
    DWORD total = 0;
    for (int round = 0; round < 2; ++round) {
        // Bounded: a device that never stops talking cannot hold the port.
        for (int reads = 0; reads < 4096; ++reads) {
            // With wait set, each read is preceded by a pause of 1.1 seconds, which gives the
            // device time to send more.
            if (wait) Sleep(1100);
            DWORD read = 0;
            if (!port->portMonitor.pfnReadPort(port->hPort, buffer, size, &read) || read == 0) break;
            total += read;
        }
        // Up to 4500 bytes counts as drained. Four full USB reads make 4096 and stop here; five
        // make 5120, which leads to a 4 second pause and, after the first round, a second one.
        if (total <= 4500) break;
        Sleep(4000);
        total = 0;
    }
    // A document that was open before the call stays open, and the flag is cleared only when the
    // close succeeds.
    if (opened && ClosePortDocument(port)) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    return TRUE;
}
