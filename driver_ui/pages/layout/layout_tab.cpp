// The layout tab's procedure and its item handlers beside the summaries.
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_ui/common/shell_targets.h"
#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/status_monitor.h"
#include "driver_ui/pages/layout/layout_tab.h"
#include "driver_ui/pages/pictures/option_pictures.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "driver_ui/sheet/tooltips/part_tips.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kLayoutTab = 1;
// The flag number sits in the low word, here 50. MonitorButtonHandler and StatusLinkPictureHandler
// both test this constant, so the button's web-page form and the picture's lack of a timer always
// go together.
constexpr DWORD kWebPageButtonFlag = 0xFFFF0000u + 50;
constexpr WORD kWebSupportFile = 8;  // the model data's file of the printer's web page
const WCHAR kBidiLinkValue[] = u"BidiLink";

// The two moments at which a control's state is brought up to date. PSN_SETACTIVE arrives inside a
// notification, so lparam is needed to recognise it; for UIM_REFRESH lparam plays no part.
bool show_or_refresh(UINT message, LPARAM lparam)
{
    return IsNotification(message, lparam, PSN_SETACTIVE) || message == UIM_REFRESH;
}

// The ports a printer is attached to directly: the web page of such a printer cannot be reached.
const WCHAR* const kLocalPorts[] = {u"LPT1:", u"LPT2:", u"LPT3:", u"COM1:", u"COM2:",
                                    u"COM3:", u"COM4:", u"FILE:", u"XPSPort:"};

// Compares whole strings, one character at a time after lowering both. Neither pointer may be
// null.
bool same_ignoring_case(const WCHAR* a, const WCHAR* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    // The loop also stops when just one string has ended, so equality holds only if both stand at
    // their terminator: "COM1" against "COM1:" compares 0 with ':' and gives false.
    return *a == *b;
}

// The whole name must match, colon included: "lpt1:" is local, while "LPT10:" differs from "LPT1:"
// at its fifth character and is not. The caller rules out a null port first.
bool is_local_port(const WCHAR* port)
{
    for (const WCHAR* local : kLocalPorts)
        if (same_ignoring_case(port, local))
            return true;
    return false;
}

}  // namespace

// ---- The page ----------------------------------------------------------------------------------

INT_PTR LayoutTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Both slot handlers call the shared page function themselves, OnPageInitDialog or
    // OnPageSetActive, so the tab adds its steps around the common work. A handler that dropped
    // that call would lose the common part.
    return RunFrameworkPage(window, message, wparam, lparam, kLayoutTab, WINDOW_MAIN_PAGE,
                            {{SLOT_INIT_DIALOG, LayoutTabInit}, {SLOT_SET_ACTIVE, LayoutTabSetActive}});
}

LONG_PTR LayoutTabInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // Mirroring comes before the picture's style is cleared, so that the clearing has the last
    // word on WS_EX_LAYOUTRTL, and before the common initialisation, which then runs on a sheet
    // already laid out.
    if (IsRtlLanguage())
        MirrorSheetLayout(window);
    // The settings picture shows the sheet as printed: it is never mirrored.
    if (HWND picture = GetDlgItem(window, kSettingsPicture))
        SetWindowLongW(picture, GWL_EXSTYLE, GetWindowLongW(picture, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_LAYOUTRTL));
    // The answer is kept and returned unchanged after the tooltips, so a failure to create them
    // does not alter the result of the initialisation.
    const LONG_PTR answer = OnPageInitDialog(window, message, wparam, lparam, tab_id, args);
    // The tooltips over the printer's parts in the settings picture.
    if (CreateToolTips(window))
        RegisterToolTips(window);
    return answer;
}

LONG_PTR LayoutTabSetActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // Without args there is no context to read the settings from; the tooltips then keep their
    // state and the activation still goes on.
    if (args != nullptr)
        UpdatePreviewToolTips(args->context, window);
    return OnPageSetActive(window, message, wparam, lparam, tab_id, args);
}

INT_PTR PaperDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, 53, WINDOW_SUB_DIALOG);
}

INT_PTR OutputDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, 54, WINDOW_SUB_DIALOG);
}

// ---- Buttons and the copies edit ----------------------------------------------------------------

LONG_PTR SkipValidationButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor)
{
    // The request is made before the default handling, so it is already in place when that
    // handling acts on the click.
    if (message == WM_COMMAND)
        SetSkipValidationIfFlagged(GetPageSheetState(MsgCtxGetWindow(context)));
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

int DecimalDigits(LONG value)
{
    // One digit is the starting point, and each division by ten that is still possible adds one:
    // 999 becomes 99, then 9, giving 3. Zero and negative values never enter the loop and give 1.
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

LONG_PTR CopiesEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE && ctrl != nullptr) {
        // The edit's own text: the focus may lie elsewhere while its text changes.
        BOOL number = FALSE;
        // The number is read as signed. A failed conversion also returns 0, so only the flag tells
        // a typed 0 from text that is no number or is too large.
        const LONG typed = static_cast<LONG>(GetDlgItemInt(page, ctrl->ctrl_id, &number, TRUE));
        // Returning here skips CallKindDefault too, so unreadable text neither marks the sheet
        // changed nor reaches the default handling.
        if (!number)
            return 0;
        // EN_CHANGE also comes when a program sets the text, so the value is compared with the
        // stored one: with 5 stored, "5" or "05" changes nothing, while "12" marks the sheet.
        LONG stored = 0;
        if (GetCtrlCurNumber(page, ctrl, false, &stored) && typed != stored)
            NotifySheetChanged(page);
    } else if (IsNotification(message, lparam, PSN_SETACTIVE) && descriptor != nullptr) {
        // The limit is written into the edit's descriptor before the default handling below
        // receives the same descriptor. A range maximum of 999 gives three characters; if the
        // range cannot be read, the earlier limit stays.
        LONG low = 0, high = 0;
        EditDesc* edit = static_cast<const EditRef*>(descriptor)->edit;
        if (edit != nullptr && GetCtrlRange(context, ctrl, &low, &high))
            edit->max_length = DecimalDigits(high);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// ---- The status monitor and the web page ----------------------------------------------------------

int WebPageButtonAvailable(HWND page)
{
    // The port name is read from the sheet's state as it stands, so it has to be cached
    // beforehand; MonitorButtonHandler does this just before its call.
    SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->model == nullptr)
        return 0;
    // A local printer the language monitor answers for opens the setting utility.
    if (IsBidiLocalPort(state->printer, state->model)) {
        // The path matters here only by its presence, and the string is released at once. Without
        // a path the answer is not yet no: the port test below still decides.
        WCHAR* utility = GetUtilityPath(page);
        const bool known = utility != nullptr;
        std::free(utility);
        if (known)
            return 1;
    }
    // A printer on a network port: its page is reached by the address the model data names.
    if (state->port_name == nullptr || is_local_port(state->port_name))
        return 0;
    // Starting from null lets a lookup that delivers nothing count as no name, and makes the
    // release below valid in either case.
    WCHAR* file = nullptr;
    ddd_GetFileName(&state->model->primary, kWebSupportFile, &file);
    const bool named = file != nullptr && std::char_traits<WCHAR>::length(file) > 1;
    std::free(file);
    return named ? 1 : 0;
}

LONG_PTR MonitorButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    // The default handling runs first, so the enabling or hiding done below is the last change to
    // the button for this message.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    HWND button = ctrl != nullptr ? GetDlgItem(page, ctrl->ctrl_id) : nullptr;
    if (state == nullptr || button == nullptr)
        return answer;
    // The web-page form returns on every path, so its messages never reach the status monitor's
    // code below.
    if (SheetHasModelFlag(state, kWebPageButtonFlag)) {
        if (message == WM_COMMAND)
            return OpenPrinterWebPage(page) ? answer : 1;
        if (show_or_refresh(message, lparam)) {
            // The port name must be cached before WebPageButtonAvailable reads it; a null name
            // there would disable the button of a network printer.
            CacheSheetPortName(state);
            EnableWindow(button, WebPageButtonAvailable(page) ? TRUE : FALSE);
        }
        return answer;
    }
    if (message == WM_COMMAND && StatusMonitorEnabled(page))
        LaunchStatusMonitor(state->printer, page, 1);
    else if (show_or_refresh(message, lparam) && !StatusMonitorEnabled(page))
        SetCtrlState(button, STATE_HIDDEN);
    return answer;
}

int BidiLinkState(HWND page, int ctrl_id)
{
    HWND picture = GetDlgItem(page, ctrl_id);
    SheetState* state = GetPageSheetState(page);
    if (picture == nullptr || state == nullptr)
        return 0;
    // Anything that prevents the reading, such as a disabled monitor, a failed read or no data,
    // leaves this false and so hides the picture.
    bool linked = false;
    if (StatusMonitorEnabled(page)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (ReadBidiLink(state->printer, &data, &size, kBidiLinkValue) == BIDI_LINK_READ && data != nullptr) {
            // The value as a little-endian number of up to four bytes.
            DWORD value = 0;
            // Byte i is shifted by 8 * i bits: 01 00 00 00 gives 1 and counts as linked, 01 01
            // gives 257 and does not. Bytes after the fourth are ignored, which also keeps the
            // shift within the DWORD.
            for (DWORD i = 0; i < size && i < sizeof value; ++i)
                value |= static_cast<DWORD>(data[i]) << (8 * i);
            linked = size > 0 && value == 1;
        }
        // Released outside the status test, so a buffer handed back with another status is freed
        // as well.
        std::free(data);
    }
    SetCtrlState(picture, linked ? STATE_AVAILABLE : STATE_HIDDEN);
    return 1;
}

LONG_PTR StatusLinkPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    HWND picture = ctrl != nullptr ? GetDlgItem(page, ctrl->ctrl_id) : nullptr;
    if (state == nullptr || picture == nullptr)
        return answer;
    const bool web_form = SheetHasModelFlag(state, kWebPageButtonFlag) != 0;
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        // The timer belongs to the picture's window and has no callback, so its ticks arrive as
        // WM_TIMER in StatusLinkPictureProc. Setting it again with the same identifier replaces it
        // and does not add a second one.
        if (!web_form)
            SetTimer(picture, kStatusLinkTimer, kStatusLinkPeriod, nullptr);
        // The first tick is a full period of 5000 ms away, so the state is also set right now. In
        // the web-page form, activation and refresh are the only updates.
        BidiLinkState(page, ctrl->ctrl_id);
    } else if (IsNotification(message, lparam, PSN_KILLACTIVE)) {
        // The condition matches the one that started the timer; the two must change together, or a
        // timer would go on polling behind a hidden tab.
        if (!web_form)
            KillTimer(picture, kStatusLinkTimer);
    } else if (message == UIM_REFRESH) {
        BidiLinkState(page, ctrl->ctrl_id);
    }
    return answer;
}

LRESULT StatusLinkPictureProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl)
{
    HWND page = GetParent(window);
    if (message == WM_TIMER && wparam == kStatusLinkTimer) {
        BidiLinkState(page, GetDlgCtrlID(window));
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        // The monitor is asked again at the click, since the picture may be up to one period
        // behind. The press is consumed even when nothing is started.
        if (StatusMonitorEnabled(page))
            if (SheetState* state = GetPageSheetState(page))
                LaunchStatusMonitor(state->printer, page, 1);
        return 0;
    }
    return BitmapLinkCtrlProc(window, message, wparam, lparam, ctrl);
}

// ---- The model's picture and the settings picture ---------------------------------------------------

LONG_PTR InfoPictureHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    if (message == WM_INITDIALOG && ctrl != nullptr && state != nullptr && state->model != nullptr) {
        WORD width = 0, height = 0;
        DWORD size = 0;
        // The call is made for the width and height it fills in; the picture's bytes are not used
        // here and are released straight away.
        BYTE* picture = ddd_GetInfoText(&state->model->primary, &state->model->base, kModelPictureInfoItem, &width,
                                        &height, &size);
        std::free(picture);
        if (picture != nullptr)
            SetWindowPos(GetDlgItem(page, ctrl->ctrl_id), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }
    // The default handling follows the resizing, so on initialisation it meets the control in its
    // final size.
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LRESULT InfoPictureClick(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl)
{
    if (message != WM_LBUTTONDOWN)
        return BitmapLinkCtrlProc(window, message, wparam, lparam, ctrl);
    SheetState* state = GetPageSheetState(GetParent(window));
    // Null at the start, so the release at the end is valid when the state or the address is
    // absent. The press is answered with 0 whether or not something was opened.
    WCHAR* address = nullptr;
    if (state != nullptr && state->model != nullptr &&
        ddd_GetInfoString(&state->model->primary, kSupportAddressItem, 0, &address) == 0 && address != nullptr)
        OpenShellTarget(address);
    std::free(address);
    return 0;
}

LRESULT SettingsPictureClick(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl)
{
    HWND page = GetParent(window);
    // The press is handled here in both cases and never reaches BitmapLinkCtrlProc, so a disabled
    // monitor makes the click do nothing at all.
    if (message == WM_LBUTTONDOWN) {
        if (StatusMonitorEnabled(page))
            if (SheetState* state = GetPageSheetState(page))
                LaunchStatusMonitor(state->printer, page, 1);
        return 0;
    }
    if (message == WM_SETCURSOR && !StatusMonitorEnabled(page))
        return 0;  // no hand over a picture that does nothing
    return BitmapLinkCtrlProc(window, message, wparam, lparam, ctrl);
}
