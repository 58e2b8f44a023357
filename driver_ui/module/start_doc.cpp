// STARTDOC: the record filled for a new document from the rendering module's DEVMODE, the
// document's identity, the settings block, the kept block, the document-property data, the
// job-owner check and prompt, and the prepared DEVMODE handed back.
#include <cstring>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/printer_data/fax_tempfiles.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/doc_events.h"
#include "driver_ui/module/escape_calls.h"
#include "driver_ui/module/job_settings.h"
#include "driver_ui/module/job_texts.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/computer_name.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide_string.h"
#include "settings_items/docprop_file.h"
#include "settings_items/item_types.h"

namespace {

void copy_name(const WCHAR* name, WCHAR* out, int capacity)
{
    out[0] = 0;
    if (name)
        lstrcpynW(out, name, capacity);
}

// Who prints what where; false when the computer or printer name cannot be read.
bool fill_identity(HANDLE printer, DocEventRecord* r)
{
    JobIdentity& id = r->identity;
    DWORD size = 261;
    if (!GetComputerNameW(id.computer, &size))
        return false;
    copy_name(r->docName, id.document, kPrvDocNameChars);
    GetJobUserName(id.user, 257);
    BYTE* info = GetPrinterInfo(printer, 2);
    if (!info)
        return false;
    copy_name(reinterpret_cast<PRINTER_INFO_2W*>(info)->pPrinterName, id.printer, 261);
    GlobalFree(info);
    return true;
}

// The block the application left with the rendering module (PRVESC_SET_SHARED_BLOCK).
void read_kept_block(HDC dc, DocEventRecord* r)
{
    WORD which = kPrvSharedBlockSize;
    DWORD size = 0;
    // The size is the rendering module's answer: one past any real block is not allocated.
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_GET_SHARED_BLOCK, &which, sizeof which, &size, sizeof size)) ||
        size == 0 || size > kPrvLargestBlock)
        return;
    auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
    if (!block)
        return;
    which = kPrvSharedBlockData;
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_GET_SHARED_BLOCK, &which, sizeof which, block, size))) {
        GlobalFree(block);
        return;
    }
    if (r->kept)
        GlobalFree(r->kept);
    r->kept = block;
    r->keptSize = size;
}

// The document-property data into the DEVMODE's extension, and the third block when wanted:
// from the application's own file, else the printer's data or the user's key, else the
// model's defaults. Only the driver's own temporary files are read as the application's.
int read_back(HANDLE printer, DocEventRecord* r)
{
    BYTE* extension = r->devmode + kDevmodeAreaSize;
    const bool wants_extra = r->kept != nullptr || dm_NumberOf(FUNC_DOCPROP_EXTRA, r->devmode, nullptr) != 0;
    BYTE** extra = wants_extra ? &r->extra : nullptr;
    DWORD* extra_size = wants_extra ? &r->extraSize : nullptr;
    const std::u16string path = dm_TextOf(FUNC_DOCPROP_FILE, r->devmode, nullptr);
    bool read = dma_IsAcceptedDocPropPath(path) &&
                ReadDocPropData(printer, r->model, path.c_str(), 0, nullptr, nullptr, extension, extra, extra_size);
    if (!read) {
        const int place = dm_NumberOf(FUNC_DOCPROP_PER_USER, r->devmode, nullptr) == 1 ? DOCPROP_USER_KEY
                                                                                         : DOCPROP_PRINTER_DATA;
        read = ReadDocPropData(printer, r->model, nullptr, place, nullptr, nullptr, extension, extra, extra_size);
    }
    if (!read)
        GetDefaultExtension(r->model, extension);
    if (!wants_extra)
        return 1;
    if (!r->extra && r->kept) {
        r->extra = static_cast<BYTE*>(GlobalAlloc(GPTR, r->keptSize));
        if (!r->extra)
            return -1;
        std::memcpy(r->extra, r->kept, r->keptSize);
        r->extraSize = r->keptSize;
    }
    return dm_TextOf(FUNC_MODEL_NAME, r->devmode, nullptr).empty() ? -1 : 1;
}

}  // namespace

int HandleStartDoc(HANDLE printer, HDC dc, const DOCINFOW* info)
{
    DocEventRecord* r = dc ? FindDocEventRecord(printer) : nullptr;
    if (!r)
        return -1;
    ReleaseDocEventBuffers(r);
    ClearDocEventRecord(r);
    if (!r->model)
        return -1;
    r->docEvents = 1;
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_DOC_STATE, &r->docEvents, sizeof r->docEvents)) ||
        !GetDcDevmode(dc, r->devmode))
        return -1;
    copy_name(info ? info->lpszDocName : nullptr, r->docName, kPrvDocNameChars);
    if (info && !fill_identity(printer, r))
        return -1;
    if (!LoadSettingsBlock(printer, r->settings, r->model))
        return -1;
    GetJobUserName(r->userName, 257);
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_GET_PAGEMARK_STATE, nullptr, 0, &r->pageMarkState,
                                      sizeof r->pageMarkState)))
        return -1;
    read_kept_block(dc, r);
    fax_DeleteTempFiles(r->model, nullptr, nullptr);
    int result = read_back(printer, r);
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_QUERY_FAX, nullptr, 0, &r->faxActive, sizeof r->faxActive)))
        return -1;
    if (r->faxActive) {
        // The destinations the rendering module sends the fax to.
        WORD count = 0;
        r->faxList = fax_GetBlock(printer, 0, nullptr, &count);
        r->faxListSize = r->faxList ? fax_BlockBytes(count) : 0;
    }
    if (result != -1) {
        const int check = CheckJobUserId(dc, printer);
        if (check == 1) {
            if (PromptJobEntry(printer, dc, r->devmode, r->settings, r->model) == -1)
                result = -1;
        } else {
            result = check;
        }
    }
    PrepareJobSettings(r->model, r->devmode, r->settings);
    if (!EscapeDone(SendPrivateEscape(dc, PRVESC_SET_DEVMODE, r->devmode, kPrvDevmodeBytes)))
        return -1;
    if (BuildJobTexts(&r->jobTexts, r->devmode, r->settings, r->userName, r->docName, r->model) == -1)
        return -1;
    return result;
}
