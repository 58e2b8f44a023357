// The quality tab (tab 3) in its two variants and the colour sheet its buttons open: the
// colour adjustment page (11), the colour levels (26) and the colour profiles (27). The page
// procedures, the item handlers that replace or wrap the kinds' defaults, and the profile check.
#pragma once

#include "driver_core/settings/setting_ids.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/sheet_tables.h"

// The settings the handlers read and write.
// FUNC_COLOR_MATCHING (293) comes with the settings core's ids.
constexpr WORD FUNC_ICM_INTENT = 23;
constexpr WORD FUNC_PRINTER_INTENT = 390;
constexpr WORD FUNC_ADJUST_EACH_COLOR = 1314;
constexpr WORD FUNC_ADJUST_COLOR = 272;
constexpr WORD FUNC_COLOR_LEVELS_ON = 1315;
constexpr WORD FUNC_COLOR_SET = 391;
constexpr WORD FUNC_FIRST_PROFILE_ON = 1303;
constexpr WORD FUNC_SECOND_PROFILE_ON = 1304;
constexpr WORD FUNC_SECOND_PROFILE_PRINTER = 1305;
constexpr WORD FUNC_FIRST_PROFILE_PATH = 1832;
constexpr WORD FUNC_SECOND_PROFILE_PATH = 1833;
constexpr WORD FUNC_STORED_JOB_TYPE = 334;

// Colour matching values: the printer's intents, the host's (dmICMIntent).
constexpr LONG kMatchingByPrinter = 2;
constexpr LONG kMatchingByHost = 3;
constexpr LONG kStoredOnPrinter = 5;  // the job type whose settings the printer keeps

// The controls the handlers name.
constexpr int kIntentList = 1224;
constexpr int kIntentLabel = 1084;
constexpr int kFirstProfileList = 1081;
constexpr int kSecondProfileList = 1082;
constexpr int kColorLevelCheck = 1227;
constexpr int kSwatchArea = 2607;

// A profile path as the settings keep it: at most 129 characters, 128 bytes in the ANSI code page.
constexpr int kProfilePathChars = 129;
constexpr int kProfilePathAnsiBytes = 128;

// Messages (all with caption 265).
constexpr UINT kProfileUnreadableMessage = 381;
constexpr UINT kProfileRejectedMessage = 388;
constexpr UINT kProfilePathMessage = 9369;

// ---- Pages ----------------------------------------------------------------------------------------

INT_PTR QualityTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The nested pages: mirrored for Hebrew and Arabic before the framework's initialisation.
INT_PTR ColorAdjustPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR ProfilePageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR ColorLevelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Quality tab ----------------------------------------------------------------------------------

// List 1224: on activation the printer's intent (390) with colour matching 2, the host's (23)
// with 3, else the placeholder and the list hidden.
LONG_PTR IntentListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
// Picture 2235: the printer intent's picture with colour matching 2, else none.
LONG_PTR IntentPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void* descriptor);
// Button 1090: shown on activation, enabled unless the job type is the stored-on-printer one.
LONG_PTR QualityDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);

// ---- Colour adjustment ----------------------------------------------------------------------------

// The edits, up-downs, sliders and statics of groups A, B and C: on activation link k (the
// colour of 272) while 1314 is on, else the group's common value (the last link).
LONG_PTR AdjustGroupHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
// The link a group's control takes: k below `links` with `each_color`, else the last one; -1
// for a control without links.
int AdjustGroupLink(int links, LONG each_color, LONG color);
// Pictures 1100, 1102 and 1110: WM_PAINT stretches the descriptor's bitmap (mirrored for a
// right-to-left language) over the control; every other message is the link control's.
LRESULT AdjustPicturePaint(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);

// ---- Colour levels ---------------------------------------------------------------------------------

// Edits and up-downs 2600 to 2605: on activation link s (the colour set of 391) with the set's
// availability.
LONG_PTR ColorLevelEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                               const CtrlInfo* ctrl, void* descriptor);
// Control 2607: the 3 x 7 swatches drawn off-screen and copied in, on WM_PAINT (called from the
// page) and after activation and refresh.
LONG_PTR ColorLevelPaint(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
// Paints the swatches of the page into the DC of control 2607: 1, or 0 without the control.
int PaintColorLevels(HWND page, HDC dc);

// ---- Colour profiles -------------------------------------------------------------------------------

// True when the file is an ICC profile the printer accepts; otherwise the warning is shown: 381,
// a line feed and the file's name for a file that cannot be read, 388 for any other failure,
// 9369 for a path the settings cannot keep.
bool CheckProfileFile(HWND window, HINSTANCE resources, const WCHAR* path);
// Whether a path fits the settings: at most 129 characters and 128 ANSI bytes, every character
// with an exact ANSI form.
bool ProfilePathFits(const WCHAR* path);
// The ICC check of a wide path: clr_CheckIccProfile's codes, with the profile's tags read by
// LittleCMS after its header passed (a profile it cannot open gives -5).
int CheckIccProfileFile(const WCHAR* path);

LONG_PTR FirstProfileListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
LONG_PTR SecondProfileListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
// The entry of the second list for the pair (1304, 1305), and the pair of an entry.
int SecondProfileEntry(LONG own, LONG printer);
void SecondProfilePair(int entry, LONG* own, LONG* printer);
// The file dialogs' results: a profile that passes the check is stored with its switch.
int FirstProfileChosen(MsgContext* context, const WCHAR* path, int name_offset, int extension_offset);
int SecondProfileChosen(MsgContext* context, const WCHAR* path, int name_offset, int extension_offset);
LONG_PTR ProfileDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
LONG_PTR ProfileLabelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);

// ---- Tables ----------------------------------------------------------------------------------------

extern const CtrlTable kQualityTable;
extern const CtrlTable kQualityTableMetric;
extern const CtrlTable kColorAdjustTable;
extern const CtrlTable kColorLevelDialogTable;
extern const CtrlTable kColorProfileTable;
