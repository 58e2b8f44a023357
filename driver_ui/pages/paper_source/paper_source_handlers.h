// The handlers of the paper settings on the layout tab and its paper and output dialogs: the
// finishing-paper button that opens by itself, the tray-options button whose dialog follows
// the model's option level, the paper-source list with the notes of the chosen tray, the
// buttons that offer to switch the paper source before their dialog, and the paper-size list
// whose user-defined size opens the size dialog at once.
#pragma once

#include "driver_ui/sheet/control_kinds.h"

// Button 1003: on a refresh that changed the staple to a booklet (9 or 10) or, failing that,
// the hole punch to 5, WM_COMMAND 1003 is posted so that its dialog opens at once; a click
// first asks to skip the next leave check. Then the button's default handling.
LONG_PTR LayoutDialogAutoOpenHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor);

// Button 1004: the descriptor is an array of three button rows, one per model option level
// (0, 1, 2); the level's row and its descriptor take the default handling. A click first asks
// to skip the next leave check.
LONG_PTR OptionLevelButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
constexpr int kOptionLevelCount = 3;

// List 1016 of the paper source: on a refresh the options' states are evaluated first; on every
// message the tray notes are shown for the bypass tray (4) or for any other source. Then the
// list's default handling.
LONG_PTR PaperSourceListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
// The notes beside the paper source: shown and enabled for the other sources, hidden and
// disabled for the bypass tray, and the other way round.
inline constexpr int kOtherSourceNotes[] = {3494, 3498, 3499};
inline constexpr int kBypassNotes[] = {3467, 3497, 3465};
// The notes shown or hidden by the effective paper source: 1, or 0 without a page or settings.
int ShowPaperSourceNotes(const MsgContext* context);
// Picture 3465 of the third variant, one of the bypass notes: its default handling, then on
// activation, refresh and restore the notes again, so that the picture stays hidden for another
// source although its own look would show it.
LONG_PTR BypassNotePictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
constexpr LONG kBypassSource = 4;
constexpr LONG kAutoSource = 7;

// Buttons 2832 (the bypass tray's paper) and 1008 (the automatic tray choice): a click offers
// to switch the paper source to the bypass tray or to automatic choice first (1008 also asks to
// skip the next leave check); then the button's default handling opens its dialog.
LONG_PTR SourceSwitchButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                   const CtrlInfo* ctrl, void* descriptor);
constexpr int kBypassPaperButton = 2832;
constexpr int kAutoSourceButton = 1008;
constexpr int kPaperSourceList = 1016;
constexpr UINT kOfferBypassMessage = 5189;
constexpr UINT kOfferAutoMessage = 5190;

// Offers to switch the setting to `value`: the user is asked (message `message_id` with the
// setting's name and the option's text twice) unless the option is unavailable or already
// chosen. On Yes the value is written, the list control selects it and the button's row is read
// again. 1 when nothing more is to be done (also after No), 0 when the setting has no such
// option or a step fails.
int OfferPaperSource(MsgContext* context, const CtrlInfo* ctrl, WORD func_id, int list_id, LONG value,
                     UINT message_id);

// List 1006 of the paper size (the layout tab's third variant, the paper dialog and the paper
// tab): on activation its option list is built again (when that fails the handler answers 0
// and nothing more runs); on a refresh that chose the user-defined size UIM_RECHECK is posted;
// UIM_RECHECK runs the user-size button 1816 of the list's own dialog or, when it has none, of
// the main tab.
LONG_PTR PaperListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
// For list 1006: when the paper size was among the changed settings and now holds the
// user-defined size, UIM_RECHECK (wParam the control id) is posted to the page. 1 when posted.
int RequestUserSizeDialog(MsgContext* context, int ctrl_id);
constexpr int kPaperSizeList = 1006;
constexpr int kUserSizeButton = 1816;
constexpr LONG kUserDefinedPaper = 256;
