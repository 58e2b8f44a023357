// Inside the window substitute: the state of the scroll bar, the trackbar and the up-down
// control, which their pictures read too. Not for callers of platform/ui.
#pragma once

#include "platform/ui/control_state.h"
#include "platform/ui/scroll_controls.h"

namespace ui_internal {

struct ScrollBarState : ControlState {
    int minimum = 0;
    int maximum = 0;
    UINT page = 0;
    int position = 0;
};

struct TrackbarState : ControlState {
    LONG minimum = 0;
    LONG maximum = 100;
    LONG position = 0;
    LONG line = 1;
    LONG page = 20;
    LONG tick_frequency = 1;
    bool moving = false;  // a key or the button is down: TB_ENDTRACK follows
};

struct UpDownState : ControlState {
    int lower = 100;
    int upper = 0;
    int position = 0;
    HWND buddy = nullptr;
    int base = 10;
    bool pressed = false;  // an arrow is held: SB_ENDSCROLL follows
};

// The scripted user's drag of a thumb to the position in wParam: the control acts as when the
// thumb is dragged there with the mouse and let go.
constexpr UINT kDragMessage = WM_USER + 0x7F0;

// Each state of its window, made on first use.
ScrollBarState* scroll_bar_state(HWND window);
TrackbarState* trackbar_state(HWND window);
UpDownState* updown_state(HWND window);

// Where a trackbar's thumb lies: its centre along the channel, in client coordinates.
int trackbar_thumb_centre(HWND trackbar);

LRESULT scroll_bar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT trackbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT updown_proc(HWND, UINT, WPARAM, LPARAM);

}  // namespace ui_internal
