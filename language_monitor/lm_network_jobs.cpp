// Network job tracking: the printer's own job table, read over SNMP, ends the port's job
// records whose jobs the printer has finished.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_job_records.h"
#include "language_monitor/lm_module.h"
#include "language_monitor/lm_pjl_wrapper.h"
#include "language_monitor/lm_pollers.h"
#include "language_monitor/lm_status.h"

namespace {

// Walks the printer's job table, matches its named rows to the port's job records, marks the
// finished ones and removes records from the head of the list. Requests go through a function
// pointer that LmSetSnmpRequest installs, and without one tracking does nothing. The walk, the
// marking and the removal run under the port's channel lock.
std::atomic<LmSnmpRequest> snmp_request{nullptr};

constexpr DWORD kJobInfoSize = 320;
constexpr DWORD kJobIdOffset = 288;

// The column of an OID of the job table, 0 when it is outside the table.
unsigned column_of(const char* oid, std::string* rowSuffix)
{
    // The table OID followed by ".3.1.7" gives column 3 and the suffix ".1.7". The dot is tested
    // so that a longer number beginning with the same digits is not taken for this table.
    const std::size_t base = std::strlen(LM_JOB_TABLE_OID);
    if (std::strncmp(oid, LM_JOB_TABLE_OID, base) != 0 || oid[base] != '.') return 0;
    char* end = nullptr;
    const unsigned long column = std::strtoul(oid + base + 1, &end, 10);
    if (end == oid + base + 1) return 0;
    if (rowSuffix != nullptr) *rowSuffix = end;
    return static_cast<unsigned>(column);
}

bool finished_state(LONG state) { return state == LM_NETWORK_JOB_DONE || state == LM_NETWORK_JOB_ENDED; }

// "PrintingJobInfo2" routed to one spooler job.
void publish_job_info(LmPortContext* port, DWORD jobId)
{
    BYTE info[kJobInfoSize] = {};
    // Starting from the current value keeps its other fields. Without one, everything but the job
    // id is zero.
    if (const BYTE* current = LmStatusValue(port, "PrintingJobInfo2")) std::memcpy(info, current, kJobInfoSize);
    std::memcpy(info + kJobIdOffset, &jobId, sizeof(jobId));
    LmWriteStatusValue(port, "PrintingJobInfo2", info, kJobInfoSize);
    LmPublishStatus(port);
}

}  // namespace

void LmSetSnmpRequest(LmSnmpRequest request) { snmp_request.store(request); }

void TrackNetworkJobs(LmPortContext* port)
{
    const LmSnmpRequest request = snmp_request.load();
    if (request == nullptr || port->jobRecordsHead == nullptr) return;
    EnterCriticalSection(port->channelLock);
    char* address = GetPortAddress(port->portName);
    if (address != nullptr) {
        // The old address is replaced only when the lookup returned a new one, so a failed lookup
        // leaves the last known address in use.
        LmFree(port->portAddress);
        port->portAddress = address;
    }
    std::string oid = std::string(LM_JOB_TABLE_OID) + ".3";
    for (;;) {
        LmSnmpAnswer row{};
        if (port->portAddress == nullptr || !request(port, port->portAddress, oid.c_str(), true, &row) || row.oid[0] == 0)
            break;
        row.oid[sizeof(row.oid) - 1] = 0;
        row.text[sizeof(row.text) - 1] = 0;
        std::string suffix;
        if (column_of(row.oid, &suffix) != 3) break;  // past the name column
        // The row just read becomes the starting point of the next request, which is how the walk
        // advances. It must be set before the continue statements below, or the same row would be
        // read forever.
        oid = row.oid;
        if (row.text[0] == 0) continue;
        LmJobRecord* record = FindNetworkJobRecord(row.text, port);
        if (record == nullptr) continue;
        LmSnmpAnswer state{};
        // The suffix identifies the row, so a name found at ".3.1.7" has its state at ".9.1.7".
        const std::string stateOid = std::string(LM_JOB_TABLE_OID) + ".9" + suffix;
        const bool stateRead = request(port, port->portAddress, stateOid.c_str(), false, &state);
        const LONG value = stateRead ? state.number : 0;
        if (std::strcmp(record->jcid, row.text) == 0) {
            // With the id emptied, later passes no longer match here, so this match publishes the
            // job only once.
            record->jcid[0] = 0;
            publish_job_info(port, record->jobId);
        }
        if (finished_state(value)) record->flags |= LM_RECORD_FINISHED;
    }
    LmPublishStatus(port);
    // Every record up to the newest finished one is done.
    DWORD newest = 0;
    // Positions count from 1, leaving 0 for "none finished". With records A, B and C and only B
    // finished, newest is 2: A and B are removed and C stays.
    DWORD position = 0;
    for (LmJobRecord* r = port->jobRecordsHead; r != nullptr; r = r->next) {
        ++position;
        if ((r->flags & LM_RECORD_FINISHED) != 0) newest = position;
    }
    for (DWORD i = 0; i < newest && port->jobRecordsHead != nullptr; ++i) {
        LmJobRecord* r = port->jobRecordsHead;
        if (r->jcid[0] != 0) r->jcid[0] = 0;
        publish_job_info(port, r->jobId);
        PopJobRecord(port);
    }
    if (newest != 0) PushPortStatusAll(port);
    LeaveCriticalSection(port->channelLock);
}
