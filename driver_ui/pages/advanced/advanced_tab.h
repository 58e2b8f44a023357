// The advanced tab (tab 13) with its feature selector, the scale and the per-user text, the font
// dialog (4) and the about dialog (8) its buttons open.
#pragma once

#include "driver_core/settings/setting_ids.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/sheet_tables.h"

// The settings the handlers read and write.
// FUNC_DM_SCALE (11, dmScale) and FUNC_SCALE_ON (1324) come with the settings core's ids.
constexpr WORD FUNC_DOC_MONITOR_FEATURE = 1321;
constexpr WORD FUNC_PLACEHOLDER_FEATURE = 1854;  // shown through the placeholder link
constexpr WORD FUNC_USER_TEXT_ON = 5146;
constexpr WORD FUNC_USER_TEXT = 5147;

// The controls the handlers name.
constexpr int kFeatureSelector = 3300;
constexpr int kFeatureValueList = 3303;
constexpr int kFeatureValueLabel = 3304;
constexpr int kScaleLabel = 3305;
constexpr int kScaleEdit = 1010;
constexpr int kScaleRangeText = 1185;
constexpr int kDocMonitorNote = 3302;
constexpr int kFeatureNote = 3309;
constexpr int kUserTextCheck = 3292;
constexpr int kUserTextEdit = 3294;
constexpr int kFontButton = 3311;
constexpr int kAboutButton = 3312;
constexpr int kFontNoteText = 1315;

// The font dialog's note is kept under this many characters.
constexpr int kFontNoteChars = 770;

// Messages and texts (caption 265).
constexpr UINT kScaleRangeMessage = 700;
constexpr UINT kUserTextMessage = 739;
constexpr UINT kUserTextJoinWord = 742;
constexpr UINT kEmptyTextWord = 740;
constexpr UINT kNoValuesText = 392;

// The 40 features of the selector and the placeholder, in the selector's order.
constexpr int kFeatureCount = 41;
extern const WORD kFeatureIds[kFeatureCount];

// ---- Pages -----------------------------------------------------------------------------------------

INT_PTR AdvancedTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR FontDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The framework's sub-dialog initialisation, then the note of control 1315.
LONG_PTR FontDialogInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
// The note: strings 9256, 9257 and 9258, each appended only while the whole stays under 770
// characters. 1, or 0 when the first string does not load.
int FontNoteText(HINSTANCE resources, WCHAR* out, int capacity);

// ---- Advanced tab ------------------------------------------------------------------------------------

// The FuncID of the selector's current link, 0 when none.
WORD SelectedFeature(MsgContext* context);
LONG_PTR FeatureSelectorHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
// The scale's availability and its label and range text by the selected feature, and the two
// notes.
void FeatureDependentStates(MsgContext* context);
LONG_PTR FeatureValueHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
// The per-user text's edit is enabled and empty.
bool UserTextMissing(MsgContext* context);
// Message 739 with the names of 5146 and 5147 and strings 742 and 740.
void UserTextWarning(MsgContext* context);
LONG_PTR UserTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
LONG_PTR FontDialogButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
LONG_PTR AboutButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
LONG_PTR ScaleEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
// Whether the edit's text is a number equal to the stored scale and outside the control's range.
bool ScaleStoredOutOfRange(MsgContext* context, const CtrlInfo* ctrl);
LONG_PTR AdvancedDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);

// ---- About dialog ------------------------------------------------------------------------------------

constexpr int kLogoCtrl = 1221;
constexpr int kLogoFrame = 3280;
constexpr int kAboutTitle = 1219, kAboutPaintTitle = 1215;
constexpr int kAboutVersion = 1220, kAboutPaintVersion = 1213;
constexpr int kAboutInfo = 1761;
constexpr int kAboutSupportButton = 1353;
constexpr int kAboutInfoChars = 392;  // the information text is cut here
extern const WCHAR kLogoPaletteProperty[];

INT_PTR AboutDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR AboutDialogInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR AboutPaint(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR AboutDestroy(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR AboutPaletteHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// The information text: string 493 (when 4129 and 5153 are both on), string 491 and the model
// configuration's comment, joined by line breaks and cut at 392 characters; empty when none.
std::u16string AboutInfoText(MsgContext* context);
// "%s %s\n%s\n\n%s\n\n%s" of info string 31, the product version (with "." for host class 0),
// string 1815, info string 32 and string 2020; empty when a part but the last is missing.
std::u16string AboutVersionText(MsgContext* context, WORD host_class);
// The product version: string 490 formatted with 1, 0, 7, 0, the model data's version and
// string 5146 when its conversions are exactly five integers and then one string; otherwise the
// version alone in decimal.
std::u16string ProductVersionText(HINSTANCE resources, DWORD packed_version);
// Whether a format's conversions are exactly five integers (%d, %u, %i, %ld...) then one %s.
bool VersionFormatFits(const WCHAR* format);
// The model data's version as the about dialog shows it: its low 16 bits when the top byte is
// 0x01 and the next 0.
DWORD AboutVersionNumber(DWORD packed_version);
// The point size, face and character set the about fonts take: the base's, overridden by the
// strings only for a dialog font of character set 128, 129, 134 or 136.
struct AboutFontSpec {
    int points;
    int weight;
    BYTE charset;
    WCHAR face[32];
};
AboutFontSpec AboutTitleFontSpec(HINSTANCE resources, BYTE dialog_charset);
AboutFontSpec AboutVersionFontSpec(HINSTANCE resources, BYTE dialog_charset, int weight);

// ---- Tables ------------------------------------------------------------------------------------------

extern const CtrlTable kOtherTable;
extern const CtrlTable kFontDialogTable;
extern const CtrlTable kAboutDialogTable;
