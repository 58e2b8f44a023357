// The sheet's Apply button, tooltip windows and list entries.
#include "driver_ui/sheet/sheet_windows.h"

#include <string_view>

#include "driver_core/base/runtime_module.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printing.h"
#include "platform/ui/controls.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/last_error.h"
#include "platform/win32/mul_div.h"

namespace {

// Works on the windows around a page: it tells the sheet of changes, mirrors it, makes tooltip and
// picture windows and measures list entries. Where the sheet is needed it is taken as the page's
// parent, so the page must already be a child of it. Nothing is kept between calls, and the caller
// receives a created tooltip window but only a success value for an overlay.
constexpr int kListItemHeight = 15;  // at 96 dots per inch
constexpr int kLayoutDpi = 96;

// The extended styles of a right-to-left sheet: mirrored, without passing it to the children.
constexpr LONG_PTR kMirrored = WS_EX_LAYOUTRTL | 0x00100000;  // WS_EX_NOINHERITLAYOUT
constexpr int kClassNameChars = 257;
constexpr std::u16string_view kTabControlClass = u"SysTabControl32";

// A window's extended style: false when it cannot be read, as a 0 with an error says.
bool read_ex_style(HWND window, LONG_PTR* style)
{
    // GetWindowLongPtrW answers 0 both for a style of 0 and for a failure, and it leaves the last
    // error alone on success. Without this reset an older error would make a valid 0 look like a
    // failure.
    SetLastError(ERROR_SUCCESS);
    *style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    return *style != 0 || GetLastError() == ERROR_SUCCESS;
}

WCHAR lower(WCHAR c)
{
    // Folds only A to Z, which is enough for the ASCII class name it is compared with.
    return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c;
}

// Whether the class name is the tab control's, without case, over the class name's length.
bool is_tab_control(HWND window)
{
    WCHAR name[kClassNameChars] = {};
    const int length = GetClassNameW(window, name, kClassNameChars);
    // Refusing longer names here keeps the index into the constant within its bounds.
    if (length <= 0 || static_cast<std::size_t>(length) > kTabControlClass.size())
        return false;
    for (int i = 0; i < length; ++i)
        if (lower(name[i]) != lower(kTabControlClass[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

// Callback of EnumChildWindows: FALSE ends the enumeration, so a child whose style cannot be read
// leaves the later ones unvisited. Children of other classes are passed over with TRUE.
BOOL mirror_tab_control(HWND child, LPARAM)
{
    LONG_PTR style = 0;
    if (!read_ex_style(child, &style))
        return FALSE;
    if (is_tab_control(child))
        SetWindowLongPtrW(child, GWL_EXSTYLE, style | kMirrored);
    return TRUE;
}

}  // namespace

int NotifySheetChanged(HWND page)
{
    HWND sheet = GetParent(page);
    HWND apply = sheet != nullptr ? GetDlgItem(sheet, kSheetApplyId) : nullptr;
    // Tests the button's own style bit, not IsWindowVisible, so the button counts even while the
    // sheet itself is still hidden.
    if (apply == nullptr || !(GetWindowLongW(apply, GWL_STYLE) & WS_VISIBLE))
        return 0;
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    return 1;
}

HWND CreateTipWindow(HWND owner, int max_width)
{
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetResourceInstance(), nullptr);
    // Setting a maximum width also lets tips wrap onto several lines; with 0 the control keeps its
    // single-line default.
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
    // MulDiv rounds to nearest: 96 dots per inch give 15, 144 give 23 (from 22.5) and 192 give 30.
    // Without a dc, or with an unusable resolution, the height is 15.
    return MulDiv(kListItemHeight, dpi > 0 ? dpi : kLayoutDpi, kLayoutDpi);
}

void MirrorSheetLayout(HWND page)
{
    HWND sheet = GetParent(page);
    LONG_PTR style = 0;
    if (sheet == nullptr || !read_ex_style(sheet, &style))
        return;
    SetWindowLongPtrW(sheet, GWL_EXSTYLE, style | kMirrored);
    // The style just set is not inherited, so the tab control has to be marked on its own.
    EnumChildWindows(sheet, mirror_tab_control, 0);
}

int CreateStaticOverlay(HWND parent, int ctrl_id, int placeholder_id, const POINT* corner, const SIZE* size,
                        DWORD ex_style)
{
    if (parent == nullptr)
        return 0;
    RECT area{corner != nullptr ? corner->x : 0, corner != nullptr ? corner->y : 0, 0, 0};
    // For a corner of (10, 20) and a size of 100 by 50 the area ends at (110, 70). A placeholder's
    // rectangle replaces all of it.
    area.right = area.left + (size != nullptr ? size->cx : 0);
    area.bottom = area.top + (size != nullptr ? size->cy : 0);
    if (placeholder_id != 0) {
        HWND placeholder = GetDlgItem(parent, placeholder_id);
        if (placeholder == nullptr || !GetWindowRect(placeholder, &area))
            return 0;
        // The window rectangle is in screen coordinates, while a child is placed in its parent's.
        // Passing both points in one call lets the system treat them as a rectangle and keep left
        // below right in a mirrored parent.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    }
    HWND overlay = CreateWindowExW(ex_style, WC_STATIC, nullptr,
                                   WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZEIMAGE, area.left,
                                   area.top, area.right - area.left, area.bottom - area.top, parent,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(ctrl_id)), GetResourceInstance(),
                                   nullptr);
    if (overlay == nullptr)
        return 0;
    ShowWindow(overlay, SW_SHOW);
    // A null insert-after window means the top of the z-order; the flags make the zero position
    // and size ignored.
    SetWindowPos(overlay, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(overlay);
    return 1;
}
