// A page's sheet record and sheet state, read from the page window.
#include "driver_core/settings/sheet_state.h"

#include "platform/ui/dialog.h"

SheetRecord* GetPageData(HWND page)
{
    if (page == nullptr)
        return nullptr;
    return reinterpret_cast<SheetRecord*>(GetWindowLongPtrW(page, DWLP_USER));
}

SheetState* GetPageSheetState(HWND page)
{
    SheetRecord* record = GetPageData(page);
    return record != nullptr ? record->state : nullptr;
}
