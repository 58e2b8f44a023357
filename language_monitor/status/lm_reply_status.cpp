// Status, job and page replies: the panel display and the job-information record.
#include <cstdlib>
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"

namespace {

// The display value has room for 64 characters, but at most 32 are filled from a line. The rest
// stay zero, since the whole array is written out.
constexpr DWORD kDisplayChars = 64;
constexpr DWORD kDisplayKept = 32;

enum Keyword { kSkip, kDisplay, kStart, kEnd, kName, kCancel };

struct KeywordRow {
    const char* keyword;
    Keyword handler;
};

// The null keyword ends the scan in HandleStatusReply, so new rows go before it. A kSkip row
// consumes its line without effect, whereas a keyword with no row holds the reply up at that line.
static const KeywordRow kStatusKeywords[] = {{"CODE", kSkip}, {"DISPLAY", kDisplay}, {"ONLINE", kSkip}, {nullptr, kSkip}};
static const KeywordRow kEndOfJobKeywords[] = {{"END", kSkip}, {"NAME", kName}, {"PAGE", kSkip}, {nullptr, kSkip}};
static const KeywordRow kJobKeywords[] = {{"START", kStart},  {"END", kEnd},       {"NAME", kName},
                                          {"PAGE", kSkip},    {"DISPLAY", kDisplay}, {"CANCELED", kCancel},
                                          {"RESULT", kCancel}, {nullptr, kSkip}};
// The order here gives the table argument of HandleStatusReply its meaning: 0 status, 1 end of
// job, 2 job. The argument must stay within 0 to 2.
static const KeywordRow* const kStatusTables[] = {kStatusKeywords, kEndOfJobKeywords, kJobKeywords};

// The length test comes before memcmp, so a prefix longer than the remaining text is a mismatch,
// not a read past end. text must not lie beyond end, because the difference is cast to an unsigned
// size.
bool starts(const char* text, const char* end, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return static_cast<std::size_t>(end - text) >= length && std::memcmp(text, prefix, length) == 0;
}

StatusVariable* job_info_row(LmPortContext* port)
{
    return LookupStatusVariable("PrintingJobInfo2", port->status.statusVariables, port);
}

// 1 handled (out after the line), 0 the line is not complete.
int display(LmPortContext* port, const char* text, const char* end, const char** out)
{
    const char* feed = LmLineEnd(text, end);
    if (feed == nullptr) return 0;
    *out = feed + 1;
    // The line counts as handled from here on: a value without the opening =" or one that cannot
    // be converted is dropped, and the stored display stays as it was.
    if (!starts(text, end, "=\"")) return 1;
    const char* line_end = (feed > text && feed[-1] == '\r') ? feed - 1 : feed;
    const char* start = text + 2;
    if (line_end <= start) return 1;
    const int length = static_cast<int>(line_end - start);
    // The line is converted whole, however long, so that a long text still shows its start.
    int chars = MultiByteToWideChar(65001, 0, start, length, nullptr, 0);
    if (chars <= 0) return 1;
    auto* wide = static_cast<WCHAR*>(LmAlloc(static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
    if (wide == nullptr) return 1;
    if (MultiByteToWideChar(65001, 0, start, length, wide, chars) != chars) {
        LmFree(wide);
        return 1;
    }
    // With an explicit length no terminator is counted: ="READY" converts to 6 characters, and 5
    // remain.
    chars -= 1;  // the closing quote
    WCHAR shown[kDisplayChars] = {};
    int kept = 0;
    for (int i = 0; i < chars && kept < static_cast<int>(kDisplayKept); ++i)
        shown[kept++] = wide[i] == 0x2713 ? u'V' : wide[i];
    LmFree(wide);
    // The two private-use characters matter only as a pair at positions 23 and 31, and then the
    // nine positions from one to the other are blanked. For a shorter text both positions hold
    // zero, so nothing changes.
    if (shown[23] == 0xE001 && shown[31] == 0xE002)
        for (int i = 23; i <= 31; ++i) shown[i] = u' ';
    BYTE value[4 + kDisplayChars * 2] = {16};
    std::memcpy(value + 4, shown, sizeof shown);
    LmWriteStatusValue(port, "PrinterDisplay", value, sizeof value);
    return 1;
}

int job_start(LmPortContext* port, LmReplyParser&, const char* text, const char* end, const char** out)
{
    const char* feed = LmLineEnd(text, end);
    if (feed == nullptr) return 0;
    *out = feed + 1;
    LmPrepareJobInfoStart(port);
    return 1;
}

int job_end(LmPortContext* port, LmReplyParser&, const char* text, const char* end, const char** out)
{
    const char* feed = LmLineEnd(text, end);
    if (feed == nullptr) return 0;
    *out = feed + 1;
    // The next page number is measured from zero again, because HandlePageReply adds the
    // difference from printedPages.
    port->records.printedPages = 0;
    LmPrepareJobInfoEnd(port);
    return 1;
}

// The spooler job id a NAME line stands for: 1 found, 0 incomplete, -1 no job of ours.
int name_job_id(LmPortContext* port, LmReplyParser& parser, const char* name, const char* feed, DWORD& job_id)
{
    // The number is read from behind the seven-character prefix and stops at the closing quote:
    // "MSJOB 12" gives job id 12.
    if (starts(name, feed, "\"MSJOB ")) {
        job_id = static_cast<DWORD>(std::strtoul(name + 7, nullptr, 10));
        return 1;
    }
    // A cancel noted by job_cancel uses up one NAME line of a PostScript job. Clearing the flag
    // here lets the following NAME line be looked up normally.
    if (parser.pendingPostScriptCancel && port->job.postScriptJob) {
        parser.pendingPostScriptCancel = false;
        return -1;
    }
    // Zero means incomplete, so a NAME value that opens with neither a quote nor 03 leaves its
    // line in the input.
    if (*name != '"' && !starts(name, feed, "03")) return 0;
    const char* id = *name == '"' ? name + 1 : name;
    if (feed - id < 24) return -1;
    char jcid[25] = {};
    std::memcpy(jcid, id, 24);
    // While a job end is pending the name is compared with the record's second id, otherwise with
    // its first.
    const bool end_record = (parser.pendingFlags & LM_VAR_JOB_END) != 0;
    LmJobRecord* record = FindRecordById(jcid, end_record ? LmRecordId::second : LmRecordId::first, port);
    if (record == nullptr) return -1;
    job_id = record->jobId;
    // The job id has been taken by now, so the record's jcid can be emptied once the start is
    // matched.
    if ((parser.pendingFlags & LM_VAR_JOB_START) != 0) record->jcid[0] = 0;
    return 1;
}

int job_name(LmPortContext* port, LmReplyParser& parser, const char* text, const char* end, const char** out)
{
    const char* feed = LmLineEnd(text, end);
    if (feed == nullptr) return 0;
    const char* name = text + (text < end && *text == '=' ? 1 : 0);
    DWORD job_id = 0;
    const int found = name_job_id(port, parser, name, feed, job_id);
    // out is not moved yet, so the caller sees the same NAME line again on the next pass.
    if (found == 0) return 0;
    *out = feed + 1;
    if (found < 0) return 1;
    LmQueueStagedJobInfo(port, job_id);
    return 1;
}

int job_cancel(LmPortContext* port, LmReplyParser& parser, const char* text, const char* end, const char** out)
{
    const char* feed = LmLineEnd(text, end);
    if (feed == nullptr) return 0;
    *out = feed + 1;
    // A bare keyword, a lone = and a = followed directly by the carriage return all count as
    // having no value.
    const bool has_value = text < feed && *text == '=' && text + 1 < feed && text[1] != '\r';
    if (!has_value) {
        if (port->job.postScriptJob) parser.pendingPostScriptCancel = true;
        return 1;
    }
    if (starts(text + 1, feed, "HOST_CANCELED")) {
        port->job.deviceEndSeen = 1;
        FinishJobRecords(port, true);
    }
    return 1;
}

}  // namespace

// Walks the reply line by line, picking the handler through the chosen keyword table. It returns 5
// with out on the form feed when the reply is complete. It returns 6 with out at the first line
// not yet handled, so lines already acted on are not run again when more text arrives.
int HandleStatusReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD*, int table)
{
    LmReplyParser& parser = *LmReplyParserOf(port);
    const char* at = text;
    while (at < end && *at != static_cast<char>(LM_FORM_FEED)) {
        const KeywordRow* match = nullptr;
        for (const KeywordRow* row = kStatusTables[table]; row->keyword != nullptr; ++row) {
            if (starts(at, end, row->keyword)) {
                match = row;
                break;
            }
        }
        if (match == nullptr) {
            // A line the table does not know waits for more text (and is given up after
            // repeated passes); only the form feed ends the reply.
            *out = at;
            return 6;
        }
        const char* rest = at + std::strlen(match->keyword);
        const char* next = at;
        int handled = 0;
        switch (match->handler) {
        case kSkip: {
            const char* feed = LmLineEnd(rest, end);
            handled = feed != nullptr;
            if (handled) next = feed + 1;
            break;
        }
        case kDisplay: handled = display(port, rest, end, &next); break;
        case kStart: handled = job_start(port, parser, rest, end, &next); break;
        case kEnd: handled = job_end(port, parser, rest, end, &next); break;
        case kName: handled = job_name(port, parser, rest, end, &next); break;
        case kCancel: handled = job_cancel(port, parser, rest, end, &next); break;
        }
        if (!handled) {
            *out = at;
            return 6;
        }
        at = next;
    }
    *out = at;
    return at < end ? 5 : 6;
}

// Keeps the running page total of the current job. Nothing is read until both the line and the
// form feed have arrived; a zero number or a reply of more than one line is consumed without
// effect.
int HandlePageReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD*)
{
    const char* feed = LmLineEnd(text, end);
    const char* form_feed = LmFindFormFeed(text, end);
    if (feed == nullptr || form_feed == nullptr) {
        *out = text;
        return 6;
    }
    const DWORD number = static_cast<DWORD>(std::strtoul(text, nullptr, 10));
    if (number != 0 && feed + 1 == form_feed) {
        // The total is changed in place inside the row, so the lock has to cover the lookup, the
        // read and the write.
        EnterCriticalSection(port->channel.channelLock);
        StatusVariable* row = job_info_row(port);
        if (row != nullptr && row->data != nullptr) {
            row->dirty = 1;
            DWORD pages = 0;
            std::memcpy(&pages, row->data + 292, 4);
            // A total of zero means counting starts afresh, so the whole reported number is added.
            if (pages == 0) port->records.printedPages = 0;
            if (number != port->records.printedPages) {
                // Only the growth since the last report is added: with printedPages 3, a total of
                // 3 and a new number 5, the total becomes 5. Repeating 5 adds nothing.
                pages += number - port->records.printedPages;
                std::memcpy(row->data + 292, &pages, 4);
                port->records.printedPages = number;
            }
        }
        LeaveCriticalSection(port->channel.channelLock);
    }
    *out = form_feed;
    return 5;
}

int HandlePageCountReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD*)
{
    const char* feed = LmLineEnd(text, end);
    const char* form_feed = LmFindFormFeed(text, end);
    if (feed == nullptr || form_feed == nullptr) {
        *out = text;
        return 6;
    }
    // The number starts after ten characters, so the line needs at least one more; a shorter line
    // is consumed and PageCount is left alone.
    if (feed + 1 == form_feed && feed - text > 10) {
        const DWORD count = static_cast<DWORD>(std::strtoul(text + 10, nullptr, 10));
        LmWriteStatusValue(port, "PageCount", &count, 4);
    }
    *out = form_feed;
    return 5;
}
