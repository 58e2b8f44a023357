// What a page shows beside its controls: the value texts (each a label composed from the
// current setting's name), the look of a read-only sheet, the setting warnings of a sheet that
// opens, and help for the page and its controls. The framework calls these steps at their
// places in the page life cycle.
#pragma once

#include "driver_ui/sheet/msg_context.h"

struct SheetRecord;

// Resource texts after a value text: in general, and after a push button's on a virtual
// setting (a check box has none).
constexpr int kValueTextSuffix = 466;
constexpr int kButtonValueTextSuffix = 477;

// The value texts of the controls, for all of them or, with `changed_only`, for those whose
// setting is in the context's changed list (or that have several links); each value text then
// takes its control's state. 1.
int ShowValueTexts(MsgContext* context, const CtrlInfo* ctrls, int count, int changed_only);
// The look of a value text by its control's state: on an editable sheet that of the state; on
// a read-only sheet disabled, unless the control's flags keep it (flag 1) or make it follow the
// control (flag 4).
void ApplyValueTextState(HWND text, const CtrlInfo* ctrl, int editable, SHORT state);
// Disables what a read-only sheet must not change (the common and the dialog's controls
// without flags, and the locked ids), keeping the controls of flag 1 enabled. 1.
int ApplyReadOnlyState(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// Once per sheet: the user's stored settings applied where the sheet's host asks for them, the
// warnings of the sheet's settings collected, and UIM_WARN posted when there is one to show. 1,
// or 0 without a record.
int PrepareSettingWarnings(HWND window, SheetRecord* record);
// Shows the first two pending warnings and frees them: 1 when one was shown, 0 otherwise.
LONG_PTR ShowPendingWarnings(HWND window, MsgContext* context);

// Help for the dialog (PSN_HELP), one of its controls (WM_HELP) or the control under the
// pointer (WM_CONTEXTMENU), from the sheet's ".chm" or ".hlp" file.
void ShowHelp(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id);
// Closes the WinHelp a main-sheet page opened: 0, or 1 when that failed.
int CloseHelp(HWND window);
