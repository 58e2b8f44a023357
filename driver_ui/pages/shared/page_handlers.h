// Handlers and helpers that the tables and handlers of several tabs share: the handler of page
// rows that does nothing, the defaults button of read-only sheets, a control shown by a
// condition, the rebuild of a setting's options after the settings they depend on changed, and
// the skip of the next page-leave check that some buttons ask for.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/control_kinds.h"

struct DddContext;

// Answers 0 and does nothing: the handler of the layout tab's page rows and of other rows that
// need none.
LONG_PTR StubReturnZero(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                        void* descriptor);

// The defaults button of a dialog: on an editable sheet its own action (the kind's default
// handler with the descriptor); on a read-only one the focus moves to it and each FuncID of the
// 0-ended list goes back to its model default, then the page is refreshed for those settings.
// WM_COMMAND answers 0 when done and 1 when a setting could not be set back; other messages
// answer 0.
LONG_PTR DefaultsButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor, const WORD* func_ids);

// Shows and enables, or hides and disables, the control and its label (the row's value text,
// none for -3) as the condition holds: 1, or 0 when it cannot be evaluated or a control is
// missing.
int ShowByCondition(MsgContext* context, HWND page, const CtrlInfo* ctrl, const CtrlCondition* condition);

// With model flag 46 the next page-leave skips its validation. Always 1.
int SetSkipValidationIfFlagged(SheetState* state);
constexpr DWORD kFlagSkipValidationOnLeave = 0xFFFF0000u + 46;

// The default handler of the control's kind with the same arguments, as a handler ends; 0
// without one.
LONG_PTR CallKindDefault(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);

// The setting's current value in the context's settings as a number: 1, or 0.
int ReadSettingNumber(const MsgContext* context, WORD func_id, LONG* value);
// The model data's display name of the setting into `out` of `capacity` characters: 1, or 0
// when it has none or it does not fit.
int GetSettingDisplayName(DddContext* model, WORD func_id, WCHAR* out, int capacity);

// The sheet's cached option list of the FuncID built again from the current settings, its
// references kept, and the setting's option states sized to it (the rules fill them at the
// next evaluation). 1; 0 without a page window, resource module or model, or when the list
// cannot be built (the old list then stays).
int ReloadOptionList(MsgContext* context, WORD func_id);
// The same by page and tab: the list and the setting's sheet-wide option states rebuilt. 1, or 0
// when the tab has no table, the list cannot be had or has no options.
int ReloadSettingOptions(HWND page, int tab_id, WORD func_id);
