// The control tables of the stamp tab and of its text and bitmap stamp dialogs.
#include <iterator>

#include "driver_ui/common/number_rules.h"
#include "driver_ui/pages/placement/placement_dialog.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/pages/stamps/stamp_preview.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"

namespace {

// Every link built by the macro below carries both bits, so each linked control of the three
// tables takes part in the activate pass and in the refresh pass alike.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// Each use makes an array of exactly one link. The rows that name such an array therefore give 1
// as their link count, and rows without a setting give 0 with a null pointer. A count that differs
// from the array's length would send a reader past its end.
#define LINK(name, func_id) const CtrlLink name[] = {{func_id, kBothPasses}};
LINK(kStampListLink, 298)
LINK(kNewStampLink, FUNC_NEW_STAMP)
LINK(kEditStampLink, FUNC_EDIT_STAMP)
LINK(kDeleteStampLink, FUNC_DELETE_STAMP)
LINK(kFirstPageLink, 1286)
LINK(kNameLink, 297)
LINK(kTextLink, 299)
LINK(kFaceLink, 305)
LINK(kSizeLink, 306)
LINK(kBoldLink, 307)
LINK(kItalicLink, 308)
LINK(kRepeatLink, 1288)
LINK(kLightLink, 1287)
LINK(kChoiceLink, 300)
LINK(kColourLink, 301)
LINK(kFrameLink, 302)
LINK(kAngleLink, 311)
LINK(kPositionLink, 303)
LINK(kScaleLink, 1856)
#undef LINK

const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;

// The one list kind used here: the stamp list, fonts, sizes and colours all have it.
constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;
constexpr SHORT kCheck = CTRL_KIND_CHECK;
constexpr SHORT kRadio = CTRL_KIND_RADIO;
// Shared by four rows: the stamp list, the font list, the size list and the colour list. It is not
// const, so a value written to it on behalf of one list would hold for the other three as well.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};

// Names, texts and paths: the single-byte and double-byte characters the stamp may hold.
const CharRuleSet kStampChars = {kNameSingleByteRanges, kNameDoubleByteRanges, nullptr, nullptr, 425};
// Sets bits 2, 3 and 4 (0x04 + 0x08 + 0x10). All four edit descriptors below take the same value,
// so a change here reaches the name, the text, the angle and the scale together.
constexpr BYTE kStrictChecks = 0x1C;
// Both the text and the bitmap dialog point their name edit here, so a name obeys the same length
// and character rules whichever kind of stamp it belongs to.
EditDesc kNameEdit = {EDIT_TEXT, kStampNameChars, &kStampChars, nullptr, kStrictChecks, nullptr};
EditRef kNameEditRef = {&kNameEdit};
// The text follows the same character rules as the name but has its own length of 64, so the
// name's limit can change without touching the text's.
EditDesc kStampTextEditDesc = {EDIT_TEXT, 64, &kStampChars, nullptr, kStrictChecks, nullptr};
EditRef kTextEditRef = {&kStampTextEditDesc};
NumberFormat kWholeNumber = {0, 0};
// The only signed edit of these tables. Its format has 0 where the scale's has 1, so the value is
// a whole number and is shown just as it is kept.
EditDesc kAngleEdit = {EDIT_NUMERIC | EDIT_SIGNED, 3, nullptr, &kWholeNumber, kStrictChecks, nullptr};
EditRef kAngleEditRef = {&kAngleEdit};
// The scale is kept in tenths of a per cent and shown as a per cent with its tenth: five digits
// and the separator.
NumberFormat kTenths = {1, 0};
// A stored 1000 is shown as 100.0 and a stored 12345 as 1234.5, which fills the six characters.
// Changing the number of decimals means changing this length too.
EditDesc kScaleEdit = {EDIT_NUMERIC | EDIT_FIXED_POINT, 6, nullptr, &kTenths, kStrictChecks, nullptr};
EditRef kScaleEditRef = {&kScaleEdit};
SliderDesc kAngleSlider = {15, 45, 0};
SliderDesc kScaleSlider = {100, 0, 0};

// The ids are neither consecutive nor ascending, so the group has to be listed one by one; a range
// from the first to the last would not cover it. The 3 in the descriptor is written by hand and
// must follow this array.
const int kFrameButtons[] = {1398, 1373, 1392};
RadioDesc kFrames = {3, kFrameButtons};
// Both stamp dialogs use the same nine ids for their position buttons, which is why one descriptor
// and one set of rows can serve them both. The 9 below must match the number of ids.
const int kPositionIds[] = {1437, 1438, 1439, 1440, 1441, 1442, 1443, 1444, 1445};
RadioDesc kPositions = {9, kPositionIds};

// The dialogs the stamp buttons open: template, procedure, tab id, title, title setting.
const PageInfoHead kNewTextPages[] = {{kTextStampTemplate, NewTextStampProc, kNewTextStampDialog, kNoControl, 0}};
// Creating and editing share the template and so the same controls; only the procedure and the tab
// id tell the two dialogs apart. The bitmap pair below is built the same way.
const PageInfoHead kEditTextPages[] = {{kTextStampTemplate, EditTextStampProc, kEditTextStampDialog, kNoControl, 0}};
const PageInfoHead kNewBitmapPages[] = {
    {kBitmapStampTemplate, NewBitmapStampProc, kNewBitmapStampDialog, kNoControl, 0}};
const PageInfoHead kEditBitmapPages[] = {
    {kBitmapStampTemplate, EditBitmapStampProc, kEditBitmapStampDialog, kNoControl, 0}};
// The placement dialog belongs to another page's code; only its template, procedure and id are
// borrowed here so that the tab can open it.
const PageInfoHead kPlacementPages[] = {
    {kPlacementTemplate, PlacementDialogProc, kPlacementDialog, kNoControl, 0}};

// The text stamp buttons ask the rules with their pseudo settings; the others open at once.
const SubDialogSpec kNewTextSpec = {kNewTextPages, 1, FUNC_NEW_STAMP, kNoControl, 0};
// The pseudo setting named here is also the one linked in the button's row, so the button's state
// and the opening of its dialog hang on the same rule. The 1 is the number of pages in the array.
const SubDialogSpec kEditTextSpec = {kEditTextPages, 1, FUNC_EDIT_STAMP, kNoControl, 0};
const SubDialogSpec kNewBitmapSpec = {kNewBitmapPages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kEditBitmapSpec = {kEditBitmapPages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kPlacementSpec = {kPlacementPages, 1, kNoControl, kNoControl, 0};
// A button's row reaches its dialog in steps: the row's descriptor is this action, the action
// points to the sub dialog's specification, and that points to the page array. All of them have
// static storage, so the pointers stay valid for as long as the tables are in use.
ButtonAction kOpenNewText = {BUTTON_SUB_DIALOG, &kNewTextSpec};
ButtonAction kOpenEditText = {BUTTON_SUB_DIALOG, &kEditTextSpec};
ButtonAction kOpenNewBitmap = {BUTTON_SUB_DIALOG, &kNewBitmapSpec};
ButtonAction kOpenEditBitmap = {BUTTON_SUB_DIALOG, &kEditBitmapSpec};
ButtonAction kOpenPlacement = {BUTTON_SUB_DIALOG, &kPlacementSpec};
// Closing with OK needs no specification, so the OK buttons of both dialogs can share this action.
ButtonAction kActionOk = {BUTTON_OK, nullptr};

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
const CtrlInfo kStampTabCtrls[] = {
    {kStampList, 1, kStampListLink, kList, StampListHandler, &kOptionList, 1364, kNoControl, nullptr},
    {kNewTextStampButton, 1, kNewStampLink, kButton, TextStampButtonHandler, &kOpenNewText, kNoControl, kNoControl,
     nullptr},
    {kEditTextStampButton, 1, kEditStampLink, kButton, TextStampButtonHandler, &kOpenEditText, kNoControl,
     kNoControl, nullptr},
    {kNewBitmapStampButton, 1, kNewStampLink, kButton, BitmapStampButtonHandler, &kOpenNewBitmap, kNoControl,
     kNoControl, nullptr},
    {kEditBitmapStampButton, 0, nullptr, kButton, BitmapStampButtonHandler, &kOpenEditBitmap, kNoControl, kNoControl,
     nullptr},
    {kDeleteStampButton, 1, kDeleteStampLink, kButton, DeleteStampHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kPlacementButton, 0, nullptr, kButton, PlacementButtonHandler, &kOpenPlacement, kNoControl, kNoControl,
     &kKeepEnabled},
    {1362, 1, kFirstPageLink, kCheck, nullptr, nullptr, kNoControl, 9143, nullptr},
    {kStampTabPreview, 0, nullptr, CTRL_KIND_OWN, StampPreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
};
// Pairs of a control id and its help id: 1363 leads to 7000, 1451 to 7010. No count goes along
// with the array, so the closing pair of zeros marks its end and must stay last.
const int kStampTabHelp[] = {1363, 7000, 1451, 7010, 1361, 7020, 1358, 7030,  1359, 7040,  1360, 7050, 1362, 7060,
                             1091, 70080, 1357, 17010, 1356, 17020, 1090, 1190, 0,    0};

// A null handler leaves the button to its kind's default handling.
#define POSITION_ROW(id) {id, 1, kPositionLink, kRadio, nullptr, &kPositions, kNoControl, kNoControl, nullptr}
// Only the first button, 1437, names StampPositionHandler; the other eight leave their handler
// null. All nine carry the same link and descriptor, which ties them into one group. The last row
// has no comma after it, because the table that uses the macro supplies one.
#define POSITION_ROWS                                                                                          \
    {1437, 1, kPositionLink, kRadio, StampPositionHandler, &kPositions, kNoControl, kNoControl, nullptr},      \
        POSITION_ROW(1438), POSITION_ROW(1439), POSITION_ROW(1440), POSITION_ROW(1441), POSITION_ROW(1442),     \
        POSITION_ROW(1443), POSITION_ROW(1444), POSITION_ROW(1445)
// A row without a control, kind or link. It serves to put the dialog's page handler into the
// table, and both dialogs have it as their first row.
#define PAGE_ROW \
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, StampDialogPageHandler, nullptr, kNoControl, kNoControl, nullptr}

// Slider 1383, spin 1399 and edit 1397 all link to the angle setting, so they are three views of
// one value and must keep the same link. The three frame buttons share a link in the same way. OK,
// defaults and preview have no link and work through their handlers.
const CtrlInfo kTextStampCtrls[] = {
    PAGE_ROW,
    {kTextNameEdit, 1, kNameLink, CTRL_KIND_EDIT, nullptr, &kNameEditRef, kNoControl, 9032, nullptr},
    {kTextEdit, 1, kTextLink, CTRL_KIND_EDIT, StampTextEditHandler, &kTextEditRef, kNoControl, 9033, nullptr},
    {kFontList, 1, kFaceLink, kList, StampFontListHandler, &kOptionList, kNoControl, kNoControl, nullptr},
    {1390, 1, kSizeLink, kList, nullptr, &kOptionList, kNoControl, 9202, nullptr},
    {kBoldCheck, 1, kBoldLink, kCheck, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {kItalicCheck, 1, kItalicLink, kCheck, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1405, 1, kRepeatLink, kCheck, nullptr, nullptr, kNoControl, 9035, nullptr},
    {1368, 1, kLightLink, kCheck, nullptr, nullptr, kNoControl, 9036, nullptr},
    {kColourList, 1, kChoiceLink, kList, StampColourListHandler, &kOptionList, kNoControl, 9037, nullptr},
    {kCustomColourButton, 1, kColourLink, kButton, CustomColourHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1398, 1, kFrameLink, kRadio, nullptr, &kFrames, kNoControl, kNoControl, nullptr},
    {1373, 1, kFrameLink, kRadio, nullptr, &kFrames, kNoControl, kNoControl, nullptr},
    {1392, 1, kFrameLink, kRadio, nullptr, &kFrames, kNoControl, kNoControl, nullptr},
    {1383, 1, kAngleLink, CTRL_KIND_SLIDER, nullptr, &kAngleSlider, kNoControl, kNoControl, nullptr},
    {1399, 1, kAngleLink, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1397, 1, kAngleLink, CTRL_KIND_EDIT, nullptr, &kAngleEditRef, kNoControl, kNoControl, nullptr},
    POSITION_ROWS,
    {kTextOkButton, 0, nullptr, kButton, StampOkHandler, &kActionOk, kNoControl, kNoControl, nullptr},
    {kTextDefaultsButton, 0, nullptr, kButton, StampDefaultsHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kTextPreview, 0, nullptr, CTRL_KIND_OWN, StampPreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
};

// The path edit has no link and is of the own kind, so its handler does all the work for it and no
// setting stands behind the row. The scale takes the place the angle has in the text dialog:
// slider, spin and edit on one link.
const CtrlInfo kBitmapStampCtrls[] = {
    PAGE_ROW,
    {kBitmapNameEdit, 1, kNameLink, CTRL_KIND_EDIT, nullptr, &kNameEditRef, kNoControl, kNoControl, nullptr},
    {kBitmapPathEdit, 0, nullptr, CTRL_KIND_OWN, BitmapPathEditHandler, nullptr, kNoControl, 1489, nullptr},
    {kBrowseButton, 0, nullptr, kButton, BrowseBitmapHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1405, 1, kRepeatLink, kCheck, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1368, 1, kLightLink, kCheck, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1478, 1, kScaleLink, CTRL_KIND_SLIDER, nullptr, &kScaleSlider, kNoControl, kNoControl, nullptr},
    {1485, 1, kScaleLink, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1484, 1, kScaleLink, CTRL_KIND_EDIT, nullptr, &kScaleEditRef, kNoControl, kNoControl, nullptr},
    POSITION_ROWS,
    {kBitmapOkButton, 0, nullptr, kButton, StampOkHandler, &kActionOk, kNoControl, kNoControl, nullptr},
    {kBitmapDefaultsButton, 0, nullptr, kButton, StampDefaultsHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kBitmapPreview, 0, nullptr, CTRL_KIND_OWN, StampPreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
};
#undef PAGE_ROW
#undef POSITION_ROWS
#undef POSITION_ROW

// The four stamp dialogs share one help table.
const int kStampDialogHelp[] = {
    1453, 7100, 1365, 7105, 1385, 7105, 1386, 7105, 1387, 7105, 1367, 7105, 1437, 7105, 1438, 7105, 1439, 7105,
    1440, 7105, 1441, 7105, 1442, 7105, 1443, 7105, 1444, 7105, 1445, 7105, 1405, 7115, 1369, 7120, 1370, 7120,
    1388, 7125, 1389, 7125, 1374, 7130, 1371, 7135, 1393, 7135, 1390, 7140, 1394, 7140, 1435, 7145, 1436, 7150,
    1372, 7260, 1447, 7260, 1424, 7195, 1368, 7200, 1426, 7205, 1398, 7210, 1392, 7215, 1373, 7220, 1395, 7225,
    1384, 7225, 1383, 7225, 1396, 7225, 1454, 7225, 1397, 7225, 1399, 7225, 1400, 7225, 1401, 7225, 1402, 7225,
    1403, 7225, 1404, 7225, 1471, 17110, 1472, 17110, 1488, 17111, 1473, 17112, 1474, 17112, 1475, 17113,
    1477, 17115, 1478, 17115, 1484, 17115, 1485, 17115, 1479, 17115, 1480, 17115, 0, 0};

// Takes the array by reference, so the compiler deduces the length and a new row is counted by
// itself. Passing a pointer does not compile, where a sizeof division would give a wrong count.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

}  // namespace

// A const object at namespace scope is local to its file unless an extern declaration comes first,
// so the included headers have to declare these tables for other files to reach them.
const CtrlTable kStampTable = {kStampTabCtrls, rows_of(kStampTabCtrls), kTabHelpId, kStampTabHelp, nullptr, 0};
// The shared help table also lists ids this dialog lacks, such as the scale slider 1478; such
// pairs simply match no control here.
const CtrlTable kTextStampTable = {kTextStampCtrls, rows_of(kTextStampCtrls), kTabHelpId, kStampDialogHelp,
                                   nullptr, 0};
// Takes the same help array as the text dialog, so a help id changed for a shared control, such as
// 1405 or a position button, changes in both.
const CtrlTable kBitmapStampTable = {kBitmapStampCtrls, rows_of(kBitmapStampCtrls), kTabHelpId, kStampDialogHelp,
                                     nullptr, 0};
