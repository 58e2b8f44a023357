// What a page shows beside its controls: the value texts, the look of a read-only sheet, the
// setting warnings of a sheet that opens, and help. The framework calls these steps at their
// places in the page life cycle; they do nothing yet, and each answers that it succeeded.
#pragma once

#include "driver_ui/shell/sheet/msg_context.h"

struct SheetRecord;

// The value texts of the controls (only the changed settings' when `changed_only`).
int ShowValueTexts(MsgContext* context, const CtrlInfo* ctrls, int count, int changed_only);
// Disables what a read-only sheet must not change.
int ApplyReadOnlyState(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
// Collects the warnings of the sheet's settings once per sheet.
int PrepareSettingWarnings(HWND window, SheetRecord* record);
// Shows the pending warnings: 0 when there is nothing to show.
LONG_PTR ShowPendingWarnings(HWND window, MsgContext* context);
// Help for the dialog or one of its controls.
void ShowHelp(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id);
// Closes the help a main-sheet page opened.
void CloseHelp(HWND window);
