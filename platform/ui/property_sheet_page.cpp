// Property pages: the page records, their handles and their dialogs.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/ui/property_sheet_state.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"

namespace ui_internal {
namespace {

struct PageHandles {
    std::mutex lock;
    // Owns each registered page; the key is the page's own address, so a handle is looked up here
    // before it is ever dereferenced.
    std::map<HPROPSHEETPAGE, std::unique_ptr<SheetPage>> pages;
};

PageHandles& handles()
{
    static PageHandles* h = new PageHandles;
    return *h;
}

// A value that fits in 16 bits is an id, not a pointer: 101 shifted right by 16 gives 0, while
// 0x10000 gives 1. Null also counts as an id, so text_or_string tests for it first.
bool is_int_resource(LPCWSTR name)
{
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

// Without a callback the answer is 1, so that create_sheet_page_window, which takes 0 as a
// refusal, goes ahead.
UINT call_back(SheetPage& page, UINT reason)
{
    if (!(page.record.dwFlags & PSP_USECALLBACK) || page.record.pfnCallback == nullptr)
        return 1;
    return page.record.pfnCallback(nullptr, reason, &page.record);
}

}  // namespace

std::u16string text_or_string(HINSTANCE instance, LPCWSTR text)
{
    if (text == nullptr)
        return {};
    if (!is_int_resource(text))
        return text;
    // A string resource longer than 255 characters is cut to fit, and one that cannot be loaded
    // gives an empty text.
    WCHAR buffer[256] = {};
    const int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 256);
    return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n)) : std::u16string();
}

std::unique_ptr<SheetPage> make_sheet_page(const PROPSHEETPAGEW* record)
{
    if (record == nullptr || record->dwSize < PROPSHEETPAGEW_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (record->dwFlags & PSP_DLGINDIRECT) {
        // Templates in memory are in the caller's format, which this substitute does not read.
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto page = std::make_unique<SheetPage>();
    // The caller's dwSize bounds the copy: a 72-byte record is read only up to pcRefParent, and
    // one claiming 120 bytes is cut to 96.
    std::memcpy(&page->record, record, std::min<std::size_t>(record->dwSize, sizeof(PROPSHEETPAGEW)));
    page->record.dwSize = std::min<DWORD>(record->dwSize, sizeof(PROPSHEETPAGEW));
    if (!load_dialog_template(record->hInstance, record->pszTemplate, page->dialog))
        return nullptr;
    if (is_int_resource(record->pszTemplate))
        page->template_id = static_cast<int>(reinterpret_cast<ULONG_PTR>(record->pszTemplate));
    page->title = (record->dwFlags & PSP_USETITLE) ? text_or_string(record->hInstance, record->pszTitle)
                                                   : page->dialog.caption;
    page->size = dialog_template_pixels(page->dialog);
    // Comes after every step that can fail, so a page that was never made gets no PSPCB_ADDREF.
    // The callback's answer is ignored here.
    call_back(*page, PSPCB_ADDREF);
    return page;
}

bool create_sheet_page_window(SheetPage& page, HWND sheet, POINT origin)
{
    if (page.window != nullptr)
        return true;
    if (call_back(page, PSPCB_CREATE) == 0)
        return false;
    // The dialog is handed the address of the record inside the page, so the SheetPage must stay
    // in place while its window exists. Moving the unique_ptr is harmless.
    page.window = create_page_dialog(page.record.hInstance, page.dialog, page.template_id, sheet, origin,
                                     page.record.pfnDlgProc, reinterpret_cast<LPARAM>(&page.record));
    return page.window != nullptr;
}

void release_sheet_page(SheetPage& page)
{
    call_back(page, PSPCB_RELEASE);
}

HPROPSHEETPAGE register_page_handle(std::unique_ptr<SheetPage> page)
{
    auto handle = reinterpret_cast<HPROPSHEETPAGE>(page.get());
    std::lock_guard<std::mutex> guard(handles().lock);
    handles().pages[handle] = std::move(page);
    return handle;
}

// Hands ownership to the caller and forgets the handle in one locked step, so a second call with
// the same handle gets null.
std::unique_ptr<SheetPage> take_page_handle(HPROPSHEETPAGE handle)
{
    std::lock_guard<std::mutex> guard(handles().lock);
    auto it = handles().pages.find(handle);
    if (it == handles().pages.end())
        return nullptr;
    std::unique_ptr<SheetPage> page = std::move(it->second);
    handles().pages.erase(it);
    return page;
}

bool is_page_handle(HPROPSHEETPAGE handle)
{
    std::lock_guard<std::mutex> guard(handles().lock);
    return handles().pages.count(handle) != 0;
}

}  // namespace ui_internal

using namespace ui_internal;

extern "C" HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page)
{
    register_system_classes();
    std::unique_ptr<SheetPage> made = make_sheet_page(page);
    return made == nullptr ? nullptr : register_page_handle(std::move(made));
}

extern "C" BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    std::unique_ptr<SheetPage> taken = take_page_handle(page);
    if (taken == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The window goes first, while the record it was given still exists; PSPCB_RELEASE follows,
    // and the page is freed on return. The handle lock is no longer held, so the callback may
    // itself use page handles.
    if (taken->window != nullptr)
        DestroyWindow(taken->window);
    release_sheet_page(*taken);
    return TRUE;
}
