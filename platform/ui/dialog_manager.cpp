// The dialog window's procedure, the dialog manager's keys, and the dialog item functions.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"
#include "platform/win32/mul_div.h"

using namespace ui_internal;

namespace {

// Messages whose answer is what the dialog procedure returns, not DWLP_MSGRESULT.
bool answers_directly(UINT message)
{
    // The answers to these messages are values such as a brush handle or an item index, which
    // would be lost if DefDlgProcW gave back the cleared DWLP_MSGRESULT instead.
    return message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
           message == WM_CHARTOITEM || message == WM_QUERYDRAGICON ||
           (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC);
}

DWORD button_type(HWND window)
{
    // BS_PUSHBUTTON is 0, so a window that is no button needs a value outside the type mask; with
    // 0 it would pass for a push button.
    return upper_class(window) == u"BUTTON" ? (window_style(window) & BS_TYPEMASK) : 0xFFFF;
}

bool is_push_button(HWND window)
{
    const DWORD type = button_type(window);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The dialog's children in creation order.
std::vector<HWND> children_of(HWND dialog)
{
    // The list is copied under the lock, so callers can send messages to the children after it is
    // released, even if a handler adds or destroys some meanwhile. An unknown handle gives an
    // empty list.
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(dialog);
    return w == nullptr ? std::vector<HWND>{} : w->children;
}

bool can_take_focus(HWND window)
{
    // Only the control's own bits count, not its parent's: build_dialog looks for the first tab
    // stop while the dialog itself is still hidden.
    const DWORD style = window_style(window);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

WORD default_button(HWND dialog)
{
    const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : static_cast<WORD>(IDOK);
}

// Presses the button of the id through the dialog's own command, unless it is disabled.
void command(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (control != nullptr && !IsWindowEnabled(control))
        return;
    // A missing control still gives a command, with lParam 0, so Esc reaches the dialog procedure
    // of a dialog without a cancel button.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void focus_control(HWND control)
{
    if (control == nullptr)
        return;
    SetFocus(control);
    // A control reached by the keyboard shows its whole text selected.
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
}

}  // namespace

namespace ui_internal {

// Only marks a modal dialog as ended; run_modal_loop sees the mark on its next pass and destroys
// the window. The dialog procedure can therefore call this while handling a message, even
// WM_INITDIALOG before the loop starts. A later call replaces the result.
void end_dialog(HWND dialog, INT_PTR result)
{
    DialogState* state = control_state<DialogState>(dialog);
    if (state == nullptr)
        return;
    state->ended = true;
    state->result = result;
    if (!state->modal)
        ShowWindow(dialog, SW_HIDE);
}

LRESULT dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefDlgProcW(dialog, message, wparam, lparam);
}

}  // namespace ui_internal

extern "C" LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (procedure != nullptr) {
        // Clearing keeps an earlier message's answer from leaking into this one. A message the
        // procedure sends to its own dialog clears the long again, so the procedure must store its
        // answer after such calls.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = procedure(dialog, message, wparam, lparam);
        // With a result of 0 even the messages of answers_directly go on to the defaults below.
        if (handled)
            return answers_directly(message) ? handled : GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
    switch (message) {
    case DM_GETDEFID: {
        DialogState* state = control_state<DialogState>(dialog);
        // An id set by DM_SETDEFID wins over the button styles; 0 means none was set. Without
        // either the answer is 0, whose high word is not DC_HASDEFID, and default_button falls
        // back to IDOK.
        if (state != nullptr && state->default_id != 0)
            return MAKELONG(state->default_id, DC_HASDEFID);
        for (HWND child : children_of(dialog))
            if (button_type(child) == BS_DEFPUSHBUTTON)
                return MAKELONG(GetDlgCtrlID(child), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        if (DialogState* state = control_state<DialogState>(dialog))
            state->default_id = static_cast<WORD>(wparam);
        // Plain and default push buttons are restyled so that only those with the id look like the
        // default. Check boxes and other button types are passed over, as BM_SETSTYLE would turn
        // them into push buttons.
        for (HWND child : children_of(dialog))
            if (is_push_button(child))
                SendMessageW(child, BM_SETSTYLE,
                             GetDlgCtrlID(child) == static_cast<int>(wparam) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_CLOSE:
        // Closing only asks: the command is posted, so it arrives after this message is done, and
        // the dialog stays open unless its procedure acts on IDCANCEL.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_NOTIFY:
        return 0;
    default:
        return DefWindowProcW(dialog, message, wparam, lparam);
    }
}

extern "C" BOOL EndDialog(HWND dialog, INT_PTR result)
{
    // The window's entry is read only under the lock, and the finding is carried out in this flag,
    // because end_dialog may call ShowWindow and should run with the lock released.
    bool is_dialog = false;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(dialog);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A dialog window carries the dialog longs; any other window has no dialog to end.
        is_dialog = w->extra.size() >= static_cast<std::size_t>(DLGWINDOWEXTRA);
    }
    if (!is_dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    end_dialog(dialog, result);
    return TRUE;
}

extern "C" BOOL IsDialogMessageW(HWND dialog, MSG* msg)
{
    // FALSE leaves the message to the caller's loop, as for another window or a thread message
    // with no window. TRUE means it was dealt with here, so the caller must not dispatch it again.
    if (msg == nullptr || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        HWND focus = GetFocus();
        // The focused control is asked about this very key, so it can claim some keys and leave
        // others. With no focus the code is 0 and the dialog manager takes the key.
        const LRESULT code = focus != nullptr ? SendMessageW(focus, WM_GETDLGCODE, msg->wParam,
                                                             reinterpret_cast<LPARAM>(msg))
                                              : 0;
        if (!(code & DLGC_WANTALLKEYS)) {
            switch (msg->wParam) {
            case VK_RETURN:
                // The focus is read apart from the message and may lie outside this dialog; a
                // button elsewhere must not be pressed by this dialog's Enter.
                if (focus != nullptr && is_push_button(focus) && IsChild(dialog, focus))
                    SendMessageW(focus, BM_CLICK, 0, 0);
                else
                    command(dialog, default_button(dialog));
                return TRUE;
            case VK_ESCAPE:
                command(dialog, IDCANCEL);
                return TRUE;
            case VK_TAB:
                if (!(code & DLGC_WANTTAB)) {
                    focus_control(GetNextDlgTabItem(dialog, focus, FALSE));
                    return TRUE;
                }
                break;
            default:
                break;
            }
        }
    }
    // Keys handled above have returned already, so no WM_CHAR is made from them; keys a control
    // claimed arrive here and reach it as ordinary input.
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

extern "C" BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    // Each edge is rounded by itself, so a size in pixels can depend on the position: a height of
    // 1 unit is 2 pixels from top 0 (0 to 2) but 1 pixel from top 1 (2 to 3). The dialog is not
    // used and may be null, as to_pixels passes it.
    rect->left = MulDiv(rect->left, kDialogBaseUnitX, 4);
    rect->right = MulDiv(rect->right, kDialogBaseUnitX, 4);
    rect->top = MulDiv(rect->top, kDialogBaseUnitY, 8);
    rect->bottom = MulDiv(rect->bottom, kDialogBaseUnitY, 8);
    return TRUE;
}

extern "C" LONG GetDialogBaseUnits(void)
{
    return MAKELONG(kDialogBaseUnitX, kDialogBaseUnitY);
}

extern "C" HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(dialog);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Only direct children are searched, and the first one in the list wins when ids repeat.
    for (HWND child : w->children)
        if (const Window* c = find_window(child); c != nullptr && static_cast<int>(c->id) == id)
            return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

extern "C" int GetDlgCtrlID(HWND window)
{
    return static_cast<int>(GetWindowLongPtrW(window, GWLP_ID));
}

extern "C" LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND control = GetDlgItem(dialog, id);
    return control == nullptr ? 0 : SendMessageW(control, message, wparam, lparam);
}

extern "C" BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr && SetWindowTextW(control, text) ? TRUE : FALSE;
}

extern "C" UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity)
{
    // Emptied first, so a missing control leaves an empty string and not the buffer's old content.
    if (buffer != nullptr && capacity > 0)
        buffer[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    return control == nullptr ? 0 : static_cast<UINT>(GetWindowTextW(control, buffer, capacity));
}

extern "C" BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
    const std::string text = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextW(dialog, id, std::u16string(text.begin(), text.end()).c_str());
}

extern "C" UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed)
{
    // Set before any check, so each early return below reports failure; only the end of the
    // function sets TRUE.
    if (translated != nullptr)
        *translated = FALSE;
    WCHAR text[64] = {};
    if (GetDlgItemTextW(dialog, id, text, 64) == 0 && GetDlgItem(dialog, id) == nullptr)
        return 0;
    const WCHAR* p = text;
    while (*p == u' ')
        ++p;
    bool negative = false;
    // A sign is stepped over only for a signed read; otherwise "-5" stops at the digit check below
    // and fails.
    if (is_signed && (*p == u'-' || *p == u'+'))
        negative = *p++ == u'-';
    if (*p < u'0' || *p > u'9')
        return 0;
    unsigned long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The signed limit is one above the largest int to let "-2147483648" through; the check
        // after the loop refuses 2147483648 without the minus.
        if (value > (is_signed ? 0x80000000ull : 0xFFFFFFFFull))
            return 0;
    }
    while (*p == u' ')
        ++p;
    if (*p != 0 || (is_signed && !negative && value > 0x7FFFFFFFull))
        return 0;
    if (translated != nullptr)
        *translated = TRUE;
    // Negated in 64 bits because 2147483648 does not fit an int. -5 comes back as 0xFFFFFFFB,
    // which the caller casts to int.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

extern "C" BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

extern "C" UINT IsDlgButtonChecked(HWND dialog, int id)
{
    // A missing button gives 0, the same as BST_UNCHECKED.
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

extern "C" BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    // Goes by the children present, so gaps in the id range do no harm. If `check` lies outside
    // the range, the whole range ends up cleared.
    for (HWND child : children_of(dialog)) {
        const int id = GetDlgCtrlID(child);
        if (id >= first && id <= last)
            SendMessageW(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

extern "C" HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> children = children_of(dialog);
    std::vector<HWND> stops;
    for (HWND child : children)
        if ((window_style(child) & WS_TABSTOP) && can_take_focus(child))
            stops.push_back(child);
    if (stops.empty())
        return nullptr;
    // The size stands for "not found": a null control, or one that is no tab stop, starts from the
    // first or last stop.
    std::size_t at = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == control)
            at = i;
    if (at == stops.size())
        return previous ? stops.back() : stops.front();
    // Wraps at both ends; adding the size first keeps the unsigned index from dropping below zero.
    // Back from 0 of 3 stops is (0 + 3 - 1) % 3 = 2. A lone stop gives itself.
    return previous ? stops[(at + stops.size() - 1) % stops.size()] : stops[(at + 1) % stops.size()];
}

extern "C" HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> children = children_of(dialog);
    std::size_t at = children.size();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i] == control)
            at = i;
    if (at == children.size())
        return nullptr;
    // The group runs from a control with WS_GROUP up to the next one.
    std::size_t begin = at;
    while (begin > 0 && !(window_style(children[begin]) & WS_GROUP))
        --begin;
    // The search starts after the control, so its own WS_GROUP does not end its group.
    std::size_t end = at + 1;
    while (end < children.size() && !(window_style(children[end]) & WS_GROUP))
        ++end;
    const std::size_t n = end - begin;
    for (std::size_t step = 1; step < n; ++step) {
        // With WS_GROUP on children 1 and 4 and the control at 2, begin is 1 and n is 3: forward
        // tries 3, then 1, and backward tries 1, then 3.
        const std::size_t i = previous ? begin + (at - begin + n - step) % n : begin + (at - begin + step) % n;
        if (can_take_focus(children[i]))
            return children[i];
    }
    // No other member can take the focus, so the control itself is the answer, whatever its own
    // state.
    return control;
}
