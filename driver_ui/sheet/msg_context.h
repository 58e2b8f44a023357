// The context of one dispatched dialog message: the dialog, its sheet's settings and model,
// and what the item handler that serves it leaves for the framework (a refresh, the settings
// it changed). Made for each message and freed when its handler returns.
#pragma once

#include "driver_ui/sheet/sheet_tables.h"

struct DddContext;
struct SettingsCopy;

// The framework's own window messages.
constexpr UINT UIM_REFRESH = 0x9DC;    // show value and state again; lParam the changed FuncIDs
constexpr UINT UIM_VALIDATE = 0x9DE;   // check the value before a sub-dialog closes with OK
constexpr UINT UIM_RESTORE = 0x9DF;    // show the restored setting again
constexpr UINT UIM_WARN = 0x9E0;       // setting warnings are pending
constexpr UINT UIM_GETTABID = 0x9E1;   // lParam: a 32-bit integer preset to kNoCtrlTable
constexpr UINT UIM_CTRL_MESSAGE_FIRST = 0x9E2;  // 2530 and 2531: routed to the control in wParam
constexpr UINT UIM_CTRL_MESSAGE_SECOND = 0x9E3;
constexpr UINT UIM_LINKCLICK = 0x9E4;  // wParam: the control whose option a click advances
constexpr UINT UIM_RECHECK = 0x9E5;    // wParam: the control to check again

struct MsgContext {
    UINT message;  // being handled or broadcast
    int action_result;  // of the last button action
    HWND window;   // the dialog
    HWND parent;   // the sheet window
    int editable;  // 0 on a read-only sheet
    int tab_id;
    int refresh;   // 1 when a handler asks for the page to be refreshed
    WORD* changed;  // FuncIDs ended by 0 (malloc, owned), changed by the last change
    ItemHandler default_handler;  // of the kind of the control being served
    const CtrlInfo* ctrl;         // the control being served
    int action;                   // the button action being run, 0 when none
    DddContext* model;
    void* devmode;   // the current settings of the sheet record
    void* settings;
    SHORT window_type;
};

// What a slot handler gets beside the message: the context and the dialog's controls (none
// when its tab is not registered).
struct SlotArgs {
    MsgContext* context;
    const CtrlInfo* ctrls;
    int count;
    SHORT window_type;
};

// A slot handler: called as handler(window, message, wParam, lParam, tab id, SlotArgs).
using SlotHandler = LONG_PTR (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id,
                                 SlotArgs* args);

// Whether the message is the WM_NOTIFY of the code.
bool IsNotification(UINT message, LPARAM lparam, UINT code);

// Fills the context: the message, the dialog and its parent, the tab and the window type, and
// from the dialog's sheet record, once it has one, the editable flag, the model and the
// current settings.
void InitMsgContext(MsgContext* context, UINT message, HWND window, HWND parent, int tab_id, SHORT window_type);
// Frees the context's changed list and the context.
void FreeMsgContext(MsgContext* context);

// ---- Accessors (a null context answers 0, -1 or null) -------------------------------------------
// Code outside this file reads and writes a context only through them.

HWND MsgCtxGetWindow(const MsgContext* context);
HWND MsgCtxGetParent(const MsgContext* context);
LONG MsgCtxGetMessage(const MsgContext* context);  // -1 without a context
void MsgCtxSetMessage(MsgContext* context, UINT message);
int MsgCtxGetTab(const MsgContext* context);
int MsgCtxIsEditable(const MsgContext* context);
int MsgCtxGetRefresh(const MsgContext* context);
void MsgCtxSetRefreshFlag(MsgContext* context, int refresh);
// The refresh flag with the changed list and the control: a new list replaces and frees the old.
void MsgCtxSetRefresh(MsgContext* context, int refresh, WORD* changed, const CtrlInfo* ctrl);
WORD* MsgCtxGetChanged(const MsgContext* context);
// Replaces the list without freeing the old one.
void MsgCtxSetChanged(MsgContext* context, WORD* changed);
// Whether the FuncID is in the changed list.
bool MsgCtxIsChanged(const MsgContext* context, WORD func_id);
ItemHandler MsgCtxGetDefaultHandler(const MsgContext* context);
void MsgCtxSetDefaultHandler(MsgContext* context, ItemHandler handler);
const CtrlInfo* MsgCtxGetCtrl(const MsgContext* context);
void MsgCtxSetCtrl(MsgContext* context, const CtrlInfo* ctrl);
int MsgCtxGetAction(const MsgContext* context);
void MsgCtxSetAction(MsgContext* context, int action);
int MsgCtxGetActionResult(const MsgContext* context);
void MsgCtxSetActionResult(MsgContext* context, int result);
DddContext* MsgCtxGetModel(const MsgContext* context);
// The current DevmodeBuffer and SettingsBlock: 1, or 0 without them.
int MsgCtxGetSettings(const MsgContext* context, void** devmode, void** settings);
void* MsgCtxGetDevmode(const MsgContext* context);
void* MsgCtxGetSettingsBlock(const MsgContext* context);
// The current copy of the dialog's sheet record (devmode, settings block, extra block).
SettingsCopy* MsgCtxGetSettingsCopy(const MsgContext* context);
SHORT MsgCtxGetWindowType(const MsgContext* context);
