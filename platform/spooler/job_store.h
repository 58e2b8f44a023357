// The spooler's jobs and their spool files, kept under the state directory and changed
// under a lock file, so that the printing application and the spooler host, two
// processes, share one queue with ids that are never given twice.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace spooler {

struct JobRecord {
    DWORD id = 0;
    std::u16string printer;
    std::u16string document;
    std::u16string datatype = u"RAW";
    std::u16string user;
    std::u16string machine;
    DWORD status = 0;  // JOB_STATUS_* bits; JOB_STATUS_SPOOLING while the application writes it
    DWORD priority = 1;
    DWORD total_pages = 0;
    DWORD pages_printed = 0;
    DWORD size = 0;
    SYSTEMTIME submitted{};
    // Every SetJobW command given for the job, in order.
    std::vector<DWORD> commands;
    std::vector<BYTE> devmode;  // the job's DEVMODE, empty when it has none
    std::u16string status_text;  // why the job is held or failed, empty when it is not
    // The process that writes the job (while it spools) or sends it (while it prints): its
    // id and start time, so that a job whose process is gone can be told apart. 0 for none.
    DWORD holder_pid = 0;
    std::uint64_t holder_start = 0;
};

// Marks the job as held by this process.
void job_hold(JobRecord& job);
// True while the process that holds the job still runs (and a job nobody holds).
bool job_holder_alive(const JobRecord& job);

// Every change below that fails for want of a written store leaves the store as it was, with
// the last error ERROR_DISK_FULL (a full disk), ERROR_ACCESS_DENIED (a read-only state
// directory) or ERROR_WRITE_FAULT; a change of a job the store does not hold fails with
// ERROR_INVALID_PARAMETER.

// Adds a job for `job.printer` with a new id and returns the id; 0 with the last error set
// when the store cannot be written.
DWORD store_add_job(JobRecord job);
std::optional<JobRecord> store_find_job(const std::u16string& printer, DWORD id);
// The printer's jobs in id order (printer names compared ignoring case).
std::vector<JobRecord> store_jobs(const std::u16string& printer);
bool store_put_job(const JobRecord& job);  // replaces an existing job
// Removes the job and its spool file. The file goes first: on a full disk its room is what
// lets the shorter list be saved.
bool store_delete_job(const std::u16string& printer, DWORD id);
// Runs `change` on the job under the store's lock, so that no other process changes it
// meanwhile, and saves the job when `change` answers true. False when the job is unknown,
// the store cannot be written, or `change` answered false (with the last error as `change`
// left it).
bool store_update_job(const std::u16string& printer, DWORD id, const std::function<bool(JobRecord&)>& change);
// Deletes a job as JOB_CONTROL_DELETE asks: one being sent is marked JOB_STATUS_DELETING and
// goes when its send ends; any other goes now with its spool file (a spooling one's writer
// then finds its job cancelled).
bool store_cancel_job(const std::u16string& printer, DWORD id, DWORD command);
// Jobs whose process is gone: a job still spooling is deleted with its part-written file,
// one being sent is waiting again (or deleted, when it was being deleted). Answers how many
// jobs it changed.
std::size_t store_reclaim_jobs();

// Where the bytes of job `id` are spooled (the directory is made when missing).
std::string store_spool_file(DWORD id);

// Tests: every WritePrinter to the n-th document started from now fails with
// ERROR_WRITE_FAULT (0: none).
void documents_fail_writes(int n);

// A job is waiting to be sent when it is neither spooling, sent, being sent, paused, held
// by its driver (JOB_STATUS_BLOCKED_DEVQ) nor deleted; one that failed is sent again.
bool job_is_waiting(const JobRecord& job);

}  // namespace spooler
