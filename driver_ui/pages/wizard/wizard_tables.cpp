// The control tables of the setup wizard's three pages.
#include "driver_ui/pages/pictures/option_pictures.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/wizard/wizard_pages.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/previews/previews.h"

namespace {

// The links made by the macro below all take part in both passes.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// Makes an array of one link, which is why the rows that use these names give a count of 1.
#define LINK(name, func_id) const CtrlLink name[] = {{func_id, kBothPasses}};
LINK(kFinishLink, FUNC_WIZARD_FINISH)
LINK(kPagesLink, FUNC_WIZARD_PAPER)
LINK(kOrderLink, FUNC_WIZARD_ORDER)
LINK(kBindingLink, FUNC_WIZARD_BINDING)
LINK(kTextLink, FUNC_WIZARD_TEXT)
LINK(kHelpLink, 0x9036)
#undef LINK

constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kPicture = CTRL_KIND_BITMAP;
constexpr SHORT kStatic = CTRL_KIND_STATIC;
constexpr SHORT kRadio = CTRL_KIND_RADIO;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;

// Shared by the lists of pages 57 and 58. What sets them apart is the link in each row, not the
// descriptor.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
StaticDesc kOptionNameText = {STATIC_OPTION_NAME, 0};
StaticDesc kStateText = {STATIC_STATE_ONLY, 0};
// Serves a picture on page 56 and one on page 57: the loader is called with the page and the
// control id, so it can tell them apart.
BitmapCtrlDesc kOptionPicture = {LoadOptionPicture, 0, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};
// The one picture here that captures its background: when it is erased, BitmapLinkCtrlProc copies
// what lies beneath it, and takes that copy afresh each time.
BitmapCtrlDesc kSettingsPicture = {BuildModelPreviewLayers, 0, nullptr, 0, TRUE, BITMAP_BACKGROUND_CAPTURED, 1};
// The three step pictures have no loader, so the bitmap with the given id is loaded.
// StepPictureProc takes the place of the usual procedure and calls that one itself before it
// redraws the text.
BitmapCtrlDesc kCurrentStep = {nullptr, kStepCurrent, StepPictureProc, 0, 0, BITMAP_BACKGROUND_NONE, 0};
BitmapCtrlDesc kLaterStep = {nullptr, kStepLater, StepPictureProc, 0, 0, BITMAP_BACKGROUND_NONE, 0};
BitmapCtrlDesc kDoneStep = {nullptr, kStepDone, StepPictureProc, 0, 0, BITMAP_BACKGROUND_NONE, 0};
const int kFirstFinishButtons[] = {4919, 4920, 4921};
// The count must match the array above. All three radio rows share this descriptor and the same
// link.
RadioDesc kFirstFinish = {3, kFirstFinishButtons};
ButtonAction kShowHelp = {BUTTON_HELP, nullptr};

// A step picture is linked to no setting; its look depends only on the descriptor, which is fixed
// for each page.
#define STEP(ctrl, desc) {ctrl, 0, nullptr, kPicture, nullptr, &desc, kNoControl, kNoControl, nullptr}
// A row without a control, whose handler does nothing but return zero.
#define PAGE_ROW {kNoControl, 0, nullptr, CTRL_KIND_NONE, StubReturnZero, nullptr, kNoControl, kNoControl, nullptr}

// The step bitmaps must agree with those in kPages of wizard_pages.cpp, because PlaceStepText
// sizes each text by the bitmap named there: here the first is current and the other two are
// later.
const CtrlInfo kPage1Ctrls[] = {
    PAGE_ROW,
    STEP(4913, kCurrentStep),
    STEP(4914, kLaterStep),
    STEP(4915, kLaterStep),
    {4917, 1, kFinishLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {4919, 1, kFinishLink, kRadio, nullptr, &kFirstFinish, kNoControl, kNoControl, nullptr},
    {4920, 1, kFinishLink, kRadio, nullptr, &kFirstFinish, kNoControl, kNoControl, nullptr},
    {4921, 1, kFinishLink, kRadio, nullptr, &kFirstFinish, kNoControl, kNoControl, nullptr},
};
// The step pictures read done, current, later. Each list row also names a second control, such as
// 4948 beside list 4949, and kPage2Help gives both the same number.
const CtrlInfo kPage2Ctrls[] = {
    STEP(4943, kDoneStep),
    STEP(4944, kCurrentStep),
    STEP(4945, kLaterStep),
    {4947, 1, kFinishLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {4949, 1, kPagesLink, kList, nullptr, &kOptionList, 4948, 9279, nullptr},
    {4951, 1, kOrderLink, kList, nullptr, &kOptionList, 4950, 9280, nullptr},
};
// Text 4978 names its own handler, which calls the usual static handler first and then decides on
// the scroll bar. The other control rows leave the handler null.
const CtrlInfo kPage3Ctrls[] = {
    PAGE_ROW,
    STEP(4973, kDoneStep),
    STEP(4974, kDoneStep),
    STEP(4975, kCurrentStep),
    {4977, 0, nullptr, kPicture, nullptr, &kSettingsPicture, kNoControl, kNoControl, nullptr},
    {kWizardText, 1, kTextLink, kStatic, WizardTextHandler, &kOptionNameText, kNoControl, kNoControl, nullptr},
    {4980, 1, kBindingLink, kList, nullptr, &kOptionList, 4979, 9281, nullptr},
    {4981, 1, kHelpLink, kStatic, nullptr, &kStateText, kNoControl, kNoControl, nullptr},
    {4982, 0, nullptr, kButton, nullptr, &kShowHelp, kNoControl, kNoControl, nullptr},
};
#undef STEP
#undef PAGE_ROW

// Pairs of a control id and its help number, closed by a pair of zeros. Controls that belong
// together share a number, as the three radio buttons do here.
const int kPage1Help[] = {4919, 46000, 4920, 46000, 4921, 46000, 4922, 46000, 4923, 46000, 4924, 46000, 0, 0};
const int kPage2Help[] = {4949, 46100, 4948, 46100, 4951, 46200, 4950, 46200, 0, 0};
const int kPage3Help[] = {4977, 46400, 4978, 46400, 4980, 46300, 4979, 46300, 4981, 46500, 4982, 46600, 0, 0};

// Takes the count from the array's type, so a row added to a table is counted without further
// change.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

}  // namespace

// Constants at this level are private to their source file by default; the extern declarations in
// wizard_pages.h, included above, make these tables visible to others.
const CtrlTable kWizardPage1Table = {kPage1Ctrls, rows_of(kPage1Ctrls), 46700, kPage1Help, nullptr, 0};
const CtrlTable kWizardPage2Table = {kPage2Ctrls, rows_of(kPage2Ctrls), 46800, kPage2Help, nullptr, 0};
const CtrlTable kWizardPage3Table = {kPage3Ctrls, rows_of(kPage3Ctrls), 46900, kPage3Help, nullptr, 0};

// The pages in their order.
const PageInfoHead kWizardPages[kWizardPageCount] = {
    {kWizardPage1Template, WizardPage1Proc, kWizardPage1, kNoControl, 0},
    {kWizardPage2Template, WizardPage2Proc, kWizardPage2, kNoControl, 0},
    {kWizardPage3Template, WizardPage3Proc, kWizardPage3, kNoControl, 0},
};
