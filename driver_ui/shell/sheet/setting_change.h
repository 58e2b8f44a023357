// The steps of a setting change that the dispatcher runs after an item handler: the page
// refreshed with the changed settings, and a list control stepped to its next option. They do
// nothing yet.
#pragma once

#include "driver_ui/shell/sheet/msg_context.h"

// Shows the page again after a change of the listed settings: 1, or 0 on failure.
int RefreshPage(MsgContext* context, const WORD* changed);
// Steps the control to its next available option: 1 when stepped or there was nothing to step
// to, 0 otherwise.
int CycleCtrlOption(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);
