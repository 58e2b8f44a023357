// The mouse cursor: the system's cursors by their ids, the one shown (SetCursor) and a record
// of each change, so a test sees what a window showed when the mouse came over it. The mouse
// over a window sends it WM_SETCURSOR; the default answer asks the parent first, then shows
// the window class's cursor.
#pragma once

#include <vector>

#include "platform/ui/window.h"

#define MAKEINTCURSOR(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

// The system's cursors, for LoadCursorW with no module.
constexpr WORD kIdcArrow = 32512;
constexpr WORD kIdcIbeam = 32513;
constexpr WORD kIdcWait = 32514;
constexpr WORD kIdcCross = 32515;
constexpr WORD kIdcSizeAll = 32646;
constexpr WORD kIdcNo = 32648;
constexpr WORD kIdcHand = 32649;
constexpr WORD kIdcAppStarting = 32650;
constexpr WORD kIdcHelp = 32651;
#define IDC_ARROW MAKEINTCURSOR(kIdcArrow)
#define IDC_IBEAM MAKEINTCURSOR(kIdcIbeam)
#define IDC_WAIT MAKEINTCURSOR(kIdcWait)
#define IDC_CROSS MAKEINTCURSOR(kIdcCross)
#define IDC_SIZEALL MAKEINTCURSOR(kIdcSizeAll)
#define IDC_NO MAKEINTCURSOR(kIdcNo)
#define IDC_HAND MAKEINTCURSOR(kIdcHand)
#define IDC_APPSTARTING MAKEINTCURSOR(kIdcAppStarting)
#define IDC_HELP MAKEINTCURSOR(kIdcHelp)

// Hit-test codes WM_SETCURSOR carries in the low word of lParam.
constexpr WORD HTERROR = static_cast<WORD>(-2);
constexpr WORD HTNOWHERE = 0;
constexpr WORD HTCLIENT = 1;
constexpr WORD HTCAPTION = 2;

extern "C" {
// A system cursor (module null) by its id, the same handle each time; null with
// ERROR_RESOURCE_NAME_NOT_FOUND for another id or a module's cursor, which are not kept here.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Shows the cursor (null: none) and answers the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);
}

namespace ui {

// The id of a system cursor's handle, 0 for none.
WORD cursor_id(HCURSOR cursor);
// Each cursor SetCursor showed since the last take, as its id (0: none), oldest first.
std::vector<WORD> cursors_shown_take();

}  // namespace ui
