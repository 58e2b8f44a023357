// Help for a page and its controls from the driver's help file: HTML Help for a ".chm" file,
// WinHelp for a ".hlp" file, the help context of the page or of the control the user asks about.
#include <string_view>

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/help.h"
#include "platform/ui/property_sheet.h"

namespace {

enum class HelpKind { kNone, kHtml, kWinHelp };

// By the extension after the last '.', exactly as written.
HelpKind kind_of(const WCHAR* path)
{
    if (path == nullptr)
        return HelpKind::kNone;
    const std::u16string_view file(path);
    const std::size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return HelpKind::kNone;
    const std::u16string_view extension = file.substr(dot);
    if (extension == u".chm")
        return HelpKind::kHtml;
    if (extension == u".hlp")
        return HelpKind::kWinHelp;
    return HelpKind::kNone;
}

// The help context of the control whose window is the target, from the pairs; false without one.
bool pair_of(HWND dialog, const int* pairs, HWND target, DWORD* context)
{
    for (const int* pair = pairs; pair != nullptr && target != nullptr && pair[0] != 0; pair += 2)
        if (GetDlgItem(dialog, pair[0]) == target) {
            *context = static_cast<DWORD>(pair[1]);
            return true;
        }
    return false;
}

// The control under the screen point of a right-click: a transparent one is looked through,
// unless only the dialog itself is under it.
HWND control_at(HWND dialog, LPARAM lparam)
{
    POINT point{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
    ScreenToClient(dialog, &point);
    HWND target = ChildWindowFromPointEx(dialog, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (target == nullptr || target == dialog)
        target = ChildWindowFromPointEx(dialog, point, CWP_SKIPINVISIBLE);
    return target;
}

bool is_help_notification(UINT message, LPARAM lparam)
{
    return message == WM_NOTIFY && lparam != 0 && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_HELP;
}

}  // namespace

void ShowHelp(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id)
{
    if (tab_id == kNoCtrlTable)
        return;
    const CtrlTable* table = GetTabCtrlTableHeader(window, tab_id);
    const WCHAR* path = GetSheetHelpPath(GetPageSheetState(window));
    const HelpKind kind = kind_of(path);
    if (table == nullptr || kind == HelpKind::kNone)
        return;
    const auto pairs = reinterpret_cast<ULONG_PTR>(table->help_pairs);
    if (is_help_notification(message, lparam)) {
        if (kind == HelpKind::kHtml)
            HtmlHelpW(nullptr, path, HH_HELP_CONTEXT, table->help_id);
        else
            WinHelpW(window, path, HELP_CONTEXT, table->help_id);
        return;
    }
    HWND target = nullptr;
    if (message == WM_HELP && lparam != 0)
        target = static_cast<HWND>(reinterpret_cast<const HELPINFO*>(lparam)->hItemHandle);
    else if (message == WM_CONTEXTMENU)
        target = control_at(window, lparam);
    else
        return;
    DWORD context = 0;
    if (!pair_of(window, table->help_pairs, target, &context))
        return;
    if (kind == HelpKind::kHtml)
        HtmlHelpW(nullptr, path, HH_HELP_CONTEXT, context);
    else if (message == WM_HELP)
        WinHelpW(target, path, HELP_WM_HELP, pairs);
    else
        WinHelpW(reinterpret_cast<HWND>(wparam), path, HELP_CONTEXTMENU, pairs);
}

int CloseHelp(HWND window)
{
    const WCHAR* path = GetSheetHelpPath(GetPageSheetState(window));
    if (kind_of(path) != HelpKind::kWinHelp)
        return 0;
    return WinHelpW(window, path, HELP_QUIT, 0) ? 0 : 1;
}
