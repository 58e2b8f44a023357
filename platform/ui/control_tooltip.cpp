// The tooltip window: a hidden top-level pop-up that keeps its settings; tools come later.
#include "platform/ui/control_state.h"

namespace ui_internal {

LRESULT tooltip_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCCREATE: {
        // Whatever the caller asks, a tooltip is a pop-up tool window above the others.
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        if (Window* w = find_window(window)) {
            w->style = (w->style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
            w->ex_style |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    case TTM_SETMAXTIPWIDTH: {
        TooltipState* state = control_state<TooltipState>(window);
        if (state == nullptr)
            return -1;
        const int old = state->max_width;
        state->max_width = static_cast<int>(lparam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH: {
        TooltipState* state = control_state<TooltipState>(window);
        return state == nullptr ? -1 : state->max_width;
    }
    case TTM_ACTIVATE:
        if (TooltipState* state = control_state<TooltipState>(window))
            state->active = wparam != 0;
        return 0;
    case TTM_GETTOOLCOUNT:
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
