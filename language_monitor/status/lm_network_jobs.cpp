// Network job tracking: the printer's own job table, read over SNMP, ends the port's job
// records whose jobs the printer has finished.
#include <cstdio>
#include <cstring>
#include <string>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_pollers.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "language_monitor/status/lm_status.h"

namespace {

// The column of an OID of the job table, 0 when it is outside the table.
unsigned column_of(const char* oid, std::string* rowSuffix)
{
    const std::size_t base = std::strlen(LM_JOB_TABLE_OID);
    if (std::strncmp(oid, LM_JOB_TABLE_OID, base) != 0 || oid[base] != '.') return 0;
    char* end = nullptr;
    const unsigned long column = std::strtoul(oid + base + 1, &end, 10);
    if (end == oid + base + 1) return 0;
    if (rowSuffix != nullptr) *rowSuffix = end;
    return static_cast<unsigned>(column);
}

bool finished_state(LONG state) { return state == LM_NETWORK_JOB_DONE || state == LM_NETWORK_JOB_ENDED; }

// The job's start record becomes the value, or waits behind a start not yet ended.
void stage_job_start(LmPortContext* port, DWORD jobId)
{
    if (LmPrepareJobInfoStart(port)) LmQueueStagedJobInfo(port, jobId);
}

}  // namespace

void TrackNetworkJobs(LmPortContext* port)
{
    if (port->records.jobRecordsHead == nullptr) return;
    EnterCriticalSection(port->channel.channelLock);
    SnmpPluginClient* client = LmPortSnmpClient(port);
    const std::string nameColumn = std::string(LM_JOB_TABLE_OID) + ".3";
    if (client != nullptr) {
        ClearWalkResults(client);
        SnmpWalk(client, nameColumn.c_str());
    }
    char name[LM_SNMP_WALK_TEXT];
    char oid[LM_SNMP_WALK_TEXT];
    while (client != nullptr && TakeWalkResult(client, name, sizeof name, nullptr, nullptr, oid, sizeof oid) == 1) {
        std::string suffix;
        const unsigned column = column_of(oid, &suffix);
        if (oid[0] == 0 || column > 3) break;  // past the name column
        if (column != 3 || name[0] == 0) continue;
        LmJobRecord* record = FindNetworkJobRecord(name, port);
        if (record == nullptr) continue;
        long state = 0;
        const std::string stateOid = std::string(LM_JOB_TABLE_OID) + ".9" + suffix;
        if (SnmpGetValue(client, nullptr, 0, &state, stateOid.c_str()) != 1) state = 0;
        const bool finished = finished_state(static_cast<LONG>(state));
        if (std::strcmp(record->jcid, name) == 0) {
            record->jcid[0] = 0;
            stage_job_start(port, record->jobId);
            if (!finished) break;  // the printer still works on it: the rows after it wait for the next poll
            LmPublishStatus(port);
        }
        if (finished) record->flags |= LM_RECORD_FINISHED;
    }
    if (client != nullptr) ClearWalkResults(client);
    LmPublishStatus(port);
    // Every record up to the newest finished one is done.
    DWORD newest = 0;
    DWORD position = 0;
    for (LmJobRecord* r = port->records.jobRecordsHead; r != nullptr; r = r->next) {
        ++position;
        if ((r->flags & LM_RECORD_FINISHED) != 0) newest = position;
    }
    for (DWORD i = 0; i < newest && port->records.jobRecordsHead != nullptr; ++i) {
        LmJobRecord* r = port->records.jobRecordsHead;
        if (r->jcid[0] != 0) {
            r->jcid[0] = 0;
            stage_job_start(port, r->jobId);
            LmPublishStatus(port);
        }
        // The end record's publication pops the record it ends.
        if (LmPrepareJobInfoEnd(port) && LmQueueStagedJobInfo(port, r->jobId)) LmPublishStatus(port);
        // A job the printer has finished goes even when no end record could be routed.
        if (port->records.jobRecordsHead == r) PopJobRecord(port);
    }
    if (newest != 0) PushPortStatusAll(port);
    LeaveCriticalSection(port->channel.channelLock);
}
