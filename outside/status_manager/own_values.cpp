// The manager's own values, made again from their sources each time they are read and when a
// source changes (so that their notifications go only when their bytes changed).
#include "outside/status_manager/own_values.h"

#include <unistd.h>

#include <cstring>

#include "outside/status_manager/session.h"
#include "outside/status_manager/value_store.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"

namespace status_manager {
namespace {

// The document takes 256 * 2 = 512 bytes and the user 32 * 2 = 64, so the user starts at 512, the
// id at 576, and the entry ends at 580.
constexpr std::size_t kJobEntrySize = 580;       // document [256], user [32] wide, job id
constexpr std::size_t kJobEntryUser = 512;
constexpr std::size_t kJobEntryId = 576;
constexpr std::size_t kPrintingJobInfoSize = 584;  // an entry and its pages printed
constexpr std::size_t kCurrentStatusSize = 24;
constexpr std::size_t kPortValueSize = 516;

// "CurrentStatus" word 4 (index 3) and word 6 (index 5) bits.
constexpr std::uint32_t kQueuePaused = 0x1;
constexpr std::uint32_t kJobsWait = 0x2;
constexpr std::uint32_t kPortUnderMonitor = 0x8;
constexpr std::uint32_t kJobPaused = 0x2;
constexpr std::uint32_t kJobDeleting = 0x4;
constexpr std::uint32_t kExtPortOpen = 0x1;   // "PrinterExtStatus"
constexpr std::uint32_t kExtLmActive = 0x10;
constexpr std::uint32_t kSpoolerProviderHolds = 0x8;

struct OwnRow {
    const char* name;
    unsigned sources;  // what it is made from
};

// A row with sources 0 is never picked by own_values_changed and is made only when read. A new row
// needs its own branch in made(), which treats a name it does not test for as "PrintingJobInfo".
static const OwnRow kOwnValues[] = {
    {"CurrentStatus", SOURCE_JOBS | SOURCE_PRINTERS | SOURCE_MONITOR},
    {"SpoolerQueue", SOURCE_JOBS},
    {"PrinterQueue", SOURCE_JOBS | SOURCE_QUEUE_TRIGGER},
    {"PrintingJobInfo", SOURCE_JOBS},
    {"UserAuthority", SOURCE_PRINTERS},
    {"LMStatus", SOURCE_MONITOR},
    {"CompulsivePolling", SOURCE_WAKE_UP},
    {"DualLM", 0},
    {"SpoolerStatus", SOURCE_PROVIDER},
    {"PortEx", SOURCE_PRINTERS},
};

// The table name is converted here; the left side must already be a value file name.
bool same(const std::string& lower, const char* name) { return lower == value_file_name(name); }

std::string u32(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// Missing or short bytes count as 0, so a status not yet written sets no bits. Index 3, for
// example, needs at least 16 bytes.
std::uint32_t word_of(const std::optional<std::string>& bytes, std::size_t index)
{
    std::uint32_t value = 0;
    if (bytes && bytes->size() >= 4 * (index + 1)) std::memcpy(&value, bytes->data() + 4 * index, 4);
    return value;
}

// Reads the file itself and does not go through own_value, so making one value never sets off the
// making of another.
std::optional<std::string> stored(Session* session, const char* name)
{
    return read_file(values_directory(session->printer) + "/" + value_file_name(name));
}

// Copies at most chars - 1 units and writes no terminator: out must already be zero-filled and
// reach at + 2 * chars. A document name of 300 units keeps 255, and bytes 510 and 511 stay zero as
// its end.
void put_wide(std::string& out, std::size_t at, const std::u16string& text, std::size_t chars)
{
    const std::u16string cut = text.substr(0, chars - 1);
    std::memcpy(out.data() + at, cut.data(), cut.size() * 2);
}

std::string job_entry(const spooler::JobRecord& job)
{
    std::string entry(kJobEntrySize, '\0');
    put_wide(entry, 0, job.document, 256);
    put_wide(entry, kJobEntryUser, job.user, 32);
    std::memcpy(entry.data() + kJobEntryId, &job.id, 4);
    return entry;
}

bool deleted(const spooler::JobRecord& job) { return (job.status & JOB_STATUS_DELETED) != 0; }
// Sent to the port and not yet through it.
bool printing(const spooler::JobRecord& job)
{
    return !deleted(job) && (job.status & JOB_STATUS_PRINTING) != 0 && (job.status & JOB_STATUS_PRINTED) == 0;
}
// Still in the spooler: spooling, waiting, paused or held.
bool in_spooler(const spooler::JobRecord& job)
{
    return !deleted(job) && (job.status & (JOB_STATUS_PRINTING | JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) == 0;
}

// The count goes in front of the entries. No matching job gives four zero bytes, two jobs give 4 +
// 2 * 580 = 1164 bytes.
std::string job_list(const std::vector<spooler::JobRecord>& jobs, bool (*keep)(const spooler::JobRecord&))
{
    std::string entries;
    std::uint32_t count = 0;
    for (const spooler::JobRecord& job : jobs)
        if (keep(job)) {
            entries += job_entry(job);
            ++count;
        }
    return u32(count) + entries;
}

// Words 1 to 3 are copied from the stored "PrinterStatus", word 4 (byte 12) holds the queue bits
// and word 6 (byte 20) the job bits; word 5 stays 0.
std::string current_status(Session* session, const std::vector<spooler::JobRecord>& jobs)
{
    std::string out(kCurrentStatusSize, '\0');
    const std::optional<std::string> printer_status = stored(session, "PrinterStatus");
    // A shorter "PrinterStatus" fills only the start, and the rest of the 12 bytes stays zero.
    if (printer_status) std::memcpy(out.data(), printer_status->data(), std::min<std::size_t>(12, printer_status->size()));
    std::uint32_t queue = 0;
    std::uint32_t job_states = 0;
    const std::optional<spooler::PrinterRecord> printer = spooler::store_find_printer(session->printer_wide);
    if (printer && (printer->status & PRINTER_STATUS_PAUSED) != 0) queue |= kQueuePaused;
    for (const spooler::JobRecord& job : jobs) {
        if (deleted(job)) continue;
        // A job still being spooled does not count as waiting, but a paused one that has finished
        // spooling does, so it sets a bit here and another in word 6.
        if (in_spooler(job) && (job.status & JOB_STATUS_SPOOLING) == 0) queue |= kJobsWait;
        if ((job.status & JOB_STATUS_PAUSED) != 0) job_states |= kJobPaused;
        if ((job.status & JOB_STATUS_DELETING) != 0) job_states |= kJobDeleting;
    }
    if ((word_of(stored(session, "PrinterExtStatus"), 0) & kExtPortOpen) != 0) queue |= kPortUnderMonitor;
    std::memcpy(out.data() + 12, &queue, 4);
    std::memcpy(out.data() + 20, &job_states, 4);
    return out;
}

// Takes the first printing job in the store's order and ignores later ones. With none, all 584
// bytes are zero, so the size is the same either way.
std::string printing_job_info(const std::vector<spooler::JobRecord>& jobs)
{
    std::string out(kPrintingJobInfoSize, '\0');
    for (const spooler::JobRecord& job : jobs)
        if (printing(job)) {
            std::memcpy(out.data(), job_entry(job).data(), kJobEntrySize);
            std::memcpy(out.data() + kJobEntrySize, &job.pages_printed, 4);
            break;
        }
    return out;
}

// Bit 0: the user may print to the printer.
std::string user_authority(Session* session)
{
    // OpenPrinterW takes a pointer to non-const text, hence the local copy. The printer is opened
    // only to learn whether use access is granted; any failure to open it, not just a refusal,
    // gives 0.
    std::u16string name = session->printer_wide;
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE handle = nullptr;
    const bool may = OpenPrinterW(name.data(), &handle, &use) != FALSE;
    if (may) ClosePrinter(handle);
    return u32(may ? 1 : 0);
}

std::string port_value(Session* session)
{
    std::string value(kPortValueSize, '\0');
    const std::optional<spooler::PrinterRecord> printer = spooler::store_find_printer(session->printer_wide);
    // The port text starts after four zero bytes and has at most 127 units and a terminator, bytes
    // 4 to 259; the rest up to 516 stays zero.
    if (printer) put_wide(value, 4, printer->port, 128);
    return value;
}

// Expects a name that own_row knows. The values that need no jobs return first, so the job store
// is read only for the four that do.
std::string made(Session* session, const std::string& lower)
{
    if (same(lower, "LMStatus")) return u32((word_of(stored(session, "PrinterExtStatus"), 0) & kExtLmActive) != 0 ? 1 : 0);
    if (same(lower, "CompulsivePolling"))
        return u32(::access((printer_directory(session->printer) + "/" + kWakeUpMarker).c_str(), F_OK) == 0 ? 1 : 0);
    if (same(lower, "DualLM")) return u32(0);
    if (same(lower, "SpoolerStatus")) return u32(provider_present(session->printer) ? kSpoolerProviderHolds : 0);
    if (same(lower, "UserAuthority")) return user_authority(session);
    if (same(lower, "PortEx")) return port_value(session);
    const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(session->printer_wide);
    if (same(lower, "CurrentStatus")) return current_status(session, jobs);
    if (same(lower, "SpoolerQueue")) return job_list(jobs, in_spooler);
    if (same(lower, "PrinterQueue")) return job_list(jobs, printing);
    return printing_job_info(jobs);
}

const OwnRow* own_row(const std::string& lower)
{
    for (const OwnRow& row : kOwnValues)
        if (same(lower, row.name)) return &row;
    return nullptr;
}

}  // namespace

// Gives nullopt only for a name outside the table. A file in the values directory wins over the
// made value, but a "PrinterQueue" file of exactly 4 bytes is passed over and the list is made
// from the jobs.
std::optional<std::string> own_value(Session* session, const std::string& lower)
{
    if (own_row(lower) == nullptr) return std::nullopt;
    // Written by a provider: kept, until the providers' tests move to the sources.
    if (std::optional<std::string> written = read_file(values_directory(session->printer) + "/" + lower))
        if (!(same(lower, "PrinterQueue") && written->size() == 4)) return written;
    return made(session, lower);
}

std::vector<std::string> own_values_changed(Session* session, unsigned sources)
{
    std::vector<std::string> changed;
    for (const OwnRow& row : kOwnValues) {
        if ((row.sources & sources) == 0) continue;
        const std::string lower = value_file_name(row.name);
        // Made before the lock is taken, as it reads files and may open the printer, which would
        // hold up the session's other users.
        const std::optional<std::string> now = own_value(session, lower);
        std::lock_guard<std::mutex> guard(session->lock);
        auto& last = session->own_values[lower];
        // A value not seen before starts from an empty entry. Made values have at least 4 bytes,
        // so the first one counts as changed.
        if (now && *now != last) {
            last = *now;
            changed.push_back(lower);
        }
    }
    return changed;
}

// The result is a mask for own_values_changed: a new "PrinterStatus" leads to "CurrentStatus" and
// "LMStatus" being made again, a new "PrinterQueue" only to "PrinterQueue" itself.
unsigned own_source_of_value(const std::string& lower)
{
    if (same(lower, "PrinterStatus") || same(lower, "PrinterExtStatus")) return SOURCE_MONITOR;
    if (same(lower, "PrinterQueue")) return SOURCE_QUEUE_TRIGGER;
    return 0;
}

}  // namespace status_manager
