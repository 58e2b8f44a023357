// The PDEV's life: enabled for the DEVMODE the user-interface module hands to CreateDC,
// completed with GDI's handle, reset by ResetDC and disabled with the device context.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "platform/win32/heap.h"
#include "platform/win32/last_error.h"
#include "render/base/module_helpers.h"
#include "render/base/settings_binding.h"
#include "render/base/temp_register.h"
#include "render/compose/fax_send.h"
#include "render/compose/job_sequence.h"
#include "render/compose/page_marks.h"
#include "render/frontend/device_caps.h"
#include "render/frontend/device_font.h"
#include "render/frontend/drv_documents.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
#include "render/frontend/paper_frames.h"
#include "render/frontend/pdev_access.h"
#include "render/setting_ids.h"

namespace {

constexpr WORD kInfoRegistryKey = 30;
constexpr WORD kModelClassFax = 2;

// The low 32 bits of a handle, as the trace lines show them.
DWORD trace_handle(const void* handle)
{
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle));
}

// The user-interface module's DEVMODE: the DevmodeBuffer and its trailer, of our private format
// and version, with a scale and a resolution to lay a page out with.
bool accepted(const DEVMODEW* dm)
{
    if (!dm || DWORD{dm->dmSize} + dm->dmDriverExtra != kDcDevmodeBytes)
        return false;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
    WORD trailer_size = 0;
    std::memcpy(&trailer_size, bytes + kDevmodeBufferSize, sizeof trailer_size);
    if (trailer_size != sizeof(DcDevmodeTrailer))
        return false;
    LONG marker = 0, version = 0, scale = 0, quality = 0;
    return dm_ReadNumber(FUNC_PRIVATE_FORMAT, dm, nullptr, &marker) && marker == kCurrentFormat &&
           dm_ReadNumber(FUNC_PRIVATE_VERSION, dm, nullptr, &version) && version == kCurrentVersion &&
           dm_ReadNumber(FUNC_DM_SCALE, dm, nullptr, &scale) && static_cast<SHORT>(scale) > 0 &&
           dm_ReadNumber(FUNC_DM_PRINT_QUALITY, dm, nullptr, &quality) && static_cast<SHORT>(quality) > 0;
}

// Gives back everything a PDEV holds beyond itself: its palette, the resource module and the
// settings item library.
void release_pdev(PDEV* pdev)
{
    if (pdev->surface)
        EngDeleteSurface(pdev->surface);
    if (pdev->palette)
        EngDeletePalette(pdev->palette);
    pdev_Free(pdev);
    ReleaseResourceModule();
    dmb_Unbind();
}

// The settings of the PDEV: the printer's settings block, the document's settings image, the
// frames, the copy count and the logical resolution.
bool init_settings(PDEV* pdev, const BYTE* image)
{
    pdev->flags = 0;
    pdev_Sign(pdev);
    pdev->settings_block = static_cast<BYTE*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, kSettingsBlockSize));
    if (!pdev->settings_block || !LoadSettingsBlock(pdev->printer, pdev->settings_block, pdev->model))
        return false;
    std::memcpy(pdev->settings_image, image, kDevmodeBufferSize);
    if (!pf_ResolveFrames(pdev))
        return false;
    pdev->copies = static_cast<DWORD>(pdev_Short(pdev, FUNC_DM_COPIES));
    pdev->resolution = pdev_Short(pdev, FUNC_DM_PRINT_QUALITY) * pdev_Short(pdev, FUNC_DM_SCALE) / 100;
    pdev->document_state = 0;
    pdev->fax_active = ddd_GetModelClass(pdev->model_primary) == kModelClassFax ? 1 : 0;
    return true;
}

DHPDEV enable_pdev(DEVMODEW* pdm, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo,
                   DEVINFO* pdi, HDEV hdev, HANDLE hDriver)
{
    if (!pdevcaps || !pdi || !hdev || !hDriver) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PDEV* pdev = pdev_Create();
    if (!pdev)
        return nullptr;
    pdev->printer = hDriver;
    pdev->hdev = hdev;
    if (!dmb_Bind(GetModuleHandleOfDriver())) {
        pdev_Free(pdev);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    LoadResourceModule();
    if (!accepted(pdm)) {
        release_pdev(pdev);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The image holds the private part alone from here on.
    auto* image = static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, kDevmodeBufferSize));
    if (!image) {
        release_pdev(pdev);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(image, pdm, kDevmodeBufferSize);
    dm_WriteNumber(FUNC_DM_DRIVER_EXTRA, image, nullptr, kPrivateDevmodeExtra);
    std::memcpy(&pdev->trailer, reinterpret_cast<const BYTE*>(pdm) + kDevmodeBufferSize, sizeof pdev->trailer);

    const int model_lock = rt_LockFor(RT_LOCK_MODEL_DATA);
    EnterLock(model_lock);
    pdev->model = ddd_OpenContext(hDriver);
    LeaveLock(model_lock);
    if (!pdev->model) {
        release_pdev(pdev);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    pdev->model_primary = &pdev->model->primary;
    pdev->model_base = &pdev->model->base;
    fnt_BuildDeviceFonts(pdev);

    if (!init_settings(pdev, image) || !caps_BuildGdiInfo(pdev, &pdev->trailer, cjCaps, pdevcaps)) {
        release_pdev(pdev);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    esc_InitPageMarkState(pdev);
    if (!caps_BuildDevInfo(pdev, cjDevInfo, pdi)) {
        release_pdev(pdev);
        return nullptr;
    }
    for (ULONG i = 0; phsurfPatterns && i < cPat; ++i)
        phsurfPatterns[i] = nullptr;

    WCHAR* key = nullptr;
    if (ddd_GetInfoString(pdev->model_primary, kInfoRegistryKey, 0, &key) == DDD_OK)
        tmpf_SetRegistryBase(key);
    std::free(key);

    log_DumpItems(LOG_CAT_ENABLE_PDEV, u"<INPUT  DEVMODE>", image, pdev->settings_block);
    log_DumpItems(LOG_CAT_ENABLE_PDEV, u"<OUTPUT DEVMODE>", pdev->settings_image, pdev->settings_block);
    HeapFree(pdev->heap, 0, image);
    return reinterpret_cast<DHPDEV>(pdev);
}

// What every reset carries over: the saved settings image and the text of setting 329.
void carry_over(const PDEV* old_pdev, PDEV* new_pdev)
{
    std::memcpy(new_pdev->saved_image, old_pdev->saved_image, sizeof new_pdev->saved_image);
    WORD type = 0;
    LONG length = 0;
    const void* text = nullptr;
    if (dm_GetValue(FUNC_ONE_TIME_TEXT, old_pdev->settings_image, old_pdev->settings_block, &type, &length, &text) ==
        ITEM_DONE)
        dm_SetValue(FUNC_ONE_TIME_TEXT, new_pdev->settings_image, new_pdev->settings_block, type, length, &text);
    log_DumpItems(LOG_CAT_RESET_PDEV, u"<OLD DEVMODE>", old_pdev->settings_image, old_pdev->settings_block);
    log_DumpItems(LOG_CAT_RESET_PDEV, u"<NEW DEVMODE>", new_pdev->settings_image, new_pdev->settings_block);
}

// A block of the old PDEV's heap moved onto the new one's: the old heap dies with its PDEV.
bool move_block(const PDEV* old_pdev, PDEV* new_pdev, BYTE** block, DWORD length)
{
    if (!*block)
        return true;
    BYTE* copy = static_cast<BYTE*>(HeapAlloc(new_pdev->heap, 0, length ? length : 1));
    if (copy)
        std::memcpy(copy, *block, length);
    HeapFree(old_pdev->heap, 0, *block);
    *block = copy;
    return copy != nullptr || length == 0;
}

void move_held(const PDEV* old_pdev, PDEV* new_pdev, HeldBlock* held, bool* ok)
{
    if (!move_block(old_pdev, new_pdev, &held->data, held->length)) {
        held->length = 0;
        *ok = false;
    }
}

// The job state of the old PDEV's document moves into the new one; the old one keeps nothing
// of it, so its disabling frees none of it.
bool move_job_state(PDEV* old_pdev, PDEV* new_pdev)
{
    bool ok = true;
    new_pdev->job = old_pdev->job;
    move_block(old_pdev, new_pdev, &new_pdev->job.fax.send_list, new_pdev->job.fax.send_list_size);
    old_pdev->job.fax.send_list = nullptr;
    new_pdev->channel = old_pdev->channel;
    old_pdev->channel = nullptr;

    new_pdev->job_texts = old_pdev->job_texts;
    old_pdev->job_texts = JobTextRecord{};
    JobTextRecord& texts = new_pdev->job_texts;
    ok &= move_block(old_pdev, new_pdev, &texts.text1, kJobText1Bytes);
    ok &= move_block(old_pdev, new_pdev, &texts.text2, kJobText2Bytes);
    ok &= move_block(old_pdev, new_pdev, &texts.document_name, kJobTextNameBytes);
    ok &= move_block(old_pdev, new_pdev, &texts.record4, kJobTextRecord4Bytes);
    ok &= move_block(old_pdev, new_pdev, &texts.record5, kJobTextRecord5Bytes);

    DcDevmodeTrailer& trailer = new_pdev->trailer;
    const DcDevmodeTrailer& from = old_pdev->trailer;
    trailer.paperSize = from.paperSize;
    trailer.paperNumber = from.paperNumber;
    std::memcpy(trailer.margins, from.margins, sizeof trailer.margins);

    EscapeRecords& records = new_pdev->escapes;
    EscapeRecords& old_records = old_pdev->escapes;
    records.page_marks = old_records.page_marks;
    for (HeldBlock EscapeRecords::*held : {&EscapeRecords::job_block, &EscapeRecords::shared_block}) {
        if ((records.*held).data)
            HeapFree(new_pdev->heap, 0, (records.*held).data);
        records.*held = old_records.*held;
        old_records.*held = HeldBlock{};
        move_held(old_pdev, new_pdev, &(records.*held), &ok);
    }
    if (records.job_headers.entries.data)
        HeapFree(new_pdev->heap, 0, records.job_headers.entries.data);
    records.job_headers = old_records.job_headers;
    old_records.job_headers = JobHeaderCopy{};
    move_held(old_pdev, new_pdev, &records.job_headers.entries, &ok);

    new_pdev->objects = old_pdev->objects;
    old_pdev->objects = DocumentObjects{};
    return ok;
}

// A reset inside a page takes only the paper, form, source (and, when setting 1350 says so,
// duplex) of the new settings; the rest of the document's settings stay as they were.
constexpr WORD kPageFields[] = {FUNC_DM_ORIENTATION, FUNC_DM_PAPER_SIZE,    FUNC_DM_PAPER_LENGTH,
                                FUNC_DM_PAPER_WIDTH, FUNC_DM_FORM_NAME,     FUNC_DM_DEFAULT_SOURCE};

void copy_setting(WORD func_id, const BYTE* from, PDEV* to)
{
    WORD type = 0;
    LONG length = 0;
    // A number, or for a text a pointer into `from`: both go back the way they came.
    alignas(8) BYTE value[8] = {};
    if (dm_GetValue(func_id, from, to->settings_block, &type, &length, value) != ITEM_DONE)
        return;
    dm_SetValue(func_id, to->settings_image, to->settings_block, type, length, value);
}

void keep_document_settings(const PDEV* old_pdev, PDEV* new_pdev)
{
    BYTE fresh[kDevmodeBufferSize];
    std::memcpy(fresh, new_pdev->settings_image, sizeof fresh);
    std::memcpy(new_pdev->settings_image, old_pdev->settings_image, sizeof fresh);
    for (WORD id : kPageFields)
        copy_setting(id, fresh, new_pdev);
    LONG keeps_duplex = 0;
    dm_ReadNumber(FUNC_RESET_KEEPS_DUPLEX, old_pdev->settings_image, old_pdev->settings_block, &keeps_duplex);
    if (keeps_duplex)
        copy_setting(FUNC_DM_DUPLEX, fresh, new_pdev);
}

BOOL reset_pdev(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    PDEV* old_pdev = pdev_Checked(dhpdevOld);
    PDEV* new_pdev = pdev_Checked(dhpdevNew);
    if (!old_pdev || !new_pdev)
        return FALSE;
    const bool in_document = (old_pdev->flags & FE_DOCUMENT_STARTED) != 0;
    if (in_document && !old_pdev->objects.graphics_state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (in_document || old_pdev->document_state) {
        // Refused before anything moves: GDI disables the new PDEV of a refused reset, and the
        // document goes on in the old one.
        const DWORD state = old_pdev->job.state.flags;
        if ((state & JOB_ABORTED) || (state & JOB_PAGE_SET_UP)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const bool ok = move_job_state(old_pdev, new_pdev);
        if (job_IsPageOpen(new_pdev)) {
            keep_document_settings(old_pdev, new_pdev);
            if (!new_pdev->job.plan.follow_document_paper)
                std::swap(new_pdev->frame_b, old_pdev->frame_b);
        } else {
            dm_CopyPrivateArea(new_pdev->settings_image, old_pdev->settings_image);
            if (new_pdev->fax_active)
                fax_CopySettings(new_pdev->settings_image, old_pdev->settings_image, new_pdev->settings_block);
        }
        new_pdev->flags |= FE_CARRIED_OVER | (old_pdev->flags & (FE_DOCUMENT_STARTED | FE_PAGES_BEGUN));
        new_pdev->document_state = old_pdev->document_state;
        if (!ok || job_NoteReset(new_pdev, old_pdev) != 0) {
            carry_over(old_pdev, new_pdev);
            return FALSE;
        }
    }
    carry_over(old_pdev, new_pdev);
    return TRUE;
}

}  // namespace

DRV_EXPORT DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                                ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                                HANDLE hDriver)
{
    // A changed "dorvkz.cfg" takes effect for each new device context.
    log_LoadConfig();
    log_TraceIn(u"DrvEnablePDEV");
    DHPDEV result = enable_pdev(pdm, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hdev, hDriver);
    log_TraceOut(u"DrvEnablePDEV RetValue = 0x%08X", trace_handle(result));
    return result;
}

DRV_EXPORT void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    log_TraceIn(u"DrvCompletePDEV");
    if (PDEV* pdev = pdev_Checked(dhpdev))
        pdev->hdev = hdev;
    log_TraceOut(u"DrvCompletePDEV");
}

DRV_EXPORT BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    return drv_Traced(u"DrvResetPDEV", u"DrvResetPDEV RetValue = %d", [&] { return reset_pdev(dhpdevOld, dhpdevNew); });
}

// A handle that is not a PDEV releases nothing: the references it would give back belong to the
// PDEVs still alive.
DRV_EXPORT void DrvDisablePDEV(DHPDEV dhpdev)
{
    log_TraceIn(u"DrvDisablePDEV");
    if (PDEV* pdev = pdev_Checked(dhpdev)) {
        drv_CloseDocumentOf(pdev);
        release_pdev(pdev);
    }
    log_TraceOut(u"DrvDisablePDEV");
}
