// The job's state pushed to the rendering module between the two settings locks: paper
// region, document name, DEVMODE, settings block, job texts, page-mark state, job flag, fax
// destinations, the prebuilt job headers and the job's identity.
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/docmon/docmon.h"
#include "driver_core/job_header/pjl_header.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/doc_events.h"
#include "driver_ui/module/escape_calls.h"
#include "platform/win32/global_memory.h"

namespace {

// Hands a printer record's job state to the rendering module through escapes on the DC.
// PushJobState refreshes the record's DEVMODE from the DC, lets BuildJobHeaderTable write the job
// headers from it, then sends the state between a lock and an unlock escape. The record owns the
// header table and keeps it until a newer one replaces it. A failed send is remembered and does
// not stop the later ones.
constexpr DWORD kDocMonIdBytes = 64;
constexpr DWORD kMaskLetterRegion = 0x400000;  // model info 26: the paper region follows the country

// The document-monitor job id of header i, or none.
const char* monitor_id(const DocEventRecord* r, WORD i)
{
    if (!r->docMonIds)
        return nullptr;
    WORD count = 0;
    std::memcpy(&count, r->docMonIds, sizeof count);
    if (count == 0)
        return nullptr;
    // The block is a WORD count followed by ids of 64 bytes. Header 1 of 2 reads at 2 + 64 = 66;
    // an index past the count falls back to the first id, at 2.
    return reinterpret_cast<const char*>(r->docMonIds + sizeof(WORD) + kDocMonIdBytes * (i < count ? i : 0));
}

}  // namespace

// Answers 1 also when no table is built (storage off, no count, no memory), and the record then
// keeps the table it had. Only a header that cannot be written gives -1.
int BuildJobHeaderTable(HANDLE printer, HDC dc)
{
    DocEventRecord* r = FindDocEventRecord(printer);
    if (!r || !r->model || dm_NumberOf(FUNC_JOB_STORAGE, r->devmode, r->settings) == 0)
        return 1;
    DWORD fax_answer = 0;
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_QUERY_FAX, nullptr, 0, &fax_answer, sizeof fax_answer)))
        return 1;
    const bool fax = fax_answer != 0 && FaxesToDestinations(r);
    const LONG addresses = dm_NumberOf(FUNC_FAX_ADDRESS_COUNT, r->devmode, r->settings);
    // With three addresses this makes three headers, or a single one when the fax goes as one job.
    // No addresses make the count 0, and no table is built.
    const bool per_destination = fax && dm_NumberOf(FUNC_FAX_ONE_JOB, r->devmode, r->settings) == 0;
    const DWORD count = per_destination ? static_cast<DWORD>(addresses > 0 ? addresses : 0) : 1;
    const int entry_size = pjl_GetHeaderSize(r->model);
    DWORD bytes = 0;
    if (entry_size < 0 || count == 0 || !prv_JobHeaderTableBytes(count, static_cast<DWORD>(entry_size), &bytes))
        return 1;
    auto* table = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
    if (!table)
        return 1;
    const DWORD s = static_cast<DWORD>(entry_size);
    // The block holds the head, count entries of s bytes, then two arrays of 4-byte offsets. With
    // count 3 and s 1000, bookletAt is entriesAt + 3000 and side2At is 12 further.
    JobHeaderTable head{count, s, sizeof(JobHeaderTable), 0, 0};
    head.bookletAt = head.entriesAt + count * s;  // the size check above keeps these within 32 bits
    head.side2At = head.bookletAt + 4 * count;
    std::memcpy(table, &head, sizeof head);
    const bool monitored = r->docMonIds && docmon_IsAvailable();
    for (DWORD i = 0; i < count; ++i) {
        JobHeaderRequest request{};
        request.devmode = r->devmode;
        request.settings_block = r->settings;
        request.monitor_flag = monitored ? 1 : 0;
        if (const char* id = monitored ? monitor_id(r, static_cast<WORD>(i)) : nullptr)
            std::strncpy(request.monitor_job_id, id, kDocMonIdBytes);
        request.document_name = r->docName;
        request.attributes_wanted = 1;
        // A header for each destination, or one for all of them.
        const WORD last = static_cast<WORD>(addresses > 0 ? addresses - 1 : 0);
        // The destinations this header covers: for three addresses 0 to 2 in one header, or 0 to
        // 0, 1 to 1 and 2 to 2 in separate ones.
        const FaxCursor cursor{per_destination ? static_cast<WORD>(i) : WORD{0}, per_destination ? static_cast<WORD>(i) : last,
                               r->faxList};
        request.fax_cursor = fax ? &cursor : nullptr;
        request.printer = printer;
        BYTE* entry = table + head.entriesAt + i * s;
        // The first 4 bytes of an entry hold the header's length, so the text starts behind them
        // and has s - 4 bytes of room.
        const int length = pjl_WriteJobHeader(r->model, &request, entry + 4, s - 4);
        if (length < 0) {
            GlobalFree(table);
            return -1;
        }
        std::memcpy(entry, &length, 4);
        const DWORD booklet = request.booklet_offset;
        const LONG side2 = request.side2_offset;
        std::memcpy(table + head.bookletAt + 4 * i, &booklet, 4);
        std::memcpy(table + head.side2At + 4 * i, &side2, 4);
    }
    // The old table is freed only now that the new one is complete, so an error above leaves the
    // record with a usable pointer.
    if (r->headerTable)
        GlobalFree(r->headerTable);
    r->headerTable = table;
    r->headerTableSize = bytes;
    return 1;
}

int PushJobState(HANDLE printer, HDC dc)
{
    DocEventRecord* r = FindDocEventRecord(printer);
    if (!r)
        return -1;
    if (!r->docEvents)
        return 1;
    // This comes before the table is built because the headers are written from r->devmode.
    GetDcDevmode(dc, r->devmode);
    const int built = BuildJobHeaderTable(printer, dc);
    bool failed = false;
    auto send = [&](int code, const void* in, DWORD size) {
        // The send stands left of the ||, so it runs even after an earlier failure; with the
        // operands swapped, the first failure would suppress all later sends.
        failed = !EscapeDone(SendPrivateEscape(dc, code, in, size)) || failed;
    };
    const WORD begin = kPrvLockBegin, end = kPrvLockEnd;
    send(PRVESC_LOCK_SETTINGS, &begin, sizeof begin);
    const DWORD region_flag = r->model ? ddd_GetInfoValue(&r->model->primary, 26, 4, 0) & kMaskLetterRegion : 0;
    const WORD region = IsLetterRegion(region_flag != 0);
    send(PRVESC_SET_PAPER_REGION, &region, sizeof region);
    send(PRVESC_SET_DOC_NAME, r->docName, kPrvDocNameBytes);
    send(PRVESC_SET_DEVMODE, r->devmode, kPrvDevmodeBytes);
    send(PRVESC_SET_SETTINGS_BLOCK, r->settings, kPrvSettingsBlockBytes);
    send(PRVESC_SET_JOB_TEXTS, &r->jobTexts, sizeof r->jobTexts);
    send(PRVESC_SET_PAGEMARK_STATE, &r->pageMarkState, sizeof r->pageMarkState);
    if (r->docEvents)
        send(PRVESC_SET_JOB_FILE_FLAG, &r->docEvents, sizeof r->docEvents);
    if (FaxesToDestinations(r))
        send(PRVESC_SET_FAX_SEND_LIST, r->faxList, r->faxListSize);
    if (r->headerTable)
        send(PRVESC_SET_JOB_HEADERS, r->headerTable, r->headerTableSize);
    send(PRVESC_SET_JOB_IDENTITY, &r->identity, sizeof r->identity);
    // The unlock goes whatever failed before it.
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_LOCK_SETTINGS, &end, sizeof end)))
        return -1;
    // Without a model the answer is -1 even when each send succeeded. A header failure does not
    // hold back the state: it is reported last, through built.
    if (failed || !r->model)
        return -1;
    return built;
}
