// The window substitute: USER32's windows, messages, dialogs and standard controls without a
// screen, so that dialog code runs unchanged and tests drive it as a person would.
//
//   window.h           windows, classes, longs, properties, texts, rectangles, focus
//   messages.h         message numbers, SendMessageW, the per-thread queue
//   dialog.h           dialogs from templates, the dialog manager, the modal loop
//   controls.h         STATIC, BUTTON and EDIT: styles, messages, notifications
//   common_controls.h  the notification header, the tab control and the tooltip window
//   property_sheet.h   property pages and sheets, tabbed or as wizards
//   common_property_sheet.h  the common property-sheet host "compstui.dll" of drivers' sheets
//   common_dialogs.h   the open, save and colour dialogs, answered by the scripted user
//   shell_execute.h    ShellExecuteW: programs started, everything recorded
//   cursor.h           the system's cursors, SetCursor's record, WM_SETCURSOR
//   tree_view.h        the tree view: nested items, expanded or not, and their picture
//   dialog_template.h  the type-5 resource format that rescomp writes
//   ui_script.h        the scripted user of tests
//   draw_png.h         pictures of windows
//
// MessageBoxW (platform/win32/message_box.h) is shown as a window while this library is loaded.
#pragma once

#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
