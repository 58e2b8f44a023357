// The control tables of the advanced tab, the font dialog and the about dialog.
#include "driver_ui/pages/advanced/advanced_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/previews/previews.h"

// Ties control ids to settings, kinds, handlers and descriptors in constant rows, which the three
// tables at the end hand over together with help ids and, for the font dialog, a list of locked
// controls. Button rows lead further on: the action points at a dialog specification, that at a
// page entry, and that at the dialog procedure. The features stand here as plain ids and below as
// links, and both lists must keep one order, because an index found in this one serves as a link
// index of the selector. An entry missing from either would leave a zero at its end without a
// compile error.
const WORD kFeatureIds[kFeatureCount] = {
    457,  1332, 1324, 1333, 440,  1321, 1331, 1336, 1341, 1350, 1344, 1357, 1371, 1854,
    1318, 1307, 1310, 1316, 455,  454,  1293, 1294, 1284, 1302, 330,  1319, 443,  345,
    1325, 386,  1342, 464,  1343, 1861, 1348, 1345, 1862, 1351, 1355, 471,  FUNC_NO_SETTING_PLACEHOLDER};

namespace {

// Feature links carry both bits, while the placeholder at the end of kFeatureLinks carries 0 and
// so takes part in neither pass.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// Makes a one-element array, because a row takes a pointer to links and their number.
// LINK(kScaleLink, FUNC_DM_SCALE) gives kScaleLink[] = {{FUNC_DM_SCALE, kBothPasses}}, and its
// rows state 1.
#define LINK(name, func_id) const CtrlLink name[] = {{func_id, kBothPasses}};
LINK(kBlackTextLink, 1334)
LINK(kSkipBlankLink, 1320)
LINK(kOutputMethodLink, 458)
LINK(kUserTextOnLink, FUNC_USER_TEXT_ON)
LINK(kUserTextLink, FUNC_USER_TEXT)
LINK(kFontsLink, 456)
LINK(kScaleLink, FUNC_DM_SCALE)
LINK(kAboutLink, 0x9024)
LINK(kTrueTypeLink, 292)
LINK(kSubstitutionLink, 1335)
LINK(kDownloadFormatLink, 384)
LINK(kSmallestSizeLink, 385)
LINK(kSupportLink, 0x900D)
#undef LINK

// The feature list: every feature but the placeholder, which binds nothing.
#define F(id) {id, kBothPasses}
const CtrlLink kFeatureLinks[kFeatureCount] = {
    F(457),  F(1332), F(1324), F(1333), F(440),  F(1321), F(1331), F(1336), F(1341), F(1350), F(1344),
    F(1357), F(1371), F(1854), F(1318), F(1307), F(1310), F(1316), F(455),  F(454),  F(1293), F(1294),
    F(1284), F(1302), F(330),  F(1319), F(443),  F(345),  F(1325), F(386),  F(1342), F(464),  F(1343),
    F(1861), F(1348), F(1345), F(1862), F(1351), F(1355), F(471),  {FUNC_NO_SETTING_PLACEHOLDER, 0}};
#undef F

// A row holds the address of its flags, so each value needs an object of its own; rows without
// flags pass null.
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;
const DWORD kFollowsHandler = CTRL_FLAG_TEXT_FOLLOWS_STATE;
constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;
// Five rows in two tables share this descriptor (3295, 3297, 3303, 871 and 1390), so a change for
// one of them changes all five.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
// The selector: one entry per feature, its name and its value in two columns.
ListDesc kFeatureList = {LIST_MODE_SUMMARY, LIST_ENTRY_LABEL | LIST_ENTRY_VALUE, 110, LIST_AVAILABILITY, nullptr,
                         nullptr, nullptr};
OptionNoteDesc kFeatureNoteDesc = {kFeatureValueList};

NumberFormat kWholeNumber = {0, 0};
constexpr BYTE kStrictChecks = 0x1C;
EditDesc kUserTextDesc = {EDIT_TEXT, 128, nullptr, nullptr, kStrictChecks, nullptr};
// An edit's row takes this reference and not the EditDesc itself. The descriptor column is
// untyped, so passing the wrong one of the two would still compile.
EditRef kUserTextRef = {&kUserTextDesc};
EditDesc kScaleDesc = {EDIT_NUMERIC, 5, nullptr, &kWholeNumber, kStrictChecks, nullptr};
EditRef kScaleRef = {&kScaleDesc};

const int kTrueTypeButtons[] = {1035, 1036, 1037};
// The 3 must match the length of kTrueTypeButtons. The rows of all three buttons share this
// descriptor and the link to setting 292, so together they show one setting.
RadioDesc kTrueType = {3, kTrueTypeButtons};

// The dialogs the buttons open: template, procedure, tab id, title, title setting.
const PageInfoHead kFontPages[] = {{869, FontDialogProc, 4, kNoControl, 0}};
const PageInfoHead kAboutPages[] = {{510, AboutDialogProc, 8, kNoControl, 0}};
const SubDialogSpec kFontSpec = {kFontPages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kAboutSpec = {kAboutPages, 1, kNoControl, kNoControl, 0};
// The font and about rows name handlers of their own, which receive these actions as their
// descriptor.
ButtonAction kOpenFonts = {BUTTON_SUB_DIALOG, &kFontSpec};
ButtonAction kOpenAbout = {BUTTON_SUB_DIALOG, &kAboutSpec};
ButtonAction kRestoreDefaults = {BUTTON_DEFAULTS, nullptr};
// The support address of the model data's information string 29.
const LONG kSupportAddress = kNoControl;
// The target is the address of a LONG, not of a text. The row of button 1353 has no handler, so
// the push button kind itself acts on it.
ButtonAction kOpenSupport = {BUTTON_SHELL_OPEN, &kSupportAddress};

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
const CtrlInfo kOtherCtrls[] = {
    {3290, 1, kBlackTextLink, CTRL_KIND_CHECK, nullptr, nullptr, 3290, 9024, nullptr},
    {1044, 1, kSkipBlankLink, CTRL_KIND_CHECK, nullptr, nullptr, 1044, 9025, nullptr},
    {3295, 1, kOutputMethodLink, kList, nullptr, &kOptionList, 3291, 9026, nullptr},
    {kUserTextCheck, 1, kUserTextOnLink, CTRL_KIND_CHECK, nullptr, nullptr, kUserTextCheck, 9027, &kFollowsHandler},
    {kUserTextEdit, 1, kUserTextLink, CTRL_KIND_EDIT, UserTextEditHandler, &kUserTextRef, 3293, 9028,
     &kFollowsHandler},
    {3297, 1, kFontsLink, kList, nullptr, &kOptionList, 3296, 9029, nullptr},
    {kFeatureSelector, kFeatureCount, kFeatureLinks, CTRL_KIND_ICON_LIST, FeatureSelectorHandler, &kFeatureList,
     kNoControl, kNoControl, &kKeepEnabled},
    {kFeatureValueList, kFeatureCount, kFeatureLinks, kList, FeatureValueHandler, &kOptionList, kFeatureValueLabel,
     9020, nullptr},
    {3310, kFeatureCount, kFeatureLinks, CTRL_KIND_OPTION_NOTE, nullptr, &kFeatureNoteDesc, kNoControl, kNoControl,
     &kKeepEnabled},
    {kScaleEdit, 1, kScaleLink, CTRL_KIND_EDIT, ScaleEditHandler, &kScaleRef, kNoControl, kNoControl, nullptr},
    {1760, 1, kScaleLink, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {kFontButton, 0, nullptr, kButton, FontDialogButtonHandler, &kOpenFonts, kNoControl, kNoControl, &kKeepEnabled},
    {kAboutButton, 1, kAboutLink, kButton, AboutButtonHandler, &kOpenAbout, kNoControl, kNoControl, &kKeepEnabled},
    {1090, 0, nullptr, kButton, AdvancedDefaultsHandler, &kRestoreDefaults, kNoControl, kNoControl, &kKeepEnabled},
};
// Pairs of control id and help id. No length goes into the table, so the closing pair of zeros
// must stay last. Controls that belong together share a topic: the scale's edit 1010, its spin
// 1760, its label 3305 and its range text 1185 all lead to 98100.
const int kOtherHelp[] = {3290, 98010, 1044, 98020, 3295, 98050, 3292, 98030, 3294, 98040, 3297, 98060,
                          3300, 98080, 3303, 98090, 1010, 98100, 1760, 98100, 3311, 98130, 3312, 98140,
                          1090, 1190,  3291, 98050, 3293, 98040, 3296, 98060, 3298, 98070, 3299, 98080,
                          3301, 98090, 3304, 98090, 3305, 98100, 1185, 98100, 3302, 98110, 3308, 98120,
                          0,    0};

const CtrlInfo kFontCtrls[] = {
    {1035, 1, kTrueTypeLink, CTRL_KIND_RADIO, nullptr, &kTrueType, kNoControl, kNoControl, nullptr},
    {1036, 1, kTrueTypeLink, CTRL_KIND_RADIO, nullptr, &kTrueType, kNoControl, kNoControl, nullptr},
    {1037, 1, kTrueTypeLink, CTRL_KIND_RADIO, nullptr, &kTrueType, kNoControl, kNoControl, nullptr},
    {3140, 1, kSubstitutionLink, CTRL_KIND_CHECK, nullptr, nullptr, 3140, 9273, nullptr},
    {871, 1, kDownloadFormatLink, kList, nullptr, &kOptionList, 870, 9044, nullptr},
    {1390, 1, kSmallestSizeLink, kList, nullptr, &kOptionList, 872, 9034, nullptr},
};
const int kFontHelp[] = {1068, 3000, 1035, 3010, 1036, 3020, 1037, 3030, 3140, 3033, 1314, 3040,
                         869,  3050, 870,  3060, 871,  3060, 872,  3070, 1390, 3070, 0,    0};
// This list ends with kNoControl, not with a zero as the help pairs do, and its length is not
// passed either.
const int kFontLocked[] = {1314, 1068, 1315, 1069, 1071, 1073, 869, kNoControl};

// The picture has no link and no kind, so its behaviour comes from PreviewItemHandler alone.
const CtrlInfo kAboutCtrls[] = {
    {kAboutSupportButton, 1, kSupportLink, kButton, nullptr, &kOpenSupport, kNoControl, 9154, nullptr},
    {kModelPictureCtrl, 0, nullptr, CTRL_KIND_NONE, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
};
const int kAboutHelp[] = {1353, 10000, 1092, 99010, 0, 0};

// Takes the array by reference, so the compiler supplies the row count: 14 for kOtherCtrls. A
// plain pointer would not compile, and a row added later is counted without further edits.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

constexpr DWORD kFontDialogHelpId = 3080;

}  // namespace

// These constants are visible to other sources only because the header declares them extern; a
// const at this level is otherwise local to its source.
const CtrlTable kOtherTable = {kOtherCtrls, rows_of(kOtherCtrls), kTabHelpId, kOtherHelp, nullptr, 0};
// The only one of the three with a help id of its own and a list of locked controls.
const CtrlTable kFontDialogTable = {kFontCtrls, rows_of(kFontCtrls), kFontDialogHelpId, kFontHelp, kFontLocked, 0};
const CtrlTable kAboutDialogTable = {kAboutCtrls, rows_of(kAboutCtrls), kTabHelpId, kAboutHelp, nullptr, 0};
