// The "BUTTON" control: push buttons, check boxes, three-state boxes, radio buttons and group boxes.
#include "platform/ui/control_state.h"

namespace ui_internal {
namespace {

// The button types are numbers in the low style bits, not separate flags, so callers compare the
// masked value with == instead of testing bits.
DWORD type_of(HWND window)
{
    return window_style(window) & BS_TYPEMASK;
}

// Only these types keep a check. For push buttons and group boxes BM_SETCHECK does nothing and
// BM_GETCHECK answers BST_UNCHECKED.
bool has_check(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

bool is_three_state(DWORD type)
{
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

// An automatic radio button that is clicked clears the others of its group.
void clear_group(HWND window)
{
    HWND parent = GetParent(window);
    std::vector<HWND> siblings;
    {
        // The children are copied under the lock and the messages below go out after it is
        // released, so the loops work on a list that cannot change under them.
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        if (const Window* p = find_window(parent))
            siblings = p->children;
    }
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != window)
        ++at;
    if (at == siblings.size())
        return;
    // A group runs from a child with WS_GROUP up to the next one that has it. With WS_GROUP on
    // children 0 and 3 of five, a click on child 2 walks back to 0 and stops before 3, so only 0
    // and 1 can be cleared.
    std::size_t begin = at;
    while (begin > 0 && !(window_style(siblings[begin]) & WS_GROUP))
        --begin;
    for (std::size_t i = begin; i < siblings.size(); ++i) {
        if (i > begin && (window_style(siblings[i]) & WS_GROUP))
            break;
        if (siblings[i] != window && upper_class(siblings[i]) == u"BUTTON" &&
            type_of(siblings[i]) == BS_AUTORADIOBUTTON)
            SendMessageW(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Ends a click, reached from WM_LBUTTONUP. The new check is stored before the parent hears
// BN_CLICKED, so a handler that asks BM_GETCHECK gets the new value. Types that are not automatic
// keep their check, and the parent changes it with BM_SETCHECK.
void clicked(HWND window)
{
    const DWORD type = type_of(window);
    ButtonState* state = control_state<ButtonState>(window);
    if (state == nullptr)
        return;
    switch (type) {
    case BS_AUTOCHECKBOX:
        state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        // Goes round unchecked 0, checked 1, indeterminate 2, and back to 0.
        state->check = (state->check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        state->check = BST_CHECKED;
        clear_group(window);
        break;
    default:
        break;
    }
    notify_parent(window, BN_CLICKED);
}

LRESULT dialog_code(DWORD type)
{
    switch (type) {
    // The dialog code tells a dialog which push button is the default one now, so it can move that
    // role as the focus moves.
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

}  // namespace

LRESULT button_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const DWORD type = type_of(window);
    switch (message) {
    case WM_GETDLGCODE:
        return dialog_code(type);
    case BM_GETCHECK: {
        ButtonState* state = control_state<ButtonState>(window);
        return state != nullptr && has_check(type) ? state->check : BST_UNCHECKED;
    }
    case BM_SETCHECK: {
        ButtonState* state = control_state<ButtonState>(window);
        // A button with two states takes BST_INDETERMINATE as checked, so 2 is stored as 1 in a
        // check box and as 2 in a three-state box. Setting a check this way sends no BN_CLICKED
        // and leaves the other radio buttons of the group alone.
        if (state != nullptr && has_check(type))
            state->check = wparam == BST_INDETERMINATE && !is_three_state(type) ? BST_CHECKED
                                                                              : static_cast<UINT>(wparam & 3);
        return 0;
    }
    case BM_GETSTATE: {
        ButtonState* state = control_state<ButtonState>(window);
        if (state == nullptr)
            return 0;
        // The check takes the low two bits, with the pushed and focus bits above them: a checked
        // box that has the focus answers 1 | 8 = 9.
        return (has_check(type) ? state->check : 0) | (state->pushed ? BST_PUSHED : 0) |
               (GetFocus() == window ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        if (ButtonState* state = control_state<ButtonState>(window))
            state->pushed = wparam != 0;
        return 0;
    case BM_SETSTYLE: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        // Only the low word, the button's own styles, is replaced. The WS_ bits in the high word
        // stay: 0x50010000 with wparam 1 becomes 0x50010001.
        if (Window* w = find_window(window))
            w->style = (w->style & 0xFFFF0000u) | static_cast<DWORD>(wparam & 0xFFFF);
        return 0;
    }
    case BM_CLICK:
        // Goes through the mouse messages, so a click from the program takes the focus, changes
        // the check and notifies just as the user's does.
        if (IsWindowEnabled(window) && type != BS_GROUPBOX) {
            SendMessageW(window, WM_LBUTTONDOWN, 0, 0);
            SendMessageW(window, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_SETIMAGE: {
        ButtonState* state = control_state<ButtonState>(window);
        if (state == nullptr)
            return 0;
        // The old image is handed back to the caller and not freed here.
        HANDLE old = state->image;
        state->image = reinterpret_cast<HANDLE>(lparam);
        state->image_type = wparam;
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: {
        ButtonState* state = control_state<ButtonState>(window);
        return state == nullptr ? 0 : reinterpret_cast<LRESULT>(state->image);
    }
    case WM_NCHITTEST:
        // A group box lets the mouse through to the controls it surrounds.
        return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
        if (type != BS_GROUPBOX) {
            SetFocus(window);
            if (ButtonState* state = control_state<ButtonState>(window))
                state->pushed = true;
        }
        return 0;
    case WM_LBUTTONUP: {
        ButtonState* state = control_state<ButtonState>(window);
        // A release counts only after a press. Pushed is cleared before clicked() runs, so a
        // handler sees the button up and a second release cannot click again.
        if (state != nullptr && state->pushed) {
            state->pushed = false;
            clicked(window);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam == VK_SPACE && type != BS_GROUPBOX)
            if (ButtonState* state = control_state<ButtonState>(window))
                state->pushed = true;
        return 0;
    case WM_KEYUP:
        // Space shares the mouse's release path, so it too clicks only if the button is still
        // pushed.
        if (wparam == VK_SPACE)
            return SendMessageW(window, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_SETFOCUS:
        if (window_style(window) & BS_NOTIFY)
            notify_parent(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus drops a press that is under way, and the release that follows clicks
        // nothing.
        if (ButtonState* state = control_state<ButtonState>(window))
            state->pushed = false;
        if (window_style(window) & BS_NOTIFY)
            notify_parent(window, BN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
