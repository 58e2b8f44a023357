// Favourites on the layout tab: the combo (1013) that lists them with a mark while the sheet's
// settings differ from the chosen one, applying one to the sheet, the add dialog (35) behind
// button 1355 and the management dialog (36) behind button 1356, over the store of the
// settings core and the sheet's FavoriteState.
#pragma once

#include "driver_ui/common/favorite_state.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/msg_context.h"

// The controls.
constexpr int kFavoriteCombo = 1013;
constexpr int kAddFavoriteButton = 1355;
constexpr int kManageFavoritesButton = 1356;
constexpr int kPageDefaultsButton = 1090;
// The add dialog.
constexpr int kAddDialogId = 35;
constexpr int kAddDialogTemplate = 929;
constexpr int kNewNameCombo = 1698;
constexpr int kNewCommentEdit = 1700;
// The management dialog.
constexpr int kManageDialogId = 36;
constexpr int kManageDialogTemplate = 930;
constexpr int kFavoriteListBox = 1707;
constexpr int kMoveUpButton = 1710;
constexpr int kMoveDownButton = 1709;
constexpr int kDeleteButton = 1708;
constexpr int kRowNameEdit = 1705;
constexpr int kRowNameLabel = 1704;
constexpr int kRowCommentEdit = 1702;
constexpr int kRowCommentLabel = 1703;
constexpr int kImportButton = 1715;
constexpr int kExportButton = 1716;
constexpr int kSettingsTree = 1759;
constexpr int kDialogOkButton = 1092;
constexpr int kDialogCancelButton = 1091;

// The texts and boxes.
constexpr UINT kFavoriteCaption = 265;
constexpr UINT kNameTerm = 4712;
constexpr UINT kCommentTerm = 4713;
constexpr UINT kFavoriteTerm = 4714;
constexpr UINT kModifiedMark = 4715;
constexpr UINT kNameTakenMessage = 4717;
constexpr UINT kAdjustedOwnMessage = 4718;
constexpr UINT kAdjustedPresetMessage = 4719;
constexpr UINT kTextRulesMessage = 425;
constexpr UINT kListFullMessage = 482;
constexpr UINT kDeleteMessage = 484;
// The margin-step failure box of an apply.
constexpr UINT kApplyFailedMessage = 727;
// The combo draws at most this many ANSI bytes of a name.
constexpr int kShownNameBytes = 32;
// Room for the text of an entry with its mark.
constexpr int kFavoriteTextChars = 80;

// ---- The list ------------------------------------------------------------------------------------

// The number of options of FUNC_FAVORITE_ICONS (0 when the model has none).
int FavoriteOptionCount(DddContext* model);
// The name of preset option n (its text up to its last carriage return, cut as the store cuts
// a name) into `out` (kFavoriteNameChars): true, or false when the option cannot be read.
bool PresetOptionName(DddContext* model, WORD option, WCHAR* out);
// The first preset option (1 to n-1) whose name is the name, 0 when none.
WORD FindPresetOption(DddContext* model, const WCHAR* name);
// Loads the entries when the combo is initialised: the list read (made, or rechecked after a
// driver upgrade, with the presets made again), the selection taken into FuncID 442. True when
// the whole list was read; the entries read before a failure stay.
bool LoadFavoriteList(MsgContext* context, FavoriteState* favorites);
// After an upgrade: the entries whose favourites are gone or whose preset the model no longer
// has are dropped from `list` (the others keep their order) and the selection follows. True,
// also when nothing was dropped.
bool RecheckFavoriteIndex(MsgContext* context, FavoriteState* favorites, WORD* list);
// The model's presets made into `list` (written as "UserIndex") and the driver version kept
// as "DriverVersion": true, or false.
bool MakePresetFavorites(MsgContext* context, FavoriteState* favorites, WORD* list);
// One entry per readable favourite of `list`: true, or false at a preset without its option
// or when memory is short.
bool ReadFavoriteEntries(MsgContext* context, FavoriteState* favorites, const WORD* list);
// A favourite's settings in the current layout, with the sheet's own device name, paths and
// job codes: true, or false.
bool ReadFavoriteSettings(MsgContext* context, FavoriteState* favorites, WORD number, void* devmode);

// ---- The combo -----------------------------------------------------------------------------------

// The item handler of combo 1013.
LONG_PTR FavoriteComboHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// The combo filled with the entries, the selection of FuncID 442 shown with its comment as the
// combo's tooltip, and the modified flag set when the sheet's settings differ from it.
bool FillFavoriteCombo(MsgContext* context, FavoriteState* favorites, const CtrlInfo* ctrl);
// The entry of favourite 1 selected (its position into FuncID 442) with the modified flag
// given: true, or false when there is no such entry or 442 cannot be written.
bool SelectReferenceFavorite(MsgContext* context, FavoriteState* favorites, int modified);
// The chosen entry's settings and margins become the sheet's, validated by the rules. True
// when applied; on a failure the sheet's earlier settings come back.
bool ApplyFavorite(MsgContext* context, FavoriteState* favorites, const CtrlInfo* ctrl);
// The text an entry is shown with (kFavoriteTextChars): its name, in the combo's field
// (`field`) with the modified mark before it while the sheet's settings differ from it, cut to
// kShownNameBytes ANSI bytes.
void FavoriteItemText(const FavoriteState* favorites, const FavoriteEntry* entry, bool field, WCHAR* out);
// Draws an entry with its icon; the combo's field puts the modified mark before a changed one.
LONG_PTR DrawFavoriteItem(MsgContext* context, FavoriteState* favorites, const CtrlInfo* ctrl,
                          const DRAWITEMSTRUCT* item);
// Buttons 1355 and 1356: the state made ready, then the button's dialog.
LONG_PTR AddFavoriteButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
LONG_PTR ManageFavoritesButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                      const CtrlInfo* ctrl, void* descriptor);

// ---- Names and comments ------------------------------------------------------------------------------

// The character rules (TEXT_RULE_* of ValidateTextChars) of a text as it is typed, where an
// empty one passes, and of a name that is stored.
constexpr WORD kFavoriteTypedRules = 0x202;
constexpr WORD kFavoriteStoredRules = 0x102;
// A name of at most 32 characters of the allowed kinds, empty only with kFavoriteTypedRules.
bool FavoriteNameValid(const WCHAR* name, WORD flags);
// A comment of the allowed kinds (an empty one too).
bool FavoriteCommentValid(const WCHAR* comment);
// Box 425 for a name (`comment` false) or a comment.
void ShowTextRulesMessage(HWND owner, bool comment);
// Box 4717 with the term and the name.
void ShowNameTakenMessage(HWND owner, UINT term, const WCHAR* name);
// The name of a preset entry, true when one has it.
bool IsPresetName(const FavoriteState* favorites, const WCHAR* name);

// ---- The add dialog (35) -------------------------------------------------------------------------

INT_PTR FavoriteAddProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR FavoriteNameHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
LONG_PTR FavoriteCommentHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                void* descriptor);
LONG_PTR FavoriteAddOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// The sheet's settings stored as a new favourite (the new name and comment, flag 1) under the
// smallest number free in `list` (the index list, capacity entries), put first in it, in
// "UserIndex" and in the entries, with FuncID 442 then 0. True, or false when nothing is free
// or a store fails.
bool CreateFavorite(MsgContext* context, FavoriteState* favorites, WORD* list);

// ---- The management dialog (36) ------------------------------------------------------------------

// One row of the management dialog's list: its working copy of an entry.
struct FavoriteRow {
    WCHAR name[kFavoriteNameChars];
    WCHAR* comment;  // owned
    DWORD flag;
    WORD number;
    WORD icon;
};

INT_PTR FavoriteManageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The dialog's controls for the selection (-1 none) among `row_count` rows.
void SetManageEnabling(HWND dialog, DWORD flag, int row_count, int selection, int capacity);
LONG_PTR FavoriteListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
LONG_PTR RowNameHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                        void* descriptor);
LONG_PTR RowCommentHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR MoveFavoriteUpHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor);
LONG_PTR MoveFavoriteDownHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
LONG_PTR DeleteFavoriteHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor);
LONG_PTR ManageOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
LONG_PTR ManageCancelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
// The name in edit 1705 is valid and no other row has it; otherwise the focus goes to the
// comment so that the name's own check runs.
bool CheckSelectedRowName(MsgContext* context);
// The row at the position selected (-1 none) and shown with the controls it allows.
void SelectFavoriteRow(MsgContext* context, int position);

// ---- Tables ----------------------------------------------------------------------------------------

// The layout tab's favourites rows.
extern const SubDialogSpec kAddFavoriteSpec;
extern const SubDialogSpec kManageFavoritesSpec;
extern ButtonAction kOpenAddFavorite;
extern ButtonAction kOpenManageFavorites;
extern ListDesc kFavoriteComboDesc;
// The tables of dialogs 35 and 36.
extern const CtrlTable kFavoriteAddTable;
extern const CtrlTable kFavoriteManageTable;
