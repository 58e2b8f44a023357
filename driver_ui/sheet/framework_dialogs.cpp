// The framework's own dialogs: template, procedure, tab id, title.
#include "driver_ui/sheet/framework_dialogs.h"

#include "driver_ui/sheet/msg_dispatch.h"

const PageInfoHead kNestedPage39 = {3430, FrameworkDialogProc<39, WINDOW_NESTED_PAGE>, 39, kNoControl, 0};
const PageInfoHead kSubDialog40 = {3460, FrameworkDialogProc<40, WINDOW_SUB_DIALOG>, 40, kNoControl, 0};
const PageInfoHead kSubDialog41 = {3490, FrameworkDialogProc<41, WINDOW_SUB_DIALOG>, 41, kNoControl, 0};
