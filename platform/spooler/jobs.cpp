// GetJobW, SetJobW and EnumJobsW over the job store.
#include <algorithm>
#include <cstring>

#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/record_packer.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace spooler {
namespace {

// Accepts printer handles only and sets the last error for the rest, so callers just return FALSE.
std::optional<PrinterHandle> printer_of(HANDLE hPrinter)
{
    std::optional<PrinterHandle> handle = printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    return handle;
}

// Fills one record. `index` is its slot in the caller's buffer, `position` its place in the
// printer's queue counted from 1; the two differ when a listing starts past the first job. Any
// level but 1 is packed as level 2, so callers check the level first.
void pack_job(RecordPacker& packer, DWORD level, DWORD index, DWORD position, const JobRecord& job)
{
    if (level == 1) {
        JOB_INFO_1W info{};
        info.JobId = job.id;
        info.pPrinterName = packer.text(job.printer);
        info.pMachineName = packer.text(job.machine);
        info.pUserName = packer.text(job.user);
        info.pDocument = packer.text(job.document);
        info.pDatatype = packer.text(job.datatype);
        info.pStatus = job.status_text.empty() ? nullptr : packer.text(job.status_text);
        info.Status = job.status;
        info.Priority = job.priority;
        info.Position = position;
        info.TotalPages = job.total_pages;
        info.PagesPrinted = job.pages_printed;
        info.Submitted = job.submitted;
        // The record is built in a local and copied as bytes, so the caller's buffer need not be
        // aligned for it.
        if (LPBYTE at = packer.fixed(index * sizeof info)) std::memcpy(at, &info, sizeof info);
        return;
    }
    JOB_INFO_2W info{};
    info.JobId = job.id;
    info.pPrinterName = packer.text(job.printer);
    info.pMachineName = packer.text(job.machine);
    info.pUserName = packer.text(job.user);
    info.pDocument = packer.text(job.document);
    // A job record keeps no separate name to notify, so its user stands in.
    info.pNotifyName = packer.text(job.user);
    info.pDatatype = packer.text(job.datatype);
    info.pPrintProcessor = packer.text(u"WinPrint");
    info.pParameters = packer.text(u"");
    info.pDriverName = packer.text(u"");
    info.pDevMode = job.devmode.empty()
                        ? nullptr
                        : static_cast<DEVMODEW*>(packer.blob(job.devmode.data(), static_cast<DWORD>(job.devmode.size())));
    info.pStatus = job.status_text.empty() ? nullptr : packer.text(job.status_text);
    info.Status = job.status;
    info.Priority = job.priority;
    info.Position = position;
    info.TotalPages = job.total_pages;
    info.Size = job.size;
    info.Submitted = job.submitted;
    info.PagesPrinted = job.pages_printed;
    if (LPBYTE at = packer.fixed(index * sizeof info)) std::memcpy(at, &info, sizeof info);
}

DWORD job_record_size(DWORD level) { return level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W); }

}  // namespace
}  // namespace spooler

using namespace spooler;

// `pcbNeeded` may be null here, unlike in EnumJobsW.
extern "C" BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    std::optional<PrinterHandle> handle = printer_of(hPrinter);
    if (!handle) return FALSE;
    if (Level != 1 && Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // The whole queue is read, not just the one job, because the position comes from it: with ids
    // 4, 7 and 9 listed, job 7 is at position 2.
    const std::vector<JobRecord> jobs = store_jobs(handle->name);
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].id != JobId) continue;
        RecordPacker packer(pJob, cbBuf, job_record_size(Level));
        pack_job(packer, Level, 0, static_cast<DWORD>(i + 1), jobs[i]);
        // Set before the fit is checked, so that a caller whose buffer was too small learns the
        // size to retry with.
        if (pcbNeeded != nullptr) *pcbNeeded = packer.needed();
        if (!packer.fitted()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Applies the caller's fields and the command in one locked change of the stored job; cancelling
// and deleting end in store_cancel_job instead.
extern "C" BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command)
{
    std::optional<PrinterHandle> handle = printer_of(hPrinter);
    if (!handle) return FALSE;
    if (Level > 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // Command 0 passes: it changes the fields alone.
    if (Command > JOB_CONTROL_LAST_PAGE_EJECTED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Levels 1 and 2 change the same fields; level 2 also the job's DEVMODE.
    JOB_INFO_1W info{};
    JOB_INFO_2W more{};
    // With level 0 or no record, only the command counts.
    const bool with_info = Level != 0 && pJob != nullptr;
    if (Level == 1 && with_info) std::memcpy(&info, pJob, sizeof info);
    if (Level == 2 && with_info) {
        std::memcpy(&more, pJob, sizeof more);
        // Level 2 is brought into the level 1 form, so the change below handles a single one.
        info.Priority = more.Priority;
        info.pDocument = more.pDocument;
        info.Status = more.Status;
    }
    std::vector<BYTE> devmode;
    // `more` stays zeroed except at level 2, so no other level gets here with a DEVMODE.
    if (more.pDevMode != nullptr) {
        const auto* bytes = reinterpret_cast<const BYTE*>(more.pDevMode);
        // The driver's private data follows the public part, and both are kept: dmSize 220 with
        // dmDriverExtra 100 copies 320 bytes.
        devmode.assign(bytes, bytes + more.pDevMode->dmSize + more.pDevMode->dmDriverExtra);
    }
    const bool deletes = Command == JOB_CONTROL_CANCEL || Command == JOB_CONTROL_DELETE;
    // Changed under the store's lock: the spooler host and the application may both be at it.
    const bool changed = (!with_info && deletes) || store_update_job(handle->name, JobId, [&](JobRecord& job) {
        // The fields go in before the command, so that the command's bits land on top of the
        // status given: status 0 with JOB_CONTROL_PAUSE leaves the job paused. The given status
        // replaces every bit of the stored one.
        if (with_info) {
            job.priority = info.Priority;
            if (info.pDocument != nullptr) job.document = info.pDocument;
            job.status = info.Status;
            if (!devmode.empty()) job.devmode = devmode;
        }
        switch (Command) {
        // A paused job no longer counts as waiting, so job_is_waiting passes over it until it is
        // resumed.
        case JOB_CONTROL_PAUSE: job.status |= JOB_STATUS_PAUSED; break;
        case JOB_CONTROL_RESUME: job.status &= ~JOB_STATUS_PAUSED; break;
        case JOB_CONTROL_RESTART:
            // A job its driver held is asked about again at the next send, and one that
            // failed is sent again whole; a sent one has no bytes left to send.
            job.status |= JOB_STATUS_RESTART;
            job.status &= ~JOB_STATUS_BLOCKED_DEVQ;
            // JOB_STATUS_COMPLETE also keeps a job from waiting, so it must go for the job to be
            // sent again.
            if ((job.status & JOB_STATUS_PRINTED) == 0) job.status &= ~(JOB_STATUS_ERROR | JOB_STATUS_COMPLETE);
            job.status_text.clear();
            break;
        case JOB_CONTROL_SENT_TO_PRINTER: job.status |= JOB_STATUS_PRINTED; break;
        // JOB_STATUS_ERROR alone leaves the job incomplete; with JOB_STATUS_PRINTING also set, or
        // with neither, it is marked complete.
        case JOB_CONTROL_LAST_PAGE_EJECTED:
            // A job that failed before all of it was sent has not left the printer.
            if ((job.status & (JOB_STATUS_ERROR | JOB_STATUS_PRINTING)) != JOB_STATUS_ERROR)
                job.status |= JOB_STATUS_COMPLETE;
            break;
        default: break;
        }
        // Deletions are left out because store_cancel_job records the command itself when the job
        // is being sent.
        if (Command != 0 && !deletes) job.commands.push_back(Command);
        return true;
    });
    // The store says why a change failed: an unknown job, or a store it could not write.
    if (!changed || (deletes && !store_cancel_job(handle->name, JobId, Command))) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// `FirstJob` is a place in the queue counted from 0, not a job id.
extern "C" BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    std::optional<PrinterHandle> handle = printer_of(hPrinter);
    if (!handle) return FALSE;
    if (pcbNeeded == nullptr || pcReturned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (Level != 1 && Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::vector<JobRecord> jobs = store_jobs(handle->name);
    // Both ends are cut to the queue. Of 5 jobs, FirstJob 3 and NoJobs 10 give first 3 and count
    // 2, at positions 4 and 5; FirstJob 8 gives count 0, which succeeds with nothing returned.
    const size_t first = FirstJob < jobs.size() ? FirstJob : jobs.size();
    const size_t count = std::min<size_t>(NoJobs, jobs.size() - first);
    RecordPacker packer(pJob, cbBuf, job_record_size(Level) * static_cast<DWORD>(count));
    for (size_t i = 0; i < count; ++i)
        pack_job(packer, Level, static_cast<DWORD>(i), static_cast<DWORD>(first + i + 1), jobs[first + i]);
    *pcbNeeded = packer.needed();
    // The count returned is still 0 here, so a failed call reports no records, only the size
    // needed.
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *pcReturned = static_cast<DWORD>(count);
    return TRUE;
}
