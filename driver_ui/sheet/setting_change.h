// The change of one setting from a control, and what follows it: every change goes through
// ApplyCtrlValue, which refuses enforced settings, passes equal values over, lets the rules and
// the conflict policy decide, and hands back the FuncIDs that changed; the page is then shown
// again (RefreshPage). Also the page's settings set back to their defaults, a list control
// stepped to its next available option, and one control's link made to follow another's.
#pragma once

#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_context.h"

// Answers of ApplyCtrlValue.
constexpr int CHANGE_MADE = 1;
constexpr int CHANGE_LEFT = 2;   // a change in progress, an enforced setting, or refused
constexpr int CHANGE_EQUAL = 3;
constexpr int CHANGE_FAILED = -1;

// Sets the link's setting to `value` (the cell as dm_GetValue writes it: a number, or a text's
// pointer) of `type`. CHANGE_MADE with *changed (malloc, ended by 0, the caller's) the settings
// that changed; *changed is null for every other answer.
int ApplyCtrlValue(MsgContext* context, const CtrlInfo* ctrl, LinkState* link, WORD type, const void* value,
                   WORD** changed);

// Shows the page again after a change of the listed settings: the values read, the links and
// the rules' states renewed, UIM_REFRESH broadcast and the changed controls' value texts
// rewritten. 1, or 0 when a step fails.
int RefreshPage(MsgContext* context, const WORD* changed);
// Reads the values of the control's links again: 1, or 0.
int RefreshCtrl(MsgContext* context, const CtrlInfo* ctrl);
// The control's current link becomes the one whose FuncID is the other control's current one:
// 1, or 0 when the other control or such a link is missing.
int SelectLinkByCtrl(HWND window, MsgContext* context, const CtrlInfo* ctrl, int tab_id, int other_ctrl_id);
// Steps the control to its next available option: 1 when stepped or there was nothing to step
// to, 0 otherwise.
int CycleCtrlOption(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);

// Sets every setting bound on the context's page back to its default: 1 with the FuncIDs that
// were set (malloc, ended by 0) and their count, or 0.
int ResetPageToDefaults(MsgContext* context, void* devmode, void* settings, int* count, WORD** list);
// One setting back to its default through the rules and the policy: true when done or when the
// setting has no default.
bool ApplyDefaultSetting(HWND window, DddContext* model, void* devmode, WORD func_id, void* settings);
