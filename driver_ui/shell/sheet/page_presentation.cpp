// The presentation steps of the page life cycle: empty steps until value texts, read-only
// sheets, warnings and help are built.
#include "driver_ui/shell/sheet/page_presentation.h"

int ShowValueTexts(MsgContext*, const CtrlInfo*, int, int)
{
    return 1;
}

int ApplyReadOnlyState(HWND, UINT, WPARAM, LPARAM, int, SlotArgs*)
{
    return 1;
}

int PrepareSettingWarnings(HWND, SheetRecord*)
{
    return 1;
}

LONG_PTR ShowPendingWarnings(HWND, MsgContext*)
{
    return 0;
}

void ShowHelp(HWND, UINT, WPARAM, LPARAM, int) {}

void CloseHelp(HWND) {}
