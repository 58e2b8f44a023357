// The control tables of the layout tab's three variants and of its paper and output dialogs.
#include <iterator>

#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/pages/favorites/favorites.h"
#include "driver_ui/pages/layout/layout_tab.h"
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "driver_ui/pages/paper_source/paper_source_handlers.h"
#include "driver_ui/pages/pictures/option_pictures.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/wizard/wizard_pages.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/framework_dialogs.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/previews/previews.h"

namespace {

// Builds the static data that drives the layout tab's three variants and its paper and output
// dialogs. A link ties a control to a setting, a descriptor says what a list, edit, radio group or
// picture works with, and a button action leads through a sub-dialog specification to a page's
// template and procedure. Row macros hold the rows that several variants use, and each variant's
// array joins them with rows of its own. The tables at the end pair a row array with its length
// and its help pairs. Many descriptors are shared between rows, so an edit to one can reach
// several controls.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// Makes an array of a single link that takes part in both the activate and the refresh pass. A row
// that names such an array must give 1 as its link count, since a larger count would read past its
// end.
#define LINK(name, func_id) const CtrlLink name[] = {{func_id, kBothPasses}};
LINK(kJobTypeLink, FUNC_JOB_TYPE)
LINK(kDuplexLink, FUNC_DM_DUPLEX)
LINK(kColourModeLink, FUNC_COLOR_MODE)
LINK(kCopiesLink, FUNC_DM_COPIES)
LINK(kCollateLink, FUNC_DM_COLLATE)
LINK(kStapleLink, FUNC_STAPLE)
LINK(kPunchLink, FUNC_PUNCH)
LINK(kHolesLink, FUNC_HOLE_COUNT)
LINK(kOutputBinLink, FUNC_OUTPUT_BIN)
LINK(kOffsetLink, FUNC_OFFSET_STACKING)
LINK(kPaperSizeLink, FUNC_DM_PAPER_SIZE)
LINK(kPaperSourceLink, FUNC_PAPER_SOURCE)
LINK(kMediaLink, FUNC_SOURCE_MEDIA_TYPE)
LINK(kFeedLink, FUNC_FEED_DIRECTION)
LINK(kAutoMediaLink, FUNC_AUTO_MEDIA_TYPE)
LINK(kReverseLink, 1349)
LINK(kFoldLink, FUNC_FOLD)
LINK(kFoldDirectionLink, FUNC_FOLD_DIRECTION)
LINK(kFoldSideLink, FUNC_FOLD_SIDE)
LINK(kFinishingDialogLink, FUNC_FINISHING_DIALOG)
LINK(kMonitorLink, FUNC_MONITOR_BUTTON)
LINK(kOptionDialogLink, FUNC_OPTION_DIALOG)
LINK(kSlipSheetDialogLink, FUNC_SLIP_SHEET_DIALOG)
LINK(kWizardLink, FUNC_WIZARD_BUTTON)
LINK(kUserSizeLink, FUNC_USER_SIZE_DIALOG)
LINK(kFeedDialogLink, FUNC_FEED_DIALOG)
LINK(kMediaDialogLink, FUNC_MEDIA_DIALOG)
LINK(kValueDialogLink, 0x9020)
#undef LINK

// Favourites: the settings whose states show or hide the favourites combo (its second row).
const CtrlLink kFavoriteLinks[] = {{1326, kBothPasses}, {1327, kBothPasses}};
// The third variant's combo follows one setting more, 266. FAVORITE_STATE_ROW takes the count from
// the array itself, giving 3 here and 2 for the other variants, so a link added here needs no edit
// in the row.
const CtrlLink kFavoriteLinksVariant3[] = {{266, kBothPasses}, {1326, kBothPasses}, {1327, kBothPasses}};

// Read-only flags: enabled on a read-only sheet, or keeping its handler's state with its text.
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;
// Rows store the address of one of these two words and not its value, with nullptr where neither
// applies, so both must be objects with static storage.
const DWORD kTextFollows = CTRL_FLAG_TEXT_FOLLOWS_STATE;

constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;
constexpr SHORT kPicture = CTRL_KIND_BITMAP;
// One descriptor serves every option list in this file; what tells the lists apart is the link in
// their rows. Changing a field here changes all of those lists together.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};

// Whole numbers checked strictly when the edit loses the focus, the page is left or the sheet
// validates; the copies edit's length follows its range at each activation.
NumberFormat kWholeNumber = {0, 0};
constexpr BYTE kStrictChecks = 0x1C;
// The 3 fits a maximum of 999 copies, which has three digits. It is a starting value: the tab's
// tests expect a limit of 1 character for a maximum of 9 and of 4 for 9999 after the next
// activation.
EditDesc kCopiesEdit = {EDIT_NUMERIC, 3, nullptr, &kWholeNumber, kStrictChecks, nullptr};
// The copies row is given this reference, not the edit descriptor itself, as what its handler
// receives.
EditRef kCopiesEditRef = {&kCopiesEdit};

// The ids have a gap between 1764 and 1769, so the group is listed one by one and cannot be
// described as a first and a last id.
const int kHoleButtons[] = {1763, 1764, 1769};
// The count must match the array, because the pointer beside it carries no length. All three hole
// buttons name this same descriptor in their rows, which makes them one group on one setting.
RadioDesc kHoles = {3, kHoleButtons};
const int kFoldDirectionButtons[] = {1765, 1766};
// Buttons 1765 and 1766 form one group and 1767 and 1768 another, each with its own setting, so a
// choice of direction leaves the choice of side alone.
RadioDesc kFoldDirections = {2, kFoldDirectionButtons};
const int kFoldSideButtons[] = {1767, 1768};
RadioDesc kFoldSides = {2, kFoldSideButtons};

// The pictures: loader, bitmap, procedure, click value, composed, background, recapture.
BitmapCtrlDesc kOptionPicture = {LoadOptionPicture, 0, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};
// A picture with a procedure has the click value 1 here, and one without has 0. Each descriptor
// names either a loader or a fixed bitmap number: where the loader is given the number is 0, and
// where the loader is null the number is set.
BitmapCtrlDesc kModelPicture = {LoadModelPicture, 0, InfoPictureClick, 1, 0, BITMAP_BACKGROUND_NONE, 0};
// The printer with its options as the model data draws it for the current settings.
BitmapCtrlDesc kSettingsPictureDesc = {BuildModelPreviewLayers, 0, SettingsPictureClick, 1, TRUE,
                                       BITMAP_BACKGROUND_CAPTURED, 1};
// No loader, so the picture is bitmap 5651, with a procedure of its own to take the clicks.
BitmapCtrlDesc kStatusLinkDesc = {nullptr, 5651, StatusLinkPictureProc, 1, 0, BITMAP_BACKGROUND_NONE, 0};
// Our printer as the tab shows it under the favourites, drawn from the resource module's picture.
BitmapCtrlDesc kPrinterPicture = {nullptr, 5350, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};

// The sub-dialogs the buttons open: template, procedure, tab id, title, title setting.
const PageInfoHead kFinishingPages[] = {{532, FrameworkDialogProc<20, WINDOW_SUB_DIALOG>, 20, kNoControl, 0}};
// The three option pages differ in template and tab id. In every FrameworkDialogProc entry the
// template argument repeats the tab id that follows it (21 and 21 here), and the two must be
// changed together.
const PageInfoHead kOptionsLevel0Pages[] = {{534, FrameworkDialogProc<21, WINDOW_SUB_DIALOG>, 21, kNoControl, 0}};
const PageInfoHead kOptionsLevel1Pages[] = {{867, FrameworkDialogProc<37, WINDOW_SUB_DIALOG>, 37, kNoControl, 0}};
const PageInfoHead kOptionsLevel2Pages[] = {{3670, FrameworkDialogProc<48, WINDOW_SUB_DIALOG>, 48, kNoControl, 0}};
const PageInfoHead kMediaPages[] = {{509, FrameworkDialogProc<10, WINDOW_SUB_DIALOG>, 10, kNoControl, 0}};
// The paper and output dialogs have procedures of their own instead of the framework's. This page
// also names the paper size as its title setting, where the other pages in this group give 0.
const PageInfoHead kPaperPages[] = {{3731, PaperDialogProc, 53, kNoControl, FUNC_DM_PAPER_SIZE}};
const PageInfoHead kOutputPages[] = {{3771, OutputDialogProc, 54, kNoControl, 0}};
const PageInfoHead kUserSizePages[] = {{3790, FrameworkDialogProc<55, WINDOW_SUB_DIALOG>, 55, kNoControl, 0}};

// pages, count, the setting the rules must accept first (-3: none), title, title setting
const SubDialogSpec kFinishingSpec = {kFinishingPages, 1, FUNC_FINISHING_DIALOG, kNoControl, 0};
// Level 0 has no setting for the rules to accept, so its dialog opens without that question, while
// levels 1 and 2 first need FUNC_OPTION_DIALOG to be accepted.
const SubDialogSpec kOptionsLevel0Spec = {kOptionsLevel0Pages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kOptionsLevel1Spec = {kOptionsLevel1Pages, 1, FUNC_OPTION_DIALOG, kNoControl, 0};
const SubDialogSpec kOptionsLevel2Spec = {kOptionsLevel2Pages, 1, FUNC_OPTION_DIALOG, kNoControl, 0};
// The setting asked for here is the one that button 1001 is linked to through
// kSlipSheetDialogLink, so the button's link and the check before opening look at the same
// setting.
const SubDialogSpec kMediaSpec = {kMediaPages, 1, FUNC_SLIP_SHEET_DIALOG, kNoControl, 0};
// This page is a single object defined elsewhere, so its address stands for an array of one and
// the count has to stay 1.
const SubDialogSpec kFeedSpec = {&kSubDialog40, 1, FUNC_FEED_DIALOG, kNoControl, 0};
const SubDialogSpec kMediaChoiceSpec = {&kSubDialog41, 1, FUNC_MEDIA_DIALOG, kNoControl, 0};

// Only the address of the specification is taken, so it can be defined further down, after the
// anonymous namespace. The actions are not const because the rows' descriptor column takes a plain
// pointer; the const tables put in that column need a const_cast.
ButtonAction kOpenPaper = {BUTTON_SUB_DIALOG, &kPaperDialogSpec};
ButtonAction kOpenOutput = {BUTTON_SUB_DIALOG, &kOutputDialogSpec};
ButtonAction kOpenUserSize = {BUTTON_SUB_DIALOG, &kUserSizeDialogSpec};
ButtonAction kOpenFinishing = {BUTTON_SUB_DIALOG, &kFinishingSpec};
ButtonAction kOpenMedia = {BUTTON_SUB_DIALOG, &kMediaSpec};
ButtonAction kOpenFeed = {BUTTON_SUB_DIALOG, &kFeedSpec};
ButtonAction kOpenMediaChoice = {BUTTON_SUB_DIALOG, &kMediaChoiceSpec};
ButtonAction kOpenOptionsLevel0 = {BUTTON_SUB_DIALOG, &kOptionsLevel0Spec};
ButtonAction kOpenOptionsLevel1 = {BUTTON_SUB_DIALOG, &kOptionsLevel1Spec};
ButtonAction kOpenOptionsLevel2 = {BUTTON_SUB_DIALOG, &kOptionsLevel2Spec};
// The setup wizard: a nested sheet of three pages, named by the step setting.
const SubDialogSpec kWizardSpec = {kWizardPages, kWizardPageCount, kNoControl, kNoControl, FUNC_WIZARD_STEP};
// The one action here of the sub-sheet kind: it opens several pages as a nested sheet, where the
// others open a single dialog.
ButtonAction kOpenWizard = {BUTTON_SUB_SHEET, &kWizardSpec};
BitmapCtrlDesc kWizardButtonPictureDesc = {nullptr, kWizardButtonPicture, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};

// The rows every variant shares, in the tables' order.
// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
#define PAGE_ROW {kNoControl, 0, nullptr, CTRL_KIND_NONE, StubReturnZero, nullptr, kNoControl, kNoControl, nullptr}
// The job type's list and picture share one link, so both follow the same setting. The button's
// descriptor is a table of rows instead of a ButtonAction, so the row depends on
// ValueDialogButtonHandler, which is written for it; leaving the handler null would hand the table
// to the push button's own handler.
#define JOB_TYPE_ROWS                                                                                       \
    {1699, 1, kJobTypeLink, kList, nullptr, &kOptionList, 1698, 9123, nullptr},                              \
    {3836, 1, kJobTypeLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},            \
    {kValueDialogButton, 1, kValueDialogLink, kButton, ValueDialogButtonHandler,                            \
     const_cast<CtrlInfo*>(kValueDialogRows), kValueDialogButton, 9109, &kTextFollows}
// The button has no link, so no setting of its own decides its state, and the flag leaves it
// usable on a read-only sheet, where the paper can still be looked at.
#define PAPER_BUTTON_ROW                                                                                    \
    {3855, 0, nullptr, kButton, SkipValidationButtonHandler, &kOpenPaper, kNoControl, kNoControl, &kKeepEnabled}
#define SUMMARY_ROW                                                                                         \
    {kSummaryText, 0, nullptr, CTRL_KIND_NONE, SummaryTextHandler, nullptr, kNoControl, kNoControl, &kKeepEnabled}
// The copies edit and spin control 1029 share kCopiesLink, so they work on one number. Like the
// other row macros this one ends without a comma, which the array that uses it supplies.
#define PRINT_ROWS                                                                                          \
    {1012, 1, kDuplexLink, kList, nullptr, &kOptionList, 1179, 9118, nullptr},                               \
    {3838, 1, kDuplexLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},             \
    {1615, 1, kColourModeLink, kList, nullptr, &kOptionList, 1616, 9121, nullptr},                           \
    {3849, 1, kColourModeLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},         \
    {kCopiesEditId, 1, kCopiesLink, CTRL_KIND_EDIT, CopiesEditHandler, &kCopiesEditRef, 1327, kNoControl, nullptr}, \
    {1029, 1, kCopiesLink, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr}
// The output dialog has its own copy of these rows because its staple list takes access key 9104
// where the tab takes 9204. A change to the staple rows usually has to be made in both places.
#define STAPLE_ROWS                                                                                         \
    {1018, 1, kStapleLink, kList, nullptr, &kOptionList, 2830, 9204, nullptr},                               \
    {3850, 1, kStapleLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr}
// A check box carries its own text, so the label column names the control itself, 1031. The
// buttons with a text of their own, such as 1003, do the same.
#define COLLATE_ROW {1031, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, 1031, 9103, nullptr}
// The punch list and the hole buttons follow different settings, kPunchLink and kHolesLink. The
// three radio rows are alike but for their ids, and each id must also be in kHoleButtons.
#define PUNCH_ROWS                                                                                          \
    {1019, 1, kPunchLink, kList, nullptr, &kOptionList, 2831, 9105, nullptr},                                \
    {3851, 1, kPunchLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},              \
    {1763, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},               \
    {1764, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},               \
    {1769, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr}
// The handler can open the finishing dialog without a click: the tests expect template 532 to
// appear after staple value 9 or 10 or punch value 5 is chosen.
#define FINISHING_BUTTON_ROW                                                                                \
    {1003, 1, kFinishingDialogLink, kButton, LayoutDialogAutoOpenHandler, &kOpenFinishing, 1003, 9106, &kTextFollows}
#define OUTPUT_ROWS                                                                                         \
    {1214, 1, kOutputBinLink, kList, nullptr, &kOptionList, 1191, 9101, nullptr},                            \
    {1015, 1, kOffsetLink, kList, nullptr, &kOptionList, 1181, 9102, nullptr}
// Favourites: the combo and the buttons of its add and management dialogs, and the combo's row
// that follows the states of its settings.
#define FAVORITE_ROWS                                                                                       \
    {kFavoriteCombo, 0, nullptr, kList, FavoriteComboHandler, &kFavoriteComboDesc, kNoControl, kNoControl, nullptr}, \
    {kAddFavoriteButton, 0, nullptr, kButton, AddFavoriteButtonHandler, &kOpenAddFavorite, kNoControl, kNoControl, \
     nullptr},                                                                                              \
    {kManageFavoritesButton, 0, nullptr, kButton, ManageFavoritesButtonHandler, &kOpenManageFavorites, kNoControl, \
     kNoControl, &kKeepEnabled}
// Gives the combo a second row that has links but no kind, handler or descriptor. The working row
// in FAVORITE_ROWS has no links, so the states come from here and the contents from there.
#define FAVORITE_STATE_ROW(links) \
    {kFavoriteCombo, static_cast<int>(std::size(links)), links, CTRL_KIND_NONE, nullptr, nullptr, kNoControl, kNoControl, nullptr}
// Of these five rows only the monitor button has a link. The pictures have none, so whether they
// show is up to their handlers and descriptors.
#define PRINTER_ROWS                                                                                        \
    {kMonitorButton, 1, kMonitorLink, kButton, MonitorButtonHandler, nullptr, kNoControl, kNoControl, &kKeepEnabled}, \
    {kInfoPicture, 0, nullptr, kPicture, InfoPictureHandler, &kModelPicture, kNoControl, kNoControl, nullptr},        \
    {kSettingsPicture, 0, nullptr, kPicture, nullptr, &kSettingsPictureDesc, kNoControl, kNoControl, nullptr},        \
    {kStatusLinkPicture, 0, nullptr, kPicture, StatusLinkPictureHandler, &kStatusLinkDesc, kNoControl, kNoControl, nullptr}, \
    {3837, 0, nullptr, kPicture, nullptr, &kPrinterPicture, kNoControl, kNoControl, nullptr}

// The variant with all the finishing settings on the tab itself; paper is left to the button that
// opens dialog 53. The page's own row, which names no control, comes first in each variant.
const CtrlInfo kVariant1Ctrls[] = {
    PAGE_ROW, JOB_TYPE_ROWS, PAPER_BUTTON_ROW, SUMMARY_ROW, FAVORITE_ROWS, PRINT_ROWS, STAPLE_ROWS, COLLATE_ROW,
    PUNCH_ROWS, FINISHING_BUTTON_ROW, OUTPUT_ROWS, PRINTER_ROWS, FAVORITE_STATE_ROW(kFavoriteLinks),
};
// Staple, collate, punch and the finishing button are left out here. A summary text stands in for
// them, and its button opens dialog 54, whose table holds those rows.
const CtrlInfo kVariant2Ctrls[] = {
    PAGE_ROW, JOB_TYPE_ROWS, PAPER_BUTTON_ROW, SUMMARY_ROW, FAVORITE_ROWS, PRINT_ROWS, OUTPUT_ROWS, PRINTER_ROWS,
    FAVORITE_STATE_ROW(kFavoriteLinks),
    {kOutputSummaryText, 0, nullptr, CTRL_KIND_NONE, OutputSummaryHandler, nullptr, kNoControl, kNoControl,
     &kTextFollows},
    {kOutputButton, 0, nullptr, kButton, OutputButtonHandler, &kOpenOutput, kNoControl, kNoControl, &kTextFollows},
};
// Paper size, source, media and feed are on the tab itself, so the paper button is left out, and
// there are no staple, punch or output tray rows. The user size, option and slip sheet buttons
// carry kKeepEnabled here but not in the paper dialog.
const CtrlInfo kVariant3Ctrls[] = {
    PAGE_ROW, JOB_TYPE_ROWS, SUMMARY_ROW, FAVORITE_ROWS, PRINT_ROWS, COLLATE_ROW, PRINTER_ROWS,
    FAVORITE_STATE_ROW(kFavoriteLinksVariant3),
    {1032, 1, kReverseLink, CTRL_KIND_CHECK, nullptr, nullptr, 1032, 9212, nullptr},
    {kPaperSizeList, 1, kPaperSizeLink, kList, PaperListHandler, &kOptionList, 1174, 9113, nullptr},
    {kUserSizeButton, 1, kUserSizeLink, kButton, nullptr, &kOpenUserSize, kNoControl, kNoControl, &kKeepEnabled},
    {kPaperSourceList, 1, kPaperSourceLink, kList, PaperSourceListHandler, &kOptionList, 1182, 9096, nullptr},
    {3464, 1, kMediaLink, kList, nullptr, &kOptionList, 3463, 9008, nullptr},
    {3462, 1, kFeedLink, kList, nullptr, &kOptionList, 3461, 9083, nullptr},
    {3465, 1, kFeedLink, kPicture, BypassNotePictureHandler, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {1004, 1, kOptionDialogLink, kButton, OptionLevelButtonHandler, const_cast<CtrlInfo*>(kOptionLevelRows), 1004,
     9099, &kKeepEnabled},
    {1001, 1, kSlipSheetDialogLink, kButton, SkipValidationButtonHandler, &kOpenMedia, 1001, 9100, &kKeepEnabled},
    {3492, 1, kAutoMediaLink, kList, nullptr, &kOptionList, 3491, 9141, nullptr},
    {kWizardButton, 1, kWizardLink, kButton, nullptr, &kOpenWizard, kWizardPicture, kNoControl, &kKeepEnabled},
    {kWizardPicture, 0, nullptr, kPicture, nullptr, &kWizardButtonPictureDesc, kNoControl, kNoControl, nullptr},
};
#undef PAGE_ROW
#undef JOB_TYPE_ROWS
#undef PAPER_BUTTON_ROW
#undef SUMMARY_ROW
#undef PRINT_ROWS
#undef STAPLE_ROWS
#undef COLLATE_ROW
#undef PUNCH_ROWS
#undef FINISHING_BUTTON_ROW
#undef OUTPUT_ROWS
#undef PRINTER_ROWS
#undef FAVORITE_ROWS
#undef FAVORITE_STATE_ROW

// The help ids of the controls and their labels, pairs ended by 0.
#define SHARED_HELP                                                                                  \
    1699, 10090, 1698, 10090, 3836, 10090, 3854, 43310, 3853, 43310, 1012, 1100, 1179, 1100, 3838, 1100, \
        1615, 10020, 1616, 10020, 3849, 10020, 1011, 1020, 1029, 1020, 1327, 1020, 3831, 10110, 3852, 43330, \
        1187, 1010, 3856, 10170, 1013, 10050, 1716, 10050, 3837, 10050, 1090, 1190, 3833, 10100
// Favourites: the help of the add and management buttons.
#define FAVORITE_HELP 1355, 10060, 1356, 10070
// A label has the same topic as its control, as 1018 and 2830 both give 1185, so help works on
// either. The hole buttons each have their own: 1763 gives 11030, 1764 gives 11040 and 1769 gives
// 11140.
const int kVariant1Help[] = {SHARED_HELP, FAVORITE_HELP, 3855, 43320, 1018, 1185, 2830, 1185, 3850, 1185, 1031, 1130, 1019, 1197,
                             2831, 1197, 3851, 1197, 1763, 11030, 1764, 11040, 1769, 11140, 1003, 1175, 1214,
                             11020, 1191, 11020, 1015, 1120, 1181, 1120, 0, 0};
// Has to follow the rows of its variant: the staple and punch pairs are absent, and 3858 and 3859
// are added.
const int kVariant2Help[] = {SHARED_HELP, FAVORITE_HELP, 3855, 43320, 1214, 11020, 1191, 11020, 1015, 1120, 1181, 1120,
                             3858, 43350, 3859, 43360, 0, 0};
// An entry is a control and then a topic, so a number left out would shift all pairs after it.
// Button 6021 and picture 6022 both give 10190, which the F1 test checks.
const int kVariant3Help[] = {SHARED_HELP, FAVORITE_HELP, 1031, 1130, 1032, 43340, 1006, 1030, 1174, 1030, 1816, 10180,
                             1016, 1140, 1182, 1140, 3464, 96010, 3463, 96010, 3462, 96020, 3461, 96020,
                             3465, 96020, 1004, 11000, 1001, 1160, 3492, 97010, 3491, 97010, 6021, 10190, 6022, 10190,
                             0, 0};
#undef SHARED_HELP
#undef FAVORITE_HELP

// The paper dialog (53) and the output dialog (54).
const CtrlInfo kPaperDialogCtrls[] = {
    {kPaperSizeList, 1, kPaperSizeLink, kList, PaperListHandler, &kOptionList, 1174, 9113, nullptr},
    {kPaperSourceList, 1, kPaperSourceLink, kList, PaperSourceListHandler, &kOptionList, 1182, 9096, nullptr},
    {kBypassPaperButton, 1, kFeedDialogLink, kButton, SourceSwitchButtonHandler, &kOpenFeed, 2832, 9097, nullptr},
    {kAutoSourceButton, 1, kMediaDialogLink, kButton, SourceSwitchButtonHandler, &kOpenMediaChoice, 1008, 9098,
     nullptr},
    {1004, 1, kOptionDialogLink, kButton, OptionLevelButtonHandler, const_cast<CtrlInfo*>(kOptionLevelRows), 1004,
     9099, nullptr},
    {1001, 1, kSlipSheetDialogLink, kButton, nullptr, &kOpenMedia, 1001, 9100, nullptr},
    {kUserSizeButton, 1, kUserSizeLink, kButton, nullptr, &kOpenUserSize, kNoControl, kNoControl, nullptr},
};
// Several of the topics repeat those of the third variant, such as 1030 for 1174 and 1006, because
// the same lists appear in both places.
const int kPaperDialogHelp[] = {1174, 1030, 1006, 1030, 1182, 1140, 1016,  1140, 2832, 11060, 1004, 11000, 1008, 11070,
                                1001, 1160, 1816, 10180, 1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777,  0,    0};

// The links are those of the first variant's rows, so a choice made here changes the same
// settings. The fold list, its picture and its two radio groups exist in this dialog alone.
const CtrlInfo kOutputDialogCtrls[] = {
    {1018, 1, kStapleLink, kList, nullptr, &kOptionList, 2830, 9104, nullptr},
    {3850, 1, kStapleLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {1031, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, 1031, 9103, nullptr},
    {1019, 1, kPunchLink, kList, nullptr, &kOptionList, 2831, 9105, nullptr},
    {3851, 1, kPunchLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {1763, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},
    {1764, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},
    {1769, 1, kHolesLink, CTRL_KIND_RADIO, nullptr, &kHoles, kNoControl, kNoControl, nullptr},
    {1003, 1, kFinishingDialogLink, kButton, LayoutDialogAutoOpenHandler, &kOpenFinishing, 1003, 9106, nullptr},
    {1020, 1, kFoldLink, kList, nullptr, &kOptionList, 1189, 9045, nullptr},
    {3772, 1, kFoldLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {1765, 1, kFoldDirectionLink, CTRL_KIND_RADIO, nullptr, &kFoldDirections, kNoControl, kNoControl, nullptr},
    {1766, 1, kFoldDirectionLink, CTRL_KIND_RADIO, nullptr, &kFoldDirections, kNoControl, kNoControl, nullptr},
    {1767, 1, kFoldSideLink, CTRL_KIND_RADIO, nullptr, &kFoldSides, kNoControl, kNoControl, nullptr},
    {1768, 1, kFoldSideLink, CTRL_KIND_RADIO, nullptr, &kFoldSides, kNoControl, kNoControl, nullptr},
};
// The order of the pairs differs from that of the rows above, so look a control up by its id and
// not by its position.
const int kOutputDialogHelp[] = {3850, 1185, 2830, 1185, 1018, 1185,  1031, 1130,  3851, 1197,  2831, 1197,
                                 1019, 1197, 1763, 11030, 1769, 11140, 1764, 11040, 1003, 1175,  3772, 11090,
                                 1189, 11090, 1020, 11090, 1765, 11100, 1766, 11110, 1767, 11120, 1768, 11130,
                                 1092, 1520, 1091, 1530,  1090, 1540,  1341, 7777,  0,    0};

// Takes the array by reference so that the compiler works out its length; a pointer would not
// compile. The first variant gives 32 once its macros are expanded, and the paper dialog gives 7,
// so rows can be added without a count to maintain.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

}  // namespace

// These specifications are used by address further up, so a declaration of them must come before
// that point. They sit outside the anonymous namespace because they are not private to this file.
// Neither names a setting to be accepted first.
const SubDialogSpec kPaperDialogSpec = {kPaperPages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kOutputDialogSpec = {kOutputPages, 1, kNoControl, kNoControl, 0};
// The user-defined size opens its dialog without asking the rules.
const SubDialogSpec kUserSizeDialogSpec = {kUserSizePages, 1, kNoControl, kNoControl, 0};

// control, links, kind, handler, descriptor, label, access key, flags: one row per option level.
const CtrlInfo kOptionLevelRows[kOptionLevelCount] = {
    {1004, 1, kOptionDialogLink, kButton, nullptr, &kOpenOptionsLevel0, 1004, 9099, &kKeepEnabled},
    {1004, 1, kOptionDialogLink, kButton, nullptr, &kOpenOptionsLevel1, 1004, 9099, &kKeepEnabled},
    {1004, 1, kOptionDialogLink, kButton, nullptr, &kOpenOptionsLevel2, 1004, 9099, &kKeepEnabled},
};

// Rows, their count and the help pairs must come from the same variant. Mixing them would compile,
// since the arrays have the same types.
const CtrlTable kLayoutTable = {kVariant1Ctrls, rows_of(kVariant1Ctrls), kTabHelpId, kVariant1Help, nullptr, 0};
const CtrlTable kLayoutTableVariant2 = {kVariant2Ctrls, rows_of(kVariant2Ctrls), kTabHelpId, kVariant2Help, nullptr,
                                       0};
const CtrlTable kLayoutTableVariant3 = {kVariant3Ctrls, rows_of(kVariant3Ctrls), kTabHelpId, kVariant3Help, nullptr,
                                       0};
// The dialogs have the same kind of table as the tab, and the same help id, so one engine can run
// them all.
const CtrlTable kPaperDialogTable = {kPaperDialogCtrls, rows_of(kPaperDialogCtrls), kTabHelpId, kPaperDialogHelp,
                                     nullptr, 0};
const CtrlTable kOutputDialogTable = {kOutputDialogCtrls, rows_of(kOutputDialogCtrls), kTabHelpId,
                                      kOutputDialogHelp, nullptr, 0};
