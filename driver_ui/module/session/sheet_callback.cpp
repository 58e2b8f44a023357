// The host's callbacks of both sheets: INIT makes the session and its pages, GET_INFO_HEADER
// fills the sheet's header, SET_RESULT stores, DESTROY frees.
#include "driver_ui/module/session/sheet_session.h"

#include <cstdlib>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_ui/common/activation.h"
#include "driver_ui/common/favorite_state.h"
#include "driver_ui/device_info/status_monitor.h"
#include "driver_ui/module/document_properties.h"
#include "driver_ui/module/export_bracket.h"
#include "driver_ui/module/sheet_pages.h"
#include "driver_ui/module/tab_lists.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

// Carries a property sheet through the reasons its host calls with, for the document and the
// device sheet alike. INIT creates a SheetRecord, builds the pages and leaves the record in
// info->UserData, where the later calls find it. CommonSheetCallback answers 0 to SET_RESULT, and
// on that 0 document_sheets and device_sheets each store the settings in their own way. DESTROY
// takes the session down and releases the resource module that INIT loaded.
constexpr DWORD kPageRecordBytes = 96;

// What the two header types have in common. The pointers are borrowed from the host's header and
// are good for the current call only.
struct HeaderView {
    HANDLE printer;
    const DEVMODEW* in;
    LPWSTR printer_name;
};

// The cast follows kind alone, so kind must match the header passed. A device sheet has no
// incoming DEVMODE, hence the null.
HeaderView view_of(int kind, void* header)
{
    if (kind == SHEET_KIND_DOCUMENT_SHEET) {
        auto* document = static_cast<DOCUMENTPROPERTYHEADER*>(header);
        return {document->hPrinter, document->pdmIn, document->pszPrinterName};
    }
    auto* device = static_cast<DEVICEPROPERTYHEADER*>(header);
    return {device->hPrinter, nullptr, device->pszPrinterName};
}

// The status monitor learns of the sheet and is started.
void link_status_monitor(SheetRecord* record)
{
    SheetState* state = record->state;
    if (!StatusMonitorEnabledFor(state, record->current.devmode, record->current.settings))
        return;
    StatusMonitorConfig* config = nullptr;
    if (BuildStatusMonitorConfig(state->printer, state->model, record->current.devmode, record->current.settings,
                                 &config)) {
        // The count is raised before the configuration is written, so that what is stored includes
        // this sheet. monitor_referenced keeps the outcome of the write, and destroy_sheet gives
        // back a reference only when it is set.
        ++config->reference_counter;
        state->monitor_referenced = WriteStatusMonitorConfig(state->printer, state->model, config);
        FreeStatusMonitorConfig(config);
    }
    // Reached also when no configuration could be built.
    LaunchStatusMonitor(state->printer, nullptr, 0);
}

// Destroys the pages from index from up to count. Null slots are skipped, since creation may have
// stopped part of the way.
void destroy_pages(HPROPSHEETPAGE* pages, int from, int count)
{
    for (int i = from; i < count; ++i)
        if (pages[i] != nullptr)
            DestroyPropertySheetPage(pages[i]);
}

// The pages of the page list made and handed to the host: true, or false when one cannot be
// made or the host refuses one (the pages the host did not take are destroyed).
bool add_pages(SheetRecord* record, const WndInfo** list, int list_count, LPFNPSPCALLBACKW callback)
{
    SheetState* state = record->state;
    int count = 0;
    PROPSHEETPAGEW* records = BuildPropSheetPages(list, state, list_count, &count);
    if (records == nullptr || count <= 0) {
        std::free(records);
        return false;
    }
    auto* pages = static_cast<HPROPSHEETPAGE*>(std::calloc(static_cast<std::size_t>(count), sizeof(HPROPSHEETPAGE)));
    bool made = pages != nullptr;
    for (int i = 0; made && i < count; ++i) {
        records[i].dwSize = kPageRecordBytes;
        records[i].dwFlags |= PSP_USECALLBACK;
        records[i].hInstance = GetResourceInstance();
        // Every page gets the same record, so the record has to outlive the pages.
        records[i].lParam = reinterpret_cast<LPARAM>(record);
        records[i].pfnCallback = callback;
        ModuleActivation activation;
        pages[i] = CreatePropertySheetPageW(&records[i]);
        made = pages[i] != nullptr;
    }
    std::free(records);
    // Zeroed, so a slot whose page was never accepted reads as null.
    state->page_handles = made ? static_cast<HANDLE*>(std::calloc(static_cast<std::size_t>(count), sizeof(HANDLE)))
                               : nullptr;
    int added = 0;
    if (made && state->page_handles != nullptr) {
        // Set before the pages are handed over: after a refusal page_count still gives the size of
        // the array, not the number of accepted pages.
        state->page_count = count;
        for (; added < count; ++added) {
            const LONG_PTR handle = state->host_callback(state->host_handle, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                         reinterpret_cast<LPARAM>(pages[added]), 0);
            // A handle of 0 is the host's refusal; added then is the index of the first page still
            // owned here.
            if (handle == 0)
                break;
            state->page_handles[added] = reinterpret_cast<HANDLE>(handle);
        }
    }
    // With five pages and the third refused, added is 2: pages 2 to 4 are destroyed, and 0 and 1
    // stay with the host. When creation failed, added is 0 and each page made so far goes.
    if (pages != nullptr)
        destroy_pages(pages, added, count);
    std::free(pages);
    return made && state->page_handles != nullptr && added == count;
}

// The steps of INIT after the session exists; false when one fails.
bool init_sheet(int kind, SheetRecord* record, PROPSHEETUI_INFO* info, void* header, LPFNPSPCALLBACKW callback)
{
    // On false the caller runs destroy_sheet, so a step that fails here need not undo what is
    // already in the state.
    SheetState* state = record->state;
    // CreateSheetSession closes the context it worked with, so the sheet opens its own here for
    // its whole life; free_state closes it.
    if (state->model == nullptr)
        state->model = ddd_OpenContext(state->printer);
    if (state->model == nullptr)
        return false;
    // add_pages calls the host through these two, so they must be set before it runs.
    state->host_callback = info->pfnComPropSheet;
    state->host_handle = info->hComPropSheet;
    if (kind == SHEET_KIND_DOCUMENT_SHEET) {
        // DM_NOPERMISSION makes the sheet read-only, and DM_USER_DEFAULT tells a user's defaults
        // from an application's request.
        const DWORD mode = static_cast<DOCUMENTPROPERTYHEADER*>(header)->fMode;
        state->editable = (mode & DM_NOPERMISSION) == 0;
        state->kind_flags = (mode & DM_USER_DEFAULT) != 0 ? SHEET_KIND_USER_DEFAULT : SHEET_KIND_APPLICATION;
        if (!dme_BuildFormList(state->printer, state->model, record->current.settings))
            return false;
    } else {
        state->kind_flags = SHEET_KIND_DEVICE;
        state->editable = (static_cast<DEVICEPROPERTYHEADER*>(header)->Flags & DPS_NOPERMISSION) == 0;
    }
    if (!LoadSheetModelFlags(state))
        return false;
    InitLocaleMeasure(state);
    ClearWarningsShown(state);
    ProbeSheetOptionMode(state);
    const int model_class = ddd_GetModelClass(&state->model->primary);
    int count = 0;
    // The list belongs to this function: it serves BuildPageList, add_pages and the framework, and
    // is freed at the end whether or not those steps worked.
    const WndInfo** list = CountPages(record->current.devmode, record->current.settings, kind, state, &count,
                                      model_class);
    if (list == nullptr)
        return false;
    bool ready = BuildPageList(record->current.devmode, record->current.settings, kind, state, list, model_class);
    // Only the document sheet is linked. Should a later step fail, destroy_sheet still releases
    // the reference through monitor_referenced.
    if (ready && kind == SHEET_KIND_DOCUMENT_SHEET)
        link_status_monitor(record);
    ready = ready && add_pages(record, list, count, callback);
    if (ready) {
        LoadSheetHelpPath(state);
        state->framework = CreateSheetFramework(list, count);
        ready = state->framework != nullptr;
    }
    std::free(list);
    return ready;
}

// A sheet that goes: the status monitor's reference, the pages' selections, the session.
void destroy_sheet(SheetRecord* record)
{
    SheetState* state = record->state;
    if (state != nullptr) {
        if (state->monitor_referenced)
            ReleaseStatusMonitorReference(state->printer, state->model);
        state->monitor_referenced = 0;
        // Needs the model, the current DEVMODE and the settings, so it runs before
        // FreeSheetSession frees them.
        SaveSheetOnClose(state, record->current.devmode, record->current.settings, state->result_set);
        FreeSheetFramework(state->framework);
        // FreeSheetSession gets to FreeSheetFramework once more through FreeSheetStateHoldings;
        // the null keeps it from freeing the same framework twice.
        state->framework = nullptr;
    }
    FreeSheetSession(record);
}

}  // namespace

// The page callback: a nonzero answer to the creation message lets the page be created, and the
// same answer does for its other messages.
UINT AllowPageCreate(HWND, UINT, PROPSHEETPAGEW*)
{
    return 1;
}

// Answers 1 when the reason was handled, -1 on failure or for an unknown reason, and 0 for
// SET_RESULT, which the caller completes.
LONG CommonSheetCallback(int kind, PROPSHEETUI_INFO* info, LPARAM lparam, void* header, LPFNPSPCALLBACKW callback)
{
    if (info == nullptr || header == nullptr)
        return -1;
    const HeaderView view = view_of(kind, header);
    // Only INIT creates a record. The other reasons depend on the UserData that a successful INIT
    // left, and fail when it is null.
    SheetRecord* record = info->Reason == PROPSHEETUI_REASON_INIT
                              ? CreateSheetSession(view.printer, view.in)
                              : reinterpret_cast<SheetRecord*>(info->UserData);
    if (record == nullptr)
        return -1;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        // Comes before init_sheet, whose pages take the resource instance. A failed
        // CreateSheetSession has returned by now, so each load is matched by one release, below or
        // in DESTROY.
        LoadResourceModule();
        if (!init_sheet(kind, record, info, header, callback)) {
            // A failed INIT gets no DESTROY of its own: everything goes now.
            destroy_sheet(record);
            ReleaseResourceModule();
            return -1;
        }
        // Set only after INIT has fully succeeded, so UserData does not point to a freed record.
        info->UserData = reinterpret_cast<ULONG_PTR>(record);
        info->Result = 0;
        return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* sheet_header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
        if (sheet_header == nullptr)
            return -1;
        sheet_header->Flags = kSheetHeaderFlags;
        sheet_header->hInst = GetResourceInstance();
        sheet_header->IconID = kSheetIconId;
        // PrinterProperties names no printer in its header: the sheet's own name stands in.
        sheet_header->pTitle = view.printer_name != nullptr || record->state == nullptr
                                   ? view.printer_name
                                   : record->state->printer_name;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        destroy_sheet(record);
        // A call that comes after this finds no record and gets -1.
        info->UserData = 0;
        ReleaseResourceModule();
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
        return 0;
    default:
        return -1;
    }
}

namespace {

// The result a SET_RESULT reports, with the sheet's record; null without either.
const SETRESULT_INFO* result_of(const PROPSHEETUI_INFO* info, LPARAM lparam, SheetRecord** record)
{
    *record = reinterpret_cast<SheetRecord*>(info->UserData);
    return *record != nullptr ? reinterpret_cast<const SETRESULT_INFO*>(lparam) : nullptr;
}

// Without an info there is no sheet: lparam is then the header itself, and the request is answered
// without a user interface. With an info the header comes from lParamInit, and lparam depends on
// the reason.
LONG document_sheets(PROPSHEETUI_INFO* info, LPARAM lparam)
{
    if (info == nullptr)
        return lparam != 0 ? DocPropsNoUI(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lparam)) : -1;
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    if (header == nullptr)
        return -1;
    const LONG result = CommonSheetCallback(SHEET_KIND_DOCUMENT_SHEET, info, lparam, header, AllowPageCreate);
    // A nonzero result is final, 1 as well as -1; only the 0 of SET_RESULT goes on to the storing
    // below.
    if (result != 0 || info->Reason != PROPSHEETUI_REASON_SET_RESULT)
        return result;
    SheetRecord* record = nullptr;
    const SETRESULT_INFO* set_result = result_of(info, lparam, &record);
    if (set_result == nullptr)
        return -1;
    LONG stored = 1;
    // Stored only on OK and when the caller asked for an update or a copy. Otherwise stored stays
    // 1, so a cancelled sheet still counts as handled.
    if (set_result->Result == CPSUI_OK && (header->fMode & (DM_UPDATE | DM_COPY)) != 0)
        stored = StoreDocumentSettings(record, header);
    // The host gets the user's result even when storing failed; the failure shows in the return
    // value.
    info->Result = static_cast<ULONG_PTR>(set_result->Result);
    return stored < 0 ? -1 : 1;
}

// Unlike the document sheet, this one has no path without a user interface, so a missing info or
// header is an error.
LONG device_sheets(PROPSHEETUI_INFO* info, LPARAM lparam)
{
    if (info == nullptr || info->lParamInit == 0)
        return -1;
    const LONG result = CommonSheetCallback(SHEET_KIND_DEVICE_SHEET, info, lparam,
                                            reinterpret_cast<void*>(info->lParamInit), AllowPageCreate);
    if (result != 0 || info->Reason != PROPSHEETUI_REASON_SET_RESULT)
        return result;
    SheetRecord* record = nullptr;
    const SETRESULT_INFO* set_result = result_of(info, lparam, &record);
    if (set_result == nullptr)
        return -1;
    // Stored whatever the host reports: Cancel has set the current copy back.
    if (!StoreDeviceSettings(record))
        return -1;
    // Reached only after the settings were stored; on failure info->Result keeps its former value.
    info->Result = static_cast<ULONG_PTR>(set_result->Result);
    return 1;
}

}  // namespace

extern "C" LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam)
{
    export_enter(u"DrvDocumentPropertySheets");
    const LONG result = document_sheets(info, lparam);
    export_leave(u"DrvDocumentPropertySheets RetValue = %d", result, true);
    return result;
}

extern "C" LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam)
{
    export_enter(u"DrvDevicePropertySheets");
    const LONG result = device_sheets(info, lparam);
    export_leave(u"DrvDevicePropertySheets RetValue = %d", result, true);
    return result;
}
