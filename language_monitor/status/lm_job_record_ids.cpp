// The job-control ids of the job records: stored when a job's data starts and ends, and
// found again when the printer names a job by them.
#include <cstdio>
#include <cstring>

#include "language_monitor/status/lm_job_records.h"

namespace {

// Keeps two job-control ids on the newest job record and finds records by them later. Ids are
// compared whole and with case, against one field or either, as LmRecordId says. Searches start at
// the head, so the oldest match wins when an id repeats.
bool id_equals(const LmJobRecord* record, const char* id, LmRecordId which)
{
    const bool first = std::strcmp(record->jcid, id) == 0;
    const bool second = std::strcmp(record->jcid2, id) == 0;
    if (which == LmRecordId::first) return first;
    if (which == LmRecordId::second) return second;
    return first || second;
}

}  // namespace

BOOL SetNewestRecordId(const char* id, LmRecordId which, LmPortContext* port)
{
    LmJobRecord* newest = port->records.jobRecordsTail;
    if (newest == nullptr || id == nullptr) return FALSE;
    // `either` passes both tests and fills both fields. An id longer than its field is cut to fit.
    if (which != LmRecordId::second) std::snprintf(newest->jcid, sizeof newest->jcid, "%s", id);
    if (which != LmRecordId::first) std::snprintf(newest->jcid2, sizeof newest->jcid2, "%s", id);
    return TRUE;
}

LmJobRecord* FindRecordById(const char* id, LmRecordId which, LmPortContext* port)
{
    if (id == nullptr) return nullptr;
    for (LmJobRecord* r = port->records.jobRecordsHead; r != nullptr; r = r->next)
        if (id_equals(r, id, which)) return r;
    return nullptr;
}

LmJobRecord* FindNetworkJobRecord(const char* id, LmPortContext* port)
{
    if (id == nullptr || std::strlen(id) < 10) return nullptr;
    LmJobRecord* before = nullptr;
    for (LmJobRecord* r = port->records.jobRecordsHead; r != nullptr; before = r, r = r->next) {
        if (!id_equals(r, id, LmRecordId::either)) continue;
        // The first match decides: it counts as the head or behind a record with an empty jcid.
        // Otherwise the result is NULL and later records are not tried.
        if (before == nullptr || before->jcid[0] == 0) return r;
        return nullptr;
    }
    return nullptr;
}
