// The window substitute: USER32's windows, messages, dialogs and standard controls without a
// screen, so that dialog code runs unchanged and tests drive it as a person would.
//
//   window.h           windows, classes, longs, properties, texts, rectangles, focus
//   messages.h         message numbers, SendMessageW, the per-thread queue
//   dialog.h           dialogs from templates, the dialog manager, the modal loop
//   controls.h         STATIC, BUTTON and EDIT: styles, messages, notifications
//   list_controls.h    the list box and the combo box, plain or owner-drawn
//   scroll_controls.h  the scroll bar, the trackbar and the up-down control
//   paint.h            BeginPaint and EndPaint, invalid windows, owner drawing
//   images.h           icons, bitmaps and cursors of modules and of the system
//   placement.h        minimised state, window placement, monitors, work area, window icons
//   menus.h            accelerator tables and the recorded system menu
//   common_dialogs.h   the open, save and colour dialogs, answered by the scripted user
//   shell.h            ShellExecuteW: programs started, everything recorded
//   sound.h            MessageBeep, recorded with its tick
//   help.h             WM_HELP and WM_CONTEXTMENU, WinHelpW and HtmlHelpW (recorded)
//   common_controls.h  the notification header, the tab control and the tooltip window
//   property_sheet.h   property pages and sheets, tabbed or as wizards
//   common_property_sheet.h  the common property-sheet host "compstui.dll" of drivers' sheets
//   tree_view.h        the tree view: nested items, expanded or not, and their picture
//   dialog_template.h  the type-5 resource format that rescomp writes
//   ui_script.h        the scripted user of tests
//   draw_png.h         pictures of windows
//
// MessageBoxW (platform/win32/message_box.h) is shown as a window while this library is loaded.
#pragma once

#include "platform/ui/common_controls.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/images.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/placement.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/scroll_controls.h"
#include "platform/ui/sound.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
