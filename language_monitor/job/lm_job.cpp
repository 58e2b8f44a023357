// The job operations: a job passes through to the port below, or is monitored: the monitor's
// PJL header goes in front of the job once the device is ready, data is refused while the
// device reports an error, and the trailer and the last-page notice end it.
#include <cstring>

#include "language_monitor/job/lm_job.h"
#include "language_monitor/job/lm_pjl_wrapper.h"
#include "language_monitor/port/lm_close_event.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_lock.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_status.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"
#include "platform/win32/wide_string.h"

namespace {

const char kUel[] = "\x1b%-12345X";
// Counts ESC, %, -, 1, 2, 3, 4, 5 and X; the array's closing null is left out, so the length fits
// both the compare in begins_with_uel and the byte count reported to the spooler.
constexpr DWORD kUelLength = 9;
constexpr DWORD kComeBackWaitMs = 2000;
constexpr DWORD kErrorPollWaitMs = 4000;
// Comes on top of kErrorPollWaitMs: a USB write refused for a device error sleeps 4 s with the
// port lock held, polls, then sleeps 10 s with the lock released, so the spooler's next try comes
// about 14 s later.
constexpr DWORD kErrorRetryWaitMs = 10000;
constexpr DWORD kNoDocumentWaitMs = 4000;
constexpr DWORD kTimeoutPauseMs = 1000;
constexpr DWORD kShortWriteQuietMs = 20000;
constexpr DWORD kDeletedJobStepMs = 4000;
constexpr DWORD kReceiveBufferStepMs = 3000;
constexpr DWORD kPendingFlushMs = 60000;
constexpr DWORD kTcpPendingStepMs = 1000;
// The waits for a deleted job's end and for a free receive buffer are bounded: a device that
// never reports either must not hold the spooler's port thread for ever.
constexpr DWORD kDeviceWaitLimitMs = 5 * 60 * 1000;
// A mark added to ejectCount rather than a number of notices: LmEndDocPort gives two notices for a
// count of 255 or more and one for any smaller count but 0.
constexpr DWORD kTwoNotices = 255;
// Stands in shortWriteTick for "no short header write to wait for".
constexpr DWORD kNoTick = 0xFFFFFFFF;
constexpr DWORD kJobStatusClearedAtEnd = 0x11000107;
// The mask above without 0x4, the bit that end_deleted_job sets.
constexpr DWORD kJobStatusClearedOnTcp = 0x11000103;

bool flag(const LmPortContext* port, DWORD bit) { return (port->jobFlags & bit) != 0; }

// Keeps the current name when the new one is null, differs only in case, or cannot be copied. The
// copy is made before channelLock is taken, and the old name is freed and replaced inside it, so
// code holding that lock does not meet a freed pointer.
void take_printer_name(LmPortContext* port, LPCWSTR printer)
{
    if (printer == nullptr || (port->printerName != nullptr && lstrcmpiW(port->printerName, printer) == 0)) return;
    WCHAR* name = LmDuplicateWide(printer);
    if (name == nullptr) return;
    EnterCriticalSection(port->channel.channelLock);
    LmFree(port->printerName);
    port->printerName = name;
    LeaveCriticalSection(port->channel.channelLock);
}

// Includes the closing null: "abc" takes 4 * 2 = 8 bytes, an empty text 2, and a null pointer 0.
std::size_t wide_bytes(LPCWSTR text) { return text == nullptr ? 0 : (lstrlenW(text) + 1) * sizeof(WCHAR); }

// Moves `at` past the copied text, so that calls in a row pack their texts one behind the other.
// The caller must have reserved wide_bytes() for each; a null text takes no room and stays null.
LPWSTR place_text(BYTE*& at, LPCWSTR text)
{
    if (text == nullptr) return nullptr;
    const std::size_t bytes = wide_bytes(text);
    std::memcpy(at, text, bytes);
    auto* placed = reinterpret_cast<LPWSTR>(at);
    at += bytes;
    return placed;
}

// A copy of a level 1 or 2 DOC_INFO with its texts in one heap block, for opening the
// document later: the spooler's own record is gone by then.
void keep_doc_info(LmPortContext* port, DWORD level, LPBYTE docInfo)
{
    LmFree(port->job.docInfo);
    port->job.docInfo = nullptr;
    // The level is kept even when no copy follows, so docInfo may be null beside a non-zero level:
    // for a null record, another level or a failed allocation.
    port->job.docInfoLevel = level;
    if (docInfo == nullptr || (level != 1 && level != 2)) return;
    DOC_INFO_2W given{};
    // DOC_INFO_1W is the leading part of DOC_INFO_2W. For level 1 only that part may be read, as
    // the caller's record ends there; the remaining fields stay zero.
    std::memcpy(&given, docInfo, level == 1 ? sizeof(DOC_INFO_1W) : sizeof(DOC_INFO_2W));
    const std::size_t size = sizeof(DOC_INFO_2W) + wide_bytes(given.pDocName) + wide_bytes(given.pOutputFile) +
                             wide_bytes(given.pDatatype);
    auto* block = static_cast<BYTE*>(LmAlloc(size));
    if (block == nullptr) return;
    DOC_INFO_2W copy = given;
    // The texts lie behind the structure and its pointers lead into the same block, so a single
    // LmFree releases everything and the pointers are valid just as long as the block.
    BYTE* at = block + sizeof(DOC_INFO_2W);
    copy.pDocName = place_text(at, given.pDocName);
    copy.pOutputFile = place_text(at, given.pOutputFile);
    copy.pDatatype = place_text(at, given.pDatatype);
    std::memcpy(block, &copy, sizeof copy);
    port->job.docInfo = reinterpret_cast<DOC_INFO_2W*>(block);
}

// Runs at the end of a monitored start. A jobLanguage of 0 makes LmWritePort examine the first
// data, and a trailerDone of 0 lets LmEndDocPort end the job on the device. The job id, dataTaken,
// blankedIdAt and dataLost are not touched here: LmStartDocPort sets them earlier, for jobs that
// pass through as well.
void reset_job_state(LmPortContext* port)
{
    port->job.jobLanguage = 0;
    std::memset(port->job.trailerJcid, 0, sizeof port->job.trailerJcid);
    port->job.jobBeganWithUel = 0;
    port->job.languageLineSeen = 0;
    port->job.postScriptJob = 0;
    port->job.jobHasOwnJcid = 0;
    port->job.trailerDone = 0;
    port->job.monitoredWrite = 0;
    port->writes.usbShortWrite = 0;
    port->writes.usbNextByte = 0;
    port->writes.usbRemaining = 0;
    port->job.ejectCount = 0;
    port->job.ctrlDBeforeTrailer = 0;
    port->job.deviceEndSeen = 0;
}

// Prefers the handle of the current binding, which belongs to the binding and must stay open. Only
// when opened_here comes back true does the caller have to close the handle. Null means that there
// is neither a bound handle nor a printer that opens by name.
HANDLE open_job_printer(LmPortContext* port, bool& opened_here)
{
    opened_here = false;
    if (port->printers.currentBinding != nullptr && port->printers.currentBinding->printerHandle != nullptr)
        return port->printers.currentBinding->printerHandle;
    HANDLE printer = nullptr;
    if (port->printerName == nullptr || !OpenPrinterW(port->printerName, &printer, nullptr)) return nullptr;
    opened_here = true;
    return printer;
}

// JOB_INFO_1 status of the port's job, or 0 when the spooler does not tell.
DWORD spooler_job_status(LmPortContext* port)
{
    bool opened_here = false;
    HANDLE printer = open_job_printer(port, opened_here);
    if (printer == nullptr) return 0;
    DWORD needed = 0;
    DWORD status = 0;
    // Asked twice: the first call has no buffer and only yields the size needed, the second fills
    // a block of that size. If the job is gone or the second call fails, the status stays 0 and
    // the callers' test for JOB_STATUS_DELETING is false.
    GetJobW(printer, port->job.jobId, 1, nullptr, 0, &needed);
    if (needed > 0) {
        auto* info = static_cast<JOB_INFO_1W*>(LmAlloc(needed));
        if (info != nullptr && GetJobW(printer, port->job.jobId, 1, reinterpret_cast<LPBYTE>(info), needed, &needed))
            status = info->Status;
        LmFree(info);
    }
    if (opened_here) ClosePrinter(printer);
    return status;
}

// A job whose data did not all reach the port is not reported as ejected; its newest record
// keeps that, so that no later notice is given for it either.
void note_data_lost(LmPortContext* port)
{
    port->job.dataLost = 1;
    // The ids are compared because a job started without a binding gets no record; the newest
    // record is then an earlier job's and must not be marked.
    if (port->records.jobRecordsTail != nullptr && port->records.jobRecordsTail->jobId == port->job.jobId)
        port->records.jobRecordsTail->flags |= LM_RECORD_NOT_SENT | LM_RECORD_LAST_PAGE_TOLD;
}

// Called after every write of the job's data: a failed one loses the job unless it was the
// job's own cancel; one that took bytes after a failure was the spooler's retry that worked.
void note_write_result(LmPortContext* port, BOOL result, DWORD error, DWORD accepted)
{
    // The error code counts only beside a failed result. A write that succeeds with 0 bytes taken
    // leaves dataLost as it was, since it does not show that the retry got through.
    if (!result && error != ERROR_PRINT_CANCELLED)
        note_data_lost(port);
    else if (result && accepted > 0)
        port->job.dataLost = 0;
}

// Sends the command alone, without job data (level 0, null buffer), as many times as asked.
// Without a printer handle nothing is sent and the record is not marked as told.
void last_page_ejected(LmPortContext* port, DWORD notices)
{
    bool opened_here = false;
    HANDLE printer = open_job_printer(port, opened_here);
    if (printer == nullptr) return;
    for (DWORD i = 0; i < notices; ++i) SetJobW(printer, port->job.jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    if (opened_here) ClosePrinter(printer);
    if (port->records.jobRecordsTail != nullptr) port->records.jobRecordsTail->flags |= LM_RECORD_LAST_PAGE_TOLD;
}

// True when every pending byte left within the limit; the rest is dropped.
void flush_pending(LmPortContext* port, DWORD limit_ms)
{
    // The elapsed time is an unsigned difference, which stays right when the tick count wraps:
    // from 0xFFFFFF00 to 0x00000100 it gives 0x200, that is 512 ms.
    const DWORD start = GetTickCount();
    while (port->channel.pendingLength > 0) {
        if (GetTickCount() - start >= limit_ms) {
            LmDropPending(port);
            return;
        }
        DWORD accepted = 0;
        // Hands over no new bytes; the call is made for the bytes already pending, and the loop
        // watches pendingLength, not the result.
        SendToDevice(port, nullptr, 0, &accepted, TRUE);
    }
}

// Short write record of a USB port: the spooler hands the rest again.
void record_usb_write(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD accepted)
{
    // With 100 of 512 bytes accepted, 412 remain and the next byte is bytes[100]. That index is
    // valid only because accepted is below count past this test. LmWritePort compares the 412 with
    // the size of the next buffer.
    if (accepted >= count) {
        port->writes.usbShortWrite = 0;
        port->writes.usbRemaining = 0;
        return;
    }
    port->writes.usbShortWrite = 1;
    port->writes.usbNextByte = bytes[accepted];
    port->writes.usbRemaining = count - accepted;
}

// A refusal the spooler answers by handing the same data again.
BOOL refuse(LmPortContext* port, bool taken, DWORD wait_ms)
{
    // The lock goes before the sleep, so that the port is not blocked while the spooler's thread
    // waits. The byte count is the caller's: it is 0 except where the job's leading universal exit
    // was swallowed.
    LmReleasePortLock(port, taken);
    if (wait_ms > 0) Sleep(wait_ms);
    // Set last, because the release and the sleep may change the thread's last error.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL pass_through_write(LmPortContext* port, LPBYTE buffer, DWORD count, LPDWORD written)
{
    // The document is not open here when a USB port refused it at the start of the job. It is then
    // opened from the kept DOC_INFO, and the flag keeps later writes from opening it again.
    if (!flag(port, LM_JOB_DOCUMENT_OPEN)) {
        if (!OpenPortDocument(port, port->printerName, port->job.jobId, port->job.docInfoLevel,
                              reinterpret_cast<LPBYTE>(port->job.docInfo)))
            return FALSE;
        port->jobFlags |= LM_JOB_DOCUMENT_OPEN;
    }
    const BOOL result = WriteToDevice(port, buffer, count, written);
    // Read at once, since the calls that follow may overwrite it; it is put back before returning.
    const DWORD error = GetLastError();
    if (LmIsPaced(port) && flag(port, LM_JOB_ACTIVE)) port->channel.deviceCanTakeData = 1;
    if (flag(port, LM_JOB_ACTIVE)) note_write_result(port, result, error, *written);
    SetLastError(error);
    return result;
}

// Tells LmWritePort what to do with the job's data: go_on lets it through, refused has the spooler
// try again without a wait, and refused_after_come_back does so after kComeBackWaitMs.
enum class HeaderPass { go_on, refused, refused_after_come_back };

// Notes the time only when exactly one byte of a longer header moved: built 200 and moved 1 starts
// the quiet time, while 200 of 200, 0 of 200 or 1 of 1 clears it.
void note_short_header(LmPortContext* port, DWORD built, DWORD moved)
{
    port->channel.shortWriteTick = built > 1 && moved == 1 ? GetTickCount() : kNoTick;
}

// One pass while the header is pending; `sent_now` tells that header bytes left in this pass.
HeaderPass header_pass(LmPortContext* port, bool& sent_now)
{
    sent_now = false;
    // Taken before the poll, which may change the flag; the comparison below finds the pass in
    // which the error went away.
    const bool error_before = flag(port, LM_JOB_DEVICE_ERROR);
    // For 20 s after a header write that moved a single byte the device is not polled; the pass
    // works with the flags as they stand and just tries to move the pending rest.
    const bool quiet = flag(port, LM_JOB_HEADER_SENT) && port->channel.shortWriteTick != kNoTick &&
                       GetTickCount() - port->channel.shortWriteTick < kShortWriteQuietMs;
    if (!quiet) {
        port->channel.shortWriteTick = kNoTick;
        PollDeviceStatus(port);
    }
    if (error_before && !flag(port, LM_JOB_DEVICE_ERROR)) return HeaderPass::refused_after_come_back;
    // Not ready with an error keeps the header pending, and the next write tries again. Not ready
    // without an error gives the header up: the data goes out without one, and LM_JOB_HEADER_SENT
    // stays clear, which LmEndDocPort takes into account.
    if (!flag(port, LM_JOB_DEVICE_READY)) {
        if (flag(port, LM_JOB_DEVICE_ERROR)) return HeaderPass::refused;
        port->jobFlags &= ~LM_JOB_HEADER_PENDING;
        return HeaderPass::go_on;
    }
    port->jobFlags &= ~LM_JOB_STATUS_CAME_BACK;
    // A network job with its own job-control id asks for nothing: its header is empty, and
    // counts as sent all the same, so that the job's end waits for the printer.
    LmHeaderRequest request{};
    request.ustatus = !LmIsStandardTcpPort(port);
    request.jobLine = !LmIsStandardTcpPort(port) || !port->job.jobHasOwnJcid;
    request.name = !LmIsStandardTcpPort(port);
    request.jcid = port->job.jcid;
    char header[LM_PJL_BUFFER];
    // Built on each pass even if it was sent before, because its length is still needed for
    // sent_now.
    const DWORD header_length = BuildPjlJobHeader(header, request, port);
    // Once the header has been handed over, later passes offer 0 new bytes and only push the
    // pending rest, so the device does not get the header twice.
    const DWORD built = flag(port, LM_JOB_HEADER_SENT) ? 0 : header_length;
    DWORD moved = 0;
    const BOOL sent = SendToDevice(port, reinterpret_cast<const BYTE*>(header), built, &moved, FALSE);
    // The header counts as handed over if the call succeeded, if all its bytes moved in spite of a
    // failed result, or if nothing is left pending.
    const bool done = sent || (built > 0 && moved == built) || port->channel.pendingLength == 0;
    // A pass that only pushes pending bytes leaves the noted tick alone, so the quiet time runs
    // from the short write itself.
    if (built > 0) note_short_header(port, built, moved);
    if (!done) return HeaderPass::refused;
    if (LmIsPaced(port) && flag(port, LM_JOB_ACTIVE)) port->channel.deviceCanTakeData = 1;
    port->jobFlags &= ~LM_JOB_RECORDS_FINISHED;
    port->jobFlags |= LM_JOB_HEADER_SENT;
    // LM_JOB_HEADER_SENT is set but LM_JOB_HEADER_PENDING stays: job data must not go on while
    // part of the header is still waiting, and the next write comes back here with nothing new to
    // send.
    if (port->channel.pendingLength > 0) return HeaderPass::refused;
    port->jobFlags &= ~LM_JOB_HEADER_PENDING;
    // An empty header counts as sent but not as sent now. LmWritePort then leaves the job's own
    // universal exit in the data, as no header has replaced it.
    sent_now = header_length > 0;
    return HeaderPass::go_on;
}

// The buffer as the printer must get it: a copy with the blanked characters of an empty own
// id when the buffer holds any of them (the spooler's copy may still hold "@JCID="), else the
// buffer itself; NULL when no copy could be made.
const BYTE* with_blanked_id(LmPortContext* port, const BYTE* buffer, DWORD count, BYTE** copy)
{
    *copy = nullptr;
    // Both positions count bytes from the start of the job, and 0 means that no id was blanked.
    // The test below asks whether the blanked range and this buffer overlap. With dataTaken 1000,
    // a count of 500 and an id at 1490, blanking starts at index 490; whatever lies past index 499
    // is blanked when the buffer starting at 1500 comes.
    const ULONGLONG at = port->job.blankedIdAt;
    const ULONGLONG from = port->job.dataTaken;
    if (at == 0 || at + LM_BLANKED_ID_LENGTH <= from || at >= from + count) return buffer;
    *copy = static_cast<BYTE*>(LmAlloc(count));
    if (*copy == nullptr) return nullptr;
    // The spooler's buffer is left unchanged; the copy is returned through `copy` as well, and
    // LmWritePort frees it after the write.
    std::memcpy(*copy, buffer, count);
    for (ULONGLONG i = at; i < at + LM_BLANKED_ID_LENGTH; ++i)
        if (i >= from && i < from + count) (*copy)[i - from] = ' ';
    return *copy;
}

// The length is tested first, so a shorter or empty buffer is not read at all.
bool begins_with_uel(const BYTE* bytes, DWORD count)
{
    return count >= kUelLength && std::memcmp(bytes, kUel, kUelLength) == 0;
}

// The end-of-job line naming `jcid` and a universal exit; a PostScript job's end has Ctrl-D
// and a universal exit before them.
void send_job_end(LmPortContext* port, const char* jcid, bool ctrlD)
{
    LmTrailerRequest request{};
    request.eojLine = true;
    request.name = true;
    request.jcid = jcid;
    char trailer[LM_PJL_BUFFER];
    // BuildPjlJobTrailer gets the Ctrl-D wish through this port field instead of the request, so
    // it is set just for that call and cleared again before another trailer is built.
    if (ctrlD) port->job.ctrlDBeforeTrailer = 1;
    const DWORD length = BuildPjlJobTrailer(trailer, request, port);
    if (ctrlD) port->job.ctrlDBeforeTrailer = 0;
    DWORD accepted = 0;
    SendToDevice(port, reinterpret_cast<const BYTE*>(trailer), length, &accepted, TRUE);
}

void send_trailer(LmPortContext* port)
{
    // An id already in trailerJcid is kept and named in the end line; only an empty one is filled
    // from the computer name.
    if (port->job.trailerJcid[0] == 0) MakeJcidFromComputerName(port->job.trailerJcid);
    send_job_end(port, port->job.trailerJcid, false);
}

}  // namespace

// Names the job's own jcid, not trailerJcid as send_trailer does. On a bidirectional port that id
// is first entered in the newest record, so the record holds it before the device can answer the
// line.
void SendPostScriptJobEnd(LmPortContext* port)
{
    if (LmIsBidirectional(port)) SetNewestRecordId(port->job.jcid, LmRecordId::second, port);
    send_job_end(port, port->job.jcid, true);
}

namespace {

// Waits with the port lock released between steps; false when the lock was not taken back.
bool wait_unlocked(LmPortContext* port, bool& taken, DWORD step_ms)
{
    // On return `taken` says whether the lock is held. Callers leave their loop on false and pass
    // `taken` on to the later release.
    LmReleasePortLock(port, taken);
    Sleep(step_ms);
    return LmTakePortLock(port, taken);
}

// Ends a job the spooler is deleting: a PostScript job gets its end sequence, the records are
// finished, and then the device is given time to report the end. The caller holds the port lock,
// which may be lost on return if a wait could not take it back.
void end_deleted_job(LmPortContext* port, bool& taken)
{
    UpdateJobStatusBits(port, 0x4, 0);
    EnterCriticalSection(port->channel.channelLock);
    if (port->job.postScriptJob) SendPostScriptJobEnd(port);
    FinishJobRecords(port, true);
    LeaveCriticalSection(port->channel.channelLock);
    if (LmIsUsbPort(port)) port->channel.deviceResetPending = 1;
    Sleep(1000);
    // These flags tell LmEndDocPort that the job was cancelled, so it sends no trailer and enters
    // no second id after this function.
    port->jobFlags |= LM_JOB_CANCELLED_WHILE_PRINTING | LM_JOB_CANCEL_REACHED_PORT;
    // Cleared right before the wait, so that only an end reported from now on stops it.
    port->job.deviceEndSeen = 0;
    const DWORD start = GetTickCount();
    // Also stops on a device error or once polling is no longer wanted. The limit is tested
    // between steps of 4 s, so the wait can pass five minutes by about one step.
    while (port->job.deviceEndSeen == 0 && !flag(port, LM_JOB_DEVICE_ERROR) && flag(port, LM_JOB_POLLING_WANTED) &&
           GetTickCount() - start < kDeviceWaitLimitMs) {
        if (!wait_unlocked(port, taken, kDeletedJobStepMs)) return;
    }
}

void wait_for_receive_buffer(LmPortContext* port, bool& taken)
{
    const DWORD start = GetTickCount();
    if (!PollDeviceStatus(port)) return;
    // Waits only while the device reports a buffer size but no free buffer; a size of 0 does not
    // hold the job. Each round polls again, as the figures change only with a new answer, and a
    // failed poll ends the wait.
    while (port->channel.freeBuffers == 0 && port->channel.bufferSizeKb != 0 &&
           GetTickCount() - start < kDeviceWaitLimitMs) {
        if (!wait_unlocked(port, taken, kReceiveBufferStepMs)) return;
        if (!PollDeviceStatus(port)) return;
    }
}

BOOL pass_through_end(LmPortContext* port)
{
    // Ends at 0, 1 or 2: none for lost data, one normally, and two if the document was not open
    // and could not be opened here either.
    DWORD notices = port->job.dataLost ? 0 : 1;
    if (flag(port, LM_JOB_DOCUMENT_OPEN)) {
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
        ClosePortDocument(port);
    } else {
        // Without an open document, as when a USB port refused it and no write followed, the
        // document is opened and closed once, so that the port below still sees the job.
        const bool opened = OpenPortDocument(port, port->printerName, port->job.jobId, port->job.docInfoLevel,
                                             reinterpret_cast<LPBYTE>(port->job.docInfo)) != FALSE;
        if (opened) ClosePortDocument(port);
        if (!opened && !port->job.dataLost) notices = 2;
    }
    port->jobFlags &= ~LM_JOB_ACTIVE;
    if (LmIsPaced(port)) {
        port->channel.deviceCanTakeData = 0;
        port->myPortMode &= ~LM_PORT_MODE_PACED;
    }
    if (port->printerName != nullptr) {
        HANDLE printer = nullptr;
        if (OpenPrinterW(port->printerName, &printer, nullptr)) {
            for (DWORD i = 0; i < notices; ++i)
                SetJobW(printer, port->job.jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
            ClosePrinter(printer);
        }
    }
    LmFree(port->job.docInfo);
    port->job.docInfo = nullptr;
    port->job.docInfoLevel = 0;
    LmRestorePrintingPriority(port);
    // Cleared after the rest of the job's state, since LmStartDocPort refuses a new job with
    // ERROR_BUSY while it is set.
    port->channel.channelBusy = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

// Claims the port for one job, opens the document below and, for a monitored job, prepares the id,
// record and poller that the later writes and the end rely on. The header is not sent here:
// LM_JOB_HEADER_PENDING leaves it to LmWritePort. Each refusal after the claim must undo
// LM_JOB_ACTIVE and channelBusy, or later jobs would find the port busy.
BOOL LmStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo)
{
    if (hPort == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    if (port->channel.channelBusy) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    // An opening without a document name starts no job: the port is not claimed, and the flag
    // makes the matching LmEndDocPort return early.
    if (Level != 1 && pDocInfo != nullptr && reinterpret_cast<DOC_INFO_1W*>(pDocInfo)->pDocName == nullptr) {
        port->jobFlags |= LM_JOB_OPENED_WITHOUT_DOCUMENT;
        take_printer_name(port, pPrinterName);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    port->jobFlags &= ~LM_JOB_MANAGER_TERMINATED;
    bool taken = false;
    // USB ports wait until the lock comes; elsewhere a timed-out wait refuses the job.
    while (!LmTakePortLock(port, taken))
        if (!LmIsUsbPort(port)) return FALSE;
    port->channel.channelBusy = 1;
    take_printer_name(port, pPrinterName);
    // Looked at again under the lock, because channelBusy was tested before the lock was held. The
    // flag belongs to the other job and is left set.
    if (flag(port, LM_JOB_ACTIVE)) {
        LmReleasePortLock(port, taken);
        port->channel.channelBusy = 0;
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    port->jobFlags |= LM_JOB_ACTIVE;
    LmReadPortMode(port);
    if (flag(port, LM_JOB_DOCUMENT_OPEN) && ClosePortDocument(port)) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    // A poller that tracks no job is stopped before the document is opened. The port lock is given
    // up meanwhile and must be taken again; if that fails on a port other than USB, the claim is
    // undone.
    if (port->poller.pollerThread != nullptr && !port->poller.trackJob) {
        LmReleasePortLock(port, taken);
        LmStopIdlePoller(port);
        while (!LmTakePortLock(port, taken))
            if (!LmIsUsbPort(port)) {
                port->jobFlags &= ~LM_JOB_ACTIVE;
                port->channel.channelBusy = 0;
                return FALSE;
            }
    }
    port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    // A USB port that cannot open the document still accepts the job, and the first write tries
    // again with the kept DOC_INFO. Other ports refuse the job and return the open's error, saved
    // across the release of the lock.
    if (OpenPortDocument(port, port->printerName, JobId, Level, pDocInfo)) {
        if (!LmIsUsbPort(port)) SetReadTimeouts(port);
        port->jobFlags |= LM_JOB_DOCUMENT_OPEN;
    } else if (!LmIsUsbPort(port)) {
        const DWORD error = GetLastError();
        port->jobFlags &= ~LM_JOB_ACTIVE;
        LmReleasePortLock(port, taken);
        port->channel.channelBusy = 0;
        SetLastError(error);
        return FALSE;
    }
    port->jobFlags &= ~(LM_JOB_HEADER_SENT | LM_JOB_CANCEL_REACHED_PORT | LM_JOB_DISCARD |
                        LM_JOB_CANCELLED_WHILE_PRINTING | LM_JOB_HEADER_PENDING);
    port->job.jobId = JobId;
    port->job.dataTaken = 0;
    port->job.blankedIdAt = 0;
    port->job.dataLost = 0;
    keep_doc_info(port, Level, pDocInfo);
    if (!LmIsBidirectional(port)) {
        LmReleasePortLock(port, taken);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    port->job.deviceAnsweredAtStart = PollDeviceStatus(port);
    EnterCriticalSection(port->channel.channelLock);
    LmPrinterBinding* binding = LmBindJobPrinter(port);
    if (LmMonitoredJob(port)) {
        if (binding != nullptr) port->jobFlags |= LM_JOB_HEADER_PENDING;
        // An empty list means that no earlier job is being tracked. This and the active bit below
        // must be decided before AddJobRecord, after which the list is no longer empty.
        if (port->records.jobRecordsHead == nullptr && !LmIsStandardTcpPort(port)) DrainBackChannel(false, port);
        if (binding != nullptr) {
            // Set before the poller starts, so that its thread is not taken for the idle one that
            // the next job stops.
            port->poller.trackJob = 1;
            LmStartJobPoller(port);
        }
        if (port->records.jobRecordsHead == nullptr && flag(port, LM_JOB_HEADER_PENDING)) SetJobActiveBit(port, true);
        if (binding != nullptr) AddJobRecord(JobId, port);
        std::memset(port->job.jcid, 0, sizeof port->job.jcid);
        if (LmIsStandardTcpPort(port))
            MakeJcidFromGuid(port->job.jcid);
        else
            MakeJcidFromComputerName(port->job.jcid);
        PublishSendingJobInfo(port, true);
        UpdateJobStatusBits(port, 0x1, 0);
        LmApplyPrintingPriority(port);
        LeaveCriticalSection(port->channel.channelLock);
        LmReleasePortLock(port, taken);
        port->jobFlags &= ~LM_JOB_RECORDS_FINISHED;
        reset_job_state(port);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    // A job that is not monitored gets no header, record, id or job poller; its data goes through
    // pass_through_write and its end through pass_through_end.
    LmSignalCloseEvent(port);
    LeaveCriticalSection(port->channel.channelLock);
    LmReleasePortLock(port, taken);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// TRUE with fewer bytes than offered means "hand me the rest again", and the waits for the lock,
// the device, the document and the header all rest on that. The order matters: the language must
// be examined before the header is built, and the header must have left before any job data.
BOOL LmWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten)
{
    if (hPort == nullptr || pcbWritten == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    *pcbWritten = 0;
    if (!LmMonitoredJob(port)) return pass_through_write(port, pBuffer, cbBuf, pcbWritten);

    bool taken = false;
    if (!LmTakePortLock(port, taken)) return refuse(port, false, 0);
    port->job.monitoredWrite = 1;
    if (LmWindowsAtLeast(5, 1) && LmIsUsbPort(port) && port->writes.usbShortWrite) {
        // If 412 bytes were left over and fewer are offered now, this is not a plain retry of the
        // rest; when the spooler also reports the job as being deleted, its data is discarded from
        // here on. The spooler is asked only in that case.
        if (cbBuf < port->writes.usbRemaining && (spooler_job_status(port) & JOB_STATUS_DELETING) != 0)
            port->jobFlags |= LM_JOB_DISCARD;
        port->writes.usbShortWrite = 0;
        port->writes.usbRemaining = 0;
    }
    // The write is refused even if this poll finds the error gone; the next one then passes. A
    // discarded job is not held back, since nothing of it goes to the device.
    if (LmIsUsbPort(port) && flag(port, LM_JOB_DEVICE_ERROR) && !flag(port, LM_JOB_DISCARD)) {
        Sleep(kErrorPollWaitMs);
        PollDeviceStatus(port);
        return refuse(port, taken, kErrorRetryWaitMs);
    }
    if (LmIsUsbPort(port) && !flag(port, LM_JOB_DOCUMENT_OPEN)) {
        if (!OpenPortDocument(port, port->printerName, port->job.jobId, port->job.docInfoLevel,
                              reinterpret_cast<LPBYTE>(port->job.docInfo)))
            return refuse(port, taken, kNoDocumentWaitMs);
        port->jobFlags |= LM_JOB_DOCUMENT_OPEN;
    }
    // While the language is still 0, each buffer is examined again. This comes before the header,
    // which depends on what was found, such as the job having its own id.
    if (port->job.jobLanguage == 0 && pBuffer != nullptr) {
        SniffJobLanguage(port, pBuffer, cbBuf);
        SetNewestRecordId(port->job.jcid, LmRecordId::first, port);
    }
    bool header_sent_now = false;
    if (flag(port, LM_JOB_HEADER_PENDING)) {
        const HeaderPass pass = header_pass(port, header_sent_now);
        if (pass == HeaderPass::refused_after_come_back) return refuse(port, taken, kComeBackWaitMs);
        if (pass == HeaderPass::refused) return refuse(port, taken, 0);
    }
    // The monitor's header starts with its own universal exit, which stands for the job's;
    // without a header the job's exit goes through untouched.
    if (header_sent_now && port->job.jobBeganWithUel && begins_with_uel(pBuffer, cbBuf)) {
        *pcbWritten = kUelLength;
        // The nine bytes count as taken although they were not sent, which keeps dataTaken in step
        // with the job's own positions. From a buffer of 4096 bytes the spooler then offers the
        // remaining 4087.
        port->job.dataTaken += kUelLength;
        return refuse(port, taken, 0);
    }
    BOOL result = TRUE;
    BYTE* copy = nullptr;
    const BYTE* data = flag(port, LM_JOB_DISCARD) ? pBuffer : with_blanked_id(port, pBuffer, cbBuf, &copy);
    if (data == nullptr) return refuse(port, taken, 0);
    // Everything is reported as written and nothing is sent, so the spooler gets through the job
    // quickly; a header still pending is dropped too.
    if (flag(port, LM_JOB_DISCARD)) {
        *pcbWritten = cbBuf;
        port->jobFlags &= ~LM_JOB_HEADER_PENDING;
    } else if (LmIsPaced(port)) {
        result = WriteJobDataPaced(port, data, cbBuf, pcbWritten);
    } else {
        result = WriteJobData(port, data, cbBuf, pcbWritten);
    }
    const DWORD error = GetLastError();
    if (!flag(port, LM_JOB_DISCARD)) note_write_result(port, result, error, *pcbWritten);
    LmFree(copy);
    // Only accepted bytes count, so a rest that is offered again starts at the right position for
    // with_blanked_id. Adding them before that call would shift the blanks.
    port->job.dataTaken += *pcbWritten;
    port->channel.channelBusy = 1;
    LmReleasePortLock(port, taken);
    // The pause after a timeout or a failed paced write comes after the release, so the lock is
    // free during it.
    if (((LmIsPaced(port) && port->channel.deviceCanTakeData) || LmIsUsbPort(port)) &&
        port->writes.lastWriteError == ERROR_TIMEOUT)
        Sleep(kTimeoutPauseMs);
    else if (LmIsPaced(port) && port->writes.lastWriteFailed)
        Sleep(kTimeoutPauseMs);
    // Uses the spooler's buffer, as the blanked copy has been freed by now.
    if (LmIsUsbPort(port) && !flag(port, LM_JOB_DISCARD)) record_usb_write(port, pBuffer, cbBuf, *pcbWritten);
    SetLastError(result ? ERROR_SUCCESS : error);
    return result;
}

// Works in two parts. Under the port lock the job is ended on the device, the document closed and
// the records settled; after the release, bytes still pending get time to leave and the last-page
// notices follow. The notices come last so that the spooler is not told of the end while data is
// still waiting here.
BOOL LmEndDocPort(HANDLE hPort)
{
    if (hPort == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = static_cast<LmPortContext*>(hPort);
    if (flag(port, LM_JOB_OPENED_WITHOUT_DOCUMENT)) {
        port->jobFlags &= ~LM_JOB_OPENED_WITHOUT_DOCUMENT;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (!LmMonitoredJob(port)) return pass_through_end(port);

    bool taken = false;
    // The end of a job must run whole: a timed-out wait for the lock is tried again.
    while (!LmTakePortLock(port, taken)) {
    }
    port->jobFlags &= ~LM_JOB_NO_SPOOLER_INFO;
    bool opened_here = false;  // closed below as the job's own document is
    OpenStatusDocumentUnlessOpen(port, &opened_here);

    // A deleted job takes its own way. Otherwise ejectCount is raised when a condition for
    // following the job on the device is missing, for example no running poller, no header sent or
    // no data written; this function then gives the notice itself.
    if ((spooler_job_status(port) & JOB_STATUS_DELETING) != 0)
        end_deleted_job(port, taken);
    else if (port->printers.bindings == nullptr || !LmIsBidirectional(port) || LmIsRemoteQueue(port) ||
             !flag(port, LM_JOB_POLLER_RUNS) || !port->job.monitoredWrite || !flag(port, LM_JOB_HEADER_SENT) ||
             !flag(port, LM_JOB_DEVICE_READY))
        ++port->job.ejectCount;

    const bool known_language = port->job.jobLanguage == 1 || port->job.jobLanguage == 2 || port->job.jobLanguage == -1;
    if (!port->job.trailerDone) {
        if (LmIsPaced(port)) {
            port->channel.deviceCanTakeData = 0;
            PollDeviceStatus(port);
            port->channel.deviceCanTakeData = 1;
        }
        // A cancelled job gets neither trailer nor second id; end_deleted_job has already sent
        // what a PostScript job needs.
        const bool cancelled = (port->jobFlags & (LM_JOB_CANCELLED_WHILE_PRINTING | LM_JOB_CANCEL_REACHED_PORT)) != 0;
        const bool due = !cancelled && ((flag(port, LM_JOB_HEADER_SENT) && !flag(port, LM_JOB_DEVICE_ERROR)) ||
                                        known_language);
        // The second id is entered for every job that is due, the trailer sent only for a known
        // language on a port other than standard TCP. A job with its header sent but a language of
        // 0 thus gets the id and no trailer.
        if (due && !LmIsStandardTcpPort(port) && known_language) send_trailer(port);
        if (due) SetNewestRecordId(port->job.jcid, LmRecordId::second, port);
    }
    if (!LmIsStandardTcpPort(port) && flag(port, LM_JOB_DOCUMENT_OPEN)) {
        // Must follow the trailer and precede the close: the trailer needs the open document, and
        // the close waits until the device has room. A standard TCP port closes further down, once
        // its pending bytes are gone.
        wait_for_receive_buffer(port, taken);
        if (ClosePortDocument(port)) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    }
    LmFree(port->job.docInfo);
    port->job.docInfo = nullptr;
    port->job.docInfoLevel = 0;
    if (!flag(port, LM_JOB_RECORDS_FINISHED)) PublishSendingJobInfo(port, false);
    UpdateJobStatusBits(port, 0, kJobStatusClearedAtEnd);

    const bool header_sent = flag(port, LM_JOB_HEADER_SENT);
    if (!header_sent || !port->job.monitoredWrite) {
        const DWORD none = 0;
        LmWriteStatusValue(port, "PrinterQueue", &none, sizeof none);
        LmPublishStatus(port);
    }
    // No data came, so the list is emptied here. With records A, B and C, A and B each get two
    // notices through their own binding, unless marked as not sent; C is removed without one,
    // because the 255 added to ejectCount makes last_page_ejected give two for the current job.
    if (!port->job.monitoredWrite && port->records.jobRecordsHead != nullptr) {
        port->job.ejectCount += kTwoNotices;
        while (port->records.jobRecordsHead != nullptr &&
               port->records.jobRecordsHead != port->records.jobRecordsTail) {
            LmJobRecord* record = port->records.jobRecordsHead;
            if (record->binding != nullptr && record->binding->printerHandle != nullptr &&
                (record->flags & LM_RECORD_NOT_SENT) == 0)
                for (int i = 0; i < 2; ++i)
                    SetJobW(record->binding->printerHandle, record->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
            PopJobRecord(port);
        }
        PopJobRecord(port);
        SetJobActiveBit(port, false);
    }
    // Without a header there is no device report to wait for, so the records are finished here
    // unless that has already happened.
    if (flag(port, LM_JOB_RECORDS_FINISHED) || !header_sent) {
        if (!LmIsStandardTcpPort(port)) {
            if (!flag(port, LM_JOB_RECORDS_FINISHED)) FinishJobRecords(port, false);
            SetJobActiveBit(port, false);
        }
        port->jobFlags &= ~LM_JOB_RECORDS_FINISHED;
        port->jobFlags |= LM_JOB_STATUS_CAME_BACK;
    }
    if (!header_sent && !LmIsStandardTcpPort(port)) LmFreeJobRecords(port);
    // Cleared under the lock, while channelBusy falls only after the release; until then a new job
    // is turned away at the first test in LmStartDocPort.
    port->jobFlags &= ~LM_JOB_ACTIVE;
    LmReleasePortLock(port, taken);
    port->channel.channelBusy = 0;

    if (!flag(port, LM_JOB_POLLER_RUNS)) flush_pending(port, kPendingFlushMs);
    if (LmIsStandardTcpPort(port)) {
        const DWORD start = GetTickCount();
        // Sends nothing itself, only waits up to 60 s for pendingLength to fall. A cancel arriving
        // meanwhile drops the rest and finishes the records.
        while (port->channel.pendingLength > 0 && GetTickCount() - start < kPendingFlushMs) {
            if ((port->jobFlags & (LM_JOB_CANCELLED_WHILE_PRINTING | LM_JOB_CANCEL_REACHED_PORT)) != 0) {
                LmDropPending(port);
                FinishJobRecords(port, true);
                break;
            }
            Sleep(kTcpPendingStepMs);
        }
        port->jobFlags &= ~LM_JOB_PARSER_JOB_PENDING;
        if (flag(port, LM_JOB_DOCUMENT_OPEN) && ClosePortDocument(port)) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
        UpdateJobStatusBits(port, 0, kJobStatusClearedOnTcp);
    }
    // A job with lost data gets no notice. Otherwise a count of 1 gives one notice, and 256, which
    // is 1 + kTwoNotices, gives two.
    if (port->job.ejectCount != 0 && !port->job.dataLost)
        last_page_ejected(port, port->job.ejectCount >= kTwoNotices ? 2 : 1);
    // Cleared only now, because the wait on the TCP port above still reads them.
    port->jobFlags &= ~(LM_JOB_CANCELLED_WHILE_PRINTING | LM_JOB_CANCEL_REACHED_PORT);
    port->myPortMode &= ~LM_PORT_MODE_PACED;
    port->job.jobJustEnded = 1;
    // A tick count of 0 is stored as 1.
    port->job.jobEndTick = GetTickCount() != 0 ? GetTickCount() : 1;
    // Stays set until the next monitored start, so a repeated end does not send a second trailer.
    port->job.trailerDone = 1;
    LmRestorePrintingPriority(port);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
