// The trackbar ("msctls_trackbar32"): a thumb on a channel that moves by keys, clicks and drags
// within a range and tells the parent each move with a TB_ code.
#include <algorithm>

#include "platform/ui/scroll_state.h"

namespace ui_internal {
namespace {

// The channel runs between these margins of the client area.
constexpr int kChannelMargin = 8;

bool vertical(HWND window)
{
    return (window_style(window) & TBS_VERT) != 0;
}

void tell(HWND window, WORD code, LONG position = 0)
{
    HWND parent = GetParent(window);
    if (parent != nullptr)
        SendMessageW(parent, vertical(window) ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(window));
}

LONG clamped(const TrackbarState& s, LONG position)
{
    return std::clamp(position, s.minimum, std::max(s.minimum, s.maximum));
}

// The length of the channel in pixels and the client length along it.
int channel_length(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(vertical(window) ? client.bottom : client.right) - 2 * kChannelMargin);
}

// Moves the thumb for a key or a click and tells the parent; the move ends when let go.
void move(HWND window, TrackbarState& s, WORD code)
{
    switch (code) {
    case TB_LINEUP: s.position = clamped(s, s.position - s.line); break;
    case TB_LINEDOWN: s.position = clamped(s, s.position + s.line); break;
    case TB_PAGEUP: s.position = clamped(s, s.position - s.page); break;
    case TB_PAGEDOWN: s.position = clamped(s, s.position + s.page); break;
    case TB_TOP: s.position = s.minimum; break;
    case TB_BOTTOM: s.position = clamped(s, s.maximum); break;
    default: return;
    }
    s.moving = true;
    tell(window, code);
}

WORD code_of_key(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return TB_ENDTRACK;
    }
}

LONG number_of_ticks(HWND window, const TrackbarState& s)
{
    const DWORD style = window_style(window);
    if (style & TBS_NOTICKS)
        return 0;
    if (!(style & TBS_AUTOTICKS) || s.tick_frequency <= 0)
        return 2;  // the ends
    return (s.maximum - s.minimum) / s.tick_frequency + 1 + ((s.maximum - s.minimum) % s.tick_frequency != 0);
}

}  // namespace

TrackbarState* trackbar_state(HWND window)
{
    return control_state<TrackbarState>(window);
}

int trackbar_thumb_centre(HWND trackbar)
{
    const TrackbarState* s = trackbar_state(trackbar);
    if (s == nullptr)
        return 0;
    const LONG span = std::max<LONG>(1, s->maximum - s->minimum);
    return kChannelMargin + static_cast<int>(static_cast<long long>(s->position - s->minimum) * channel_length(trackbar) / span);
}

LRESULT trackbar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    TrackbarState* s = trackbar_state(window);
    if (s == nullptr)
        return 0;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return s->position;
    case TBM_GETRANGEMIN:
        return s->minimum;
    case TBM_GETRANGEMAX:
        return s->maximum;
    case TBM_SETPOS:
        s->position = clamped(*s, static_cast<LONG>(lparam));
        return 0;
    case TBM_SETRANGE:
        // The ends are 16-bit numbers, signed.
        s->minimum = static_cast<SHORT>(LOWORD(lparam));
        s->maximum = static_cast<SHORT>(HIWORD(lparam));
        s->position = clamped(*s, s->position);
        return 0;
    case TBM_SETRANGEMIN:
        s->minimum = static_cast<LONG>(lparam);
        s->position = clamped(*s, s->position);
        return 0;
    case TBM_SETRANGEMAX:
        s->maximum = static_cast<LONG>(lparam);
        s->position = clamped(*s, s->position);
        return 0;
    case TBM_SETTICFREQ:
        s->tick_frequency = static_cast<LONG>(wparam);
        return 0;
    case TBM_GETNUMTICS:
        return number_of_ticks(window, *s);
    case TBM_SETPAGESIZE: {
        const LONG previous = s->page;
        s->page = static_cast<LONG>(lparam);
        return previous;
    }
    case TBM_GETPAGESIZE:
        return s->page;
    case TBM_SETLINESIZE: {
        const LONG previous = s->line;
        s->line = static_cast<LONG>(lparam);
        return previous;
    }
    case TBM_GETLINESIZE:
        return s->line;
    case WM_KEYDOWN:
        move(window, *s, code_of_key(wparam));
        return 0;
    case WM_KEYUP:
    case WM_LBUTTONUP:
        if (s->moving) {
            s->moving = false;
            tell(window, TB_ENDTRACK);
        }
        return 0;
    case WM_LBUTTONDOWN: {
        // A click beside the thumb moves it by a page towards the click.
        SetFocus(window);
        const int along = vertical(window) ? static_cast<SHORT>(HIWORD(lparam)) : static_cast<SHORT>(LOWORD(lparam));
        const int thumb = trackbar_thumb_centre(window);
        if (along < thumb - 5)
            move(window, *s, TB_PAGEUP);
        else if (along > thumb + 5)
            move(window, *s, TB_PAGEDOWN);
        return 0;
    }
    case kDragMessage:
        // The thumb dragged to the position (within the range) and let go.
        SetFocus(window);
        s->position = clamped(*s, static_cast<LONG>(wparam));
        tell(window, TB_THUMBTRACK, s->position);
        tell(window, TB_THUMBPOSITION, s->position);
        tell(window, TB_ENDTRACK);
        s->moving = false;
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
