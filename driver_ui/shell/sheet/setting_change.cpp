// The change steps the dispatcher calls: empty steps until setting changes are built.
#include "driver_ui/shell/sheet/setting_change.h"

int RefreshPage(MsgContext*, const WORD*)
{
    return 1;
}

int CycleCtrlOption(MsgContext*, UINT, WPARAM, LPARAM, const CtrlInfo*)
{
    return 0;
}
