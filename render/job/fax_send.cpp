// The fax mode, the cover sheet and the destination loop of a fax model's document.
#include "render/job/fax_send.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/code_page.h"
#include "platform/win32/file_io.h"
#include "render/job/device_channel.h"
#include "render/job/engine_binding.h"
#include "render/job/fax_cover.h"
#include "render/job/job_channel.h"
#include "render/job/job_sequence.h"
#include "render/job/job_sequence_steps.h"
#include "render/job/page_start.h"
#include "render/job/paper_decisions.h"
#include "render/job/recorded_replay.h"
#include "render/job/transform.h"
#include "render/pdev.h"

namespace {

constexpr WORD FUNC_FAX_COVER_SHEET = 376;     // 1: a cover sheet goes first
constexpr WORD FUNC_FAX_COVER_FORM = 377;      // non-zero: the cover is a form registered in the device
constexpr WORD FUNC_FAX_ONE_COVER = 379;       // 1: one cover sheet for all destinations
constexpr WORD FUNC_FAX_DESTINATIONS = 380;
constexpr WORD FUNC_FAX_COVER_ONLY = 381;      // 1: the cover sheet alone, the pages dropped
constexpr WORD FUNC_FAX_DELAYED = 1800;        // 1: the fax goes at a later time
constexpr WORD FUNC_FAX_COVER_FORM_PATH = 1830;
constexpr WORD kInfoCoverFile = 28;            // the fixed cover file, in the driver's folder
constexpr DWORD kCoverBlockBytes = 16384;
constexpr DWORD kCoverReadBytes = 512;
constexpr BYTE kCoverColourClass = 1;
constexpr Transform kIdentity = {1, 0, 0, 1, 0, 0};

LONG number(PDEV* pdev, WORD id)
{
    return dm_NumberOf(id, pdev->settings_image, pdev->settings_block);
}

// Writes cover bytes and flushes them, so they reach the spool job before the engine's page.
int write_flushed(PDEV* pdev, DWORD length, const void* bytes)
{
    if (job_WriteChannel(pdev, length, bytes) != 0)
        return -1;
    return chan_Flush(pdev->channel) == 0 ? 0 : -1;
}

// The name of the form: the file name of setting 1830 without folder and extension, in ANSI
// bytes. Empty when there is none.
std::string form_name(PDEV* pdev)
{
    std::u16string path = dm_TextOf(FUNC_FAX_COVER_FORM_PATH, pdev->settings_image, pdev->settings_block);
    const std::size_t slash = path.find_last_of(u"\\/:");
    if (slash != std::u16string::npos)
        path.erase(0, slash + 1);
    const std::size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos)
        path.erase(dot);
    if (path.size() > kFaxNameBytes)
        path.resize(kFaxNameBytes);
    if (path.empty())
        return {};
    char bytes[2 * kFaxNameBytes + 2] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), bytes,
                                      static_cast<int>(sizeof bytes), nullptr, nullptr);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

int write_form_record(PDEV* pdev)
{
    const std::string name = form_name(pdev);
    if (name.empty())
        return 0;
    std::vector<BYTE> record;
    if (fax_FormRecord(name, &record) < 0)
        return -1;
    return write_flushed(pdev, static_cast<DWORD>(record.size()), record.data());
}

// Copies the fixed cover file into the channel block by block. A file that cannot be opened,
// or a block that cannot be written, fails the cover sheet.
int copy_cover_file(PDEV* pdev)
{
    WCHAR folder[MAX_PATH] = {};
    WCHAR* file_name = nullptr;
    if (GetModuleDirectory(folder, sizeof folder) != 1 ||
        ddd_GetInfoString(pdev->model_primary, kInfoCoverFile, 0, &file_name) != DDD_OK || !file_name)
        return -1;
    const std::u16string path = std::u16string(folder) + file_name;
    std::free(file_name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    std::vector<BYTE> block(kCoverBlockBytes);
    int result = 0;
    for (bool more = true; more && result == 0;) {
        DWORD filled = 0;
        while (filled < kCoverBlockBytes) {
            DWORD got = 0;
            if (!ReadFile(file, block.data() + filled, kCoverReadBytes, &got, nullptr) || got == 0) {
                more = false;
                break;
            }
            filled += got;
        }
        if (filled > 0 && write_flushed(pdev, filled, block.data()) != 0)
            result = -1;
    }
    CloseHandle(file);
    return result;
}

int cover_side(PDEV* pdev)
{
    JobComposition& job = pdev->job;
    BYTE kind = 0;
    float custom[2] = {};
    if (job_PaperKind(pdev, &job.placement.output_paper, &kind, custom) != 0)
        return -1;
    if (job_StartPage(pdev, kCoverColourClass, 0, kind, custom) != 0)
        return -1;
    job.state.flags |= JOB_PAGE_SET_UP;
    int result = 0;
    if (job.fax.cover_type == 2 && write_form_record(pdev) != 0)
        result = -1;
    if (result == 0 && job_SetAxis(pdev, &kIdentity) != 0)
        result = -1;
    if (result == 0 && job.fax.cover_type == 1 && copy_cover_file(pdev) != 0)
        result = -1;
    job.state.flags &= ~JOB_PAGE_SET_UP;
    if (result == 0 && job_DeviceShowPage(pdev) != 0)
        result = -1;
    if (result == 0 && job_DeviceEndPage(pdev) != 0)
        result = -1;
    return result;
}

}  // namespace

int fax_ReadModeFlags(PDEV* pdev)
{
    if (!pdev || !pdev->fax_active)
        return 0;
    FaxFields& fax = pdev->job.fax;
    fax.cover_only = number(pdev, FUNC_FAX_COVER_ONLY) == 1 ? 1 : 0;
    fax.cover_sheet = number(pdev, FUNC_FAX_COVER_SHEET) == 1 ? 1 : 0;
    fax.cover_type = fax.cover_sheet ? (number(pdev, FUNC_FAX_COVER_FORM) != 0 ? 2 : 1) : 0;
    fax.destinations = static_cast<WORD>(number(pdev, FUNC_FAX_DESTINATIONS));
    fax.job_per_destination =
        number(pdev, FUNC_FAX_ONE_COVER) == 0 && fax.destinations >= 2 && fax.cover_sheet && !fax.cover_only ? 1 : 0;
    fax.delayed = number(pdev, FUNC_FAX_DELAYED) == 1 ? 1 : 0;
    return 0;
}

int fax_EmitCoverSheet(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    state.flags |= JOB_SHEET_BEGUN;
    const int result = cover_side(pdev);
    state.flags &= ~JOB_SHEET_BEGUN;
    if (result != 0) {
        job_AbortDocument(pdev);
        return -1;
    }
    return 0;
}

int job_RunFaxDestinations(PDEV* pdev)
{
    if (!pdev)
        return -1;
    const FaxFields& fax = pdev->job.fax;
    const WORD count = fax.destinations ? fax.destinations : 1;
    int result = 0;
    for (WORD d = 0; d < count; ++d) {
        bool failed = result != 0;
        if (d > 0) {
            // The job before is done with: the document's own left to GDI, a second one ended,
            // or aborted when its destination failed.
            job_CloseChannel(pdev, failed ? 0 : 1);
            // The engine writes to the spool job it was set up on, so it is set up again on
            // the new one, and the cache forgets what it sent to the old.
            if (job_OpenSpoolJob(pdev, pdev->job.plan.document_name) != 0 || hbl_Setup(pdev) != 0 ||
                job_ResetPageGraphics(pdev, true) != 0) {
                result = -1;
                continue;
            }
        }
        int step = job_StartEngineJob(pdev, d);
        if (step == 0 && fax.cover_sheet)
            step = fax_EmitCoverSheet(pdev);
        if (pdev->job.state.flags & JOB_ABORTED)
            return -1;
        if (step == 0)
            step = job_ReplayRecordedPages(pdev);
        if (job_FinishEngineJob(pdev) != 0)
            step = -1;
        if (step != 0)
            result = -1;
    }
    return result;
}
