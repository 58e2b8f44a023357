// Inside the window substitute: the record of a property page and the state of a sheet's
// window. Not for callers of platform/ui.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/property_sheet.h"
#include "platform/ui/window_table.h"

namespace ui_internal {

// One page: the caller's record as copied, what its template says, and its window once made.
struct SheetPage {
    PROPSHEETPAGEW record{};  // the caller's bytes (dwSize of them), the rest zero
    ui::DialogTemplate dialog;
    int template_id = 0;      // 0 for a template named by text
    std::u16string title;     // the tab's text
    SIZE size{};              // of its client area, in pixels
    HWND window = nullptr;
    bool changed = false;     // PSM_CHANGED since the last apply
};

// A text given as itself or as a string id of the module (empty when neither).
std::u16string text_or_string(HINSTANCE instance, LPCWSTR text);

// A page record from the caller's (at least PROPSHEETPAGEW_V1_SIZE bytes), its template read;
// null with the last error set. PSPCB_ADDREF is sent.
std::unique_ptr<SheetPage> make_sheet_page(const PROPSHEETPAGEW* record);
// The page's dialog as a hidden child of the sheet; PSPCB_CREATE may refuse it. False when the
// page cannot be made.
bool create_sheet_page_window(SheetPage& page, HWND sheet, POINT origin);
// PSPCB_RELEASE; the page's window is gone by then.
void release_sheet_page(SheetPage& page);

// Handles of pages that no sheet has taken yet.
HPROPSHEETPAGE register_page_handle(std::unique_ptr<SheetPage> page);
// The page of a handle, now the caller's; null for a handle that is not one.
std::unique_ptr<SheetPage> take_page_handle(HPROPSHEETPAGE handle);
bool is_page_handle(HPROPSHEETPAGE handle);

// The sheet window's state; its window is a dialog whose procedure is the sheet's.
struct PropertySheetState : DialogState {
    DWORD flags = 0;  // PSH_*
    HINSTANCE instance = nullptr;
    std::vector<SheetPage*> pages;  // PropertySheetW's, which releases them when the sheet is gone
    int current = -1;
    HWND tab = nullptr;
    RECT page_area{};     // where the pages go, in the sheet's client coordinates
    bool applied = false;  // the pages were applied at least once
    LPARAM wizard_buttons = PSWIZB_BACK | PSWIZB_NEXT;
    bool has_help = false;
};

}  // namespace ui_internal
