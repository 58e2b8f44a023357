// Jobs under "<state>/spool": "jobs.txt" holds the next id and every job, one a line, and
// is read, changed and replaced whole under the lock file "jobs.lock"; "<id>.spl" holds
// the bytes of a job. Readers take no lock: a replaced file is whole or not there yet.
#include "platform/spooler/job_store.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/spooler/state_file.h"
#include "platform/spooler/state_text.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// Sent jobs stay listed, so their callers can still read them; beyond the newest ones of
// this many they are dropped when a job is added.
constexpr std::size_t kPrintedJobsKept = 50;

constexpr DWORD kNotWaiting = JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE |
                              JOB_STATUS_PAUSED | JOB_STATUS_DELETING | JOB_STATUS_DELETED | JOB_STATUS_BLOCKED_DEVQ;

// Fields of a "job" line, in order; the line ends with "end" so a cut line is seen. Lines of
// the shorter forms, from before jobs kept their holder, a DEVMODE and a status text, are
// read too.
constexpr std::size_t kJobFields = 18;
constexpr std::size_t kJobFieldsWithoutHolder = 17;
constexpr std::size_t kJobFieldsWithoutDevmode = 15;

struct JobTable {
    DWORD next_id = 1;
    std::vector<JobRecord> jobs;  // in id order
};

std::string spool_directory() { return win32::state_directory() + "/spool"; }
std::string jobs_file() { return spool_directory() + "/jobs.txt"; }

bool same_name(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Held while a table is read, changed and saved.
class StoreLock {
public:
    StoreLock()
    {
        win32::make_directories(spool_directory());
        fd_ = state_lock_take(spool_directory() + "/jobs.lock");  // sets the last error when it fails
    }
    ~StoreLock() { state_lock_give(fd_); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::string numbers_field(const std::vector<DWORD>& numbers)
{
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) out += (i == 0 ? "" : ",") + std::to_string(numbers[i]);
    return out;
}

std::vector<DWORD> numbers_from_field(const std::string& text)
{
    std::vector<DWORD> numbers;
    std::istringstream in(text);
    std::string number;
    while (std::getline(in, number, ',')) numbers.push_back(number_field(number));
    return numbers;
}

std::vector<DWORD> time_numbers(const SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

bool time_from_numbers(const std::vector<DWORD>& n, SYSTEMTIME& t)
{
    if (n.size() != 8) return false;
    WORD* fields[] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
    for (std::size_t i = 0; i < n.size(); ++i) *fields[i] = static_cast<WORD>(n[i]);
    return true;
}

bool job_from_fields(const std::vector<std::string>& f, JobRecord& job)
{
    if ((f.size() != kJobFields && f.size() != kJobFieldsWithoutHolder && f.size() != kJobFieldsWithoutDevmode) ||
        f[0] != "job" || f.back() != "end")
        return false;
    job.id = number_field(f[1]);
    job.printer = unescape_field(f[2]);
    job.document = unescape_field(f[3]);
    job.datatype = unescape_field(f[4]);
    job.user = unescape_field(f[5]);
    job.machine = unescape_field(f[6]);
    job.status = number_field(f[7]);
    job.priority = number_field(f[8]);
    job.total_pages = number_field(f[9]);
    job.pages_printed = number_field(f[10]);
    job.size = number_field(f[11]);
    job.commands = numbers_from_field(f[13]);
    if (f.size() != kJobFieldsWithoutDevmode) {
        job.devmode = bytes_from_hex_field(f[14]);
        job.status_text = unescape_field(f[15]);
    }
    if (f.size() == kJobFields) {
        const std::vector<DWORD> holder = numbers_from_field(f[16]);
        job.holder_pid = holder.size() == 3 ? holder[0] : 0;
        job.holder_start = holder.size() == 3 ? (std::uint64_t{holder[1]} << 32) | holder[2] : 0;
    }
    return job.id != 0 && time_from_numbers(numbers_from_field(f[12]), job.submitted);
}

std::string job_line(const JobRecord& j)
{
    std::ostringstream out;
    out << "job\t" << j.id << '\t' << escape_field(j.printer) << '\t' << escape_field(j.document) << '\t'
        << escape_field(j.datatype) << '\t' << escape_field(j.user) << '\t' << escape_field(j.machine) << '\t' << j.status
        << '\t' << j.priority << '\t' << j.total_pages << '\t' << j.pages_printed << '\t' << j.size << '\t'
        << numbers_field(time_numbers(j.submitted)) << '\t' << numbers_field(j.commands) << '\t' << hex_field(j.devmode)
        << '\t' << escape_field(j.status_text) << '\t'
        << numbers_field({j.holder_pid, static_cast<DWORD>(j.holder_start >> 32), static_cast<DWORD>(j.holder_start)})
        << "\tend\n";
    return out.str();
}

// A damaged line is skipped; the next id stays above every id listed, so none is given twice.
JobTable load()
{
    JobTable table;
    std::ifstream in(jobs_file());
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split_fields(line);
        JobRecord job;
        if (f.size() == 2 && f[0] == "next") {
            table.next_id = std::max(table.next_id, number_field(f[1]));
        } else if (job_from_fields(f, job)) {
            table.next_id = std::max(table.next_id, job.id + 1);
            table.jobs.push_back(job);
        }
    }
    std::stable_sort(table.jobs.begin(), table.jobs.end(),
                     [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
    return table;
}

// False with the last error of the failed write.
bool save(const JobTable& table)
{
    std::string text = "next\t" + std::to_string(table.next_id) + "\n";
    for (const JobRecord& job : table.jobs) text += job_line(job);
    return state_file_replace(jobs_file(), text);
}

std::vector<JobRecord>::iterator find_in(JobTable& table, const std::u16string& printer, DWORD id)
{
    return std::find_if(table.jobs.begin(), table.jobs.end(),
                        [&](const JobRecord& j) { return j.id == id && same_name(j.printer, printer); });
}

// The next id that no listed job has. Ids wrap past the largest DWORD, and 0 is never one;
// a table read from a file may list any id, the one "next" names among them.
DWORD take_id(JobTable& table)
{
    DWORD id = table.next_id;
    const auto listed = [&table](DWORD candidate) {
        return std::any_of(table.jobs.begin(), table.jobs.end(), [=](const JobRecord& j) { return j.id == candidate; });
    };
    while (id == 0 || listed(id))
        ++id;
    table.next_id = id + 1;
    return id;
}

// Removes a job's spool file; false, with the last error set, when it is there and cannot go.
bool remove_spool_file(DWORD id)
{
    if (std::remove(store_spool_file(id).c_str()) == 0 || errno == ENOENT) return true;
    SetLastError(win32::state_write_error(errno));
    return false;
}

// Takes the job out of the table and its file off the disk; false when the file stays.
bool erase_with_file(JobTable& table, std::vector<JobRecord>::iterator job)
{
    if (!remove_spool_file(job->id)) return false;
    table.jobs.erase(job);
    return true;
}

bool unknown_job()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// What the system says of a process: whether it has ended (a zombie waiting for its parent
// has) and its start time in clock ticks since boot, 0 when it cannot be read.
struct ProcessState {
    bool ended = false;
    std::uint64_t start = 0;
};

ProcessState process_state(pid_t pid)
{
    ProcessState state;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: fields are counted after its end.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return state;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int n = 3; fields >> field; ++n) {
        if (n == 3) state.ended = field == "Z" || field == "X";
        if (n == 22) {
            state.start = std::strtoull(field.c_str(), nullptr, 10);
            break;
        }
    }
    return state;
}

void drop_old_printed(JobTable& table)
{
    std::size_t printed = 0;
    for (const JobRecord& job : table.jobs) printed += (job.status & JOB_STATUS_PRINTED) != 0;
    for (auto it = table.jobs.begin(); printed > kPrintedJobsKept && it != table.jobs.end();) {
        if ((it->status & JOB_STATUS_PRINTED) == 0) {
            ++it;
            continue;
        }
        std::remove(store_spool_file(it->id).c_str());
        it = table.jobs.erase(it);
        --printed;
    }
}

}  // namespace

std::string store_spool_file(DWORD id)
{
    win32::make_directories(spool_directory());
    char name[24];
    std::snprintf(name, sizeof name, "/%05u.spl", id);
    return spool_directory() + name;
}

bool job_is_waiting(const JobRecord& job) { return (job.status & kNotWaiting) == 0; }

void job_hold(JobRecord& job)
{
    job.holder_pid = static_cast<DWORD>(::getpid());
    job.holder_start = process_state(::getpid()).start;
}

bool job_holder_alive(const JobRecord& job)
{
    if (job.holder_pid == 0) return true;
    const pid_t pid = static_cast<pid_t>(job.holder_pid);
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    const ProcessState state = process_state(pid);
    // A number given again to a later process is not the holder.
    return !state.ended && (job.holder_start == 0 || state.start == job.holder_start);
}

DWORD store_add_job(JobRecord job)
{
    StoreLock lock;
    if (!lock.held()) return 0;
    JobTable table = load();
    job.id = take_id(table);
    table.jobs.push_back(job);
    drop_old_printed(table);
    return save(table) ? job.id : 0;
}

std::optional<JobRecord> store_find_job(const std::u16string& printer, DWORD id)
{
    JobTable table = load();
    auto found = find_in(table, printer, id);
    if (found == table.jobs.end()) return std::nullopt;
    return *found;
}

std::vector<JobRecord> store_jobs(const std::u16string& printer)
{
    std::vector<JobRecord> out;
    for (JobRecord& job : load().jobs)
        if (same_name(job.printer, printer)) out.push_back(std::move(job));
    return out;
}

bool store_update_job(const std::u16string& printer, DWORD id, const std::function<bool(JobRecord&)>& change)
{
    StoreLock lock;
    if (!lock.held()) return false;
    JobTable table = load();
    auto found = find_in(table, printer, id);
    if (found == table.jobs.end()) return unknown_job();
    if (!change(*found)) return false;
    return save(table);
}

bool store_put_job(const JobRecord& job)
{
    return store_update_job(job.printer, job.id, [&](JobRecord& stored) {
        stored = job;
        return true;
    });
}

bool store_delete_job(const std::u16string& printer, DWORD id)
{
    StoreLock lock;
    if (!lock.held()) return false;
    JobTable table = load();
    auto found = find_in(table, printer, id);
    if (found == table.jobs.end()) return unknown_job();
    return erase_with_file(table, found) && save(table);
}

bool store_cancel_job(const std::u16string& printer, DWORD id, DWORD command)
{
    StoreLock lock;
    if (!lock.held()) return false;
    JobTable table = load();
    auto found = find_in(table, printer, id);
    if (found == table.jobs.end()) return unknown_job();
    if ((found->status & JOB_STATUS_PRINTING) != 0) {
        found->status |= JOB_STATUS_DELETING;
        found->commands.push_back(command);
    } else if (!erase_with_file(table, found)) {
        return false;
    }
    return save(table);
}

std::size_t store_reclaim_jobs()
{
    StoreLock lock;
    if (!lock.held()) return 0;
    JobTable table = load();
    std::size_t changed = 0;
    for (auto job = table.jobs.begin(); job != table.jobs.end();) {
        const bool held = (job->status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) != 0;
        if (!held || job_holder_alive(*job)) {
            ++job;
            continue;
        }
        ++changed;
        const bool cut = (job->status & (JOB_STATUS_SPOOLING | JOB_STATUS_DELETING)) != 0;
        if (!cut) {
            // Its sender went mid-send: it goes again whole.
            job->status &= ~(JOB_STATUS_PRINTING | JOB_STATUS_COMPLETE);
            job->holder_pid = 0;
            job->holder_start = 0;
            ++job;
            continue;
        }
        if (!remove_spool_file(job->id)) {
            ++job;
            continue;
        }
        job = table.jobs.erase(job);
    }
    if (changed > 0 && !save(table)) return 0;
    return changed;
}

}  // namespace spooler
