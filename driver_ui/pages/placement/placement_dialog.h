// The item placement dialog (25) the stamp tab opens: six printed items (the user name, the
// computer name and the like), each switched on or off and put at one of six places, sharing
// one font, and a lock that makes the dialog read-only for users who may not change the
// machine's settings.
#pragma once

#include "driver_core/rules/setting_ids.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/sheet_tables.h"

constexpr int kPlacementDialog = 25;
constexpr int kPlacementTemplate = 536;
constexpr int kPlacementSummary = 1578;
constexpr int kPlacementItemCheck = 1369;
constexpr int kFirstPlacementPosition = 1603;
constexpr int kPlacementPositions = 6;
constexpr int kPlacementColourList = 1587;
constexpr int kPlacementFontList = 1581;
constexpr int kPlacementSizeList = 1583;
constexpr int kPlacementBold = 1584;
constexpr int kPlacementItalic = 1585;
constexpr int kPlacementDefaults = 1614;
// The line the summary shows when none of the six items may be listed.
constexpr int kNoPlacementItems = 391;
// FUNC_PLACEMENT_LOCK (the rules' own): when it holds 1 on a document sheet, the dialog is
// locked for users who cannot write the machine's settings and for applications.

// What GetPlacementLock answers.
constexpr int PLACEMENT_LOCKED = 1;
constexpr int PLACEMENT_NO_LOCK = 0;  // not a document sheet, or the lock setting is off
constexpr int PLACEMENT_UNLOCKED = -1;

// The lock of the context's sheet: a sheet that is not a document sheet is never locked; a
// sheet not hosted by an application, whose user may write the machine's settings (tested
// without writing), is unlocked; otherwise 5138 decides, and a lock that cannot be read locks.
int GetPlacementLock(MsgContext* context);
// The control shown disabled while the dialog is locked.
void ApplyPlacementLock(MsgContext* context, HWND control);
// The face of 358 resolved again (group 2) unless an entry of its font list has that very
// name (case aside). 1 when it is offered or was resolved, 0 otherwise.
int CheckPlacementFont(MsgContext* context);
// Fills the summary list: a line "name<TAB>option<TAB>place" per item the rules neither hide
// nor show disabled, the place empty for an item that is off; string 391 when none is listed.
// 1, or 0 when a step failed.
int FillPlacementSummary(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode);

INT_PTR PlacementDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR PlacementPageHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// The family of handlers that run their kind's default and then apply the lock on activation
// and refresh; the variants add the list's, the check box's, the positions', the font list's
// and the defaults button's own steps.
LONG_PTR PlacementLockedHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                void* descriptor);
LONG_PTR PlacementLockedListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                    const CtrlInfo* ctrl, void* descriptor);
LONG_PTR PlacementLockedCheckHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor);
LONG_PTR PlacementLockedPositionHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                        const CtrlInfo* ctrl, void* descriptor);
LONG_PTR PlacementLockedFontHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                    const CtrlInfo* ctrl, void* descriptor);
LONG_PTR PlacementLockedDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                        const CtrlInfo* ctrl, void* descriptor);

extern const CtrlTable kPlacementTable;
