// The position and length pages of the paper tab's nested sheet, and the handlers of its
// layout-options dialog.
#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/paper/paper_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"

namespace {

// Runs two nested pages and adjusts their controls, and those of the layout-options dialog, to the
// current settings. The page procedures pass their messages to RunFrameworkDialog with a page
// number. The handlers act when a page or control is to be shown or refreshed: they read a setting
// and from it choose visibility, an icon, a text or the link a control uses. A setting that can't
// be read leaves the control as it was.
constexpr int kOffsetPage = 14;
constexpr int kLengthPage = 29;
constexpr WORD kLayoutSetting = 267;
constexpr WORD kCorrection = 382;
constexpr WORD kCorrectionAmount = 459;
constexpr LONG kCustomAmount = 1;
constexpr WORD kBindingEdge = 437;
constexpr WORD kPaperLayout = 321;
constexpr WORD kPrinterMemory = 4364;
constexpr WORD kMemoryLinkWithFlag = 465;
constexpr WORD kMemoryLinkOtherwise = 1328;
constexpr LONG kPosterLayout = 3;
constexpr int kPosterCtrls[] = {1510, 1511, 1512};

// The order of the tests matters: lparam points to an NMHDR only for WM_NOTIFY, so it must not be
// followed for other messages.
bool is_activation(UINT message, LPARAM lparam)
{
    return message == WM_NOTIFY && lparam != 0 && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_SETACTIVE;
}

// The array's length is deduced, so a list of one id works as well, as in OffsetPreviewHandler.
// Ids the dialog lacks are skipped.
template <std::size_t N>
void show_controls(HWND page, const int (&ids)[N], bool shown)
{
    for (int id : ids) {
        HWND control = GetDlgItem(page, id);
        if (control == nullptr)
            continue;
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
        // Hiding alone is not enough, since a hidden control that is still enabled can react to
        // its access key.
        EnableWindow(control, shown ? TRUE : FALSE);
    }
}

// Activation, or a refresh that changed the setting.
bool shows_for(const MsgContext* context, UINT message, LPARAM lparam, WORD func_id)
{
    return is_activation(message, lparam) || (message == UIM_REFRESH && MsgCtxIsChanged(context, func_id));
}

}  // namespace

// ---- The position page ---------------------------------------------------------------------------

INT_PTR OffsetPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Mirroring happens before the framework receives WM_INITDIALOG, so its own set-up starts from
    // the mirrored layout.
    if (message == WM_INITDIALOG && IsRtlLanguage())
        MirrorSheetLayout(window);
    return RunFrameworkDialog(window, message, wparam, lparam, kOffsetPage, WINDOW_NESTED_PAGE);
}

LONG_PTR OffsetPreviewHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void* descriptor)
{
    // The preview handler runs first and its answer is returned unchanged; the layout setting
    // decides only whether the control is visible, with 0 hiding it.
    const LONG_PTR answer = PreviewItemHandler(context, message, wparam, lparam, ctrl, descriptor);
    LONG layout = 0;
    if (ctrl != nullptr && IsShowMessage(message, lparam) && ReadSettingNumber(context, kLayoutSetting, &layout)) {
        const int ids[] = {ctrl->ctrl_id};
        show_controls(MsgCtxGetWindow(context), ids, layout != 0);
    }
    return answer;
}

// ---- The length page -----------------------------------------------------------------------------

INT_PTR LengthPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kLengthPage, WINDOW_NESTED_PAGE);
}

LONG_PTR LengthGroupPageHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    LONG amount = 0;
    if (shows_for(context, message, lparam, kCorrectionAmount) &&
        ReadSettingNumber(context, kCorrectionAmount, &amount))
        show_controls(MsgCtxGetWindow(context), kLengthAmountCtrls, amount == kCustomAmount);
    return 0;
}

// Returns 0 with the icon set, or 1 with it untouched. For correction 1 and edge 2, control 1645
// takes the second column, icon 1001, while 1646 stays in the first, icon 897. Edge 1 turns only
// 1646, edge 3 turns both, and other edges turn neither.
int LengthIconFor(int ctrl_id, LONG correction, LONG edge, LONG options, int* icon)
{
    // By correction, the icon of the first column and of the second (the turned binding edges).
    static const int kLeading[5][2] = {{893, 1003}, {875, 1001}, {896, 1004}, {890, 1002}, {887, 1005}};
    static const int kTrailing[5][2] = {{891, 892}, {897, 898}, {894, 895}, {888, 889}, {885, 886}};
    // The correction must fit both the five table rows and the option list. With 3 options, 0 to 2
    // are accepted and 3 is refused although the tables have a row for it.
    if (icon == nullptr || correction < 0 || correction > 4 || correction >= options)
        return 1;
    if (ctrl_id == 1645) {
        *icon = kLeading[correction][edge == 2 || edge == 3 ? 1 : 0];
        return 0;
    }
    if (ctrl_id == 1646) {
        *icon = kTrailing[correction][edge == 1 || edge == 3 ? 1 : 0];
        return 0;
    }
    return 1;
}

// The result tells the failures apart: 3 for a setting that can't be read, 6 for a missing option
// list, and 1 from LengthIconFor for a value or control it refuses.
int LengthIconChooser(MsgContext* context, WORD, int ctrl_id, int* icon)
{
    LONG edge = 0, correction = 0;
    if (!ReadSettingNumber(context, kBindingEdge, &edge) || !ReadSettingNumber(context, kCorrection, &correction))
        return 3;
    const OptionList* corrections = CtxFindOptionList(context, kCorrection);
    if (corrections == nullptr)
        return 6;
    // Only the low byte of the edge counts, so 258 is taken as 2. The correction is passed whole.
    return LengthIconFor(ctrl_id, correction, static_cast<BYTE>(edge), corrections->count, icon);
}

LONG_PTR ValueIconPairHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void*)
{
    // The chooser travels as an untyped pointer, so the compiler can't check it. Its signature
    // must stay the one IconItemHandler calls.
    return IconItemHandler(context, message, wparam, lparam, ctrl, reinterpret_cast<void*>(LengthIconChooser));
}

// ---- The layout-options dialog ---------------------------------------------------------------------

LONG_PTR PaperOptionsPageRow(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    LONG layout = 0;
    if (shows_for(context, message, lparam, kPaperLayout) && ReadSettingNumber(context, kPaperLayout, &layout)) {
        HWND page = MsgCtxGetWindow(context);
        // The booklet's and the poster's settings share their place in the dialog.
        show_controls(page, kBookletCtrls, layout == kBookletLayout);
        // Both sets are updated each time, so a switch from one layout to the other hides the old
        // controls as well as showing the new ones.
        show_controls(page, kPosterCtrls, layout == kPosterLayout);
    }
    return 0;
}

LONG_PTR Link465Or1328Handler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    if (ctrl != nullptr && IsShowMessage(message, lparam)) {
        // The link is chosen before the default handler runs, so that handler already works with
        // the right setting. If the control lacks the wanted link, its current one stays.
        const bool flagged = SheetHasModelFlag(GetPageSheetState(page), kPrinterMemoryFlag);
        int position = 0;
        if (CtrlInfoFindLink(ctrl, flagged ? kMemoryLinkWithFlag : kMemoryLinkOtherwise, &position))
            SetCtrlCurLink(page, ctrl, position);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// Fills in the text first and then lets Link465Or1328Handler choose the link and give the answer,
// so every message still reaches the default handling.
LONG_PTR MemoryTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    LONG memory = 0;
    if (ctrl != nullptr && IsShowMessage(message, lparam) && ReadSettingNumber(context, kPrinterMemory, &memory)) {
        WCHAR* text = nullptr;
        // The text receives two numbers: the memory itself and its product with kPagesPerMegabyte.
        if (LoadFormatString(nullptr, &text, kMemoryTextChars, kMemoryTextString, memory,
                             memory * kPagesPerMegabyte)) {
            SetDlgItemTextW(MsgCtxGetWindow(context), ctrl->ctrl_id, text);
            // SetDlgItemTextW gives the control its own copy, so the buffer can be freed at once.
            GlobalFree(text);
        }
    }
    return Link465Or1328Handler(context, message, wparam, lparam, ctrl, descriptor);
}
