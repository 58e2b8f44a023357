// The printer-properties sheet's device tab (5) and its variant (46), with the job-owner dialog
// (47) the variant opens: two sets of job-owner settings chosen by FuncID 5163 (set 0 the
// printer's, set 1 each user's), the owner kind, the owner's name or the logged-on user, a
// passcode, and on the variant the department, the account and what the question at each job
// offers; the printer's colour and form settings; the buttons to the custom paper sizes (24)
// and the font substitution table (23).
#pragma once

#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/sheet_tables.h"

// The controls the handlers name.
constexpr int kOwnerSendCheck = 3484;    // FuncID 5203
constexpr int kOwnerSetList = 3474;      // FuncID 5163
constexpr int kOwnerKindList = 1061;     // 5127 or 5178
constexpr int kOwnerKindLabel = 1298;
constexpr int kOwnerTextEdit = 1343;     // the owner's name or the logged-on user
constexpr int kOwnerTextLabel = 1299;
constexpr int kSecondTextEdit = 1347;    // the passcode
constexpr int kSecondTextLabel = 1300;
constexpr int kCustomPaperButton = 1065;
constexpr int kFontSubstitutionButton = 1064;
constexpr int kDeviceDefaultsButton = 1090;
constexpr int kFormDbCheck = 3480;       // FuncID 5201
constexpr int kComponentCheck = 3479;    // FuncID 5186, on the variant
constexpr int kOwnerDialogButton = 3581; // the variant's, opens dialog 47
// Dialog 47's own controls.
constexpr int kOwnerSendRadio = 3521;
constexpr int kOwnerAskRadio = 3524;
constexpr int kDepartmentEdit = 3523;
constexpr int kAccountHeading = 3528;
constexpr int kAccountEdit = 3531;
constexpr int kAccountPasswordEdit = 3532;
constexpr int kOwnerSwitches[] = {3525, 3526, 3527};
constexpr int kOwnerDialogOk = 3534;
constexpr int kOwnerDialogDefaults = 3533;

// The settings of the job owner.
constexpr WORD FUNC_OWNER_SET = 5163;            // 0 the printer's set, 1 each user's
constexpr WORD FUNC_OWNER_KIND_0 = 5127;         // 0 the logged-on user, 7 the name below
constexpr WORD FUNC_OWNER_KIND_1 = 5178;
constexpr WORD FUNC_OWNER_NAME_0 = 5121;
constexpr WORD FUNC_OWNER_NAME_1 = 5150;
constexpr WORD FUNC_PASSCODE_0 = 5152;
constexpr WORD FUNC_PASSCODE_1 = 5148;
constexpr WORD FUNC_LONG_PASSCODE_0 = 5160;      // the long form, kept scrambled
constexpr WORD FUNC_LONG_PASSCODE_1 = 5161;
constexpr WORD FUNC_OWNER_RADIO_0 = 5164;        // 0 send the owner, 1 ask at each job
constexpr WORD FUNC_OWNER_RADIO_1 = 5165;
constexpr WORD FUNC_ACCOUNT_0 = 5179;
constexpr WORD FUNC_ACCOUNT_1 = 5180;
constexpr WORD FUNC_ACCOUNT_PASSWORD_0 = 5181;   // kept scrambled
constexpr WORD FUNC_ACCOUNT_PASSWORD_1 = 5182;
constexpr WORD FUNC_SEND_OWNER = 5203;
constexpr WORD FUNC_USE_COMPONENT = 5186;
// FUNC_FORM_DATABASE (5201) is the settings core's.
// Pseudo-settings: the logged-on user (no stored value) and the link that binds nothing.
constexpr WORD FUNC_LOGGED_ON_USER = 0x9017;
constexpr WORD FUNC_NO_SETTING = 0x9039;

// Owner kinds (values of 5127 and 5178).
constexpr LONG kOwnerKindUser = 0;
constexpr LONG kOwnerKindNamed = 7;
// Kinds the model may offer that no table row names: their text is this much shorter.
constexpr LONG kShortOwnerKinds[] = {4, 6};
constexpr int kShortOwnerCut = 9;

// Model flag masks (the first 32 flag bits) and flags of the tab and its dialog.
constexpr DWORD kOwnerDialogMask = 0x2000000;   // the variant 46 and its dialog 47
constexpr DWORD kUserOwnerShownMask = 0x1000000;  // owner kind 0 shows the logged-on user
constexpr DWORD kLongPasscodeMask = 0x40000000;
constexpr DWORD kNoAccountFlag = 0xFFFF0000u + 44;
constexpr DWORD kNoDepartmentFlag = 0xFFFF0000u + 58;
constexpr DWORD kNoPasscodeFlag = 0xFFFF0000u + 66;

// Strings: the owner must be named; the owner's name is too long for its kind.
constexpr int kOwnerRequiredMessage = 5191;
constexpr int kOwnerTooLongMessage = 492;
constexpr int kMessageCaption = 265;
// The user name when the logged-on one fails the edit's character check.
inline constexpr char16_t kUnknownUser[] = u"UnknownUser";

// ---- Procedures ----------------------------------------------------------------------------------

// Tab 5 and its variant 46: the framework's page.
INT_PTR DeviceTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR DeviceVariantTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Dialog 47: the framework's sub-dialog.
INT_PTR OwnerDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Item handlers -------------------------------------------------------------------------------

// The rows of the owner pair table: on activation the link of the owner set (FuncID 5163)
// becomes current; in a read-only sheet the set-0 controls are disabled (on the variant the
// owner-mode states apply); the account edit keeps its password edit in step.
LONG_PTR OwnerPairHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
// Edit 1343: the owner's name, the logged-on user or nothing, by the owner set and kind.
LONG_PTR OwnerTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
// Edit 1347: the passcode (its long form on models with the mask 0x40000000, always obscured);
// changing the owner kind clears it.
LONG_PTR SecondTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
// Button 1090: the page's defaults, or in a read-only sheet only 5178, 5150, 5148 and 5161.
LONG_PTR OwnerDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// Button 3581: enabled while 5203 is on and the optional component is absent or 5186 is off.
LONG_PTR OwnerDialogButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
// The page row of dialog 47: the read-only look of set 0 and the controls the model leaves out.
LONG_PTR OwnerDialogPageHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
// Check 3480: unavailable when the model's form database has no first value.
LONG_PTR FormDbCheckHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);

// ---- Internal operations -------------------------------------------------------------------------

// The owner text table (0) and the second text table (1).
constexpr int OWNER_TEXT_TABLE = 0;
constexpr int SECOND_TEXT_TABLE = 1;
// The FuncID of the table for the owner kind v and the owner set m (placeholder 0x9039 for
// any other pair, and for kind 0 without the mask 0x1000000); with the long form the second
// text's 5148 and 5152 become 5161 and 5160.
WORD OwnerTableFuncId(int table, LONG v, LONG m, bool user_shown, bool long_form);
// The choice of ChooseOwnerLink: the FuncID, whether it is the long form, and the condition
// {list 1061, its current FuncID (0 for the placeholder), compared with v, the companion}.
int ChooseOwnerLink(MsgContext* context, LONG v, LONG m, int table, int companion, CtrlCondition* condition,
                    WORD* func_id, int* long_form);
// The text shown for the logged-on user: the job's user name, "UnknownUser" when it fails the
// edit's character check, cut to `max_bytes` ANSI bytes without splitting a character. 1.
int JobOwnerDefaultText(int max_bytes, const CharRuleSet* rules, WORD flags, WCHAR* out, int capacity);
// FuncID 5163, then 5164 (set 0) or 5165 (set 1): 1 with the value, or 0.
int OwnerRadioValue(MsgContext* context, LONG* value);
// The states of dialog 47's controls by FuncID 5165 (only for that FuncID).
void ApplyOwnerModeStates(HWND page, MsgContext* context, WORD func_id);
// Edit 3532 follows edit 3531: enabled while 3531 holds text, else its setting emptied and
// itself shown disabled.
void SyncSecondaryCode(MsgContext* context, WORD func_id);

// ---- Tables --------------------------------------------------------------------------------------

extern const CtrlTable kDeviceTabTable;         // 5
extern const CtrlTable kDeviceVariantTabTable;  // 46
extern const CtrlTable kOwnerDialogTable;       // 47
// The sub-dialogs the buttons open.
extern const SubDialogSpec kOwnerDialogSpec;
extern const SubDialogSpec kCustomPaperDialogSpec;
extern const SubDialogSpec kFontSubstitutionDialogSpec;
