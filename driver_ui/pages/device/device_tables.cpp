// The control tables of the device tab, its variant and the job-owner dialog, and the
// sub-dialogs their buttons open.
#include "driver_core/model/setting_ids.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/pages/custom_paper/custom_paper.h"
#include "driver_ui/pages/device/device_tab.h"
#include "driver_ui/pages/font_substitution/font_substitution.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"

namespace {

// Static data that binds the controls of tab 5, its variant 46 and dialog 47 to settings,
// handlers, labels and help ids. A row points to its links, its kind, an optional handler and a
// descriptor; the CtrlTable objects at the end gather the rows with their help pairs, and the
// SubDialogSpec objects name the page that a button opens. Where a row of OwnerPairHandler has two
// links, their order is the owner set, so the value of FuncID 5163 serves as the link position.
// The edit descriptors are not const: the handlers rewrite length and flags in them while a page
// is shown.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// The settings with one link do not depend on the owner set, so their rows do without
// OwnerPairHandler.
const CtrlLink kSendOwnerLink[] = {{FUNC_SEND_OWNER, kBothPasses}};
const CtrlLink kOwnerSetLink[] = {{FUNC_OWNER_SET, kBothPasses}};
const CtrlLink kOwnerFromUserLink[] = {{5153, kBothPasses}};
const CtrlLink kMonochromeLink[] = {{5202, kBothPasses}};
const CtrlLink kFormDbLink[] = {{FUNC_FORM_DATABASE, kBothPasses}};
const CtrlLink kFreeSizeLink[] = {{5200, kBothPasses}};
const CtrlLink kComponentLink[] = {{FUNC_USE_COMPONENT, kBothPasses}};
// The owner pair table: the FuncID of set 0, then that of set 1.
const CtrlLink kOwnerKindLinks[] = {{FUNC_OWNER_KIND_0, kBothPasses}, {FUNC_OWNER_KIND_1, kBothPasses}};
// OwnerPairHandler makes the link at position 0 or 1 current, straight from the owner set. With
// the two entries swapped, a choice meant for each user's set would be stored in the printer's,
// and the reverse.
const CtrlLink kOwnerRadioLinks[] = {{FUNC_OWNER_RADIO_0, kBothPasses}, {FUNC_OWNER_RADIO_1, kBothPasses}};
const CtrlLink kDepartmentLinks[] = {{5166, kBothPasses}, {5167, kBothPasses}};
const CtrlLink kAccountLinks[] = {{FUNC_ACCOUNT_0, kBothPasses}, {FUNC_ACCOUNT_1, kBothPasses}};
// Must stay in step with kAccountLinks: SyncSecondaryCode pairs 5179 with 5181 and 5180 with 5182
// when it empties the password of a missing account.
const CtrlLink kAccountPasswordLinks[] = {{FUNC_ACCOUNT_PASSWORD_0, kBothPasses},
                                          {FUNC_ACCOUNT_PASSWORD_1, kBothPasses}};
const CtrlLink kRememberLinks[] = {{5168, kBothPasses}, {5169, kBothPasses}};
const CtrlLink kUserFirstLinks[] = {{5170, kBothPasses}, {5171, kBothPasses}};
const CtrlLink kConfirmLinks[] = {{5172, kBothPasses}, {5173, kBothPasses}};
// The owner text and the second text, whose handlers choose among their links.
const CtrlLink kOwnerTextLinks[] = {{FUNC_LOGGED_ON_USER, kBothPasses},
                                    {FUNC_OWNER_NAME_0, kBothPasses},
                                    {FUNC_OWNER_NAME_1, kBothPasses},
                                    {FUNC_NO_SETTING, kBothPasses}};
// Not ordered by owner set, so a handler has to look the position up by FuncID. With the long
// form, set 0 and kind 7 the FuncID is 5160, which stands at position 3 here.
const CtrlLink kSecondTextLinks[] = {{FUNC_PASSCODE_1, kBothPasses},      {FUNC_PASSCODE_0, kBothPasses},
                                     {FUNC_LONG_PASSCODE_1, kBothPasses}, {FUNC_LONG_PASSCODE_0, kBothPasses},
                                     {FUNC_NO_SETTING, kBothPasses}};

// Read-only flags: enabled on a read-only sheet, or left as the handler set it.
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;
// Needed by the rows whose handlers tell the two owner sets apart on a read-only sheet: the
// printer's set is disabled there while each user's set can stay usable.
const DWORD kAsHandlerSets = CTRL_FLAG_TEXT_FOLLOWS_STATE;

constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kEdit = CTRL_KIND_EDIT;
constexpr SHORT kCheck = CTRL_KIND_CHECK;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;
// One descriptor serves the lists 3474, 1061 and 3483 in the tables below, so a change here
// reaches all of them.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};

// The characters of the texts, by resource string: printable ASCII, the single-byte kana range
// and digits; the double-byte ranges of the ANSI code page.
const UINT kCodeSingles[] = {9235, 9220, 0};
// These id lists carry no count; the 0 ends them, and a new string has to go in before it.
const UINT kCodeDoubles[] = {9233, 0};
const UINT kDigitSingles[] = {9219, 0};
// Serves the owner's name on the tab and in the dialog, and the account too. OwnerTextHandler also
// passes it on to test the logged-on user's name, so a narrower set here makes more users appear
// as "UnknownUser".
CharRuleSet kOwnerNameRules = {kNameSingleByteRanges, kNameDoubleByteRanges, nullptr, nullptr, 425};
CharRuleSet kPasscodeRulesTab = {kCodeSingles, kCodeDoubles, nullptr, nullptr, 743};
// Differs from the tab's set in the last number alone; the department edit uses it as well.
CharRuleSet kPasscodeRulesDialog = {kCodeSingles, kCodeDoubles, nullptr, nullptr, 738};
CharRuleSet kAccountPasswordRules = {kDigitSingles, kCodeDoubles, nullptr, nullptr, 743};

// Texts checked when the edit loses the focus, the page is left or the sheet validates.
constexpr BYTE kStrictChecks = 0x1C;
// The 31 is a starting value. When a name is bound, OwnerTextHandler puts the maximum of the
// setting's range here, less 9 for kinds 4 and 6: a range up to 31 gives 22 for kind 4.
EditDesc kOwnerTextTab = {0x102, 31, &kOwnerNameRules, nullptr, kStrictChecks, nullptr};
// The dialog has a descriptor of its own, so a length that OwnerTextHandler writes for one page
// does not carry over to the other.
EditDesc kOwnerTextDialog = {0x302, 31, &kOwnerNameRules, nullptr, kStrictChecks, nullptr};
// SecondTextHandler sets or clears EDIT_OBSCURED in the flags at activation, by the passcode form
// it binds, so that bit is not settled by the constant here.
EditDesc kSecondTextTab = {0x202, 12, &kPasscodeRulesTab, nullptr, kStrictChecks, nullptr};
EditDesc kSecondTextDialog = {0x202, 12, &kPasscodeRulesDialog, nullptr, kStrictChecks, nullptr};
EditDesc kDepartmentText = {0x202, 32, &kPasscodeRulesDialog, nullptr, kStrictChecks, nullptr};
EditDesc kAccountText = {0x302, 24, &kOwnerNameRules, nullptr, kStrictChecks, nullptr};
// Unlike the passcode's descriptors, this one belongs to a row of OwnerPairHandler, which does not
// rewrite the flags or the length.
EditDesc kAccountPasswordText = {0x2602, 12, &kAccountPasswordRules, nullptr, kStrictChecks, nullptr};
// The edit rows point to an EditRef, not to the EditDesc itself: OwnerTextHandler and
// SecondTextHandler cast their untyped descriptor to EditRef and follow its edit member. A row
// given the bare EditDesc would still compile and be misread.
EditRef kOwnerTextTabRef = {&kOwnerTextTab};
EditRef kOwnerTextDialogRef = {&kOwnerTextDialog};
EditRef kSecondTextTabRef = {&kSecondTextTab};
EditRef kSecondTextDialogRef = {&kSecondTextDialog};
EditRef kDepartmentTextRef = {&kDepartmentText};
EditRef kAccountTextRef = {&kAccountText};
EditRef kAccountPasswordTextRef = {&kAccountPasswordText};

const int kOwnerRadioButtons[] = {kOwnerSendRadio, kOwnerAskRadio};
// Both radio rows share this group. The buttons stand in the order of the values of 5164 and 5165:
// send the owner (0), then ask at each job (1).
RadioDesc kOwnerRadios = {2, kOwnerRadioButtons};

// The sub-dialogs: template, procedure, tab id, title, title setting.
const PageInfoHead kOwnerDialogPages[] = {{3520, OwnerDialogProc, 47, kNoControl, 0}};
const PageInfoHead kCustomPaperPages[] = {{514, CustomPaperDialogProc, 24, kNoControl, 0}};
const PageInfoHead kFontSubstitutionPages[] = {{513, FontSubstitutionDialogProc, 23, kNoControl, 0}};

ButtonAction kOpenOwnerDialog = {BUTTON_SUB_DIALOG, &kOwnerDialogSpec};
ButtonAction kOpenCustomPaper = {BUTTON_SUB_DIALOG, &kCustomPaperDialogSpec};
ButtonAction kOpenFontSubstitution = {BUTTON_SUB_DIALOG, &kFontSubstitutionDialogSpec};
// Used by two buttons: 1090 on the tabs reaches it through OwnerDefaultsHandler, 3533 in the
// dialog through the button kind alone.
ButtonAction kRestoreDefaults = {BUTTON_DEFAULTS, nullptr};
ButtonAction kOwnerOk = {BUTTON_OK, nullptr};

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
#define SEND_OWNER_ROW {kOwnerSendCheck, 1, kSendOwnerLink, kCheck, nullptr, nullptr, kOwnerSendCheck, 9278, nullptr}
#define OWNER_SET_ROW {kOwnerSetList, 1, kOwnerSetLink, kList, nullptr, &kOptionList, 3473, 9300, nullptr}
// A button binds no setting, hence no links. It stays enabled on a read-only sheet, so the
// sub-dialog can still be opened there.
#define CUSTOM_PAPER_ROW                                                                                  \
    {kCustomPaperButton, 0, nullptr, kButton, nullptr, &kOpenCustomPaper, kNoControl, kNoControl, &kKeepEnabled}
// Kept enabled on a read-only sheet because OwnerDefaultsHandler still has work there: it resets
// the four settings of each user's own set.
#define DEFAULTS_ROW                                                                                      \
    {kDeviceDefaultsButton, 0, nullptr, kButton, OwnerDefaultsHandler, &kRestoreDefaults, kNoControl, kNoControl, \
     &kKeepEnabled}
#define PRINTER_ROWS                                                                                      \
    {3470, 1, kOwnerFromUserLink, kCheck, nullptr, nullptr, 3470, 9064, nullptr},                          \
    {3483, 1, kMonochromeLink, kList, nullptr, &kOptionList, 3482, 9275, nullptr},                         \
    {kFormDbCheck, 1, kFormDbLink, kCheck, FormDbCheckHandler, nullptr, kFormDbCheck, 9276, nullptr},      \
    {3481, 1, kFreeSizeLink, kCheck, nullptr, nullptr, 3481, 9277, nullptr}
// The font substitution table, which no row of the tab opened before.
#define FONT_SUBSTITUTION_ROW                                                                             \
    {kFontSubstitutionButton, 0, nullptr, kButton, nullptr, &kOpenFontSubstitution, kNoControl, kNoControl, \
     &kKeepEnabled}

// The kind list 1061 has to come before the edits 1343 and 1347. Its handler makes the link of the
// current owner set current, and the edits' handlers read the kind through that link; handled
// earlier, they would still see the kind of the set chosen before.
const CtrlInfo kDeviceTabCtrls[] = {
    SEND_OWNER_ROW,
    OWNER_SET_ROW,
    {kOwnerKindList, 2, kOwnerKindLinks, kList, OwnerPairHandler, &kOptionList, kOwnerKindLabel, 9060,
     &kAsHandlerSets},
    {kOwnerTextEdit, 4, kOwnerTextLinks, kEdit, OwnerTextHandler, &kOwnerTextTabRef, kOwnerTextLabel, 9061,
     &kAsHandlerSets},
    CUSTOM_PAPER_ROW,
    {kSecondTextEdit, 5, kSecondTextLinks, kEdit, SecondTextHandler, &kSecondTextTabRef, kSecondTextLabel, 9062,
     &kAsHandlerSets},
    DEFAULTS_ROW,
    PRINTER_ROWS,
    FONT_SUBSTITUTION_ROW,
};

// The variant has no rows for 1061, 1343 and 1347: the owner is edited in dialog 47, which button
// 3581 opens.
const CtrlInfo kDeviceVariantCtrls[] = {
    SEND_OWNER_ROW,
    OWNER_SET_ROW,
    CUSTOM_PAPER_ROW,
    DEFAULTS_ROW,
    PRINTER_ROWS,
    {kComponentCheck, 1, kComponentLink, kCheck, nullptr, nullptr, kComponentCheck, 9262, nullptr},
    {kOwnerDialogButton, 0, nullptr, kButton, OwnerDialogButtonHandler, &kOpenOwnerDialog, kNoControl, kNoControl,
     &kAsHandlerSets},
    FONT_SUBSTITUTION_ROW,
};
#undef SEND_OWNER_ROW
#undef OWNER_SET_ROW
#undef CUSTOM_PAPER_ROW
#undef DEFAULTS_ROW
#undef PRINTER_ROWS
#undef FONT_SUBSTITUTION_ROW

// Every row of the job-owner dialog keeps what its handler set on a read-only sheet. The page
// row comes last, so that the states it gives win over those the rows' handlers gave.
const CtrlInfo kOwnerDialogCtrls[] = {
    {kOwnerSendRadio, 2, kOwnerRadioLinks, CTRL_KIND_RADIO, OwnerPairHandler, &kOwnerRadios, kNoControl, 9301,
     &kAsHandlerSets},
    {kOwnerAskRadio, 2, kOwnerRadioLinks, CTRL_KIND_RADIO, OwnerPairHandler, &kOwnerRadios, kNoControl, 9306,
     &kAsHandlerSets},
    {kOwnerKindList, 2, kOwnerKindLinks, kList, OwnerPairHandler, &kOptionList, kOwnerKindLabel, 9302,
     &kAsHandlerSets},
    {kOwnerTextEdit, 4, kOwnerTextLinks, kEdit, OwnerTextHandler, &kOwnerTextDialogRef, kOwnerTextLabel, 9303,
     &kAsHandlerSets},
    {kSecondTextEdit, 5, kSecondTextLinks, kEdit, SecondTextHandler, &kSecondTextDialogRef, kSecondTextLabel, 9304,
     &kAsHandlerSets},
    {kDepartmentEdit, 2, kDepartmentLinks, kEdit, OwnerPairHandler, &kDepartmentTextRef, 3522, 9305,
     &kAsHandlerSets},
    {kAccountEdit, 2, kAccountLinks, kEdit, OwnerPairHandler, &kAccountTextRef, 3529, 9252, &kAsHandlerSets},
    {kAccountPasswordEdit, 2, kAccountPasswordLinks, kEdit, OwnerPairHandler, &kAccountPasswordTextRef, 3530, 9253,
     &kAsHandlerSets},
    {3525, 2, kRememberLinks, kCheck, OwnerPairHandler, nullptr, 3525, 9307, &kAsHandlerSets},
    {3526, 2, kUserFirstLinks, kCheck, OwnerPairHandler, nullptr, 3526, 9308, &kAsHandlerSets},
    {3527, 2, kConfirmLinks, kCheck, OwnerPairHandler, nullptr, 3527, 9309, &kAsHandlerSets},
    {kOwnerDialogOk, 0, nullptr, kButton, nullptr, &kOwnerOk, kNoControl, kNoControl, &kAsHandlerSets},
    {kOwnerDialogDefaults, 0, nullptr, kButton, nullptr, &kRestoreDefaults, kNoControl, kNoControl,
     &kAsHandlerSets},
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, OwnerDialogPageHandler, nullptr, kNoControl, kNoControl, nullptr},
};

// The help ids of the controls and their labels, pairs ended by 0.
#define DEVICE_HELP                                                                                        \
    3484, 42470, 3474, 42420, 3473, 42420, 1064, 4030, 1065, 4040, 1090, 1190, 3470, 40110, 3483, 42440, 3482, \
        42440, 3480, 42450, 3481, 42460
// A control and its label share one help id, such as 40070 for list 1061 and label 1298, so a new
// labelled control needs two pairs.
const int kDeviceTabHelp[] = {DEVICE_HELP, 1061, 40070, 1298, 40070, 1343, 40080, 1299, 40080, 1347, 40090,
                              1300, 40090, 0, 0};
const int kDeviceVariantHelp[] = {DEVICE_HELP, 3581, 42410, 3479, 42430, 0, 0};
#undef DEVICE_HELP
// The controls shared with tab 5 (1061, 1343, 1347 and their labels) keep the help ids they have
// there.
const int kOwnerDialogHelp[] = {3521, 42510, 3524, 42520, 1061, 40070, 1298, 40070, 1343, 40080, 1299, 40080,
                                1347, 40090, 1300, 40090, 3523, 42530, 3522, 42530, 3525, 42540, 3526, 42550,
                                3527, 42560, 3531, 42580, 3529, 42580, 3532, 42590, 3530, 42590, 3534, 1520,
                                3533, 1540, 0,    0};
constexpr DWORD kOwnerDialogHelpId = 42570;

// Takes the row count from the array's type, so an added row is counted by itself; a plain pointer
// does not compile here.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

}  // namespace

// pages, count, the setting the rules must accept first (-3: none), title, title setting
const SubDialogSpec kOwnerDialogSpec = {kOwnerDialogPages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kCustomPaperDialogSpec = {kCustomPaperPages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kFontSubstitutionDialogSpec = {kFontSubstitutionPages, 1, kNoControl, kNoControl, 0};

// A const object at namespace scope would be private to this source file; the extern declarations
// in device_tab.h are what make the tables and specs visible to others, so that include must stay.
const CtrlTable kDeviceTabTable = {kDeviceTabCtrls, rows_of(kDeviceTabCtrls), kTabHelpId, kDeviceTabHelp, nullptr,
                                   0};
const CtrlTable kDeviceVariantTabTable = {kDeviceVariantCtrls, rows_of(kDeviceVariantCtrls), kTabHelpId,
                                          kDeviceVariantHelp, nullptr, 0};
const CtrlTable kOwnerDialogTable = {kOwnerDialogCtrls, rows_of(kOwnerDialogCtrls), kOwnerDialogHelpId,
                                     kOwnerDialogHelp, nullptr, 0};
