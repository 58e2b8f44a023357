// The setup wizard that button 6021 of the layout tab's third variant opens: a nested sheet of
// three pages (dialogs 56, 57 and 58) that records the step it shows in FuncID 1887, each page
// with a step indicator of three pictures and their texts over them, the current one bold.
#pragma once

#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/msg_context.h"

// The pages' procedures.
INT_PTR WizardPage1Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);  // 56
INT_PTR WizardPage2Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);  // 57
INT_PTR WizardPage3Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);  // 58

// The pages' control tables, and the pages in their order.
extern const CtrlTable kWizardPage1Table;
extern const CtrlTable kWizardPage2Table;
extern const CtrlTable kWizardPage3Table;
constexpr int kWizardPageCount = 3;
extern const PageInfoHead kWizardPages[kWizardPageCount];

constexpr int kWizardPage1 = 56, kWizardPage1Template = 3942;
constexpr int kWizardPage2 = 57, kWizardPage2Template = 3943;
constexpr int kWizardPage3 = 58, kWizardPage3Template = 3970;
constexpr int kWizardButton = 6021, kWizardPicture = 6022;
constexpr int kWizardText = 4978;  // the read-only description of page 58

// The bitmaps of the step indicator.
constexpr int kStepCurrent = 5654, kStepLater = 5655, kStepDone = 5656;
constexpr int kWizardButtonPicture = 5661;

// The settings of the steps; the step itself is FUNC_WIZARD_STEP.
constexpr WORD FUNC_WIZARD_FINISH = 1882, FUNC_WIZARD_ORDER = 1884;
constexpr WORD FUNC_WIZARD_BINDING = 1885, FUNC_WIZARD_TEXT = 1886;

// One page's step indicator and texts.
struct WizardPageSpec {
    int dialog_id;
    int pictures[3];
    int bitmaps[3];
    int texts[3];
    int bold_text;
    int descriptions[3];  // drawn on the window colour; 0 ends
    LPARAM buttons;       // PSWIZB_*
    WORD step;
};
// The spec of dialog 56, 57 or 58, or null.
const WizardPageSpec* FindWizardPage(int dialog_id);

// Puts the step into FuncID 1887 through the rules and the change policy; true when it held.
bool ApplyWizardStep(HWND page, MsgContext* context, WORD step);
// Moves the text over the picture: 3 pixels right of its left edge, the bitmap's width less 21
// and its height; a bitmap that cannot be loaded leaves the text where it is.
bool PlaceStepText(HWND page, int text_id, int picture_id, int bitmap_id);
// Moves the control down by half of what its text leaves free, and shrinks it by that much.
void CenterTextVertically(HWND page, int ctrl_id);

// The slot handlers of the pages.
LONG_PTR WizardPageInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR WizardPageActivate(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR WizardStaticColor(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR WizardFinish(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// Text 4978: after the static's own work, a vertical bar only when the text does not fit.
LONG_PTR WizardTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
// The indicator pictures: painted, they have their text (the next window) painted again.
LRESULT StepPictureProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);
