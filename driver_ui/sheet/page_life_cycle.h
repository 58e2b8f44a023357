// The life of a framework dialog: initialised with its control states, activated (values read,
// links chosen, rules evaluated), left, applied (the sheet-wide work once per apply) or reset
// (the settings restored once per reset).
//
//   WM_INITDIALOG   InitPageCommon (a modal sub-dialog is activated at once)
//   PSN_SETACTIVE   ActivatePage
//   PSN_KILLACTIVE  LeavePage: a handler answering 1 keeps the page and activates it again
//   PSN_APPLY       ApplyPage: the control states are freed; the next activation rebuilds them
//   PSN_RESET       ResetPage
#pragma once

#include "driver_ui/sheet/msg_context.h"

struct SheetRecord;
struct SheetState;

// The wParam of an activation that comes back from a page that refused to be left.
constexpr WPARAM kReactivation = static_cast<WPARAM>(-201);

// The common part of the initialisations: the record in DWLP_USER, a pending caption, the
// context filled again, the setting warnings, the tooltip window of the window type, the
// control states and the WM_INITDIALOG broadcast, whose answer it answers (0 without a record,
// controls or states).
LONG_PTR InitPageCommon(HWND window, UINT message, WPARAM wparam, LPARAM lparam, SheetRecord* record, int tab_id,
                        MsgContext* context, const CtrlInfo** ctrls, int* count, SHORT window_type);
// A state for every linked control and a setting state for every link, with the links' option
// lists taken: 1, or 0 with nothing left behind.
int InitCtrlStates(HWND window, MsgContext* context, SheetRecord* record, const CtrlInfo* ctrls, int count);
// Frees the states of the dialog's controls and gives back their option lists; controls without
// a state are passed over, so a dialog freed twice gives nothing back twice.
void FreeCtrlStates(MsgContext* context, const CtrlInfo* ctrls, int count);

LONG_PTR ActivatePage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                      const CtrlInfo* ctrls, int count);
LONG_PTR LeavePage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrls,
                   int count);
// 0 accepts; anything else keeps the sheet open on this page (2: the extension refused).
LONG_PTR ApplyPage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                   const CtrlInfo* ctrls, int count, SHORT window_type);
LONG_PTR ResetPage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                   const CtrlInfo* ctrls, int count, SHORT window_type);

// The consistency rules run on the settings before they are applied, stopping at the first
// that fails: 1, or 0. Without a model there is nothing to do.
int FinalizeSettingsForApply(HWND window, SheetState* state, void* devmode, void* settings);
