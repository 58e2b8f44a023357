// The stamp editor: the stamp tab (17) with its list of stamps, the dialogs that make and change
// text stamps (18 new, 19 edit) and bitmap stamps (50 new, 51 edit), and the keeping of the
// stamp in the settings in step with the user's stored stamps.
//
// A stamp lives in the settings as eleven items (name 297, text 299, colour 301, light colour
// 1287, frame 302, position 303, repeat 1288, colour choice 300, font 304, bitmap scale 1856 and
// bitmap file 1857) and in the store as an 832-byte record; a stamp with a bitmap file is a
// bitmap stamp, any other a text stamp.
#pragma once

#include <string>

#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/sheet_tables.h"

struct DddContext;

// The tab and its dialogs.
constexpr int kStampTab = 17;
constexpr int kNewTextStampDialog = 18;
constexpr int kEditTextStampDialog = 19;
constexpr int kNewBitmapStampDialog = 50;
constexpr int kEditBitmapStampDialog = 51;
constexpr int kStampTabTemplate = 538;
constexpr int kTextStampTemplate = 525;
constexpr int kBitmapStampTemplate = 526;

// The controls the handlers name.
constexpr int kStampList = 1361;
constexpr int kNewTextStampButton = 1358;
constexpr int kEditTextStampButton = 1359;
constexpr int kNewBitmapStampButton = 1357;
constexpr int kEditBitmapStampButton = 1356;
constexpr int kDeleteStampButton = 1360;
constexpr int kPlacementButton = 1091;
constexpr int kStampTabPreview = 1451;
constexpr int kTextNameEdit = 1369;
constexpr int kTextEdit = 1388;
constexpr int kFontList = 1371;
constexpr int kBoldCheck = 1435;
constexpr int kItalicCheck = 1436;
constexpr int kColourList = 1372;
constexpr int kCustomColourButton = 1424;
constexpr int kTextOkButton = 1408;
constexpr int kTextDefaultsButton = 1406;
constexpr int kTextPreview = 1453;
constexpr int kBitmapNameEdit = 1472;
constexpr int kBitmapPathEdit = 1474;
constexpr int kBrowseButton = 1475;
constexpr int kBitmapOkButton = 1486;
constexpr int kBitmapDefaultsButton = 1487;
constexpr int kBitmapPreview = 1470;
constexpr int kFirstPositionButton = 1437;
constexpr int kPositionButtons = 9;

// The record's fields that are not items' own in the store's layout.
constexpr DWORD kStampColourOffset = 196;
constexpr DWORD kStampChoiceOffset = 200;
constexpr DWORD kStampLightOffset = 204;
constexpr DWORD kStampFrameOffset = 208;
constexpr DWORD kStampPositionOffset = 210;
constexpr DWORD kStampRepeatOffset = 212;
constexpr int kStampNameChars = 32;      // at most, and at most 32 bytes in the ANSI code page
constexpr int kStampPathChars = 260;     // at most, and at most 260 bytes in the ANSI code page
constexpr int kStampCustomColours = 16;  // slots of the colour dialog

// The custom colour (a COLORREF) and the choice of the colour list that stands for it.
constexpr WORD FUNC_STAMP_CUSTOM_COLOR = 1855;
constexpr LONG kCustomColourChoice = 8;
// When it holds 1, the new-bitmap-stamp and item placement buttons are shown disabled.
constexpr WORD FUNC_STAMP_BUTTON_LOCK = 1333;
// The rules' pseudo settings of the stamp buttons (FUNC_NEW_STAMP, FUNC_EDIT_STAMP and
// FUNC_DELETE_STAMP) are the rules' own.

// ---- The stamp in the settings and in the store ------------------------------------------------

// Fills the record from the eleven items of the given settings: 1, or 0 when an item cannot be
// read. `page` and `model` are not needed for the reading itself.
int CollectStampRecord(HWND page, DddContext* model, const void* devmode, const void* settings, BYTE* record);
// Writes a record's eleven items into the settings: 1, or 0 when a write fails.
int WriteStampRecord(const BYTE* record, void* devmode, void* settings);

// How LoadStampIntoSettings reads its stamp.
constexpr int STAMP_LOAD_EMPTY = 0;     // the default record with its name and text made empty
constexpr int STAMP_LOAD_STORED = 1;    // the stored stamp of the name (the default without one)
constexpr int STAMP_LOAD_BUILT_IN = 2;  // the built-in stamp of the name, else the default row
constexpr int STAMP_LOAD_UNREADABLE = -3;
constexpr int STAMP_LOAD_UNWRITABLE = -1;

// Reads a stamp (an empty name counts as none) from the store of the page's sheet and writes
// its eleven items into the settings: 0, STAMP_LOAD_UNREADABLE or STAMP_LOAD_UNWRITABLE.
int LoadStampIntoSettings(const WCHAR* name, HWND page, int mode, DddContext* model, void* devmode, void* settings);

// Adds the 28 items of the stamp to the context's changed list: 1, or 0 when memory is short.
int MarkStampItemsChanged(MsgContext* context);

// Rebuilds the option list of the stamp list (298) when the page's sheet holds the stamp tab,
// shows it again and adds 297 and 298 to the context's changed list. 1, or 0.
int RefreshStampList(HWND page, MsgContext* context, const CtrlInfo* ctrl);

// The name a text gives a new stamp: the text in the ANSI code page cut to 32 bytes (31 when
// byte 31 is a lead byte, so that no character is split) and converted back.
std::u16string StampNameFromText(const std::u16string& text);

// Brings the stamp of the page's settings and the stored stamp of its name into agreement:
// a stamp that is not stored is stored (message 430) or, when it cannot be, removed from the
// settings (431); one that differs from the stored stamp is stored, or the stored one taken
// (429). 1 when they agree or were brought into agreement, 0 on failure (a store error shows
// 9366). Called when the stamp tab opens and after a favourite has been applied.
int SyncStampWithStore(HWND page);

// The store of a sheet: its printer, model and the machine-wide base of the seed of stamps.
class StampStore {
public:
    explicit StampStore(HWND page);
    ~StampStore();
    StampStore(const StampStore&) = delete;
    StampStore& operator=(const StampStore&) = delete;
    bool usable() const { return printer_ != nullptr && model_ != nullptr; }
    HANDLE printer() const { return printer_; }
    DddContext* model() const { return model_; }
    const WCHAR* seed_base() const { return seed_base_; }

private:
    HANDLE printer_ = nullptr;
    DddContext* model_ = nullptr;
    WCHAR* seed_base_ = nullptr;
};

// Whether a store answer is an error of the store itself (8, 9, 10, 99): the user is told
// (9366) rather than the stamp taken as stored.
bool IsStampStoreError(int code);
void ShowStampStoreError(HWND owner);

// ---- The tab -----------------------------------------------------------------------------------

// The page procedure: the framework's page, with the stamp synchronised after its
// initialisation and the font lists of 305 and 358 built on activation and freed when the page
// is left, reset or applied.
INT_PTR StampTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR StampTabInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR StampTabSetActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR StampTabKillActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR StampTabApply(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR StampTabReset(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// The font lists of the stamp (305) and the item placement (358): the desktop's faces but for
// those whose name begins with "@", then the model's names that are neither "@" names nor
// desktop faces; the font table stays in the sheet state. 1, or 0.
int BuildStampFontLists(HWND page);
void FreeStampFontLists(HWND page);

// List 1361: keeps the stamp of the settings the stored one and the buttons as the stamp's kind
// asks; a double click edits the stamp; a new choice loads its stamp.
LONG_PTR StampListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
// Buttons 1358 and 1359 (the rules asked first), 1357 and 1356: open their dialog; the
// remembered name is freed and the list rebuilt when it returns.
LONG_PTR TextStampButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                void* descriptor);
LONG_PTR BitmapStampButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
// Button 1360: deletes the stored stamp of the current name after asking (484).
LONG_PTR DeleteStampHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
// Button 1091: opens the item placement dialog; shown disabled while 1333 holds 1.
LONG_PTR PlacementButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                void* descriptor);

// ---- The stamp dialogs ---------------------------------------------------------------------------

// The procedures of dialogs 18, 19, 50 and 51: the framework's sub-dialog with the stamp's own
// initialisation.
INT_PTR NewTextStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR EditTextStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR NewBitmapStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR EditBitmapStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The page row of the dialogs: the style fonts deleted when the dialog is left, applied or
// reset.
LONG_PTR StampDialogPageHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
// Edit 1388: the name follows the text while the user has not typed a name (dialog 18).
LONG_PTR StampTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// List 1371: a chosen face resolves the font's other fields.
LONG_PTR StampFontListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// List 1372 and button 1424: the stamp colour from the choice or from the colour dialog.
LONG_PTR StampColourListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
LONG_PTR CustomColourHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
// Buttons 1406 and 1487: the stamp of the name set back to its built-in or default form.
LONG_PTR StampDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// Buttons 1408 and 1486 on the validation of OK: the stamp stored by the store's answer.
LONG_PTR StampOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                        void* descriptor);
// Edit 1474 and button 1475: the bitmap file of the stamp.
LONG_PTR BitmapPathEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor);
LONG_PTR BrowseBitmapHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
// Radio 1437 (the group's first): the labels around the positions take the group's state.
LONG_PTR StampPositionHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);

// A bitmap path the user chose: at most 260 characters that are at most 260 bytes in the ANSI
// code page, with no character below a space.
bool IsAcceptableBitmapPath(const WCHAR* path);

// Puts `count` spaces in front of the control's caption, so that only the button shows. 1, or 0.
int PushCaptionAside(HWND dialog, int ctrl_id, int count);
constexpr int kCaptionSpaces = 100;

// ---- Tables ------------------------------------------------------------------------------------

extern const CtrlTable kStampTable;
extern const CtrlTable kTextStampTable;
extern const CtrlTable kBitmapStampTable;
