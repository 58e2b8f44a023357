// The setup wizard's pages: their procedures, the step bookkeeping in FuncID 1887, the step
// indicator and the colours of their texts.
#include "driver_ui/pages/wizard/wizard_pages.h"

#include <cstdlib>

#include "driver_core/base/runtime_module.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/conflict_policy.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/ui.h"

namespace {

constexpr WORD kStepType = 3;  // FuncID 1887 holds a WORD
// Together these leave 18 pixels of the bitmap free at the right of the text, 21 less the 3 of the
// inset.
constexpr int kStepTextInset = 3, kStepTextShorter = 21;
constexpr int kTextMargin = 3;  // pixels inside each side of text 4978

// page, pictures, their bitmaps, texts over them, the bold one, descriptions, buttons, step
const WizardPageSpec kPages[] = {
    {kWizardPage1, {4913, 4914, 4915}, {kStepCurrent, kStepLater, kStepLater}, {4910, 4911, 4912}, 4910,
     {4916, 4925, 0}, PSWIZB_NEXT, 1},
    {kWizardPage2, {4943, 4944, 4945}, {kStepDone, kStepCurrent, kStepLater}, {4940, 4941, 4942}, 4941,
     {4946, 4952, 0}, PSWIZB_BACK | PSWIZB_NEXT, 2},
    {kWizardPage3, {4973, 4974, 4975}, {kStepDone, kStepDone, kStepCurrent}, {4970, 4971, 4972}, 4972,
     {4976, 4978, 4983}, PSWIZB_BACK | PSWIZB_FINISH, 3},
};

// Null when the page has no sheet record; the callers check for that before they use the state.
SheetState* state_of(HWND page)
{
    SheetRecord* record = GetPageData(page);
    return record != nullptr ? record->state : nullptr;
}

// The page's dialog font made bold, or null.
HFONT make_bold_font(HWND page)
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0));
    if (font == nullptr)
        font = GetStockObject(SYSTEM_FONT);  // a template without a font of its own
    LOGFONTW logfont{};
    // With no description of the font there is nothing to make bold. The page then keeps its
    // normal font, as WizardPageInit skips a null one.
    if (font == nullptr || GetObjectW(font, sizeof logfont, &logfont) == 0)
        return nullptr;
    // Only the weight changes, so face and height stay those of the dialog. The caller owns the
    // new font.
    logfont.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&logfont);
}

// Zero marks an unused place in the list and is also what GetDlgCtrlID returns on failure, so it
// must never count as a match.
bool in(const int (&ids)[3], int id)
{
    for (int each : ids)
        if (each != 0 && each == id)
            return true;
    return false;
}

// The dialog id is a template argument because a dialog procedure has no parameter to carry it;
// each page gets its own instance.
template <int DialogId>
INT_PTR wizard_page_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Only page 58 has a finish handler, the other two pass null. The handlers for init,
    // activation and finish call the framework's own one themselves, while the colour handler does
    // so just for controls it does not colour.
    return RunFrameworkPage(window, message, wparam, lparam, DialogId, WINDOW_NESTED_PAGE,
                            {{SLOT_INIT_DIALOG, WizardPageInit},
                             {SLOT_SET_ACTIVE, WizardPageActivate},
                             {SLOT_CTL_COLOR_STATIC, WizardStaticColor},
                             {SLOT_WIZARD_FINISH, DialogId == kWizardPage3 ? WizardFinish : nullptr}});
}

}  // namespace

INT_PTR WizardPage1Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return wizard_page_proc<kWizardPage1>(window, message, wparam, lparam);
}

INT_PTR WizardPage2Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return wizard_page_proc<kWizardPage2>(window, message, wparam, lparam);
}

INT_PTR WizardPage3Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return wizard_page_proc<kWizardPage3>(window, message, wparam, lparam);
}

// The result points into the constant table, so it stays valid and nobody frees it.
const WizardPageSpec* FindWizardPage(int dialog_id)
{
    for (const WizardPageSpec& page : kPages)
        if (page.dialog_id == dialog_id)
            return &page;
    return nullptr;
}

// Works in two stages that share one change list: the rules apply the step and note what they
// changed, then the policy confirms it. False when the page's data is missing, the list cannot be
// made, the rules do not answer RULE_OK or the policy reports an error.
bool ApplyWizardStep(HWND page, MsgContext* context, WORD step)
{
    SheetState* state = state_of(page);
    void* devmode = nullptr;
    void* settings = nullptr;
    DddContext* model = MsgCtxGetModel(context);
    if (state == nullptr || model == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return false;
    // From here on there is no early return, so the list is freed on every path.
    ChangeList* record = rule_CreateChangeList();
    if (record == nullptr)
        return false;
    bool held = false;
    // The value goes in by address together with its type, so step has to remain a WORD as long as
    // kStepType says so.
    if (rule_ApplySetting(RULE_MODE_CONSISTENCY, state->printer, model, devmode, settings, nullptr,
                          FUNC_WIZARD_STEP, kStepType, &step, record, nullptr, 0) == RULE_OK) {
        WORD* changed = nullptr;
        const WORD outcome = ConfirmSettingChange(page, state->printer, EDIT_SEARCH_CURRENT, model, devmode, settings,
                                                  FUNC_WIZARD_STEP, kStepType, &step, &changed, record);
        // The policy may hand back an allocated list. It is not needed here but belongs to this
        // function; freeing null does nothing.
        std::free(changed);
        held = outcome != POLICY_ERROR;
    }
    rule_FreeChangeList(record);
    return held;
}

bool PlaceStepText(HWND page, int text_id, int picture_id, int bitmap_id)
{
    HWND text = GetDlgItem(page, text_id);
    HWND picture = GetDlgItem(page, picture_id);
    if (text == nullptr || picture == nullptr)
        return false;
    // Loaded only to learn its size, then deleted at once. The picture control paints from a copy
    // of its own.
    HBITMAP bitmap = LoadBitmapW(GetResourceInstance(), MAKEINTRESOURCEW(bitmap_id));
    BITMAP size{};
    const bool known = bitmap != nullptr && GetObjectW(bitmap, sizeof size, &size) != 0;
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (!known)
        return false;
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its parent's
    // client coordinates.
    RECT at{};
    GetWindowRect(picture, &at);
    POINT corner{at.left, at.top};
    ScreenToClient(page, &corner);
    // For a picture at x 10 with a bitmap 120 wide and 40 high, the text starts at x 13 and is 99
    // wide and 40 high.
    MoveWindow(text, corner.x + kStepTextInset, corner.y, size.bmWidth - kStepTextShorter, size.bmHeight, TRUE);
    return true;
}

void CenterTextVertically(HWND page, int ctrl_id)
{
    HWND control = GetDlgItem(page, ctrl_id);
    if (control == nullptr)
        return;
    RECT box{};
    GetWindowRect(control, &box);
    const int height = box.bottom - box.top;
    WCHAR text[512] = {};
    GetWindowTextW(control, text, 512);
    HDC dc = GetDC(control);
    if (dc == nullptr)
        return;
    // A fresh device context has the system font, so the control's own font must be selected or
    // the wrapped height comes out wrong. The old one goes back before the release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // The width is fixed and the height open: DT_CALCRECT draws nothing and extends the bottom to
    // hold the wrapped lines.
    RECT measured{0, 0, box.right - box.left, 0};
    DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // A box 60 high with text 25 high leaves 35, so half is 17: the control moves down 17 and
    // becomes 26 high, which still holds the text.
    const int half = (height - (measured.bottom - measured.top)) / 2;
    // Text that fills or overflows its box, or leaves just one pixel, stays where it is. A second
    // call on a centred control therefore does not move it again.
    if (half <= 0)
        return;
    POINT corner{box.left, box.top};
    ScreenToClient(page, &corner);
    MoveWindow(control, corner.x, corner.y + half, box.right - box.left, height - 2 * half, TRUE);
}

// Order matters after the framework's own initialisation: the bold font is set first because
// centring measures with it, then the texts are placed over their pictures, and only then centred
// within the boxes they were given.
LONG_PTR WizardPageInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    const LONG_PTR answer = OnSubDialogInit(window, message, wparam, lparam, tab_id, args);
    const WizardPageSpec* spec = FindWizardPage(tab_id);
    SheetState* state = state_of(window);
    if (spec == nullptr || state == nullptr)
        return answer;
    // The sheet keeps them for every page and deletes them when it ends.
    if (state->wizard_brush == nullptr)
        state->wizard_brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    // The first page to open supplies the font; later pages find it and use the same one.
    if (state->wizard_bold_font == nullptr)
        state->wizard_bold_font = make_bold_font(window);
    if (state->wizard_bold_font != nullptr)
        SendDlgItemMessageW(window, spec->bold_text, WM_SETFONT, reinterpret_cast<WPARAM>(state->wizard_bold_font),
                            FALSE);
    for (int i = 0; i < 3; ++i)
        PlaceStepText(window, spec->texts[i], spec->pictures[i], spec->bitmaps[i]);
    for (int id : spec->texts)
        CenterTextVertically(window, id);
    // Only the first description is centred; the others keep the place the template gives them.
    CenterTextVertically(window, spec->descriptions[0]);
    if (tab_id == kWizardPage3)
        SendDlgItemMessageW(window, kWizardText, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                            MAKELONG(kTextMargin, kTextMargin));
    return answer;
}

LONG_PTR WizardPageActivate(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    const WizardPageSpec* spec = FindWizardPage(tab_id);
    if (spec != nullptr && args != nullptr) {
        // Posted and not sent, so the sheet sets the buttons after it has finished changing pages
        // and cannot overwrite them in doing so.
        PostMessageW(GetParent(window), PSM_SETWIZBUTTONS, 0, spec->buttons);
        // Runs on every activation, so Back from page 57 to 56 records 1 again. A step that is not
        // held does not stop the page from opening.
        ApplyWizardStep(window, args->context, spec->step);
    }
    return OnPageSetActive(window, message, wparam, lparam, tab_id, args);
}

LONG_PTR WizardStaticColor(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    const WizardPageSpec* spec = FindWizardPage(tab_id);
    SheetState* state = state_of(window);
    HDC dc = reinterpret_cast<HDC>(wparam);
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
    // These texts paint no background, so old letters are covered only when the picture beneath is
    // painted again; StepPictureProc then redraws the text on top.
    if (spec != nullptr && dc != nullptr && in(spec->texts, id)) {
        // The step pictures show through their texts.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        // The null brush fills nothing, and as a stock object it is not to be deleted.
        return reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH));
    }
    if (spec != nullptr && dc != nullptr && state != nullptr && state->wizard_brush != nullptr &&
        in(spec->descriptions, id)) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        // The dialog paints with this brush after the return, so it must outlive the call; the
        // sheet's state owns it.
        return reinterpret_cast<LONG_PTR>(state->wizard_brush);
    }
    return OnCtlColor(window, message, wparam, lparam, tab_id, args);
}

LONG_PTR WizardFinish(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    if (args != nullptr)
        ApplyWizardStep(window, args->context, 0);
    return FilterWizFinish(window, message, wparam, lparam, tab_id, args);
}

LONG_PTR WizardTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    const LONG_PTR answer = StaticItemHandler(context, message, wparam, lparam, ctrl, descriptor);
    // The text can change only with these messages as far as the bar is concerned, so others pass
    // straight through.
    if (ctrl == nullptr || !(IsShowMessage(message, lparam) || message == UIM_REFRESH))
        return answer;
    HWND text = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
    if (text == nullptr)
        return answer;
    // The bar is switched on first, so that the range and page read below describe the text as it
    // wraps beside a bar.
    ShowScrollBar(text, SB_VERT, TRUE);
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_RANGE | SIF_PAGE;
    // nMax is the last position, counted from 0. With room for 5 lines, 5 lines give 4 < 5 and the
    // bar goes, while 6 lines give 5 and it stays. The cast keeps the comparison signed; if the
    // information cannot be read, the bar stays too.
    if (GetScrollInfo(text, SB_VERT, &bar) && bar.nMax < static_cast<int>(bar.nPage))
        ShowScrollBar(text, SB_VERT, FALSE);
    return answer;
}

LRESULT StepPictureProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl)
{
    const LRESULT answer = BitmapLinkCtrlProc(window, message, wparam, lparam, ctrl);
    // The picture has just painted over its transparent text, so the text is redrawn at once and
    // without erasing. This relies on the text directly following its picture in the window order.
    if (message == WM_PAINT)
        if (HWND text = GetWindow(window, GW_HWNDNEXT))
            RedrawWindow(text, nullptr, nullptr, RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE);
    return answer;
}
