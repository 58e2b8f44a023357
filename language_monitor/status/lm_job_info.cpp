// The staging record of "PrintingJobInfo2": a start or end record is prepared first and becomes
// the value, or waits in the port's job-information queue, once its spooler job is known. The
// reply parser's job lines and the network job tracking both go through it.
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "platform/win32/clock.h"
#include "platform/win32/sync.h"

namespace {

constexpr DWORD kJobInfoSize = 320;
constexpr DWORD kJobIdOffset = 288;
constexpr DWORD kEndPauseMs = 100;

StatusVariable* job_info_row(LmPortContext* port)
{
    return LookupStatusVariable("PrintingJobInfo2", port->status.statusVariables, port);
}

void replace_staging(LmReplyParser& parser, DWORD flags)
{
    LmFree(parser.pending);
    parser.pending = static_cast<BYTE*>(LmAlloc(kJobInfoSize));
    parser.pendingFlags = parser.pending != nullptr ? flags : 0;
}

}  // namespace

bool LmPrepareJobInfoStart(LmPortContext* port)
{
    if (job_info_row(port) == nullptr) return false;
    EnterCriticalSection(port->channel.channelLock);
    LmReplyParser& parser = *LmReplyParserOf(port);
    replace_staging(parser, LM_VAR_JOB_START | LM_VAR_KEEP);
    const bool prepared = parser.pending != nullptr;
    LeaveCriticalSection(port->channel.channelLock);
    return prepared;
}

bool LmPrepareJobInfoEnd(LmPortContext* port)
{
    StatusVariable* row = job_info_row(port);
    if (row == nullptr) return false;
    EnterCriticalSection(port->channel.channelLock);
    bool prepared = false;
    if (row->data != nullptr) {
        // The end record is kept after publishing only while the queue's first entry still
        // holds the record it ends.
        DWORD flags = row->flags;
        if (const LmQueuedJobInfo* first = LmJobInfoQueue(port))
            flags = first->holdsRecord ? flags | LM_VAR_KEEP : flags & ~LM_VAR_KEEP;
        LmReplyParser& parser = *LmReplyParserOf(port);
        replace_staging(parser, flags | LM_VAR_JOB_END);
        prepared = parser.pending != nullptr;
    }
    LeaveCriticalSection(port->channel.channelLock);
    return prepared;
}

bool LmQueueStagedJobInfo(LmPortContext* port, DWORD jobId)
{
    StatusVariable* row = job_info_row(port);
    if (row == nullptr) return false;
    EnterCriticalSection(port->channel.channelLock);
    LmReplyParser& parser = *LmReplyParserOf(port);
    if (parser.pending == nullptr) {
        LeaveCriticalSection(port->channel.channelLock);
        return false;
    }
    std::memcpy(parser.pending + kJobIdOffset, &jobId, sizeof jobId);
    const bool pending_end = (parser.pendingFlags & LM_VAR_JOB_END) != 0;
    const bool pending_start = (parser.pendingFlags & LM_VAR_JOB_START) != 0;
    const bool row_open_start = row->data != nullptr && (row->flags & LM_VAR_JOB_START) != 0 &&
                                (row->flags & LM_VAR_JOB_END) == 0;
    if ((row->data == nullptr || !pending_end) && pending_start && row_open_start) {
        // A start while the value still holds an unended start waits in the queue.
        if (LmJobInfoQueue(port) == nullptr) LmQueueJobInfo(port, row->data, row->flags);
        LmQueueJobInfo(port, parser.pending, parser.pendingFlags);
        LmFree(parser.pending);
        parser.pending = nullptr;
        parser.pendingFlags = 0;
        LeaveCriticalSection(port->channel.channelLock);
        return true;
    }
    // A start (or a first record) becomes the value and the queue's only entry; an end
    // replaces the value it ends.
    const bool ends_a_value = row->data != nullptr && pending_end;
    LmFree(row->data);
    row->data = parser.pending;
    row->flags = (row->flags & ~(LM_VAR_JOB_START | LM_VAR_JOB_END | LM_VAR_KEEP)) | parser.pendingFlags;
    row->dirty = 1;
    if (!ends_a_value) {
        LmFreeJobInfoQueue(port);
        LmQueueJobInfo(port, row->data, row->flags);
    } else if (LmQueuedJobInfo* first = LmJobInfoQueue(port)) {
        first->holdsRecord = 0;
    }
    parser.pending = nullptr;
    parser.pendingFlags = 0;
    port->records.printedPages = 0;
    LeaveCriticalSection(port->channel.channelLock);
    if (ends_a_value) Sleep(kEndPauseMs);
    return true;
}
