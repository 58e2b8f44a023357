// The default handlers of the dispatcher's slots: the page life cycle, control messages routed
// to their item handlers, and the page-wide messages. Each answers 1 for a message or
// notification code that is not its own. A page handler that replaces a slot calls these.
#pragma once

#include "driver_ui/sheet/msg_context.h"

LONG_PTR OnPageInitDialog(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnSubDialogInit(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnSubDialogInitActivate(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnPageSetActive(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnPageKillActive(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnPageApply(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnPageReset(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnPageCommand(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnCtrlMessage(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnPaletteOrPaint(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnMeasureItem(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnGetTabId(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnShowWarnings(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnLinkClick(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnHelpRequest(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnPageDestroy(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR OnCtlColor(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);
LONG_PTR FilterWizFinish(HWND, UINT, WPARAM, LPARAM, int tab_id, SlotArgs* args);

// The control a message names: by the id in wParam (WM_DRAWITEM, WM_MEASUREITEM, 2530 to
// 2533) or its low word (WM_COMMAND), in the dialog's table and then the common table; by the
// window in lParam (WM_VKEYTOITEM, WM_HSCROLL, WM_VSCROLL), in the dialog's table only.
const CtrlInfo* FindCtrlForMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrls,
                                   int count);
