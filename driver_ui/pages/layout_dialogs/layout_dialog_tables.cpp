// The control tables of the layout tab's sub-dialogs and job-mode dialogs, and the rows of
// button 3833.
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "driver_ui/pages/shared/paper_options_handlers.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"

namespace {

// Describes the dialogs as constant data for the sheet framework; the only code is a row counter.
// A control row joins a control id with its linked settings, kind, optional handler and
// descriptor, and a table joins the rows with their count and help list. Rows used in several
// dialogs are macros, so a change to one reaches each dialog that uses it. For button 3833 the
// path runs from the job type's row to an action, a sub-dialog spec, a page and finally the dialog
// procedure. Counts written by hand have to match their arrays.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// Makes a one-element array, because a row takes a pointer to links and a count. LINK(kPaperLink,
// 8) becomes an array holding FuncID 8 with both passes, and its rows give the count 1.
#define LINK(name, func_id) const CtrlLink name[] = {{func_id, kBothPasses}};
LINK(kPaperLink, 8)
LINK(kOrientationLink, 7)
LINK(kFinishingPaperLink, 327)
LINK(kFinishingOrientationLink, 328)
LINK(kWeightLink, 342)
LINK(kFitLink, 343)
LINK(kRotationLink, 437)
LINK(kHolesLink, 445)
LINK(kEdgeToEdgeLink, 1329)
LINK(kTrayOptionLink, 332)
LINK(kTrayFeedLink, 333)
LINK(kMediaLink, 388)
LINK(kSlipSheetLink, 1313)
LINK(kSlipSourceLink, 441)
LINK(kSlipTypeLink, 389)
LINK(kFirstSwitchLink, 404)
LINK(kSecondSwitchLink, 405)
LINK(kThirdSwitchLink, 406)
LINK(kFirstListLink, 407)
LINK(kSecondListLink, 408)
LINK(kThirdListLink, 409)
LINK(kLink410, 410)
LINK(kLink411, 411)
LINK(kLink412, 412)
LINK(kLink413, 413)
LINK(kLink414, 414)
LINK(kLink447, 447)
LINK(kLink1340, 1340)
LINK(kUserNameLink, FUNC_USER_NAME_TEXT)
LINK(kHourLink, FUNC_JOB_HOUR)
LINK(kMinuteLink, FUNC_JOB_MINUTE)
LINK(kBoxNumberLink, FUNC_BOX_NUMBER)
LINK(kNoticeLink, 335)
LINK(kJobTextLink, FUNC_JOB_TEXT)
LINK(kValueDialogLink, 0x9020)
#undef LINK
const CtrlLink kJobCodeLinks[] = {{FUNC_JOB_CODE, kBothPasses}, {FUNC_JOB_CODE_LONG, kBothPasses}};
// Two settings for one edit, as with the job code above. SecondCodeEditHandler makes the fitting
// one current when the edit is shown. The row has to give a link count of 2, or the long setting
// would never be found.
const CtrlLink kBoxCodeLinks[] = {{FUNC_BOX_CODE, kBothPasses}, {FUNC_BOX_CODE_LONG, kBothPasses}};
// The twenty settings that edit 1632 shows as one list of numbers.
#define L(n) {n, kBothPasses}
// FuncIDs 1834 to 1853 in order, twenty in all. The count is written by hand as 20 in
// NUMBER_LIST_ROW, so both must change together.
const CtrlLink kNumberListLinks[] = {L(1834), L(1835), L(1836), L(1837), L(1838), L(1839), L(1840),
                                     L(1841), L(1842), L(1843), L(1844), L(1845), L(1846), L(1847),
                                     L(1848), L(1849), L(1850), L(1851), L(1852), L(1853)};
#undef L

// Rows hold a pointer to their flags, with null for none, so these values need an address and
// cannot be plain constexpr numbers in the row.
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;
const DWORD kTextFollows = CTRL_FLAG_TEXT_FOLLOWS_STATE;

constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kCheck = CTRL_KIND_CHECK;
constexpr SHORT kEdit = CTRL_KIND_EDIT;
constexpr SHORT kStatic = CTRL_KIND_STATIC;
constexpr SHORT kPicture = CTRL_KIND_BITMAP;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;

// One descriptor serves nearly all drop-down lists of this file, so a change here shows in several
// dialogs at once.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
// Equal to kOptionList today but a separate object, used by the three lists 1628, 1629 and 1630 of
// the level-two dialog. They can be changed without touching the others.
ListDesc kLevelTwoList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
StaticDesc kOptionNameText = {STATIC_OPTION_NAME, 0};
StaticDesc kNoteText = {STATIC_RESOURCE_TEXT, 0};
StaticDesc kStateText = {STATIC_STATE_ONLY, 0};
OptionNoteDesc kOwnNote = {kNoControl};
IconViewDesc kIconView = {0, 1, 0, 0, {0, 0, 0}};
// Shared by the picture rows of three dialogs: the paper options, the level-zero tray options and
// the paper type.
BitmapCtrlDesc kPrinterPicture = {nullptr, 5350, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};
// The count 3 in kHoles must equal the number of ids here. The three radio rows share this
// descriptor and the same link, so together they show one setting.
const int kHoleButtons[] = {1780, 1782, 1781};
RadioDesc kHoles = {3, kHoleButtons};

// The list of numbers of edit 1632: checked as a list, not as a single text.
EditDesc kNumberListEdit = {EDIT_TEXT, 99, nullptr, nullptr, 0x1C, nullptr};
// The edit handling expects a reference to the rule, not the rule itself; the job-mode handlers
// build the same wrapper at run time.
EditRef kNumberListRef = {&kNumberListEdit};
// The job-mode edits' table descriptors: each handler passes the one it chooses instead.
EditDesc kJobEditPlaceholder = {EDIT_TEXT, 24, nullptr, nullptr, 0x1C, nullptr};
EditRef kJobEditRef = {&kJobEditPlaceholder};
// The two-digit fields: whole numbers of two digits, stepped by their up-down controls.
NumberFormat kWholeNumber = {0, 0};
// Unlike the placeholder above, this rule is really used: TwoDigitEditHandler passes its table
// descriptor on unchanged.
EditDesc kTwoDigitEdit = {EDIT_NUMERIC, 2, nullptr, &kWholeNumber, 0x1C, nullptr};
EditRef kTwoDigitRef = {&kTwoDigitEdit};

// Takes the array by reference, so the count comes from the type at compile time and follows when
// a row is added. A plain pointer would not compile, which rules out a wrong count.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

// ---- Dialog 20: the paper options ---------------------------------------------------------------

const CtrlInfo kFinishingPaperCtrls[] = {
    {1531, 1, kFitLink, kCheck, nullptr, nullptr, 1531, 9075, nullptr},
    {1529, 1, kPaperLink, kList, AllowedPaperListHandler, &kOptionList, 1528, 9076, nullptr},
    {1007, 1, kOrientationLink, kList, nullptr, &kOptionList, 1175, 9077, nullptr},
    {1530, 1, kFinishingPaperLink, kStatic, nullptr, &kOptionNameText, 1176, kNoControl, nullptr},
    {1009, 1, kFinishingOrientationLink, kList, nullptr, &kOptionList, 1177, 9078, nullptr},
    {1524, 0, nullptr, kStatic, FeedNoteHandler, &kNoteText, kNoControl, kNoControl, nullptr},
    {kFramedPicture, 0, nullptr, kPicture, FramedPictureHandler, &kPrinterPicture, kNoControl, kNoControl, nullptr},
    {1779, 1, kRotationLink, kList, nullptr, &kOptionList, 1778, 9079, nullptr},
    {1532, 1, kWeightLink, kList, nullptr, &kOptionList, 1178, 9080, nullptr},
    {1780, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},
    {1782, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},
    {1781, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},
    {1533, 1, kEdgeToEdgeLink, kCheck, nullptr, nullptr, 1533, 9081, nullptr},
};
// Pairs of control id and help number, closed by two zeros. A label is listed with the number of
// its control: list 1529 and its label 1528 both have 1940. A new control therefore needs a pair
// for itself and one for its label.
const int kFinishingPaperHelp[] = {1531, 1915, 1529, 1940,  1007, 1950,  1530, 1970,  1009, 1980,  1524, 1920,
                                 1527, 1900, 1779, 19010, 1532, 1905,  1780, 19020, 1782, 19050, 1781, 19030,
                                 1533, 19040, 1526, 1920, 1525, 1920,  1522, 1930,  1528, 1940,  1175, 1950,
                                 1523, 1960, 1176, 1970,  1177, 1980,  1778, 19010, 1178, 1905,  1092, 1520,
                                 1091, 1530, 1090, 1540,  1341, 7777,  0,    0};
// Ends with kNoControl, not with 0 as the help lists do. Of the tables in this file only the paper
// options have such a list; the others pass null.
const int kFinishingPaperLocked[] = {1522, 1523, kNoControl};

// ---- Dialogs 21, 37 and 48: the tray options by model level -------------------------------------

const CtrlInfo kOptionLevelZeroCtrls[] = {
    {1558, 1, kTrayOptionLink, kList, nullptr, &kOptionList, 1557, 9006, nullptr},
    {1560, 1, kTrayFeedLink, kList, nullptr, &kOptionList, 1559, 9007, nullptr},
    {1562, 1, kMediaLink, kList, nullptr, &kOptionList, 1561, 9082, nullptr},
    {1556, 0, nullptr, kPicture, nullptr, &kPrinterPicture, kNoControl, kNoControl, nullptr},
    {kOptionNote, 1, kTrayOptionLink, CTRL_KIND_OPTION_NOTE, OptionNoteHandler, &kOwnNote, kNoControl, kNoControl,
     nullptr},
    {3838, 0, nullptr, kStatic, nullptr, &kStateText, kNoControl, kNoControl, &kTextFollows},
};
// Same form as the list above: 1558 and its label 1557 share 91000. The closing pair of zeros must
// stay last.
const int kOptionLevelZeroHelp[] = {1558, 91000, 1560, 91010, 1562, 91020, 1556, 1000,  3838, 10130, 1557, 91000,
                                    1559, 91010, 1561, 91020, 1571, 91040, 1092, 1520,  1091, 1530,  1090, 1540,
                                    1341, 7777,  0,    0};

// The three check boxes at the head of both the level-one and the level-two dialog. The macro has
// no comma at its end, so the place that uses it adds one.
#define LEVEL_SWITCH_ROWS                                                                          \
    {1620, 1, kFirstSwitchLink, kCheck, nullptr, nullptr, 1620, 9009, nullptr},                    \
    {1621, 1, kSecondSwitchLink, kCheck, nullptr, nullptr, 1621, 9011, nullptr},                   \
    {1622, 1, kThirdSwitchLink, kCheck, nullptr, nullptr, 1622, 9013, nullptr}
// The 20 is the length of kNumberListLinks. With a larger number the row would reach past the
// array, with a smaller one the last settings would be left out.
#define NUMBER_LIST_ROW                                                                            \
    {1632, 20, kNumberListLinks, kEdit, NumberListItemHandler, &kNumberListRef, 1631, 9015, nullptr}

// Several settings appear twice here: 412 as list 1638 and icon view 1569, 413 as list 1642 and
// icon view 1570, and 410 and 411 as a list and a state-only control. Changing the link in one row
// without its partner would make the two show different settings.
const CtrlInfo kOptionLevelOneCtrls[] = {
    LEVEL_SWITCH_ROWS,
    {1628, 1, kFirstListLink, kList, nullptr, &kOptionList, 1625, 9010, nullptr},
    {1629, 1, kSecondListLink, kList, nullptr, &kOptionList, 1626, 9012, nullptr},
    {1630, 1, kThirdListLink, kList, nullptr, &kOptionList, 1627, 9014, nullptr},
    NUMBER_LIST_ROW,
    {1623, 1, kLink410, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1624, 1, kLink411, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1634, 1, kLink410, kList, nullptr, &kOptionList, 1633, 9016, nullptr},
    {1636, 1, kLink414, kList, nullptr, &kOptionList, 1635, 9017, nullptr},
    {1638, 1, kLink412, kList, nullptr, &kOptionList, 1637, 9018, nullptr},
    {1640, 1, kLink411, kList, nullptr, &kOptionList, 1639, 9019, nullptr},
    {1646, 1, kLink447, kList, nullptr, &kOptionList, 1645, 9020, nullptr},
    {1642, 1, kLink413, kList, nullptr, &kOptionList, 1641, 9021, nullptr},
    {1569, 1, kLink412, CTRL_KIND_ICON_VIEW, nullptr, &kIconView, kNoControl, kNoControl, &kKeepEnabled},
    {1570, 1, kLink413, CTRL_KIND_ICON_VIEW, nullptr, &kIconView, kNoControl, kNoControl, &kKeepEnabled},
    {1643, 0, nullptr, kStatic, nullptr, &kStateText, kNoControl, kNoControl, nullptr},
};
// Help pairs common to levels one and two. There is no closing pair of zeros, so each list that
// uses the macro must add its own. Button 1090 is left out because its help number differs between
// the two levels.
#define LEVEL_HELP                                                                                            \
    1620, 1250, 1621, 1230, 1622, 1210, 1628, 1221, 1629, 1241, 1630, 1260, 1632, 1270, 1643, 1275, 1566, 1280, \
        1567, 1285, 1568, 1290, 1625, 1220, 1626, 1240, 1627, 1260, 1631, 1270, 1646, 12010, 1645, 12010,       \
        1092, 1520, 1091, 1530, 1341, 7777
// Adds the controls that only level one has, 1090 with 1540, and the closing zeros.
const int kOptionLevelOneHelp[] = {LEVEL_HELP, 1623, 1310, 1624, 1360, 1634, 1320, 1636, 1330, 1638, 1340,
                                   1640, 1370, 1642, 1380, 1569, 1350, 1570, 1390, 1633, 1320, 1635, 1330,
                                   1637, 1340, 1639, 1370, 1641, 1380, 1090, 1540, 0,    0};

// Not simply a shorter level one: control 1624 is linked to 447 here and to 411 there, and check
// box 3671 is added. The same control id thus stands for different settings in the two dialogs.
const CtrlInfo kOptionLevelTwoCtrls[] = {
    LEVEL_SWITCH_ROWS,
    {3671, 1, kLink1340, kCheck, nullptr, nullptr, 3671, 9259, nullptr},
    {1628, 1, kFirstListLink, kList, nullptr, &kLevelTwoList, 1625, 9010, nullptr},
    {1629, 1, kSecondListLink, kList, nullptr, &kLevelTwoList, 1626, 9012, nullptr},
    {1630, 1, kThirdListLink, kList, nullptr, &kLevelTwoList, 1627, 9014, nullptr},
    NUMBER_LIST_ROW,
    {1624, 1, kLink447, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1646, 1, kLink447, kList, nullptr, &kOptionList, 1645, 9020, nullptr},
    {1643, 0, nullptr, kStatic, nullptr, &kStateText, kNoControl, kNoControl, nullptr},
};
// Here 1090 has help number 1190, where level one has 1540.
const int kOptionLevelTwoHelp[] = {LEVEL_HELP, 3671, 12200, 1644, 1270, 1090, 1190, 0, 0};
#undef LEVEL_SWITCH_ROWS
#undef NUMBER_LIST_ROW
#undef LEVEL_HELP

// ---- Dialog 10: the paper type ---------------------------------------------------------------

const CtrlInfo kLayoutOptionsCtrls[] = {
    {1211, 1, kSlipSheetLink, kCheck, nullptr, nullptr, 1211, 9084, nullptr},
    {1213, 1, kSlipSourceLink, kList, nullptr, &kOptionList, 1214, 9085, nullptr},
    {1210, 1, kSlipTypeLink, kList, nullptr, &kOptionList, 1209, 9086, nullptr},
    {1212, 0, nullptr, kPicture, nullptr, &kPrinterPicture, kNoControl, kNoControl, nullptr},
    {2711, 1, kMediaLink, kList, nullptr, &kOptionList, 2710, 9087, nullptr},
    {1619, 1, kSlipSheetLink, CTRL_KIND_OPTION_NOTE, nullptr, &kOwnNote, kNoControl, kNoControl, &kKeepEnabled},
    {3838, 0, nullptr, kStatic, nullptr, &kStateText, kNoControl, kNoControl, &kTextFollows},
};
// List 1210 and its label 1209 share 1510, and 1213 and 1214 share 15010, in the same way as in
// the other help lists.
const int kLayoutOptionsHelp[] = {1211, 1500, 1213, 15010, 1210, 1510,  1212, 1560, 2711, 96010, 3838, 10130,
                                  1209, 1510, 1214, 15010, 2710, 96010, 1617, 15030, 1092, 1520, 1091, 1530,
                                  1090, 1540, 1341, 7777,  0,    0};

// ---- The job-mode dialogs 22, 42, 44 and 43 ------------------------------------------------------

const ButtonAction kRestoreDefaults = {BUTTON_DEFAULTS, nullptr};
// JobModeOkHandler passes this on to the default handling once its check is over, so an accepted
// OK is still carried out as BUTTON_OK.
const ButtonAction kCloseWithOk = {BUTTON_OK, nullptr};

// Used in the locked and the named dialog, the two whose job types need a user name. The
// descriptor is the placeholder, since RequiredTextEditHandler chooses the real rule.
#define USER_NAME_ROW                                                                                         \
    {kUserNameEdit, 1, kUserNameLink, kEdit, RequiredTextEditHandler, &kJobEditRef, 1545, 9209, &kTextFollows}
// This row and the job text row below stand in all four dialogs, so an edit to either changes all
// of them.
#define NOTICE_ROW {1553, 1, kNoticeLink, kList, nullptr, &kOptionList, 1547, 9210, nullptr}
#define JOB_TEXT_ROW {kJobTextEdit, 1, kJobTextLink, kEdit, JobTextEditHandler, &kJobEditRef, 1548, 9211, nullptr}
// Used in the same two dialogs for which JobModeDefaultsHandler has a list of settings. In another
// dialog it would fall back to the named dialog's list, which holds the user name only. The cast
// is there because the descriptor column takes a non-const pointer.
#define DEFAULTS_ROW                                                                                          \
    {1090, 0, nullptr, kButton, JobModeDefaultsHandler, const_cast<ButtonAction*>(&kRestoreDefaults), kNoControl, \
     kNoControl, &kKeepEnabled}

// The only one of the four with the job code edit. RequiredTextEditHandler looks for that control
// in the window, so the code is asked for here and not in the named dialog.
const CtrlInfo kLockedJobCtrls[] = {
    USER_NAME_ROW,
    {kJobCodeEdit, 2, kJobCodeLinks, kEdit, CodeEditHandler, &kJobEditRef, 1546, 9142, &kTextFollows},
    NOTICE_ROW,
    JOB_TEXT_ROW,
    DEFAULTS_ROW,
};
// The locked dialog without the code edit; the user name stays required through its handler.
const CtrlInfo kNamedJobCtrls[] = {USER_NAME_ROW, NOTICE_ROW, JOB_TEXT_ROW, DEFAULTS_ROW};
// Has no user name row, so the required check rests on the box number's handler. It is also the
// only one with its own row for OK: its job type is 3, the one for which JobModeOkHandler demands
// a job text.
const CtrlInfo kBoxJobCtrls[] = {
    {kBoxNumberEdit, 1, kBoxNumberLink, kEdit, NumberEditHandler, &kJobEditRef, 1551, 9070, nullptr},
    {kBoxCodeEdit, 2, kBoxCodeLinks, kEdit, SecondCodeEditHandler, &kJobEditRef, 1556, 9071, nullptr},
    NOTICE_ROW,
    JOB_TEXT_ROW,
    {1092, 0, nullptr, kButton, JobModeOkHandler, const_cast<ButtonAction*>(&kCloseWithOk), kNoControl, kNoControl,
     &kKeepEnabled},
};
// Each edit and its spin control have the same link, so they work on one setting. The spin handler
// reads the FuncID from the first link, which must therefore be present.
const CtrlInfo kTimedJobCtrls[] = {
    {kHourEdit, 1, kHourLink, kEdit, TwoDigitEditHandler, &kTwoDigitRef, 3370, 9022, nullptr},
    {kMinuteEdit, 1, kMinuteLink, kEdit, TwoDigitEditHandler, &kTwoDigitRef, 3373, 9023, nullptr},
    {kHourSpin, 1, kHourLink, CTRL_KIND_SPIN, TwoDigitSpinHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kMinuteSpin, 1, kMinuteLink, CTRL_KIND_SPIN, TwoDigitSpinHandler, nullptr, kNoControl, kNoControl, nullptr},
    NOTICE_ROW,
    JOB_TEXT_ROW,
};
#undef USER_NAME_ROW
#undef NOTICE_ROW
#undef JOB_TEXT_ROW
#undef DEFAULTS_ROW
// One list for all four dialogs, so it names controls that a given dialog does not have. The
// closing zeros are already part of the macro; pairs added behind them would come after the end
// mark.
#define JOB_HELP                                                                                                   \
    1545, 90010, 1549, 90010, 1546, 90020, 1550, 90020, 1547, 90030, 1553, 90030, 1548, 90060, 1552, 90060, 1554, \
        90070, 3370, 90130, 3371, 90130, 3372, 90130, 3373, 90140, 3374, 90140, 3375, 90140, 1551, 90120, 1557,    \
        90120, 1559, 90120, 1556, 90110, 1558, 90110, 1560, 90110, 1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, \
        0, 0
const int kJobHelp[] = {JOB_HELP};
#undef JOB_HELP

// ---- Button 3833 ------------------------------------------------------------------------------

const PageInfoHead kLockedJobPages[] = {
    {kLockedJobTemplate, JobModeDialogProc<kLockedJobDialog>, kLockedJobDialog, kNoControl, 0}};
// The dialog id stands twice, as template argument and as page id, and the two must agree: the
// procedure hands its own to the framework.
const PageInfoHead kNamedJobPages[] = {
    {kNamedJobTemplate, JobModeDialogProc<kNamedJobDialog>, kNamedJobDialog, kNoControl, 0}};
const PageInfoHead kBoxJobPages[] = {{kBoxJobTemplate, JobModeDialogProc<kBoxJobDialog>, kBoxJobDialog, kNoControl, 0}};
const PageInfoHead kTimedJobPages[] = {
    {kTimedJobTemplate, JobModeDialogProc<kTimedJobDialog>, kTimedJobDialog, kNoControl, 0}};
// The same number as the FuncID in kValueDialogLink, the button's own link.
constexpr LONG kValueDialogCheck = 0x9020;
// The 1 is the number of pages in the array before it; a second page would need it raised by hand.
const SubDialogSpec kLockedJobSpec = {kLockedJobPages, 1, kValueDialogCheck, kNoControl, 0};
const SubDialogSpec kNamedJobSpec = {kNamedJobPages, 1, kValueDialogCheck, kNoControl, 0};
const SubDialogSpec kBoxJobSpec = {kBoxJobPages, 1, kValueDialogCheck, kNoControl, 0};
const SubDialogSpec kTimedJobSpec = {kTimedJobPages, 1, kValueDialogCheck, kNoControl, 0};
// For job type 0, which has no details to ask for: the button row exists, but its action does
// nothing.
const ButtonAction kNoDialog = {BUTTON_NOTHING, nullptr};
// These actions go into kValueDialogRows in job type order: 1 locked, 2 named, 3 box, 4 timed. The
// button's handler uses the job type as index, so swapping two rows would open the wrong dialog.
const ButtonAction kOpenLockedJob = {BUTTON_SUB_DIALOG, &kLockedJobSpec};
const ButtonAction kOpenNamedJob = {BUTTON_SUB_DIALOG, &kNamedJobSpec};
const ButtonAction kOpenBoxJob = {BUTTON_SUB_DIALOG, &kBoxJobSpec};
const ButtonAction kOpenTimedJob = {BUTTON_SUB_DIALOG, &kTimedJobSpec};

}  // namespace

// The row count comes from rows_of, so rows can be added above without a change here.
const CtrlTable kFinishingPaperTable = {kFinishingPaperCtrls, rows_of(kFinishingPaperCtrls), 1990, kFinishingPaperHelp,
                                      kFinishingPaperLocked, 0};
const CtrlTable kOptionLevelZeroTable = {kOptionLevelZeroCtrls, rows_of(kOptionLevelZeroCtrls), 91030,
                                         kOptionLevelZeroHelp, nullptr, 0};
const CtrlTable kOptionLevelOneTable = {kOptionLevelOneCtrls, rows_of(kOptionLevelOneCtrls), 1295,
                                        kOptionLevelOneHelp, nullptr, 0};
const CtrlTable kOptionLevelTwoTable = {kOptionLevelTwoCtrls, rows_of(kOptionLevelTwoCtrls), 12100,
                                        kOptionLevelTwoHelp, nullptr, 0};
const CtrlTable kLayoutOptionsTable = {kLayoutOptionsCtrls, rows_of(kLayoutOptionsCtrls), 1550, kLayoutOptionsHelp,
                                       nullptr, 0};
// The four job-mode tables share one help list and differ in their rows and in the number behind
// the row count.
const CtrlTable kLockedJobTable = {kLockedJobCtrls, rows_of(kLockedJobCtrls), 90080, kJobHelp, nullptr, 0};
const CtrlTable kNamedJobTable = {kNamedJobCtrls, rows_of(kNamedJobCtrls), 90150, kJobHelp, nullptr, 0};
const CtrlTable kBoxJobTable = {kBoxJobCtrls, rows_of(kBoxJobCtrls), 90170, kJobHelp, nullptr, 0};
const CtrlTable kTimedJobTable = {kTimedJobCtrls, rows_of(kTimedJobCtrls), 90160, kJobHelp, nullptr, 0};

// control, links, kind, handler, descriptor, label, access key, flags: one row per job type.
const CtrlInfo kValueDialogRows[kValueDialogRowCount] = {
    {3833, 1, kValueDialogLink, kButton, nullptr, const_cast<ButtonAction*>(&kNoDialog), 3833, 9109, &kKeepEnabled},
    {3833, 1, kValueDialogLink, kButton, nullptr, const_cast<ButtonAction*>(&kOpenLockedJob), 3833, 9109,
     &kKeepEnabled},
    {3833, 1, kValueDialogLink, kButton, nullptr, const_cast<ButtonAction*>(&kOpenNamedJob), 3833, 9109,
     &kKeepEnabled},
    {3833, 1, kValueDialogLink, kButton, nullptr, const_cast<ButtonAction*>(&kOpenBoxJob), 3833, 9109, &kKeepEnabled},
    {3833, 1, kValueDialogLink, kButton, nullptr, const_cast<ButtonAction*>(&kOpenTimedJob), 3833, 9109,
     &kKeepEnabled},
};
