// A page window of tests: a dialog window whose DWLP_USER holds a sheet record, as the pages of
// an open property sheet carry theirs.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace sheet_test {

struct SheetPage {
    SheetPage()
    {
        window = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&record));
    }
    ~SheetPage() { DestroyWindow(window); }
    SheetPage(const SheetPage&) = delete;
    SheetPage& operator=(const SheetPage&) = delete;
    // The page shows the sheet of this state, or (null) none.
    void open(SheetState* state) { record.state = state; }

    SheetRecord record{};
    HWND window = nullptr;
};

}  // namespace sheet_test
