// The port's job records, the job-routed values that follow them, and the small values of
// the port and its job.
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_job_records.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"
#include "platform/win32/sync.h"
#include "platform/win32/wide_string.h"

namespace {

// Keeps the list of job records, oldest at the head, and uses it to send job values to the printer
// each job came from. AddJobRecord appends a job with its binding, PublishJobRouted finds the
// record by the job id inside the value, and FinishJobRecords closes what is left when a job ends
// or is given up. A separate queue holds job-information records that wait for their turn as the
// value. Both lists belong to the port, and their entries are freed here.
constexpr DWORD kJobIdOffset = 288;
constexpr DWORD kPagesOffset = 292;
constexpr DWORD kSendingJobInfoSize = 292;
constexpr DWORD kStartAndEndPauseMs = 150;
constexpr DWORD kQueuePublishPauseMs = 200;
constexpr DWORD kJobReadRetryMs = 120;

void put_u32(BYTE* data, LONG size, DWORD offset, DWORD value)
{
    // Writes past the end of a short value are skipped. In the 292-byte SendingJobInfo the id at
    // 288 just fits, while a page count at 292 would need 296 bytes.
    if (size >= static_cast<LONG>(offset + 4)) store32(data + offset, value);
}

DWORD get_u32(const BYTE* data, LONG size, DWORD offset)
{
    return size >= static_cast<LONG>(offset + 4) ? load32(data + offset) : 0;
}

// A copy of a job-routed value with another job id and no pages; the result of the call.
int send_copy(LmPrinterBinding* binding, const StatusVariable& row, LONG size, DWORD job_id)
{
    if (binding == nullptr || binding->manager == nullptr || binding->updatePrinterStatus == nullptr) return -19;
    // A terminated binding counts as served, so the caller goes on as if the value had been
    // delivered.
    if (binding->terminated) return 0;
    // The id is changed in a copy because `row` still holds the value for the job it belongs to.
    auto* copy = static_cast<BYTE*>(LmAlloc(static_cast<SIZE_T>(size)));
    if (copy == nullptr) return -19;
    std::memcpy(copy, row.data, static_cast<std::size_t>(size));
    put_u32(copy, size, kJobIdOffset, job_id);
    put_u32(copy, size, kPagesOffset, 0);
    const int result = binding->updatePrinterStatus(binding->manager, row.name, copy, static_cast<DWORD>(size));
    LmFree(copy);
    return result;
}

LmJobRecord* find_record(LmPortContext* port, DWORD job_id)
{
    for (LmJobRecord* r = port->records.jobRecordsHead; r != nullptr; r = r->next)
        if (r->jobId == job_id) return r;
    return nullptr;
}

void tell_last_page(LmJobRecord* record)
{
    if ((record->flags & LM_RECORD_LAST_PAGE_TOLD) != 0) return;
    // Set before the call, and also when there is no printer handle, so the spooler is told at
    // most once per record.
    record->flags |= LM_RECORD_LAST_PAGE_TOLD;
    if (record->binding != nullptr && record->binding->printerHandle != nullptr)
        SetJobW(record->binding->printerHandle, record->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
}

void unlink_head(LmPortContext* port)
{
    LmJobRecord* head = port->records.jobRecordsHead;
    port->records.jobRecordsHead = head->next;
    // Without this the tail would point to the freed record and AddJobRecord would append to it.
    // The caller makes sure that there is a head.
    if (port->records.jobRecordsHead == nullptr) port->records.jobRecordsTail = nullptr;
    LmFree(head);
}

}  // namespace

LmQueuedJobInfo* LmJobInfoQueue(LmPortContext* port) { return port->records.jobInfoQueue; }

bool LmQueueJobInfo(LmPortContext* port, const BYTE* record, DWORD flags)
{
    auto* entry = static_cast<LmQueuedJobInfo*>(LmAlloc(sizeof(LmQueuedJobInfo)));
    if (entry == nullptr) return false;
    // Copies the full size of the entry's record, so the caller's buffer must be at least that
    // long.
    std::memcpy(entry->record, record, sizeof entry->record);
    entry->flags = flags;
    // LmPrepareJobInfoEnd reads this on the first entry to decide whether the end record is kept
    // after publishing.
    entry->holdsRecord = 1;
    LmQueuedJobInfo** tail = &port->records.jobInfoQueue;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = entry;
    return true;
}

void LmFreeJobInfoQueue(LmPortContext* port)
{
    for (LmQueuedJobInfo* entry = LmJobInfoQueue(port); entry != nullptr;) {
        // The link is read before the entry that holds it is freed.
        LmQueuedJobInfo* next = entry->next;
        LmFree(entry);
        entry = next;
    }
    port->records.jobInfoQueue = nullptr;
}

void SetInitialPrinterStatus(LmPortContext* port, bool publish)
{
    // Word 1 starts as 0x800 on a bidirectional port and 0x400 on another; the other two words
    // start at zero.
    LmSetPrinterStatus(port, 0, LmIsBidirectional(port) ? 0x800 : 0x400, 0);
    if (publish) PublishStatusVariables(port);
}

void SetJobActiveBit(LmPortContext* port, bool on)
{
    // The value is written as a whole, so the three words are read back first and just bit 0x8 of
    // word 2 changes.
    DWORD words[3] = {LmPrinterStatusWord(port, 0), LmPrinterStatusWord(port, 1), LmPrinterStatusWord(port, 2)};
    words[2] = on ? (words[2] | 0x8) : (words[2] & ~0x8u);
    LmWriteStatusValue(port, "PrinterStatus", words, sizeof words);
}

void ClearJobStatus(LmPortContext* port)
{
    const DWORD zero = 0;
    if (StatusVariable* row = FindStatusVariable("JobStatus", port->status.statusVariables, port, true))
        StoreStatusVariable(row, reinterpret_cast<const BYTE*>(&zero), true);
}

void UpdateJobStatusBits(LmPortContext* port, DWORD set, DWORD clear)
{
    // The manager's copy is the authority: read back, change, write only on a change.
    LmPrinterBinding* b = port->printers.currentBinding;
    if (b == nullptr || b->getPrinterStatus == nullptr || b->updatePrinterStatus == nullptr) return;
    DWORD word = 0, needed = 0;
    if (b->getPrinterStatus(b->manager, "JobStatus", reinterpret_cast<LPBYTE>(&word), sizeof word, &needed) != 0)
        return;
    // Bits are cleared before others are set, so a bit named in both ends up set. Clearing 0x4 in
    // 0x6 writes 0x2; clearing it in 0x2 writes nothing.
    const DWORD changed = (word & ~clear) | set;
    if (changed != word) b->updatePrinterStatus(b->manager, "JobStatus", reinterpret_cast<const BYTE*>(&changed), 4);
}

void PublishSendingJobInfo(LmPortContext* port, bool start)
{
    LmPrinterBinding* b = port->printers.currentBinding;
    if (b == nullptr || port->status.statusVariables == nullptr) return;
    StatusVariable* row = LookupStatusVariable("SendingJobInfo", port->status.statusVariables, port);
    if (row == nullptr) return;
    EnterCriticalSection(port->channel.channelLock);
    if (start) {
        LmFree(row->data);
        row->data = static_cast<BYTE*>(LmAlloc(kSendingJobInfoSize));
        if (row->data == nullptr) {
            LeaveCriticalSection(port->channel.channelLock);
            return;
        }
        // The event is waited for before the handle is looked at; the printer is opened here if
        // there is still no handle.
        if (b->printerOpenEvent != nullptr) WaitForSingleObject(b->printerOpenEvent, INFINITE);
        if (b->printerHandle == nullptr && b->printerName != nullptr) OpenPrinterW(b->printerName, &b->printerHandle, nullptr);
        bool known = false;
        DWORD needed = 0;
        if (!GetJobW(b->printerHandle, port->job.jobId, 1, nullptr, 0, &needed) && needed == 0) Sleep(kJobReadRetryMs);
        // The first GetJobW had no buffer and served to learn the size; this one reads the job
        // into a buffer of that size.
        if (needed > 0) {
            auto* job = static_cast<BYTE*>(LmAlloc(needed));
            if (job != nullptr && GetJobW(b->printerHandle, port->job.jobId, 1, job, needed, &needed)) {
                const auto* info = reinterpret_cast<const JOB_INFO_1W*>(job);
                if (info->JobId != 0) {
                    known = true;
                    // The document name takes bytes 0 to 255 and the user name 256 to 287, just
                    // below the job id at 288.
                    if (info->pDocument != nullptr)
                        WideCharToMultiByte(CP_ACP, 0, info->pDocument, -1, reinterpret_cast<char*>(row->data), 255,
                                            nullptr, nullptr);
                    if (info->pUserName != nullptr)
                        WideCharToMultiByte(CP_ACP, 0, info->pUserName, -1, reinterpret_cast<char*>(row->data) + 256,
                                            31, nullptr, nullptr);
                }
            }
            LmFree(job);
        }
        // WideCharToMultiByte need not end a text that fills its space, so the last byte of both
        // fields is set to zero.
        row->data[255] = 0;
        row->data[256 + 31] = 0;
        if (!known) {
            // A job the spooler does not describe is still announced, with empty names and its id.
            std::memset(row->data, 0, kJobIdOffset);
            port->jobFlags |= LM_JOB_NO_SPOOLER_INFO;
        }
        row->flags = (row->flags & ~LM_VAR_JOB_END) | LM_VAR_KEEP;
    } else {
        if (row->data == nullptr) {
            LeaveCriticalSection(port->channel.channelLock);
            return;
        }
        // The end record carries no names, just the job id written below.
        std::memset(row->data, 0, kJobIdOffset);
        row->flags = (row->flags & ~LM_VAR_KEEP) | LM_VAR_JOB_END;
    }
    put_u32(row->data, kSendingJobInfoSize, kJobIdOffset, port->job.jobId);
    row->dirty = 1;
    LeaveCriticalSection(port->channel.channelLock);
    PublishStatusVariables(port);
}

LmJobRecord* AddJobRecord(DWORD jobId, LmPortContext* port)
{
    auto* record = static_cast<LmJobRecord*>(LmAlloc(sizeof(LmJobRecord)));
    if (record == nullptr) return nullptr;
    record->jobId = jobId;
    // The record keeps the printer that is current now, so the job's later values still go there
    // after another printer becomes current.
    record->binding = port->printers.currentBinding;
    if (port->records.jobRecordsTail != nullptr)
        port->records.jobRecordsTail->next = record;
    else
        port->records.jobRecordsHead = record;
    port->records.jobRecordsTail = record;
    return record;
}

void PopJobRecord(LmPortContext* port)
{
    if (port->records.jobRecordsHead == nullptr) return;
    // Must come before unlink_head, which frees the record.
    tell_last_page(port->records.jobRecordsHead);
    unlink_head(port);
}

// Frees the records without telling the spooler about a last page, unlike PopJobRecord.
void LmFreeJobRecords(LmPortContext* port)
{
    while (port->records.jobRecordsHead != nullptr) unlink_head(port);
}

bool PublishJobRouted(LmPortContext* port, StatusVariable& row, LONG size)
{
    // Saved now because an end overwrites the id in the value with 0, and the record is compared
    // with it again further down.
    const DWORD job_id = get_u32(row.data, size, kJobIdOffset);
    LmJobRecord* record = find_record(port, job_id);
    // Without a record there is no printer to send to, and the value stays unchanged.
    if (record == nullptr) return false;
    const bool start = (row.flags & LM_VAR_JOB_START) != 0;
    const bool end = (row.flags & LM_VAR_JOB_END) != 0;
    if (start && record != port->records.jobRecordsHead) {
        // Older jobs the device never reported finished are finished now, oldest first.
        LmPrinterBinding* last = nullptr;
        bool oldest = true;
        // With records 10, 11 and 12 and a start for 12, job 10 gets just its end if its start was
        // published, job 11 gets a start and an end, and both are popped. Record 12 is then the
        // head.
        while (port->records.jobRecordsHead != record) {
            LmJobRecord* older = port->records.jobRecordsHead;
            const bool skip_start = oldest && (end || (older->flags & LM_RECORD_START_PUBLISHED) != 0);
            int result = 0;
            if (!skip_start) result = send_copy(older->binding, row, size, older->jobId);
            // Job id 0 marks the end. It is not sent when the start before it failed.
            if (result == 0) send_copy(older->binding, row, size, 0);
            // Taken before the pop, which frees the record.
            last = older->binding;
            PopJobRecord(port);
            oldest = false;
        }
        if (end) send_copy(last, row, size, job_id);
    }
    LmPrinterBinding* b = record->binding;
    if (end) {
        // The job's own end is sent in the same form, with id 0. A record that is start and end at
        // once also loses its page count.
        put_u32(row.data, size, kJobIdOffset, 0);
        if (start) put_u32(row.data, size, kPagesOffset, 0);
    }
    if (start && end) Sleep(kStartAndEndPauseMs);
    int result = -19;
    if (b != nullptr && b->terminated)
        result = 0;
    else if (b != nullptr && b->manager != nullptr && b->updatePrinterStatus != nullptr)
        result = b->updatePrinterStatus(b->manager, row.name, row.data, static_cast<DWORD>(size));
    if (start) record->flags |= LM_RECORD_START_PUBLISHED;
    // A plain start leaves the flags, the queue and the records as they are, since the job is
    // still running.
    if (!end) return result == 0;
    row.flags &= ~LM_VAR_JOB_END;
    // An end without the start flag drops its own flag and goes no further. LmPrepareJobInfoEnd
    // takes over the value's flags, so the end of a started job carries both.
    if (!start) return result == 0;
    row.flags &= ~LM_VAR_JOB_START;
    // The queue moves on: the next waiting start becomes the value, or the value goes.
    LmQueuedJobInfo* done = LmJobInfoQueue(port);
    // The first entry stands for the record that was just the value, so the one behind it is next.
    // That one stays in the queue as the new first entry.
    LmQueuedJobInfo* waiting = done != nullptr ? done->next : nullptr;
    if (done != nullptr) {
        port->records.jobInfoQueue = waiting;
        LmFree(done);
    }
    bool publish_next = false;
    if (waiting != nullptr && static_cast<LONG>(sizeof waiting->record) >= size) {
        std::memcpy(row.data, waiting->record, static_cast<std::size_t>(size));
        row.flags = (row.flags & ~(LM_VAR_JOB_START | LM_VAR_JOB_END | LM_VAR_KEEP)) | waiting->flags;
        row.dirty = 1;
        // The next start goes out at once if this send worked; otherwise it stays in the row,
        // marked dirty.
        publish_next = result == 0;
    } else {
        LmFree(row.data);
        row.data = nullptr;
        row.dirty = 0;
    }
    // The id is compared instead of `record`, and `record` must not be used after the pop, which
    // frees it.
    if (port->records.jobRecordsHead != nullptr && port->records.jobRecordsHead->jobId == job_id) {
        PopJobRecord(port);
        // On a USB port several records in a row can carry the same job id, and they all go with
        // this end.
        if (LmIsUsbPort(port))
            while (port->records.jobRecordsHead != nullptr && port->records.jobRecordsHead->jobId == job_id)
                PopJobRecord(port);
    }
    if (port->records.jobRecordsHead == nullptr) SetJobActiveBit(port, false);
    if (publish_next && row.data != nullptr) {
        Sleep(kStartAndEndPauseMs);
        // Sends the waiting record by the same path. Its result is not passed on: the caller
        // learns how the first record went.
        PublishJobRouted(port, row, size);
    }
    return result == 0;
}

// Returns 1 when a job whose header was sent is cancelled, otherwise 0. Older records are closed
// in both cases.
int FinishJobRecords(LmPortContext* port, bool cancel)
{
    if (port->status.statusVariables == nullptr) return 0;
    EnterCriticalSection(port->channel.channelLock);
    int result = 0;
    bool end_record_published = false;
    const bool header_sent = (port->jobFlags & (LM_JOB_ACTIVE | LM_JOB_HEADER_SENT)) == (LM_JOB_ACTIVE | LM_JOB_HEADER_SENT);
    if (header_sent && port->records.jobRecordsTail != nullptr) {
        if (cancel) {
            port->jobFlags |= LM_JOB_RECORDS_FINISHED | LM_JOB_DISCARD;
            LmJobRecord* newest = port->records.jobRecordsTail;
            if (newest->binding != nullptr && newest->binding->printerHandle != nullptr)
                SetJobW(newest->binding->printerHandle, newest->jobId, 0, nullptr, JOB_CONTROL_DELETE);
            UpdateJobStatusBits(port, 0x4, 0);
            result = 1;
        }
        if (port->printers.currentBinding != nullptr && LmStatusValue(port, "SendingJobInfo") != nullptr) {
            // The lock is recursive, so PublishSendingJobInfo would publish with it still held if
            // it were not left here. The records may change meanwhile, so the head is read again
            // below.
            LeaveCriticalSection(port->channel.channelLock);
            PublishSendingJobInfo(port, false);
            EnterCriticalSection(port->channel.channelLock);
            end_record_published = true;
        }
    }
    // Emptied before the end is published, so that PublishJobRouted finds no waiting start to put
    // in its place.
    LmFreeJobInfoQueue(port);
    if (StatusVariable* printing = LookupStatusVariable("PrintingJobInfo2", port->status.statusVariables, port);
        printing != nullptr && printing->data != nullptr && port->records.jobRecordsHead != nullptr) {
        // The value is pointed at the oldest record, because PublishJobRouted looks up the printer
        // by this id.
        put_u32(printing->data, 320, kJobIdOffset, port->records.jobRecordsHead->jobId);
        put_u32(printing->data, 320, kPagesOffset, 0);
        printing->flags = (printing->flags & ~LM_VAR_KEEP) | LM_VAR_JOB_END;
        printing->dirty = 1;
        PublishStatusVariables(port);
        PushPortStatusAll(port);
        port->jobFlags |= LM_JOB_RECORDS_FINISHED;
    }
    const DWORD zero = 0;
    if (StatusVariable* queue = FindStatusVariable("PrinterQueue", port->status.statusVariables, port, true)) {
        StoreStatusVariable(queue, reinterpret_cast<const BYTE*>(&zero), true);
        queue->dirty = 1;
    }
    Sleep(kQueuePublishPauseMs);
    PublishStatusVariables(port);
    // Pops all records but the newest, which may belong to the job still being sent.
    while (port->records.jobRecordsHead != nullptr && port->records.jobRecordsHead != port->records.jobRecordsTail) {
        PopJobRecord(port);
        port->jobFlags |= LM_JOB_RECORDS_FINISHED;
    }
    const bool job_active = (port->jobFlags & LM_JOB_ACTIVE) != 0;
    // The newest record goes if no job is active or if the end of sending was published above;
    // otherwise the running job keeps it.
    if (port->records.jobRecordsHead != nullptr && (!job_active || end_record_published)) {
        if (!job_active)
            PopJobRecord(port);
        else {
            // The job is still active, so the record goes without the last-page notice and is
            // counted instead.
            unlink_head(port);
            ++port->records.finishedRecordCount;
        }
    }
    if (port->records.jobRecordsHead == nullptr) {
        SetJobActiveBit(port, false);
        PublishStatusVariables(port);
        PushPortStatusAll(port);
    }
    // While this flag is set, read_device_id does not query a paced device; clearing it lets the
    // polls ask again.
    if (LmIsPaced(port)) port->channel.deviceCanTakeData = 0;
    LeaveCriticalSection(port->channel.channelLock);
    return result;
}

LmPrinterBinding* FindBindingByPrinterName(LPCWSTR printer, LmPortContext* port)
{
    if (printer == nullptr) return nullptr;
    // lstrcmpW respects case, so a name that differs in case is not found. The binding returned
    // still belongs to the port's list.
    for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next)
        if (b->printerName != nullptr && lstrcmpW(b->printerName, printer) == 0) return b;
    return nullptr;
}

void DropPendingOutput(LmPortContext* port) { LmDropPending(port); }
