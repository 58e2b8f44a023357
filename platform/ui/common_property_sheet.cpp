// The common property-sheet host: CommonPropertySheetUIW, the host function its callback adds
// pages and results through, and the built-in module "compstui.dll" that exports it.
#include "platform/ui/common_property_sheet.h"

#include <memory>
#include <mutex>

#include "platform/ui/property_sheet_state.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"

namespace {

// One page the callback added: the host's handle of it is the entry's address.
struct HostPage {
    // Null once show_sheet has passed the page on to PropertySheetW, which keeps destroy_pages
    // from destroying it again.
    HPROPSHEETPAGE page = nullptr;
};

// One CommonPropertySheetUIW call; the host's handle is its address.
struct HostSession {
    PFNPROPSHEETUI callback = nullptr;
    // The one record the callback is given on every call; the Result it leaves here becomes the
    // caller's result.
    PROPSHEETUI_INFO info{};
    // Held by pointer, so that an entry's address, which the callback keeps as a handle, stays the
    // same when the vector grows.
    std::vector<std::unique_ptr<HostPage>> pages;
    bool showing = false;     // pages are added only before the sheet is shown
    bool result_set = false;  // a SET_RESULT was reported
    LRESULT last_result = CPSUI_CANCEL;
    ui::CommonSheetRecord record;
};

struct Records {
    std::mutex lock;
    std::vector<ui::CommonSheetRecord> done;
};

Records& records()
{
    // Never freed, so it outlives static destruction.
    static Records* r = new Records;
    return *r;
}

LONG call_back(HostSession& s, WORD reason, LPARAM lparam)
{
    // The same info serves nested calls: when a callback sets a result through host_function,
    // Reason reads SET_RESULT after that returns. Reasons are recorded before the call, thus in
    // the order the calls begin.
    s.info.Reason = reason;
    s.record.reasons.push_back(reason);
    return s.callback(&s.info, lparam);
}

bool owns_handle(const HostSession& s, HANDLE handle)
{
    // Handles are only compared, not followed, so any value may be asked about. The host's own
    // handle counts as well as those of its pages.
    if (handle == &s)
        return true;
    for (const auto& p : s.pages)
        if (handle == p.get())
            return true;
    return false;
}

LONG_PTR add_page(HostSession& s, HPROPSHEETPAGE page)
{
    // On refusal the page still belongs to whoever passed it in; only an added page is the
    // session's to destroy.
    if (page == nullptr || s.showing || s.pages.size() >= static_cast<std::size_t>(MAXPROPPAGES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto entry = std::make_unique<HostPage>();
    entry->page = page;
    s.pages.push_back(std::move(entry));
    ++s.record.pages_added;
    return reinterpret_cast<LONG_PTR>(s.pages.back().get());
}

// pfnComPropSheet: what a callback asks of the host while its sheet lives.
LONG_PTR host_function(HANDLE host, UINT function, LPARAM first, LPARAM second)
{
    // The handle is the address of a local of CommonPropertySheetUIW, so it is valid only until
    // that call returns.
    auto* s = static_cast<HostSession*>(host);
    if (s == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
        return add_page(*s, reinterpret_cast<HPROPSHEETPAGE>(first));
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(first));
        const LONG_PTR added = page != nullptr ? add_page(*s, page) : 0;
        // The page was made here and its handle never reached the callback, so a refused one must
        // be destroyed here.
        if (page != nullptr && added == 0)
            DestroyPropertySheetPage(page);
        return added;
    }
    case CPSFUNC_GET_PAGECOUNT:
        // Entries stay after the sheet has taken their pages, so the count holds while it is
        // shown.
        return static_cast<LONG_PTR>(s->pages.size());
    case CPSFUNC_SET_RESULT: {
        HANDLE which = reinterpret_cast<HANDLE>(first);
        if (!owns_handle(*s, which)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, which, static_cast<LRESULT>(second)};
        // Noted before the callback runs, and a later result replaces an earlier one. Once set,
        // closing the sheet no longer reports a cancel.
        s->result_set = true;
        s->last_result = info.Result;
        s->record.results.push_back(info.Result);
        return call_back(*s, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
    }
    default:
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
}

// The pages the sheet never took back to their owners: destroyed with their callbacks.
void destroy_pages(HostSession& s)
{
    for (auto& p : s.pages)
        if (p->page != nullptr)
            DestroyPropertySheetPage(p->page);
    s.pages.clear();
}

// Shows the sheet; false when it could not be shown.
bool show_sheet(HostSession& s, HWND owner)
{
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = owner;
    // The callback may still add pages during this call, which is why emptiness is tested after
    // it.
    if (call_back(s, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) <= 0 ||
        s.pages.empty()) {
        // Having no pages decides the error even when the callback also refused, so this must be
        // read before destroy_pages empties the list.
        SetLastError(s.pages.empty() ? ERROR_INVALID_DATA : ERROR_CANCELLED);
        destroy_pages(s);
        return false;
    }
    std::vector<HPROPSHEETPAGE> handles;
    for (auto& p : s.pages)
        handles.push_back(p->page);
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_DEFAULT;
    if (header.Flags & PSUIHDRF_PROPTITLE)
        sheet.dwFlags |= PSH_PROPTITLE;
    if (header.Flags & PSUIHDRF_NOAPPLYNOW)
        sheet.dwFlags |= PSH_NOAPPLYNOW;
    sheet.hwndParent = owner;
    sheet.hInstance = header.hInst;
    sheet.pszCaption = header.pTitle;
    sheet.nPages = static_cast<UINT>(handles.size());
    sheet.phpage = handles.data();
    // Only the record gets the finished caption, such as "Printer Properties" for the title
    // "Printer"; the sheet itself gets the bare title and the flag.
    s.record.caption = ui_internal::text_or_string(header.hInst, header.pTitle);
    if (sheet.dwFlags & PSH_PROPTITLE)
        s.record.caption += u" Properties";
    s.record.sheet_flags = sheet.dwFlags;
    // Set before the sheet runs, so that add_page refuses whatever a callback tries to add from
    // then on.
    s.showing = true;
    // The sheet takes the pages, shown or not.
    for (auto& p : s.pages)
        p->page = nullptr;
    return PropertySheetW(&sheet) >= 0;
}

}  // namespace

extern "C" LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI callback, LPARAM lparam, DWORD* result)
{
    if (callback == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    HostSession s;
    s.callback = callback;
    s.record.owner = owner;
    s.info.cbSize = sizeof(PROPSHEETUI_INFO);
    s.info.Version = PROPSHEETUI_INFO_VERSION;
    s.info.hComPropSheet = &s;
    s.info.pfnComPropSheet = host_function;
    s.info.lParamInit = lparam;
    s.info.Result = static_cast<ULONG_PTR>(CPSUI_CANCEL);

    LONG answer = 1;
    if (call_back(s, PROPSHEETUI_REASON_INIT, lparam) <= 0) {
        destroy_pages(s);
        // Set after the pages are destroyed, as their callbacks may change the last error.
        SetLastError(ERROR_CANCELLED);
        answer = ERR_CPSUI_GETLASTERROR;
    } else if (!show_sheet(s, owner)) {
        answer = ERR_CPSUI_GETLASTERROR;
    } else if (!s.result_set) {
        // Closed without a result: the sheet was cancelled, as the callback is told.
        SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, &s, CPSUI_CANCEL};
        s.record.results.push_back(CPSUI_CANCEL);
        s.last_result = CPSUI_CANCEL;
        call_back(s, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
    }
    // Kept across the DESTROY call, whose callback may change the last error, and put back at the
    // end.
    const DWORD error = GetLastError();
    // The callback is told 1 only when the sheet was shown and its last result was CPSUI_OK. An OK
    // set before a sheet that then failed to show still gives 0.
    call_back(s, PROPSHEETUI_REASON_DESTROY, s.last_result == CPSUI_OK && answer > 0 ? 1 : 0);
    // Read after DESTROY, so the callback's last change counts. It is written on failure too, and
    // is CPSUI_CANCEL if the callback never touched it.
    if (result != nullptr)
        *result = static_cast<DWORD>(s.info.Result);
    s.record.answer = answer;
    {
        std::lock_guard<std::mutex> guard(records().lock);
        // Recorded last, so that the record includes the DESTROY reason and the final answer.
        records().done.push_back(s.record);
    }
    SetLastError(error);
    return answer;
}

namespace ui {

std::vector<CommonSheetRecord> common_sheet_records_take()
{
    std::lock_guard<std::mutex> guard(records().lock);
    std::vector<CommonSheetRecord> taken;
    taken.swap(records().done);
    return taken;
}

}  // namespace ui

namespace {

// Loading "compstui.dll" finds the host inside the process.
const win32::BuiltinExport kCompstuiExports[] = {
    {"CommonPropertySheetUIW", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CommonPropertySheetUIW))},
    {nullptr, nullptr},
};

// Registers the module during static initialisation. The table stands above it in the same file
// and is therefore ready by then.
struct CompstuiInstall {
    CompstuiInstall() { win32::register_builtin_module("compstui.dll", kCompstuiExports); }
} g_compstui_install;

}  // namespace
