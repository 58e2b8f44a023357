// The layout tab's sub-dialogs: the paper options (dialog 20), the tray options in three model
// levels (21, 37, 48), the paper type (10), and the detail dialogs of the job type (FuncID 334):
// 22 for 1, 42 for 2, 44 for 3 and 43 for 4. Each runs on the framework's sub-dialog; this part
// gives their procedures, tables and the handlers that replace or wrap the kinds' defaults.
#pragma once

#include "driver_core/docmon/setting_ids.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_desc.h"

// ---- Dialog procedures ----------------------------------------------------------------------------

INT_PTR FinishingPaperDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);    // 20
INT_PTR OptionLevelZeroDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam); // 21
INT_PTR OptionLevelOneDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);  // 37
INT_PTR OptionLevelTwoDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);  // 48
INT_PTR LayoutOptionsDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);   // 10
// The job-mode dialogs: one procedure per dialog, each with its own dialog id.
template <int DialogId>
INT_PTR JobModeDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Their initialisation: the framework's, then text 1555 shows what the job type's option text
// says after its last carriage return.
LONG_PTR JobModeDialogInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// The dialog ids and templates.
constexpr int kFinishingPaperDialog = 20, kFinishingPaperTemplate = 532;
constexpr int kOptionLevelZeroDialog = 21, kOptionLevelZeroTemplate = 534;
constexpr int kOptionLevelOneDialog = 37, kOptionLevelOneTemplate = 867;
constexpr int kOptionLevelTwoDialog = 48, kOptionLevelTwoTemplate = 3670;
constexpr int kLayoutOptionsDialog = 10, kLayoutOptionsTemplate = 509;
constexpr int kLockedJobDialog = 22, kLockedJobTemplate = 533;
constexpr int kNamedJobDialog = 42, kNamedJobTemplate = 3340;
constexpr int kBoxJobDialog = 44, kBoxJobTemplate = 3400;
constexpr int kTimedJobDialog = 43, kTimedJobTemplate = 3377;

// ---- The dialogs' controls ---------------------------------------------------------------------

constexpr int kJobModeNote = 1555;
constexpr int kUserNameEdit = 1549;
constexpr int kJobCodeEdit = 1550;
constexpr int kHourEdit = 3371, kHourSpin = 3372;
constexpr int kMinuteEdit = 3374, kMinuteSpin = 3375;
constexpr int kBoxNumberEdit = 1557;
constexpr int kBoxCodeEdit = 1558;
constexpr int kJobTextEdit = 1552;
constexpr int kFramedPicture = 1527, kFramedPictureOverlay = 3620;
constexpr int kOptionNote = 1572, kOptionNoteCompanion = 1573;

// The settings they name.
constexpr WORD FUNC_USER_NAME_TEXT = 5129;
constexpr WORD FUNC_JOB_CODE = 5130, FUNC_JOB_CODE_LONG = 5159;
constexpr WORD FUNC_BOX_CODE = 436, FUNC_BOX_CODE_LONG = 1858;
constexpr WORD FUNC_JOB_HOUR = 451, FUNC_JOB_MINUTE = 452;
constexpr WORD FUNC_JOB_TEXT = 1831;
constexpr WORD FUNC_JOB_MODE = 334;

// The model flags the dialogs test: 46 moves the job-mode checks to the tab's leave check, 37
// lets note 1572 follow the settings; the masks: 2 the long texts, 0x40000000 the long codes.
constexpr DWORD kFlagJobChecksOnLeave = 0xFFFF0000u + 46;
constexpr DWORD kFlagOptionNote = 0xFFFF0000u + 37;
constexpr DWORD kMaskLongTexts = 0x2;
constexpr DWORD kMaskLongCodes = 0x40000000;

// The box number's upper limit when its first option's text names none.
constexpr LONG kDefaultBoxLimit = 500;

// ---- Item handlers ------------------------------------------------------------------------------

// Picture 1527 of dialog 20: a centred static picture (3620) over it, plain on models of class
// 3 and 4.
LONG_PTR FramedPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// Note 1572 of dialog 21: with model flag 37 it and control 1573 show only for FuncIDs 332 = 1,
// 333 = 4, duplex other than 1 and a model byte other than 1 for the media of FuncID 388.
LONG_PTR OptionNoteHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
// 1 shown, 0 hidden, -1 when a setting or the model byte cannot be read.
int OptionNoteVisibility(MsgContext* context, const CtrlInfo* ctrl);

// The job-mode edits: each chooses its edit descriptor when it is called and masks the codes.
LONG_PTR RequiredTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
LONG_PTR CodeEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
LONG_PTR SecondCodeEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                               const CtrlInfo* ctrl, void* descriptor);
LONG_PTR JobTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
LONG_PTR TwoDigitEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
LONG_PTR TwoDigitSpinHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
LONG_PTR NumberEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR JobModeOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
LONG_PTR JobModeDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);

// The descriptor each job-mode edit uses for the context's sheet and settings (the box number's
// is the sheet's own copy, written into `copy`).
const EditDesc* RequiredTextDescriptor(MsgContext* context);
const EditDesc* JobTextDescriptor(MsgContext* context);
// The code's link (5130, or 5159 with the long codes) with its descriptor; the second code's
// (436, or 1858).
WORD JobCodeLink(MsgContext* context, const EditDesc** edit);
WORD BoxCodeLink(MsgContext* context, const EditDesc** edit);
void BoxNumberDescriptor(MsgContext* context, EditDesc* copy);

// ---- Internal operations ------------------------------------------------------------------------

// FuncIDs 451 and 452 with a leading zero below 10.
void ShowTwoDigits(MsgContext* context);
// The check of edit 1557: 1 passes, 0 fails (446 shown and the stored text put back, unless a
// warning of the edit is already on screen).
int CheckNumberField(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit);
// The box number's upper limit: the number after the last carriage return of the text of the
// first option of FuncID 435, else kDefaultBoxLimit.
LONG BoxNumberLimit(MsgContext* context);
// Whether the control's text (read up to 24 characters) is empty; a missing control counts as
// empty.
bool FieldEmpty(MsgContext* context, int ctrl_id);
// The text up to its last carriage return (the whole text without one), or after it.
void CopyBeforeLastReturn(const WCHAR* text, WCHAR* out, int capacity);
void CopyAfterLastReturn(const WCHAR* text, WCHAR* out, int capacity);
// Message 711 naming the job type's first option; then FuncID 334 back to 0 unless the model
// configuration enforces it.
void ResetJobModeWithWarning(MsgContext* context);
// Message 701: the job type cannot be kept while the setting is empty.
void JobModeFieldWarning(MsgContext* context, WORD func_id);
// An empty text into the code setting.
void ClearJobCode(MsgContext* context);

// ---- Tables ---------------------------------------------------------------------------------------

extern const CtrlTable kFinishingPaperTable;
extern const CtrlTable kOptionLevelZeroTable;
extern const CtrlTable kOptionLevelOneTable;
extern const CtrlTable kOptionLevelTwoTable;
extern const CtrlTable kLayoutOptionsTable;
extern const CtrlTable kLockedJobTable;
extern const CtrlTable kNamedJobTable;
extern const CtrlTable kBoxJobTable;
extern const CtrlTable kTimedJobTable;
// The pages the layout tab's buttons open (template, procedure, dialog id, title).
extern const PageInfoHead kOptionLevelZeroPage;
extern const PageInfoHead kOptionLevelOnePage;
extern const PageInfoHead kOptionLevelTwoPage;
extern const PageInfoHead kLayoutOptionsPage;
// Button 3833's rows: one per value of FuncID 334 (0: no dialog), each opening its dialog after
// the rules' check of pseudo-FuncID 0x9020.
constexpr int kValueDialogRowCount = 5;
extern const CtrlInfo kValueDialogRows[kValueDialogRowCount];
