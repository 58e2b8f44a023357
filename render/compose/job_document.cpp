// The document steps of the sequencer: preparation, start, end, abort, close and the note of a
// reset, with the release of everything a document holds.
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>

#include "driver_core/docmon/docmon.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/file_io.h"
#include "platform/win32/heap.h"
#include "platform/win32/last_error.h"
#include "render/base/module_helpers.h"
#include "render/base/temp_names.h"
#include "render/base/temp_register.h"
#include "render/base/text_helpers.h"
#include "render/compose/fax_send.h"
#include "render/compose/job_channel.h"
#include "render/compose/job_info_comment.h"
#include "render/compose/job_plan.h"
#include "render/compose/job_sequence.h"
#include "render/compose/job_sequence_steps.h"
#include "render/compose/job_versions.h"
#include "render/compose/page_marks.h"
#include "render/compose/recorded_replay.h"
#include "render/device/page_store.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

constexpr WORD kInfoEngineValue = 6;   // the graphics-state cache's engine value
constexpr WORD kInfoRegistryKey = 30;  // the driver's registry key, base of the temporary files
constexpr std::u16string_view kOneTimePrefix = u"TQ";

void free_block(PDEV* pdev, BYTE** block)
{
    if (*block)
        HeapFree(pdev->heap, 0, *block);
    *block = nullptr;
}

void free_held(PDEV* pdev, HeldBlock* held)
{
    free_block(pdev, &held->data);
    held->length = 0;
}

// Whether `path` names a file directly inside the driver's temporary folder whose name starts
// with the driver's prefix: the only one-time files the driver deletes, since the DEVMODE that
// names one may come from any application.
bool own_one_time_file(const WCHAR* path)
{
    TempDirectories directories{};
    tmpf_GetTempDirectories(&directories);
    const std::u16string folder = directories.names[0];
    const std::u16string p = path;
    if (folder.empty() || p.size() <= folder.size() + 1 || p[folder.size()] != u'\\')
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (std::towlower(static_cast<wint_t>(p[i])) != std::towlower(static_cast<wint_t>(folder[i])))
            return false;
    const std::u16string name = p.substr(folder.size() + 1);
    if (name.find_first_of(u"\\/") != std::u16string::npos || name.find(u"..") != std::u16string::npos)
        return false;
    return name.size() > kOneTimePrefix.size() &&
           std::towupper(static_cast<wint_t>(name[0])) == kOneTimePrefix[0] &&
           std::towupper(static_cast<wint_t>(name[1])) == kOneTimePrefix[1];
}

// Deletes the fax's one-time file (setting 375) of a fax model's document: nothing for an
// empty setting or a missing file; a file that is not the driver's own, or a link, is left
// alone. 0, or -1 when the delete failed.
int delete_fax_file(PDEV* pdev)
{
    const std::u16string path = dm_TextOf(FUNC_FAX_FILE, pdev->settings_image, pdev->settings_block);
    if (path.empty() || !own_one_time_file(path.c_str()))
        return 0;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(file);
    return DeleteFileW(path.c_str()) ? 0 : -1;
}

// The end of a document whose pages are recorded: a form registration's first page, or the
// engine job (started now in manual duplex, whose header carries the side-2 start) with every
// recorded page or the booklet, then the recording ended.
int finish_recorded_job(PDEV* pdev)
{
    const JobPlan& plan = pdev->job.plan;
    int result = 0;
    if (plan.form_registration) {
        result = job_FinishFormRegistration(pdev);
    } else {
        // Manual duplex starts the job now, its header carrying the side-2 start, and a fax's
        // cover goes before the passes.
        const FaxFields& fax = pdev->job.fax;
        if ((plan.manual_duplex || (pdev->job.state.replay_passes & REPLAY_PASS_CANCELLED)) && !fax.job_per_destination) {
            if (job_StartEngineJob(pdev, 0) != 0)
                result = -1;
            else if (fax.fax_model && fax.cover_sheet && fax_EmitCoverSheet(pdev, 0) != 0)
                result = -1;
        }
        if (result == 0) {
            if (pdev->job.fax.job_per_destination)
                result = job_RunFaxDestinations(pdev);
            else if (plan.record_every_page)
                result = job_ReplayRecordedPages(pdev);
            else if (plan.booklet)
                result = job_RunBooklet(pdev);
            else
                result = -1;
        }
        // An aborted job gets no trailer.
        if (!pdev->job.fax.job_per_destination && !(pdev->job.state.flags & JOB_ABORTED) &&
            job_FinishEngineJob(pdev) != 0)
            result = -1;
    }
    if (job_EndStoredPageIfOpen(pdev) != 0 || job_ClosePageStore(pdev) != 0)
        result = -1;
    return result;
}

}  // namespace

int job_PrepareDocument(PDEV* pdev, HANDLE printer)
{
    if (!pdev)
        return -1;
    JobComposition& job = pdev->job;
    job.plan = JobPlan{};
    int result = 0;
    DWORD flags[3] = {};
    if (ddd_GetModelFlags(pdev->model, flags) != 1)
        result = -1;
    const DWORD version = job_ProtocolVersion(pdev->settings_image, pdev->settings_block);
    if (result == 0 &&
        job_BuildPlan(&job.plan, version, pdev->settings_image, pdev->settings_block, flags) != 0)
        result = -1;
    job.placement = SheetPlacement{};
    job.state = JobState{};
    if (result != 0)
        return -1;
    job.plan.printer = printer;
    fax_ResetModeFlags(&job.fax);
    job.fax.fax_model = pdev->fax_active;
    free_block(pdev, &job.fax.send_list);
    job.fax.send_list_size = 0;
    if (job_CreateChannel(pdev) != 0)
        result = -1;
    return result;
}

LONG job_EngineValue(const PDEV* pdev)
{
    if (!pdev)
        return 0;
    LONG stored_job = 0;
    dm_ReadNumber(FUNC_STORED_JOB, pdev->settings_image, pdev->settings_block, &stored_job);
    if (stored_job == 1)
        return 0;
    return static_cast<LONG>(ddd_GetInfoValue(pdev->model_primary, kInfoEngineValue, 4, 0));
}

int job_StartDocument(PDEV* pdev, const WCHAR* document_name, const WCHAR* second_name)
{
    if (!pdev)
        return -1;
    JobComposition& job = pdev->job;
    job.state.flags &= ~JOB_ABORTED;
    job.record.abort_error = 0;
    WCHAR* key = nullptr;
    if (ddd_GetInfoString(pdev->model_primary, kInfoRegistryKey, 0, &key) == DDD_OK)
        tmpf_SetRegistryBase(key);
    std::free(key);
    pdev->objects.image_coder = nullptr;

    job.state.flags = JOB_DOCUMENT_OPEN;
    job.state.page_store = 0;
    job.state.replay_passes = 0;
    job.state.paper_snapshot = OutputPaperRecord{};
    txt_CopyWideBounded(job.plan.document_name, document_name ? document_name : u"", kDocumentNameChars);
    txt_CopyWideBounded(job.plan.second_name, second_name ? second_name : u"", kDocumentNameChars);
    if (jic_Reset(pdev) != 0)
        return -1;
    return job_OpenChannel(pdev) == 0 ? 0 : -1;
}

int job_InitJobRecord(PDEV* pdev, DWORD job_id)
{
    if (!pdev)
        return -1;
    pdev->job.record.job_id = job_id;
    pdev->job.record.document_monitor = 0;
    return 0;
}

bool job_IsPageOpen(const PDEV* pdev)
{
    return pdev && (pdev->job.state.flags & (JOB_DOCUMENT_OPEN | JOB_STARTED)) == (JOB_DOCUMENT_OPEN | JOB_STARTED);
}

int job_EndDocument(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    if ((state.flags & JOB_ABORTED) || !(state.flags & JOB_DOCUMENT_OPEN))
        return -1;
    int failed = 0;
    if (state.flags & JOB_PAGE_SET_UP) {
        job_EndPage(pdev);
        if (state.flags & JOB_PAGE_SET_UP)
            failed = -1;
    }
    if (state.flags & JOB_ABORTED)
        return -1;
    if (state.flags & JOB_SHEET_BEGUN) {
        job_EndSheet(pdev);
        if (state.flags & JOB_SHEET_BEGUN)
            failed = -1;
    }
    if (job_CompleteBackSideAtEnd(pdev) != 0)
        failed = -1;
    if (state.pages_sent > 0) {
        ++state.physical_sheets;
        if (state.page_store & STORE_OPEN) {
            if (finish_recorded_job(pdev) != 0)
                failed = -1;
        } else if (job_FinishDocumentJob(pdev) != 0) {
            failed = -1;
        }
        if (pdev->job.fax.fax_model && delete_fax_file(pdev) != 0)
            failed = -1;
        job_CloseChannel(pdev, failed == 0 ? 1 : 0);
        if (failed == 0 && job_RunDocumentMonitor(pdev) != 0)
            failed = -1;
    } else {
        // No page: no engine job was started, so there is nothing to close it with.
        job_CloseChannel(pdev, 1);
    }
    if (job_ReleaseDocumentResources(pdev) != 0)
        failed = -1;
    esc_RestoreSettings(pdev->settings_image, pdev->settings_block, &pdev->escapes.page_marks);
    state.flags &= ~(JOB_DOCUMENT_OPEN | JOB_STARTED);
    return failed;
}

int job_AbortDocument(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    if ((state.flags & JOB_ABORTED) || !(state.flags & JOB_DOCUMENT_OPEN))
        return -1;
    state.flags |= JOB_ABORTED;
    // The step that failed left its reason (a spool write that found the disk full); the
    // document's end reports it.
    pdev->job.record.abort_error = GetLastError();
    job_CloseChannel(pdev, 0);
    job_ReleaseDocumentResources(pdev);
    esc_RestoreSettings(pdev->settings_image, pdev->settings_block, &pdev->escapes.page_marks);
    state.flags &= ~(JOB_DOCUMENT_OPEN | JOB_STARTED);
    return 0;
}

int job_CloseDocument(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobComposition& job = pdev->job;
    job.plan.printer = nullptr;
    job.state.flags = 0;
    job.state.page_store = 0;
    job.state.replay_passes = 0;
    job.state.paper_snapshot = OutputPaperRecord{};
    int result = job_DestroyChannel(pdev) == 0 ? 0 : -1;
    if (job_ReleaseDocumentResources(pdev) != 0)
        result = -1;
    return result;
}

int job_NoteReset(PDEV* new_pdev, const PDEV* old_pdev)
{
    if (!new_pdev || !old_pdev)
        return -1;
    JobState& state = new_pdev->job.state;
    if ((old_pdev->job.state.flags & JOB_ABORTED) || (state.flags & JOB_ABORTED) || (state.flags & JOB_PAGE_SET_UP))
        return -1;
    state.flags |= JOB_REFRESH_GEOMETRY;
    return 0;
}

int job_ReleaseDocumentResources(PDEV* pdev)
{
    if (!pdev)
        return -1;
    if (pdev->job.record.document_monitor) {
        docmon_ReleaseJob(pdev->job.record.document_monitor);
        pdev->job.record.document_monitor = 0;
    }
    JobTextRecord& texts = pdev->job_texts;
    free_block(pdev, &texts.text1);
    free_block(pdev, &texts.text2);
    free_block(pdev, &texts.document_name);
    free_block(pdev, &texts.record4);
    free_block(pdev, &texts.record5);
    texts.input_word = 0;
    free_held(pdev, &pdev->escapes.job_headers.entries);
    pdev->escapes.job_headers.count = pdev->escapes.job_headers.entry_size = 0;
    free_block(pdev, &pdev->job.fax.send_list);
    pdev->job.fax.send_list_size = 0;
    jic_Destroy(pdev);
    free_held(pdev, &pdev->escapes.job_block);
    pdev->document_state = 0;
    return 0;
}

int job_RunDocumentMonitor(PDEV* pdev)
{
    if (!pdev || !pdev->job.record.document_monitor)
        return 0;
    const int result = docmon_Exec(pdev->job.record.document_monitor);
    pdev->job.record.document_monitor = 0;
    return result == 1 ? 0 : -1;
}
