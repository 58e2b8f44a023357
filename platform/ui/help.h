// Help: what F1 and a right-click tell a window, and the help viewers, which open nothing.
//
// F1 on the focused window (its WM_KEYDOWN through TranslateMessage) sends it WM_HELP with a
// HELPINFO of the window: its id, handle, context help id and the cursor's position. A
// right-click sends WM_CONTEXTMENU when the button is let go: wParam is the window clicked,
// lParam the cursor in screen coordinates. The default window procedure passes both on from a
// child to its parent (a top-level window's owner gets WM_HELP); an edit answers a right-click
// with its own menu and passes nothing on.
//
// WinHelpW and HtmlHelpW record each call for tests (ui::help_calls_take) and show nothing;
// LoadLibraryW(u"HHCTRL.OCX") finds HtmlHelpW as programs look it up.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/messages.h"

constexpr int HELPINFO_WINDOW = 0x0001;
constexpr int HELPINFO_MENUITEM = 0x0002;

struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
static_assert(sizeof(HELPINFO) == 40);

// WinHelpW commands.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FORCEFILE = 0x0009;
constexpr UINT HELP_CONTEXTMENU = 0x000A;
constexpr UINT HELP_FINDER = 0x000B;
constexpr UINT HELP_WM_HELP = 0x000C;
constexpr UINT HELP_SETPOPUP_POS = 0x000D;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;

// HtmlHelpW commands.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_HELP_FINDER = 0x0000;
constexpr UINT HH_DISPLAY_TOC = 0x0001;
constexpr UINT HH_DISPLAY_INDEX = 0x0002;
constexpr UINT HH_DISPLAY_SEARCH = 0x0003;
constexpr UINT HH_KEYWORD_LOOKUP = 0x000D;
constexpr UINT HH_DISPLAY_TEXT_POPUP = 0x000E;
constexpr UINT HH_HELP_CONTEXT = 0x000F;
constexpr UINT HH_TP_HELP_CONTEXTMENU = 0x0010;
constexpr UINT HH_TP_HELP_WM_HELP = 0x0011;
constexpr UINT HH_CLOSE_ALL = 0x0012;
constexpr UINT HH_ALINK_LOOKUP = 0x0013;
constexpr UINT HH_INITIALIZE = 0x001C;
constexpr UINT HH_UNINITIALIZE = 0x001D;

extern "C" {
// TRUE; the call is recorded.
BOOL WinHelpW(HWND caller, LPCWSTR file, UINT command, ULONG_PTR data);
// The help window (hidden, made once) for a command that shows help, else null; HH_INITIALIZE
// sets the cookie data points to. The call is recorded.
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
// The context help id of a window, which WM_HELP carries.
BOOL SetWindowContextHelpId(HWND window, DWORD id);
DWORD GetWindowContextHelpId(HWND window);
}

namespace ui {

// One call of WinHelpW or HtmlHelpW: the pairs of control and context ids of the table that
// HELP_WM_HELP, HELP_CONTEXTMENU and HH_TP_HELP_* point data to (up to its 0, 0).
struct HelpCall {
    std::string function;  // "WinHelpW" or "HtmlHelpW"
    HWND caller = nullptr;
    std::u16string file;
    UINT command = 0;
    ULONG_PTR data = 0;
    std::vector<std::pair<DWORD, DWORD>> pairs;
};

// The calls since the last take, oldest first.
std::vector<HelpCall> help_calls_take();

}  // namespace ui
