// The "STATIC" control, and what every standard control shares.
#include "platform/ui/control_state.h"

namespace ui_internal {

std::u16string raw_text(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    return w == nullptr ? std::u16string() : w->text;
}

void set_raw_text(HWND window, const std::u16string& text)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    if (Window* w = find_window(window))
        w->text = text;
}

void notify_parent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent == nullptr || !(window_style(control) & WS_CHILD))
        return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

LRESULT static_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
        StaticState* state = control_state<StaticState>(window);
        if (state == nullptr)
            return 0;
        HANDLE old = state->image;
        state->image = message == STM_SETICON ? reinterpret_cast<HANDLE>(wparam) : reinterpret_cast<HANDLE>(lparam);
        state->image_type = message == STM_SETICON ? IMAGE_ICON : wparam;
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON: {
        StaticState* state = control_state<StaticState>(window);
        return state == nullptr ? 0 : reinterpret_cast<LRESULT>(state->image);
    }
    case WM_LBUTTONUP:
        if (window_style(window) & SS_NOTIFY)
            notify_parent(window, STN_CLICKED);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
