// A document-monitor client that records what the driver hands it.
#include "outside/docmon_client/docmon_client.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Stands in for the document monitor: the main Qdm* entry points log their call under one mutex
// and answer with success unless a failure bit is set. The two data setters also keep a byte copy
// of the record and of the block its last pointer leads to. Tests set the failure bits and read
// the log and the copy through the docmon_client_* functions. This state belongs to the whole
// module and not to one client, so it has to be reset between tests.
#define CLIENT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mutex;
std::string g_calls;
std::vector<unsigned char> g_record;
int g_failures = 0;
// Starts above zero because a zero handle means failure.
std::intptr_t g_next_client = 0x51;
int g_next_job = 1;

// The caller must hold g_mutex; locking it again here would be undefined, as std::mutex is not
// recursive.
void record_call(const std::string& call)
{
    g_calls += call + "\n";
}

bool fails(int what)
{
    return (g_failures & what) != 0;
}

}  // namespace

CLIENT_EXPORT std::intptr_t QdmInitializeDocMon(int flag)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record_call("QdmInitializeDocMon(" + std::to_string(flag) + ")");
    // A failed call leaves the counter alone, so no handle value is skipped.
    return fails(DOCMON_FAIL_INITIALIZE) ? 0 : g_next_client++;
}

CLIENT_EXPORT int QdmUnInitializeDocMon(std::intptr_t client)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record_call("QdmUnInitializeDocMon");
    return client != 0 ? 1 : 0;
}

CLIENT_EXPORT int QdmCreateClientId(std::intptr_t client, char* buffer128)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record_call("QdmCreateClientId");
    if (fails(DOCMON_FAIL_CLIENT_ID) || buffer128 == nullptr)
        return 0;
    // The first handle, 0x51, gives "CLIENT81". The long form pads the number to 40 digits, 47
    // characters with its prefix, still well inside 128 bytes.
    std::snprintf(buffer128, 128, fails(DOCMON_LONG_IDS) ? "CLIENT-%040ld" : "CLIENT%ld", static_cast<long>(client));
    return 1;
}

CLIENT_EXPORT int QdmCreateJobId(std::intptr_t client, char* buffer64)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record_call("QdmCreateJobId");
    if (fails(DOCMON_FAIL_JOB_ID) || buffer64 == nullptr)
        return 0;
    // The first ids are JOB0001 and JOB0002; a refused call uses up no number.
    std::snprintf(buffer64, 64, "JOB%04d", g_next_job++);
    return 1;
}

CLIENT_EXPORT int QdmExecDocMon(std::intptr_t client)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record_call("QdmExecDocMon");
    return fails(DOCMON_FAIL_EXEC) ? 0 : 1;
}

CLIENT_EXPORT int QdmSetQdmData(std::intptr_t client, const void* legacy_record)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record_call("QdmSetQdmData");
    if (legacy_record == nullptr)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(legacy_record);
    // The pointer to the entry is the last 8 of these 536 bytes. With the entry's 660 bytes behind
    // them the copy is 1196 long.
    g_record.assign(bytes, bytes + 536);
    const unsigned char* entry = nullptr;
    // memcpy reads the pointer without requiring the record to be aligned for it.
    std::memcpy(&entry, bytes + 528, sizeof entry);
    if (entry != nullptr)
        g_record.insert(g_record.end(), entry, entry + 660);
    // Checked after copying, so a call made to fail still leaves its record to inspect. A null
    // record returns earlier and keeps the previous copy.
    return fails(DOCMON_FAIL_SET_DATA) ? 0 : 1;
}

#ifndef DOCMON_CLIENT_LEGACY
CLIENT_EXPORT int QdmSetQdmDataEx(std::intptr_t client, const void* param_record)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record_call("QdmSetQdmDataEx");
    if (param_record == nullptr)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(param_record);
    // Same layout idea with other sizes: the pointer sits at 600 and the job data adds 812 bytes,
    // 1420 together.
    g_record.assign(bytes, bytes + 608);
    const unsigned char* data = nullptr;
    std::memcpy(&data, bytes + 600, sizeof data);
    if (data != nullptr)
        g_record.insert(g_record.end(), data, data + 812);
    return fails(DOCMON_FAIL_SET_DATA) ? 0 : 1;
}

CLIENT_EXPORT int QdmExecDocMonWithStatus()
{
    return 1;
}
#endif

// Entry points the driver binds but never calls.
CLIENT_EXPORT int QdmSetGroupStyle()
{
    return 1;
}
CLIENT_EXPORT int QdmSetJobId()
{
    return 1;
}
CLIENT_EXPORT int QdmSetDestinationCount()
{
    return 1;
}
CLIENT_EXPORT int QdmSetPortName()
{
    return 1;
}
CLIENT_EXPORT int QdmSetFriendlyName()
{
    return 1;
}
CLIENT_EXPORT int QdmSetParamStyle()
{
    return 1;
}
CLIENT_EXPORT int QdmExecDocMonPreferences()
{
    return 1;
}
CLIENT_EXPORT int QdmSetJobDestinations()
{
    return 1;
}
CLIENT_EXPORT int QdmExecDocMonPreferencesWithStatus()
{
    return 1;
}

CLIENT_EXPORT void docmon_client_configure(int failures)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Replaces the whole set of bits; 0 turns the failures off.
    g_failures = failures;
}

CLIENT_EXPORT const char* docmon_client_calls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Points into the live log, so read it before the next recorded call or reset.
    return g_calls.c_str();
}

CLIENT_EXPORT const unsigned char* docmon_client_last_record(int* size)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (size != nullptr)
        *size = static_cast<int>(g_record.size());
    return g_record.data();
}

// The client and job counters run on, so ids are not reused after a reset.
CLIENT_EXPORT void docmon_client_reset()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_record.clear();
    g_failures = 0;
}
