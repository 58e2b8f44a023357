// Describing one job to the document-monitor client: the job data, the parameter record or
// its legacy form, and running the client's monitor.
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/docmon/docmon.h"
#include "platform/win32/clock.h"

namespace docmon_detail {
// These are defined in docmon_binding.cpp, and the declarations have to be kept in step with it by
// hand.
int create_ids(INT_PTR client, char* client_id, char* job_id);
int set_data(INT_PTR client, const DocMonParamRecord* params, const DocMonLegacyRecord* legacy);
int exec(INT_PTR client);
}  // namespace docmon_detail

namespace {

constexpr DWORD kSecondsPerDay = 86400;

// The limit counts the terminator: a text of 63 bytes passes a limit of 64, one of 64 bytes does
// not. Null fails as well.
bool shorter_than(const char* text, std::size_t limit)
{
    return text != nullptr && std::strlen(text) < limit;
}

// Copies at most N - 1 bytes and writes no terminator of its own when the text is cut. It relies
// on the field having been zeroed, as the {} initialisers of the records below do. Null leaves the
// field empty.
template <std::size_t N>
void put(char (&field)[N], const char* text)
{
    if (text != nullptr)
        std::strncpy(field, text, N - 1);
}

// Seconds from now to the set time of day; a time not ahead (or equal) means tomorrow.
DWORD delay_until(BYTE hour, BYTE minute, const SYSTEMTIME& now)
{
    const LONG set = hour * 3600 + minute * 60;
    const LONG current = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
    // At 23:30:00 (84600) a set time of 01:15 (4500) gives 4500 - 84600 + 86400 = 6300 seconds. An
    // equal time gives a full day.
    return static_cast<DWORD>(set > current ? set - current : set - current + static_cast<LONG>(kSecondsPerDay));
}

DWORD unix_seconds()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // A FILETIME counts 100-nanosecond steps from 1601. Dividing gives seconds, and the
    // subtraction moves the start to 1970.
    return static_cast<DWORD>(t / 10000000ULL - 11644473600ULL);
}

}  // namespace

// Returns 1 when the client has accepted the job, 6 for a missing argument, 7 for an unknown
// destination kind, 5 for a text that is too long and 3 when the client fails. On 1 the caller
// owns the binding in `client_out` and ends it through docmon_Exec or docmon_Release. `job_id_out`
// needs room for 48 bytes.
int docmon_CreateJob(INT_PTR* client_out, char* job_id_out, const DocMonJobParams* p)
{
    if (client_out == nullptr || job_id_out == nullptr || p == nullptr || p->port_name == nullptr ||
        p->document_name == nullptr || p->printer_name == nullptr || p->owner == nullptr)
        return 6;
    *client_out = 0;
    if (p->destination_kind > 1)
        return 7;
    if (p->destination_kind == 0 && p->job_text == nullptr)
        return 6;
    if (p->destination_kind == 1 && (p->fax_name == nullptr || p->fax_number == nullptr))
        return 6;
    // Lengths are checked before binding, so a text that is too long is refused rather than cut,
    // and nothing has to be released.
    if (!shorter_than(p->port_name, 260) || !shorter_than(p->document_name, 260) ||
        !shorter_than(p->printer_name, 256) || !shorter_than(p->owner, 64))
        return 5;
    if (p->destination_kind == 0 && !shorter_than(p->job_text, 80))
        return 5;
    if (p->destination_kind == 1 && (!shorter_than(p->fax_name, 32) || !shorter_than(p->fax_number, 32)))
        return 5;

    LONG error = 0;
    const INT_PTR client = docmon_Bind(0, &error);
    if (client == 0)
        return 3;
    char client_id[128] = {};
    char job_id[64] = {};
    if (!docmon_detail::create_ids(client, client_id, job_id) || !shorter_than(client_id, 64) ||
        !shorter_than(job_id, 64)) {
        // From the binding onwards, every failing exit must release the client, or the library's
        // count would never return to zero.
        docmon_Release(client);
        return 3;
    }
    const std::string full_id = std::string(client_id) + "." + job_id;
    // The joined id may have 47 bytes: 20 for the client, the dot and 26 for the job pass, while
    // 27 for the job are refused.
    if (full_id.size() >= 48) {
        docmon_Release(client);
        return 5;
    }
    std::memcpy(job_id_out, full_id.c_str(), full_id.size() + 1);

    DocMonJobData data{};
    data.size = sizeof data;
    data.job_type = p->job_type;
    {
        const int lock = rt_LockFor(RT_LOCK_TIME_STAMPS);
        EnterLock(lock);
        SYSTEMTIME now{};
        // The delay is worked out from local time because the set hour and minute are a time of
        // day, while data.time comes from the UTC system clock.
        GetLocalTime(&now);
        data.time = unix_seconds();
        if (p->job_type == DOCMON_JOB_DELAYED)
            data.delay = delay_until(p->delay_hour, p->delay_minute, now);
        LeaveLock(lock);
    }
    put(data.port_name, p->port_name);
    put(data.job_id, full_id.c_str());
    put(data.document_name, p->document_name);
    if (p->destination_kind == 1) {
        put(data.fax_name, p->fax_name);
        put(data.fax_number, p->fax_number);
    } else {
        data.staple_flag = p->staple_flag != 0 ? 1 : 0;
        put(data.job_text, p->job_text);
    }

    DocMonParamRecord params{};
    params.size = sizeof params;
    params.count = 1;
    params.word8 = 3;
    params.word12 = 11;
    put(params.port_name, p->port_name);
    put(params.printer_name, p->printer_name);
    put(params.owner, p->owner);
    // The record points at a local, as the legacy record does with its entry, so both are valid
    // only until this function returns.
    params.job_data = &data;

    DocMonLegacyEntry entry{};
    entry.size = sizeof entry;
    entry.timed_fax = data.job_type == DOCMON_JOB_FAX_TIMED ? 1 : 0;
    entry.time = data.time;
    // The copies take the size of the legacy field, so the matching field of the job data must be
    // at least that large.
    std::memcpy(entry.port_name, data.port_name, sizeof entry.port_name);
    std::memcpy(entry.job_id, data.job_id, sizeof entry.job_id);
    std::memcpy(entry.document_name, data.document_name, sizeof entry.document_name);
    std::memcpy(entry.fax_name, data.fax_name, sizeof entry.fax_name);
    std::memcpy(entry.fax_number, data.fax_number, sizeof entry.fax_number);
    DocMonLegacyRecord legacy{};
    legacy.count = params.count;
    // The legacy form carries 2 where the parameter record has 3; another value would pass
    // unchanged.
    legacy.word2 = params.word8 == 3 ? 2 : params.word8;
    legacy.word11 = params.word12;
    std::memcpy(legacy.port_name, params.port_name, sizeof legacy.port_name);
    std::memcpy(legacy.printer_name, params.printer_name, sizeof legacy.printer_name);
    legacy.first_entry = &entry;

    if (!docmon_detail::set_data(client, &params, &legacy)) {
        docmon_Release(client);
        return 3;
    }
    *client_out = client;
    return 1;
}

// Uses up the client: the binding is released whether or not the monitor ran, so the handle must
// not be used again. The result is 1 when both calls succeed, 3 when either fails and 6 for a null
// handle.
int docmon_Exec(INT_PTR client)
{
    if (client == 0)
        return 6;
    const int ran = docmon_detail::exec(client);
    const int released = docmon_Release(client);
    return ran && released ? 1 : 3;
}
