// STARTDOCPOST: the warning before a kept job goes to a shared network printer, the document
// handed to the document monitor (one job per fax destination), and the model's job program.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/docmon/docmon.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/common/command_line.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/doc_events.h"
#include "driver_ui/module/escape_calls.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/window.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/process.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr UINT kStrKeptJobWarning = 3;
constexpr WORD kFileJobProgram = 23;
constexpr DWORD kDocMonIdBytes = 64;
constexpr int kMaxPrinterNameChars = 256;
// Caps the /LOCALE: text that LaunchJobProgram loads, so a longer resource string is cut to four
// characters.
constexpr int kMaxLocaleChars = 4;

// `chars` must not exceed 256: the buffer has 257 slots and LoadStringW is told `chars + 1`
// because its limit counts the terminator. The buffer starts zeroed, so a missing module or string
// yields an empty result.
std::u16string resource_text(UINT id, int chars = 256)
{
    WCHAR text[257] = {};
    HINSTANCE resources = GetResourceInstance();
    if (resources)
        LoadStringW(resources, id, text, chars + 1);
    return text;
}

// `*read` tells a failed query from a printer without a name, since both return an empty string.
// LaunchJobProgram reports failure only for the first.
std::u16string printer_name(HANDLE printer, bool* read)
{
    BYTE* info = GetPrinterInfo(printer, 2);
    *read = info != nullptr;
    if (!info)
        return {};
    const LPWSTR name = reinterpret_cast<PRINTER_INFO_2W*>(info)->pPrinterName;
    // Copied before the free below, because pPrinterName points into the block that GetPrinterInfo
    // returned.
    std::u16string out = name ? std::u16string(name).substr(0, kMaxPrinterNameChars) : std::u16string();
    GlobalFree(info);
    return out;
}

}  // namespace

// Returns -1 when there is no usable record, the escape fails or the user cancels, and 1
// otherwise. Printer information that cannot be read counts as no reason to ask.
int CheckKeptJobShare(HANDLE printer, HDC dc)
{
    DocEventRecord* r = FindDocEventRecord(printer);
    if (!r || !r->docEvents)
        return -1;
    // The escape writes its answer straight into the record, so the test of docState below sees
    // the value just queried.
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_QUERY_DOC_OPEN, nullptr, 0, &r->docState, sizeof r->docState)))
        return -1;
    if (r->docState == 0 || dm_NumberOf(FUNC_STORED_JOB, r->devmode, nullptr) != 1)
        return 1;
    BYTE* info = GetPrinterInfo(printer, 2);
    if (!info)
        return 1;
    const DWORD attributes = reinterpret_cast<PRINTER_INFO_2W*>(info)->Attributes;
    GlobalFree(info);
    const DWORD shared_network = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    // Both bits must be set. With SHARED 0x8 and NETWORK 0x10 the mask is 0x18; a local printer
    // that is merely shared gives 0x8 and passes without a question.
    if ((attributes & shared_network) != shared_network)
        return 1;
    const std::u16string device = dm_TextOf(FUNC_DM_DEVICE_NAME, r->devmode, nullptr);
    const int answer = ShowMessage(GetActiveWindow(), resource_text(kStrKeptJobWarning).c_str(), device.c_str(),
                                   MB_OKCANCEL | MB_ICONWARNING);
    // Set whatever the answer was, so the record also shows the warning after a Cancel.
    r->keptJobWarned = 1;
    return answer == IDCANCEL ? -1 : 1;
}

// Returns 1 when there is nothing to hand over as well as on success; -1 means that a job record
// could not be built or run. The record receives the new id block only after the last job has
// succeeded.
int HandOverToDocMonitor(HANDLE printer)
{
    DocEventRecord* r = FindDocEventRecord(printer);
    if (!r || !r->model)
        return 1;
    // One zero among these settings is enough to skip the monitor, and the skip counts as success.
    for (WORD id : {FUNC_JOB_STORAGE, FUNC_DOCMON_SUPPORT, FUNC_DOCUMENT_MONITOR})
        if (dm_NumberOf(id, r->devmode, r->settings) == 0)
            return 1;
    if (!docmon_IsAvailable())
        return 1;
    // One job per fax destination, or one job for all of them, or the printer's one job.
    const bool fax = FaxesToDestinations(r);
    const LONG addresses = dm_NumberOf(FUNC_FAX_ADDRESS_COUNT, r->devmode, r->settings);
    const bool per_destination = fax && dm_NumberOf(FUNC_FAX_ONE_JOB, r->devmode, r->settings) == 0;
    // With three addresses, a zero FUNC_FAX_ONE_JOB gives jobs = 3 and value = 1; a nonzero one
    // gives jobs = 1 and value = 3. Outside fax both are 1. A per-destination fax without
    // addresses gives jobs = 0, so the loop below does not run.
    const WORD jobs = per_destination ? static_cast<WORD>(addresses > 0 ? addresses : 0) : 1;
    const SHORT value = fax && !per_destination ? static_cast<SHORT>(addresses) : 1;
    // Layout: a WORD count, then 64 bytes per id. Three jobs take 2 + 192 = 194 bytes, and the
    // third id starts at 130. GPTR zeroes the block, so unwritten id bytes stay 0.
    auto* ids = static_cast<BYTE*>(GlobalAlloc(GPTR, sizeof(WORD) + kDocMonIdBytes * jobs));
    if (!ids)
        return 1;
    std::memcpy(ids, &jobs, sizeof jobs);
    // One context serves each turn of the loop; only destination_index changes. Its devmode,
    // settings and fax pointers are the record's own, not copies.
    DocMonJobContext job{};
    job.resource_module = GetResourceInstance();
    job.printer = printer;
    job.model = r->model;
    job.devmode_buffer = r->devmode;
    job.settings_block = r->settings;
    job.fax_job = fax ? 1 : 0;
    job.document_name = r->docName;
    job.fax_block = fax ? r->faxList : nullptr;
    job.destination_count = value;
    for (WORD i = 0; i < jobs; ++i) {
        job.destination_index = i;
        char* id = reinterpret_cast<char*>(ids + sizeof(WORD) + kDocMonIdBytes * i);
        const INT_PTR client = docmon_BuildJobRecord(&job, id);
        if (!client || docmon_Exec(client) != 1) {
            // Only the new block is dropped; the record keeps the ids it had before.
            GlobalFree(ids);
            return -1;
        }
    }
    if (r->docMonIds)
        GlobalFree(r->docMonIds);
    r->docMonIds = ids;
    return 1;
}

// Returns 1 when the model names no program, and -1 when the devmode, the settings or the printer
// information cannot be read. A failed quoting or process start still returns 1.
int LaunchJobProgram(HANDLE printer, HDC dc, DWORD job_id)
{
    // The program's values come from copies: the record keeps the settings the document
    // started with (the entries typed for it among them) for the push that follows.
    std::vector<BYTE> devmode(kPrvDevmodeBytes, 0), settings(kPrvSettingsBlockBytes, 0);
    if (!FindDocEventRecord(printer) || !GetDcDevmode(dc, devmode.data()))
        return -1;
    DddContext* model = ddd_OpenContext(printer);
    const bool loaded = model && LoadSettingsBlock(printer, settings.data(), model);
    // Closed before the result is tested, so the failure path releases the context too.
    if (model)
        ddd_CloseContext(model);
    if (!loaded)
        return -1;
    WCHAR* program = ddd_GetDLLName(printer, kFileJobProgram);
    if (!program)
        return 1;
    bool named = false;
    const std::u16string name = printer_name(printer, &named);
    std::u16string quoted_program, quoted_name;
    int result = named ? 1 : -1;
    // A name that no quoting keeps whole starts nothing: it could add switches of its own.
    if (named && QuoteArgument(program, &quoted_program) && QuoteArgument(name, &quoted_name)) {
        const std::u16string locale = resource_text(RT_STR_UI_LANGUAGE, kMaxLocaleChars);
        // The mask prints the low 16 bits as unsigned, so -1 becomes 65535. The duplex value below
        // goes the other way: the cast to SHORT turns 0xFFFF into -1.
        const LONG tray = dm_NumberOf(FUNC_PAPER_SOURCE, devmode.data(), settings.data()) & 0xFFFF;
        const LONG duplex = static_cast<SHORT>(dm_NumberOf(FUNC_DM_DUPLEX, devmode.data(), nullptr));
        std::u16string line = quoted_program + u" /ID:" + win32::utf8_to_wide(std::to_string(job_id)) +
                              u" /LOCALE:" + locale + u" /TRAY:" + win32::utf8_to_wide(std::to_string(tray)) +
                              u" /PNAME:" + quoted_name + u" /DUPLEX:" + win32::utf8_to_wide(std::to_string(duplex));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        // The line must be a writable buffer, as CreateProcessW may modify it. The program path is
        // also passed on its own, so Windows does not have to find it by parsing the line.
        if (CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
            // Closing the handles does not end the program; nothing here waits for it.
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
        }
    }
    std::free(program);
    return result;
}
