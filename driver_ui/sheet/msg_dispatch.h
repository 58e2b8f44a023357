// The dispatcher every framework dialog procedure enters: the message map that turns a window
// message into one of 31 slots, the slot table of each window type that gives the slot's
// default handler, the page's own handlers put into slots, and the call of the handler with a
// message context of its own. Also the broadcast of a message to every control's item handler.
//
// A dialog procedure of the framework hands each message to RunFrameworkPage with the slots the
// page serves itself:
//
//     return RunFrameworkPage(window, message, wparam, lparam, tab_id, WINDOW_MAIN_PAGE,
//                             {{SLOT_INIT_DIALOG, OwnInit}, {SLOT_APPLY, OwnApply}});
#pragma once

#include <initializer_list>

#include "driver_ui/sheet/msg_context.h"

constexpr int kMsgSlotCount = 31;  // slots 0 to 30; a table of a window type has 32

// The slots of the message map: one per message, and per notification code of WM_NOTIFY.
constexpr int SLOT_COMMAND = 0;
constexpr int SLOT_INIT_DIALOG = 1;
constexpr int SLOT_SET_ACTIVE = 2;   // PSN_SETACTIVE
constexpr int SLOT_KILL_ACTIVE = 3;  // PSN_KILLACTIVE
constexpr int SLOT_RESET = 4;        // PSN_RESET
constexpr int SLOT_APPLY = 5;        // PSN_APPLY
constexpr int SLOT_HELP_NOTIFY = 6;  // PSN_HELP
constexpr int SLOT_TAB_CHANGE = 7;   // TCN_SELCHANGE
constexpr int SLOT_WIZARD_FINISH = 8;  // PSN_WIZFINISH
constexpr int SLOT_VSCROLL = 9;
constexpr int SLOT_HSCROLL = 10;
constexpr int SLOT_HELP = 11;
constexpr int SLOT_CONTEXT_MENU = 12;
constexpr int SLOT_MEASURE_ITEM = 13;
constexpr int SLOT_DRAW_ITEM = 14;
constexpr int SLOT_ERASE_BACKGROUND = 15;
constexpr int SLOT_VKEY_TO_ITEM = 16;
constexpr int SLOT_QUERY_NEW_PALETTE = 17;
constexpr int SLOT_PALETTE_CHANGED = 18;
constexpr int SLOT_PAINT = 19;
constexpr int SLOT_MOUSE_MOVE = 20;
constexpr int SLOT_DESTROY = 21;
constexpr int SLOT_GET_TAB_ID = 22;          // UIM_GETTABID
constexpr int SLOT_CTRL_MESSAGE_FIRST = 23;  // UIM_CTRL_MESSAGE_FIRST
constexpr int SLOT_CTRL_MESSAGE_SECOND = 24;
constexpr int SLOT_WARN = 25;                // UIM_WARN
constexpr int SLOT_LINK_CLICK = 26;          // UIM_LINKCLICK
constexpr int SLOT_RECHECK = 27;             // UIM_RECHECK
constexpr int SLOT_CTL_COLOR = 28;
constexpr int SLOT_CTL_COLOR_STATIC = 29;
constexpr int SLOT_CTL_COLOR_LISTBOX = 30;
static_assert(SLOT_CTL_COLOR_LISTBOX + 1 == kMsgSlotCount);

// A page's own handler of one slot, in place of the window type's default.
struct SlotOverride {
    int slot;
    SlotHandler handler;  // null: the default stays
};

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
// The whole of a dialog procedure whose page serves some slots itself: the message's slot and
// default handler, the page's handler of that slot in its place (the last one listed wins), and
// the call with a context of its own. 0 for a message without a slot.
INT_PTR RunFrameworkPage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type,
                         std::initializer_list<SlotOverride> overrides);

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
