// The control tables of the paper tab, of its nested sheet's pages and of its layout-options
// dialog.
#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/pages/paper/margin_editor.h"
#include "driver_ui/pages/paper/paper_tab.h"
#include "driver_ui/pages/paper_source/paper_source_handlers.h"
#include "driver_ui/pages/user_size/unit_labels.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/previews/previews.h"

namespace {

// Describes, as data, the controls of the paper tab, of three pages of its nested sheet and of its
// layout-options dialog. A row ties a control id to its setting links, its kind, an optional
// handler and a descriptor, which is passed by address and may lead on to further records. The
// links take part in both activation and refresh. Many descriptors are writable and some are
// shared between rows, so a record that changes for one control needs a copy of its own. At the
// end the rows, help pairs and locked lists are gathered into one CtrlTable for each page, which
// is what the rest of the driver refers to.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// Makes an array of one link, so a row can give the plain name with a count of 1, in the same form
// as the rows with several links.
#define LINK(name, func_id) const CtrlLink name[] = {{func_id, kBothPasses}};
// The tab.
LINK(kOrientationLink, FUNC_DM_ORIENTATION)
LINK(kPagesPerSheetLink, 295)
LINK(kPageOrderLink, 264)
LINK(kBordersLink, 1337)
LINK(kPaperOptionsLink, FUNC_PAPER_OPTIONS_DIALOG)
LINK(kOutputPaperLink, 262)
LINK(kManualZoomLink, 1281)
LINK(kZoomLink, 263)
LINK(kPositionSheetLink, FUNC_POSITION_SHEET)
// The position page.
LINK(kLayoutLink, 267)
LINK(kImageShiftLink, 1283)
LINK(kShiftAcrossLink, 268)
LINK(kShiftDownLink, 269)
LINK(kUnitChoiceLink, FUNC_UNIT_CHOICE)
// The length page.
LINK(kCorrectionLink, 382)
LINK(kAmountLink, 459)
LINK(kLeadingLink, 460)
LINK(kTrailingLink, 461)
// The margin editor.
LINK(kCustomMarginsLink, FUNC_CUSTOM_MARGINS)
LINK(kMarginPaperLink, 1824)
LINK(kLeftLink, 1825)
LINK(kRightLink, 1826)
LINK(kTopLink, 1827)
LINK(kBottomLink, 1828)
// The layout-options dialog.
LINK(kPaperLayoutLink, 321)
LINK(kBindingEdgeLink, 437)
LINK(kMirrorLink, 294)
LINK(kSortLink, 1330)
LINK(kPosterSizeLink, 296)
LINK(kPosterOverlapLink, 1285)
LINK(kBookletTypeLink, 322)
LINK(kPageRangeLink, 446)
LINK(kOpeningLink, 323)
LINK(kBookletCoverLink, 1291)
LINK(kSplitLink, 1292)
LINK(kGutterLink, 324)
#undef LINK
// The printer's memory for booklets, by model flag 45.
const CtrlLink kMemoryLinks[] = {{1328, kBothPasses}, {465, kBothPasses}};

// The settings the position page reads and evaluates at each activation for its pictures.
const CtrlLink kOffsetPageLinks[] = {
    {8, kBothPasses},    {262, kBothPasses},  {294, kBothPasses},  {7, kBothPasses},    {18, kBothPasses},
    {16, kBothPasses},   {270, kBothPasses},  {1313, kBothPasses}, {295, kBothPasses},  {264, kBothPasses},
    {321, kBothPasses},  {296, kBothPasses},  {1285, kBothPasses}, {297, kBothPasses},  {322, kBothPasses},
    {446, kBothPasses},  {320, kBothPasses},  {341, kBothPasses},  {342, kBothPasses},  {343, kBothPasses},
    {327, kBothPasses},  {328, kBothPasses},  {437, kBothPasses},  {441, kBothPasses},  {4363, kBothPasses},
    {445, kBothPasses},  {1328, kBothPasses}, {332, kBothPasses},  {458, kBothPasses},  {339, kBothPasses},
    {1330, kBothPasses}, {448, kBothPasses},  {449, kBothPasses},  {450, kBothPasses},  {404, kBothPasses},
    {1340, kBothPasses}, {405, kBothPasses},  {406, kBothPasses},  {1296, kBothPasses}, {1297, kBothPasses},
    {1298, kBothPasses}, {1299, kBothPasses}, {1300, kBothPasses}, {1301, kBothPasses},
};
// Counted from the array, because the page's row passes the links as a bare pointer and needs
// their number beside it.
constexpr int kOffsetPageLinkCount = sizeof kOffsetPageLinks / sizeof kOffsetPageLinks[0];
// Stops the build when an entry is added or lost by accident: eight lines of five and one of four
// make 44. A deliberate change must alter this number too.
static_assert(kOffsetPageLinkCount == 44);

// An object rather than a bare value because the rows pass its address; a row without flags passes
// null.
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;

// Short names that keep a table row readable. kNone marks rows whose work, if any, is done by
// their handler or by their links alone.
constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;
constexpr SHORT kCheck = CTRL_KIND_CHECK;
constexpr SHORT kEdit = CTRL_KIND_EDIT;
constexpr SHORT kSpin = CTRL_KIND_SPIN;
constexpr SHORT kStatic = CTRL_KIND_STATIC;
constexpr SHORT kState = CTRL_KIND_STATE_ONLY;
constexpr SHORT kRadio = CTRL_KIND_RADIO;
constexpr SHORT kNone = CTRL_KIND_NONE;
// One record serves every option list in all five tables, so it may hold nothing that belongs to a
// single list.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
StaticDesc kOptionNameStatic = {STATIC_OPTION_NAME, 0};
// Shared by the range and unit labels, whose text comes from their handlers, and by static
// controls that need nothing but their state.
StaticDesc kStateStatic = {STATIC_STATE_ONLY, 0};

// The zoom: a whole number of at most three digits, checked strictly when the edit loses the
// focus, the page is left or the sheet validates.
constexpr BYTE kStrictChecks = 0x1C;
// The zoom has no EDIT_LENGTH_UNITS flag, so it is a plain number whose format doesn't depend on
// the unit in force.
NumberFormat kWholeNumber = {0, 0};
// The limit of 3 lets 999 be typed at most. The row reaches this record through kZoomEditRef, and
// the record reaches its format through a pointer, so all three must have static lifetime.
EditDesc kZoomEditDesc = {EDIT_NUMERIC, 3, nullptr, &kWholeNumber, kStrictChecks, nullptr};
EditRef kZoomEditRef = {&kZoomEditDesc};

// The shifts: whole millimetres (tenths stored), or inches with one decimal; signed. Each edit
// has its own records, which the unit in force rewrites.
constexpr WORD kShiftFlags = EDIT_NUMERIC | EDIT_SIGNED | EDIT_LENGTH_UNITS;
// Equal to the format of the other shift at the start, yet kept apart: sharing one record would
// tie both edits to a single rewritten format.
NumberFormat kShiftAcrossFormat = {0, 1};
NumberFormat kShiftDownFormat = {0, 1};
EditDesc kShiftAcrossEdit = {kShiftFlags, 5, nullptr, &kShiftAcrossFormat, kStrictChecks, nullptr};
EditDesc kShiftDownEdit = {kShiftFlags, 5, nullptr, &kShiftDownFormat, kStrictChecks, nullptr};
// The row for 1204 takes this reference and the row for 1010 the next one. Crossing them would
// have one shift edited with the other's record.
EditRef kShiftAcrossRef = {&kShiftAcrossEdit};
EditRef kShiftDownRef = {&kShiftDownEdit};
// The up-downs of stored tenths step in the shown unit.
LONG kStepsShownUnit = 1;

// The length corrections: signed millimetres with one decimal, or inches with two.
constexpr WORD kCorrectionFlags = EDIT_NUMERIC | EDIT_SIGNED | EDIT_FIXED_POINT | EDIT_LENGTH_UNITS;
NumberFormat kLeadingFormat = {1, 0};
NumberFormat kTrailingFormat = {1, 0};
// The limit of 6 has room for a sign, two digits, the point and two decimals, as in -12.34; the
// margins below take no sign and manage with 5.
EditDesc kLeadingEdit = {kCorrectionFlags, 6, nullptr, &kLeadingFormat, kStrictChecks, nullptr};
EditDesc kTrailingEdit = {kCorrectionFlags, 6, nullptr, &kTrailingFormat, kStrictChecks, nullptr};
// For edit 2774; kTrailingRef is for edit 2778. Each leads to its own description and format, as
// with the shifts.
EditRef kLeadingRef = {&kLeadingEdit};
EditRef kTrailingRef = {&kTrailingEdit};

// The margins: millimetres with one decimal or inches with two, no sign; their commit is the
// editor's own, their up-downs' steps are asked of the paper.
constexpr WORD kMarginFlags = EDIT_NUMERIC | EDIT_NO_SIGN | EDIT_FIXED_POINT | EDIT_LENGTH_UNITS;
// One format for each margin, so that a change of unit is written to four separate records.
NumberFormat kMarginFormats[4] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
// Entry n points at format n. A new entry must keep the two indexes equal, or two margins would
// share a format.
EditDesc kMarginEditDescs[4] = {
    {kMarginFlags, 5, nullptr, &kMarginFormats[0], kStrictChecks, MarginStepCheck},
    {kMarginFlags, 5, nullptr, &kMarginFormats[1], kStrictChecks, MarginStepCheck},
    {kMarginFlags, 5, nullptr, &kMarginFormats[2], kStrictChecks, MarginStepCheck},
    {kMarginFlags, 5, nullptr, &kMarginFormats[3], kStrictChecks, MarginStepCheck},
};
// The index runs left 0, top 1, right 2, bottom 3. The rows of kMarginCtrls stand in another
// order, left, right, top, bottom, and therefore use 0, 2, 1, 3.
EditRef kMarginRefs[4] = {{&kMarginEditDescs[0]}, {&kMarginEditDescs[1]}, {&kMarginEditDescs[2]},
                          {&kMarginEditDescs[3]}};

// The gutter of the layout-options dialog: as the shifts.
NumberFormat kGutterFormat = {0, 1};
// Uses the shifts' flags, so a sign is accepted here as well, but has its own format because it
// belongs to another dialog and another setting.
EditDesc kGutterEdit = {kShiftFlags, 5, nullptr, &kGutterFormat, kStrictChecks, nullptr};
EditRef kGutterRef = {&kGutterEdit};

// Radio groups: the option at the id's position; the unit pairs millimetres first.
const int kAmountButtons[] = {2787, 2786};
// The position decides the option, not the size of the id: 2787 stands for option 0 and 2786 for
// option 1, the custom amount. Sorting the ids would swap the two meanings.
RadioDesc kAmountRadios = {2, kAmountButtons};
const int kOffsetUnitButtons[] = {1757, 1758};
// The count must match the array, which is passed as a bare pointer. Here 1757 is millimetres at
// position 0 and 1758 inches at position 1.
RadioDesc kOffsetUnits = {2, kOffsetUnitButtons};
const int kLengthUnitButtons[] = {2782, 2785};
// 2782 is millimetres and 2785 inches. Both ids also stand in kLengthAmountCtrls, so the pair is
// hidden unless the correction amount is custom.
RadioDesc kLengthUnits = {2, kLengthUnitButtons};
const int kMarginUnitButtons[] = {1674, 1690};
// The same order for the margin editor: 1674 millimetres, 1690 inches.
RadioDesc kMarginUnits = {2, kMarginUnitButtons};

// The picture of the page's layout over placeholder 3620.
BitmapCtrlDesc kLayoutPreview = {LayoutPreviewLoader, 0, nullptr, 0, 1, BITMAP_BACKGROUND_CAPTURED, 0};

// The buttons: the layout-options dialog, and the nested sheet starting on its first page.
const PageInfoHead kPaperOptionsPages[] = {{529, FrameworkDialogProc<16, WINDOW_SUB_DIALOG>, 16, kNoControl, 0}};
// A single page, hence the count of 1. It carries the same function id as the link of button 1352,
// so the two must be changed together.
const SubDialogSpec kPaperOptionsSpec = {kPaperOptionsPages, 1, FUNC_PAPER_OPTIONS_DIALOG, kNoControl, 0};
// The page array is defined further down; the extern declaration in the header allows its address
// to be used here. That declaration gives no size, so the count has to come from
// kPositionSheetPageCount.
const SubDialogSpec kPositionSheetSpec = {kPositionSheetPages, kPositionSheetPageCount, kNoControl,
                                          kPositionSheetTitle, 0};
// The action code and the record belong together: both opening actions, for a dialog and for a
// sheet, take a SubDialogSpec.
ButtonAction kOpenPaperOptions = {BUTTON_SUB_DIALOG, &kPaperOptionsSpec};
ButtonAction kOpenPositionSheet = {BUTTON_SUB_SHEET, &kPositionSheetSpec};
// Restoring defaults needs no record, so the pointer is null. The margin editor's button uses this
// action together with a handler of its own.
ButtonAction kRestoreDefaults = {BUTTON_DEFAULTS, nullptr};

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
const CtrlInfo kPaperCtrls[] = {
    {1186, 0, nullptr, CTRL_KIND_BITMAP, LayoutPreviewItemHandler, &kLayoutPreview, kNoControl, kNoControl, nullptr},
    {1355, 1, kOrientationLink, kList, nullptr, &kOptionList, 1178, 9117, nullptr},
    {1351, 1, kPagesPerSheetLink, kList, nullptr, &kOptionList, 1350, 9115, nullptr},
    {1107, 1, kPageOrderLink, kList, TabTwoListHandler, &kOptionList, 1176, 9116, nullptr},
    {3834, 1, kBordersLink, kCheck, nullptr, nullptr, 3834, 9282, nullptr},
    {kPaperOptionsButton, 1, kPaperOptionsLink, kButton, nullptr, &kOpenPaperOptions, kPaperOptionsButton, 9120,
     &kKeepEnabled},
    {1008, 1, kOutputPaperLink, kList, PaperListHandler, &kOptionList, 1175, 9114, nullptr},
    {kManualZoomCheck, 1, kManualZoomLink, kCheck, nullptr, nullptr, kManualZoomCheck, 9110, nullptr},
    {kZoomEdit, 1, kZoomLink, kEdit, ZoomEditHandler, &kZoomEditRef, kNoControl, kNoControl, nullptr},
    {1177, 1, kZoomLink, kStatic, nullptr, &kOptionNameStatic, 1177, 9111, nullptr},
    {1185, 1, kZoomLink, kStatic, nullptr, &kStateStatic, kNoControl, kNoControl, nullptr},
    {kPositionSheetButton, 1, kPositionSheetLink, kButton, nullptr, &kOpenPositionSheet, kPositionSheetButton, 9108,
     &kKeepEnabled},
};
// Pairs of control id and help topic, closed by 0, 0. A label shares the topic of its control, as
// 1178 does with list 1355 (10140). Ids without a row may be listed too, so a new control needs an
// entry here besides its row.
const int kPaperHelp[] = {1186, 1000,  1355, 10140, 1178, 10140, 1351, 1080, 1350, 1080, 1107, 1195,
                          1176, 1195,  3834, 1196,  1352, 1095,  1008, 1040, 1175, 1040, 1184, 1050,
                          1010, 1065,  1177, 1060,  1185, 1065,  1354, 10120, 1090, 1190, 0,    0};

// One shift is spread over four rows with the same link: for 268 these are edit 1204, up-down
// 1029, unit label 1208 and range label 1202. Control ids count only within a dialog: 1010 is the
// downward shift here but the zoom edit on the tab. The row without a control just carries the 44
// links, so those settings are read for the pictures.
const CtrlInfo kOffsetCtrls[] = {
    {1006, 1, kLayoutLink, kList, nullptr, &kOptionList, 1200, 9261, nullptr},
    {1201, 1, kImageShiftLink, kCheck, nullptr, nullptr, 1201, 9072, nullptr},
    {1204, 1, kShiftAcrossLink, kEdit, nullptr, &kShiftAcrossRef, kNoControl, kNoControl, nullptr},
    {1010, 1, kShiftDownLink, kEdit, nullptr, &kShiftDownRef, kNoControl, kNoControl, nullptr},
    {1029, 1, kShiftAcrossLink, kSpin, nullptr, &kStepsShownUnit, kNoControl, kNoControl, nullptr},
    {1206, 1, kShiftDownLink, kSpin, nullptr, &kStepsShownUnit, kNoControl, kNoControl, nullptr},
    {1208, 1, kShiftAcrossLink, kStatic, UnitLabelHandler, &kStateStatic, kNoControl, kNoControl, nullptr},
    {1209, 1, kShiftDownLink, kStatic, UnitLabelHandler, &kStateStatic, kNoControl, kNoControl, nullptr},
    {1199, 0, nullptr, kNone, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1205, 0, nullptr, kNone, OffsetPreviewHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1202, 1, kShiftAcrossLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9073, nullptr},
    {1203, 1, kShiftDownLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9074, nullptr},
    {kNoControl, kOffsetPageLinkCount, kOffsetPageLinks, kNone, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1756, 1, kUnitChoiceLink, kState, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1757, 1, kUnitChoiceLink, kState, UnitRadioHandler, &kOffsetUnits, kNoControl, 9205, nullptr},
    {1758, 1, kUnitChoiceLink, kState, UnitRadioHandler, &kOffsetUnits, kNoControl, 9206, nullptr},
};
// Pairs as in kPaperHelp. The four controls of a shift share a topic, 1620 across and 1640 down,
// so 1010 has a different topic here than on the tab.
const int kOffsetHelp[] = {1006, 1600,  1201, 1610,  1204, 1620,  1010, 1640, 1029, 1620, 1206, 1640,
                           1208, 1620,  1209, 1640,  1199, 1660,  1205, 1670, 1202, 1620, 1203, 1640,
                           1756, 16010, 1757, 16020, 1758, 16030, 1200, 1600, 1207, 1650, 1210, 1650,
                           1691, 16040, 0,    0};
// The list is closed by kNoControl, so a further id goes before it. 1200 is the label beside list
// 1006.
const int kOffsetLocked[] = {1200, kNoControl};

// The first row has no control: its handler works for the whole page and shows or hides the custom
// amount's controls by id. That is why some of them, such as 2771 and 2784, need no row. Unlike
// the shifts' up-downs, 2775 and 2779 pass no step record.
const CtrlInfo kLengthCtrls[] = {
    {kNoControl, 0, nullptr, kNone, LengthGroupPageHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1648, 1, kCorrectionLink, kList, nullptr, &kOptionList, 1647, 9138, nullptr},
    {1645, 1, kCorrectionLink, kNone, ValueIconPairHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1646, 1, kCorrectionLink, kNone, ValueIconPairHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1651, 0, nullptr, kStatic, nullptr, &kStateStatic, kNoControl, kNoControl, nullptr},
    {1653, 0, nullptr, kStatic, nullptr, &kStateStatic, kNoControl, kNoControl, nullptr},
    {2787, 1, kAmountLink, kRadio, nullptr, &kAmountRadios, kNoControl, kNoControl, nullptr},
    {2786, 1, kAmountLink, kRadio, nullptr, &kAmountRadios, kNoControl, kNoControl, nullptr},
    {2782, 0, nullptr, kState, UnitRadioHandler, &kLengthUnits, kNoControl, kNoControl, nullptr},
    {2785, 0, nullptr, kState, UnitRadioHandler, &kLengthUnits, kNoControl, kNoControl, nullptr},
    {2773, 1, kLeadingLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9139, nullptr},
    {2777, 1, kTrailingLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9140, nullptr},
    {2774, 1, kLeadingLink, kEdit, nullptr, &kLeadingRef, kNoControl, kNoControl, nullptr},
    {2778, 1, kTrailingLink, kEdit, nullptr, &kTrailingRef, kNoControl, kNoControl, nullptr},
    {2775, 1, kLeadingLink, kSpin, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {2779, 1, kTrailingLink, kSpin, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {2776, 1, kLeadingLink, kStatic, UnitLabelHandler, &kStateStatic, kNoControl, kNoControl, nullptr},
    {2780, 1, kTrailingLink, kStatic, UnitLabelHandler, &kStateStatic, kNoControl, kNoControl, nullptr},
};
// The leading edge's controls 2773 to 2776 share topic 8120 and the trailing edge's 2777 to 2780
// share 8140, so a control moved between the edges must change its topic too.
const int kLengthHelp[] = {1648, 8030, 1645, 8010, 1646, 8020, 2787, 8050, 2786, 8060, 2782, 8080,
                           2785, 8090, 2773, 8120, 2777, 8140, 2774, 8120, 2778, 8140, 2775, 8120,
                           2779, 8140, 2776, 8120, 2780, 8140, 1649, 8025, 1647, 8030, 0,    0};

// The ids of a side are consecutive: label 1665, edit 1666 and up-down 1667 for left, then 1675 to
// 1677 for top, 1680 to 1682 for right and 1685 to 1687 for bottom. The three rows of a side must
// carry the same link, and its edit the matching kMarginRefs entry. The unit radios have no link,
// so MarginUnitHandler has to deal with the unit itself.
const CtrlInfo kMarginCtrls[] = {
    {kNoControl, 0, nullptr, kNone, MarginPageHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kCustomMarginsCheck, 1, kCustomMarginsLink, kCheck, nullptr, nullptr, kCustomMarginsCheck, 9038, nullptr},
    {kMarginPaperCombo, 1, kMarginPaperLink, kList, MarginPaperHandler, &kOptionList, 1660, 9039, nullptr},
    {1674, 0, nullptr, kRadio, MarginUnitHandler, &kMarginUnits, kNoControl, kNoControl, nullptr},
    {1690, 0, nullptr, kRadio, MarginUnitHandler, &kMarginUnits, kNoControl, kNoControl, nullptr},
    {1666, 1, kLeftLink, kEdit, MarginEditHandler, &kMarginRefs[0], kNoControl, kNoControl, nullptr},
    {1681, 1, kRightLink, kEdit, MarginEditHandler, &kMarginRefs[2], kNoControl, kNoControl, nullptr},
    {1676, 1, kTopLink, kEdit, MarginEditHandler, &kMarginRefs[1], kNoControl, kNoControl, nullptr},
    {1686, 1, kBottomLink, kEdit, MarginEditHandler, &kMarginRefs[3], kNoControl, kNoControl, nullptr},
    {1667, 1, kLeftLink, kSpin, MarginSpinHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1682, 1, kRightLink, kSpin, MarginSpinHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1677, 1, kTopLink, kSpin, MarginSpinHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1687, 1, kBottomLink, kSpin, MarginSpinHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1661, 0, nullptr, kNone, MarginIconHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1662, 0, nullptr, kNone, MarginIconHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1663, 0, nullptr, kNone, MarginIconHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1664, 0, nullptr, kNone, MarginIconHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1665, 1, kLeftLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9040, nullptr},
    {1680, 1, kRightLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9041, nullptr},
    {1675, 1, kTopLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9042, nullptr},
    {1685, 1, kBottomLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, 9043, nullptr},
    {kMarginDefaultsButton, 0, nullptr, kButton, MarginDefaultsHandler, &kRestoreDefaults, kNoControl, kNoControl,
     nullptr},
};
// Label, edit and up-down of a side share a topic, for instance 9070 for 1665, 1666 and 1667 on
// the left. The 0, 0 pair must stay last.
const int kMarginHelp[] = {1658, 9035, 1361, 9040, 1660, 9040, 1674, 9050, 1690, 9055, 1666, 9070, 1681, 9080,
                           1676, 9090, 1686, 9110, 1667, 9070, 1682, 9080, 1677, 9090, 1687, 9110, 1661, 9065,
                           1662, 9075, 1663, 9085, 1664, 9095, 1665, 9070, 1680, 9080, 1675, 9090, 1685, 9110,
                           1090, 1190, 1673, 9045, 1670, 9120, 1668, 9070, 1321, 9070, 1683, 9080, 1322, 9080,
                           1678, 9090, 1323, 9090, 1688, 9110, 1324, 9110, 0,    0};
// Holds the four sides' range labels and two further ids, closed by kNoControl as in
// kOffsetLocked.
const int kMarginLocked[] = {1652, 1659, 1665, 1680, 1675, 1685, kNoControl};

// The first row again works for the whole page, showing the booklet's controls by layout. No row
// here names an access key. 1765 and 1777 have two links, hence their count of 2; their handlers
// choose which is current, 1328 standing first in kMemoryLinks and 465 second.
const CtrlInfo kPaperOptionsCtrls[] = {
    {kNoControl, 0, nullptr, kNone, PaperOptionsPageRow, nullptr, kNoControl, kNoControl, nullptr},
    {1496, 1, kPaperLayoutLink, kList, nullptr, &kOptionList, 1495, kNoControl, nullptr},
    {1499, 1, kBindingEdgeLink, kList, nullptr, &kOptionList, 1497, kNoControl, nullptr},
    {1500, 1, kMirrorLink, kCheck, nullptr, nullptr, 1500, kNoControl, nullptr},
    {1502, 1, kSortLink, kList, nullptr, &kOptionList, 1501, kNoControl, nullptr},
    {1511, 1, kPosterSizeLink, kList, nullptr, &kOptionList, 1510, kNoControl, nullptr},
    {1512, 1, kPosterOverlapLink, kCheck, nullptr, nullptr, 1512, kNoControl, nullptr},
    {1503, 1, kBookletTypeLink, kList, nullptr, &kOptionList, 1498, kNoControl, nullptr},
    {1508, 0, nullptr, kNone, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1531, 0, nullptr, kNone, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1504, 1, kBookletCoverLink, kCheck, nullptr, nullptr, 1504, kNoControl, nullptr},
    {1505, 1, kPageRangeLink, kList, nullptr, &kOptionList, 1506, kNoControl, nullptr},
    {1513, 1, kOpeningLink, kList, nullptr, &kOptionList, 1509, kNoControl, nullptr},
    {1514, 1, kSplitLink, kCheck, nullptr, nullptr, 1514, kNoControl, nullptr},
    {1516, 1, kGutterLink, kEdit, nullptr, &kGutterRef, kNoControl, kNoControl, nullptr},
    {1517, 1, kGutterLink, kSpin, nullptr, &kStepsShownUnit, kNoControl, kNoControl, nullptr},
    {1515, 1, kGutterLink, kStatic, RangeLabelHandler, &kStateStatic, kNoControl, kNoControl, nullptr},
    {1518, 1, kGutterLink, kStatic, UnitLabelHandler, &kStateStatic, kNoControl, kNoControl, nullptr},
    {1765, 2, kMemoryLinks, kState, Link465Or1328Handler, nullptr, kNoControl, kNoControl, nullptr},
    {1777, 2, kMemoryLinks, kState, MemoryTextHandler, nullptr, kNoControl, kNoControl, nullptr},
};
// The ids listed here have no row in kPaperOptionsCtrls; the pairs are closed by 0, 0 as in the
// other help lists.
const int kPaperOptionsHelp[] = {1092, 1520, 1091, 1530, 1090, 1190, 1341, 7777, 0, 0};

// Takes the array by reference, so its length is part of the type and a mere pointer wouldn't
// compile. The count follows the rows by itself: kPaperCtrls gives 12 and kOffsetCtrls 16, and an
// added row needs no second change.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

}  // namespace

// Stands outside the unnamed namespace because the header declares it extern; without that
// declaration a const array would be local to this file. The size is fixed at 4: a fifth page
// wouldn't compile, but a removed one would leave an empty entry at the end unless
// kPositionSheetPageCount is lowered as well.
const PageInfoHead kPositionSheetPages[kPositionSheetPageCount] = {
    {2590, OffsetPageProc, 14, kNoControl, 0},
    {2770, LengthPageProc, 29, kNoControl, 0},
    {2440, MarginPageProc, 28, kNoControl, 0},
    {3430, FrameworkDialogProc<39, WINDOW_NESTED_PAGE>, 39, kNoControl, 0},
};

// Array and row count are taken from the same name; pairing one table's rows with another's count
// would let the reader run past the end or miss rows. The null means that this tab has no locked
// list.
const CtrlTable kPaperTable = {kPaperCtrls, rows_of(kPaperCtrls), kTabHelpId, kPaperHelp, nullptr, 0};
// This table and the margin editor's are the ones with a locked list; the other three pass null.
const CtrlTable kOffsetPageTable = {kOffsetCtrls, rows_of(kOffsetCtrls), 1630, kOffsetHelp, kOffsetLocked, 0};
const CtrlTable kLengthPageTable = {kLengthCtrls, rows_of(kLengthCtrls), 8040, kLengthHelp, nullptr, 0};
// Its rows name handlers from margin_editor.h, while the record behind each margin edit lies in
// this file.
const CtrlTable kMarginPageTable = {kMarginCtrls, rows_of(kMarginCtrls), 9060, kMarginHelp, kMarginLocked, 0};
// Serves page 16, which button 1352 opens through kPaperOptionsSpec, rather than a page of the
// nested sheet.
const CtrlTable kPaperOptionsTable = {kPaperOptionsCtrls, rows_of(kPaperOptionsCtrls), 1730, kPaperOptionsHelp,
                                      nullptr, 0};
