// The sheet's Apply button, tooltip windows and list entries.
#include "driver_ui/shell/sheet/sheet_windows.h"

#include "driver_core/base/runtime_module.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printing.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/mul_div.h"

namespace {

// Serves the windows around a page: it reports changes to the property sheet, creates tooltip
// windows and computes the entry height of owner-drawn lists.
constexpr int kListItemHeight = 15;  // at 96 dots per inch
constexpr int kLayoutDpi = 96;

}  // namespace

int NotifySheetChanged(HWND page)
{
    HWND sheet = GetParent(page);
    HWND apply = sheet != nullptr ? GetDlgItem(sheet, kSheetApplyId) : nullptr;
    // This reads the button's own style bit, so it also passes while the sheet itself is still
    // hidden.
    if (apply == nullptr || !(GetWindowLongW(apply, GWL_STYLE) & WS_VISIBLE))
        return 0;
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    return 1;
}

HWND CreateTipWindow(HWND owner, int max_width)
{
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetResourceInstance(), nullptr);
    // Setting a maximum width also lets the tooltip break long texts into several lines.
    if (tip != nullptr && max_width != 0)
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, max_width);
    return tip;
}

int GetListItemHeight(HWND page, int)
{
    HDC dc = GetDC(page);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : kLayoutDpi;
    if (dc != nullptr)
        ReleaseDC(page, dc);
    // MulDiv rounds to the nearest pixel: at 120 dpi, 15 * 120 / 96 is 18.75 and gives 19.
    return MulDiv(kListItemHeight, dpi > 0 ? dpi : kLayoutDpi, kLayoutDpi);
}
