// The layout tab (tab 1) of the printing-preferences sheet in its three variants, and its paper
// and output dialogs: the page procedure, the item handlers that replace or wrap the kinds'
// defaults, the summaries of the paper and output settings, and the pictures' procedures.
#pragma once

#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/sheet_tables.h"

// The controls the handlers name.
constexpr int kSummaryText = 3854;
constexpr int kOutputSummaryText = 3858;
constexpr int kOutputSummaryLabel = 3857;
constexpr int kOutputButton = 3859;
constexpr int kCopiesEditId = 1011;
constexpr int kMonitorButton = 3831;
constexpr int kStatusLinkPicture = 3856;
constexpr int kInfoPicture = 3852;
constexpr int kSettingsPicture = 1187;

// The job type whose settings go to the printer's own storage: the summaries keep only the
// paper and the output button and summary are disabled.
constexpr LONG kStoredOnPrinterJob = 5;

// ---- The page ----------------------------------------------------------------------------------

// The dialog procedure of all three variants: the framework's page with its own initialisation
// (a right-to-left sheet for Hebrew and Arabic, the settings picture never mirrored) and
// activation.
INT_PTR LayoutTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR LayoutTabInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR LayoutTabSetActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// The procedures of the paper dialog (53) and the output dialog (54): the framework's
// sub-dialog.
INT_PTR PaperDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR OutputDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The tab's control tables (one per variant) and those of its paper (53) and output (54)
// dialogs.
extern const CtrlTable kLayoutTable;
extern const CtrlTable kLayoutTableVariant2;
extern const CtrlTable kLayoutTableVariant3;
extern const CtrlTable kPaperDialogTable;
extern const CtrlTable kOutputDialogTable;

// ---- Item handlers -------------------------------------------------------------------------------

// Button 3833: a click opens the dialog of the current job type (FuncID 334) from its row of
// kValueDialogRows; it opens by itself when the tab shows and ValueDialogNeeded, when the tab is
// left and LayoutLeaveWarning warned (model flag 46; the tab then stays), and when the job type
// changed (model flag 28).
constexpr int kValueDialogButton = 3833;
LONG_PTR ValueDialogButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
// True when job type 1 or 2 has no user name (FuncID 5129) while the model configuration
// enforces the job type.
bool ValueDialogNeeded(MsgContext* context);
// The leave check of the job type's required fields: true when it showed a warning.
bool LayoutLeaveWarning(MsgContext* context);

// Buttons 3855 and 1001: a click first asks to skip the next leave check.
LONG_PTR SkipValidationButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor);

// Edit 1011 of the copies: a typed number that differs from the stored one marks the sheet
// changed (a text that is no number stops the handling); on activation the edit takes as many
// characters as the range's maximum has digits.
LONG_PTR CopiesEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
// The number of decimal digits of a positive number (1 for 0 and below).
int DecimalDigits(LONG value);

// Summary 3854: never keeps the focus; on activation (with the paper list built again) and on
// refresh it shows BuildLayoutSummary.
LONG_PTR SummaryTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
// Output summary 3858 and button 3859 of the second variant.
LONG_PTR OutputSummaryHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
LONG_PTR OutputButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);

// Button 3831: the status monitor's button, or with model flag 50 the printer's web page.
LONG_PTR MonitorButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// The web-page form's availability: a bidirectional local port with the setting utility's path
// known, or a port that is none of the local ports (compared without regard to case) with the
// model data's file 8 named by more than one character.
int WebPageButtonAvailable(HWND page);

// Picture 3856, the status link: a timer keeps it in step with the status monitor's
// configuration while the tab is shown; a click starts the status monitor.
LONG_PTR StatusLinkPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
LRESULT StatusLinkPictureProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);
// Shown and enabled only while the status monitor is enabled and its "BidiLink" value holds 1,
// else hidden. 1, or 0 without the picture.
int BidiLinkState(HWND page, int ctrl_id);
constexpr UINT_PTR kStatusLinkTimer = 1;
constexpr UINT kStatusLinkPeriod = 5000;

// Picture 3852, the model's picture: sized from the model data on initialisation; a click opens
// the model's support address (only an http or https address, or a file of the driver
// directory).
LONG_PTR InfoPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
LRESULT InfoPictureClick(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);
constexpr WORD kSupportAddressItem = 29;

// Picture 1187, the settings picture: a click starts the status monitor, and the hand cursor
// shows only while it is enabled.
LRESULT SettingsPictureClick(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);

// ---- Summaries -----------------------------------------------------------------------------------

constexpr int kSummaryPartChars = 128;
constexpr int kLayoutSummaryChars = 5 * 4 * kSummaryPartChars;
constexpr int kOutputSummaryBytes = 510;

// The summary sections: 1 the paper, 2 the front cover, 3 the back cover, 4 the inserted sheets,
// 5 the cover sheet.
constexpr int SUMMARY_PAPER = 1;
constexpr int SUMMARY_FRONT_COVER = 2;
constexpr int SUMMARY_BACK_COVER = 3;
constexpr int SUMMARY_INSERTS = 4;
constexpr int SUMMARY_COVER_SHEET = 5;

// One section's text into `out` (kLayoutSummaryChars): its parts joined by ", ", the heading
// first when asked; with the stored-on-printer job only the heading and the paper. 1, or 0 when
// a part does not fit its 128 characters or a main option text is missing.
int BuildSummarySection(int kind, MsgContext* context, const void* devmode, const void* settings, WCHAR* out,
                        bool heading);
// The text of summary 3854 set from the sections; 1, or 0 (the previous text stays).
int BuildLayoutSummary(MsgContext* context);
// The output summary into `out` of *remaining bytes (the bytes left are written back): 1, or 0
// when it does not fit or a setting or paper record is missing.
int BuildOutputSummary(MsgContext* context, WCHAR* out, int* remaining);

// ---- Tables --------------------------------------------------------------------------------------

// The buttons' sub-dialogs and the rows of button 1004, one per model option level.
extern const SubDialogSpec kPaperDialogSpec;
extern const SubDialogSpec kOutputDialogSpec;
extern const SubDialogSpec kUserSizeDialogSpec;
extern const CtrlInfo kOptionLevelRows[];
