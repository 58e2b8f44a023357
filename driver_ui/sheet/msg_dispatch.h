// The dispatcher every framework dialog procedure enters: the message map that turns a window
// message into one of 31 slots, the slot table of each window type that gives the slot's
// default handler, the page's own handlers put into slots, and the call of the handler with a
// message context of its own. Also the broadcast of a message to every control's item handler.
//
// A dialog procedure of the framework does, for each message:
//
//     SlotHandler handler;
//     int slot;
//     if (!LookupMsgHandler(message, wparam, lparam, WINDOW_MAIN_PAGE, &handler, &slot))
//         return 0;
//     // optionally: OverrideSlotHandler(own_handler, 5, &handler, slot) ...
//     return CallPageHandler(window, message, wparam, lparam, tab_id, WINDOW_MAIN_PAGE, handler);
#pragma once

#include "driver_ui/sheet/msg_context.h"

constexpr int kMsgSlotCount = 31;  // slots 0 to 30; a table of a window type has 32

// 1 with the slot and its default handler of the window type (null where the type has none);
// 0 for a message or notification code without a row, or another window type. The slot is -1
// before anything is found.
int LookupMsgHandler(UINT message, WPARAM wparam, LPARAM lparam, SHORT window_type, SlotHandler* handler,
                     int* slot);
// Puts the page's handler in place of the default when `slot` is the slot found: 1, or 0 when
// either slot is above 30 or the handler pointer is missing.
int OverrideSlotHandler(SlotHandler page_handler, int slot, SlotHandler* handler, int found_slot);
int SelectSlotHandler(SlotHandler page_handler, int slot, SlotHandler* handler, int found_slot);
// Calls the handler with a context of its own (0 without a handler) and answers what it does.
LONG_PTR CallPageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type,
                         SlotHandler handler);
LONG_PTR DispatchPageMsg(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type,
                         SlotHandler handler);
// The whole of a dialog procedure that adds no handlers of its own.
INT_PTR RunFrameworkDialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type);

// Every control's handler (its own, else its kind's default) gets the message in table order;
// a result other than `initial` becomes the broadcast's (the last one wins), for UIM_VALIDATE
// the first one ends the broadcast.
LONG_PTR BroadcastToCtrls(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrls,
                          int count, LONG_PTR initial);

// The dialog procedure of a dialog that adds no handlers of its own.
template <int TabId, SHORT WindowType>
INT_PTR FrameworkDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, TabId, WindowType);
}
