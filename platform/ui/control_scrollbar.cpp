// The "SCROLLBAR" control: a range and a position the parent sets, and the user's clicks, keys
// and drags told to the parent as SB_ codes.
#include <algorithm>

#include "platform/ui/control_state.h"
#include "platform/ui/scroll_state.h"
#include "platform/win32/last_error.h"

namespace ui_internal {
namespace {

// Keeps the range, page and position of each scroll bar control and turns user input into scroll
// messages. Clicks, keys and drags never move the position: tell passes an SB_ code to the parent,
// which is expected to set the new position itself. SBM_ messages that change the state end in
// clamp, so the position stays between the minimum and last_position. The exported functions first
// check the window with control_of and then send those SBM_ messages. For the vertical bar of a
// multi-line edit, the two range getters compute the answer from its lines.
bool vertical(HWND window)
{
    return (window_style(window) & SBS_VERT) != 0;
}

// The largest position: the page takes room at the end of the range.
int last_position(const ScrollBarState& s)
{
    // Range 0 to 100 with page 10 gives 91, where the page covers 91 to 100; with page 0 it is
    // 100.
    const int last = s.page > 0 ? s.maximum - static_cast<int>(s.page) + 1 : s.maximum;
    // A page larger than the range would end below the minimum: range 0 to 20 with page 50 gives
    // -29, raised to 0. This also keeps the bounds that clamp hands to std::clamp in order.
    return std::max(s.minimum, last);
}

void clamp(ScrollBarState& s)
{
    s.position = std::clamp(s.position, s.minimum, last_position(s));
}

// Tells the parent what the user did.
void tell(HWND window, WORD code, int position = 0)
{
    // The control's handle goes in lparam, which is null when a window's own scroll bar sends
    // these messages. The position shares wparam with the code, so only its low 16 bits arrive.
    HWND parent = GetParent(window);
    if (parent != nullptr)
        SendMessageW(parent, vertical(window) ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(window));
}

// The code of a click at a point along the bar: the arrows at its ends, the page beside the thumb.
WORD code_at(HWND window, const ScrollBarState& s, int along)
{
    RECT client{};
    GetClientRect(window, &client);
    const int length = vertical(window) ? client.bottom : client.right;
    const int across = vertical(window) ? client.right : client.bottom;
    // Arrows are as long as the bar is thick, but in a short bar each takes half: 17 by 200 gives
    // arrows of 17, and 17 by 20 gives 10, leaving no track.
    const int arrow = std::min(across, length / 2);
    // Horizontal bars use the same codes, since SB_LINEUP and SB_LINELEFT have one value, as do
    // the other pairs.
    if (along < arrow)
        return SB_LINEUP;
    if (along >= length - arrow)
        return SB_LINEDOWN;
    const int track = std::max(1, length - 2 * arrow);
    // At least 1, since it divides below and is 0 when the bar has only one position.
    const int span = std::max(1, last_position(s) - s.minimum);
    // The thumb is taken to be as long as an arrow, so its start moves over track - arrow. For a
    // bar 17 by 200, range 0 to 100, no page and position 50, it starts at 17 + 50 * 149 / 100 =
    // 91. A click at 90 pages up, and one at 91 or beyond, the thumb included, pages down. The
    // product is 64-bit because a wide range would overflow an int.
    const int thumb = arrow + static_cast<int>(static_cast<long long>(s.position - s.minimum) * (track - arrow) / span);
    return along < thumb ? SB_PAGEUP : SB_PAGEDOWN;
}

// SB_ENDSCROLL stands for a key that does not scroll; WM_KEYDOWN and WM_KEYUP both test for it.
// Both pairs of arrows work whichever way the bar lies.
WORD code_of_key(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP: return SB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return SB_ENDSCROLL;
    }
}

ScrollBarState* control_of(HWND window, int bar)
{
    // Only a scroll bar control addressed as SB_CTL passes. The last error tells a live window
    // without such a bar from a handle that is no window.
    if (bar != SB_CTL || upper_class(window) != u"SCROLLBAR") {
        SetLastError(IsWindow(window) ? ERROR_NO_SCROLLBARS : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return scroll_bar_state(window);
}

// The vertical bar of a multi-line edit that shows one: its range and page.
bool edit_bar(HWND window, int bar, int* last, int* page)
{
    const DWORD style = window_style(window);
    if (bar != SB_VERT || upper_class(window) != u"EDIT" || !(style & ES_MULTILINE) || !(style & WS_VSCROLL))
        return false;
    *last = std::max(0, static_cast<int>(edit_lines(window).size()) - 1);
    *page = edit_visible_lines(window);
    return true;
}

}  // namespace

ScrollBarState* scroll_bar_state(HWND window)
{
    return control_state<ScrollBarState>(window);
}

LRESULT scroll_bar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ScrollBarState* s = scroll_bar_state(window);
    if (s == nullptr)
        return 0;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        const int previous = s->position;
        // Any value may come in: with range 0 to 100 and page 10, 95 becomes 91. The answer is the
        // position before the change.
        s->position = static_cast<int>(wparam);
        clamp(*s);
        return previous;
    }
    case SBM_GETPOS:
        return s->position;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int previous = s->position;
        s->minimum = static_cast<int>(wparam);
        s->maximum = static_cast<int>(lparam);
        clamp(*s);
        return previous;
    }
    case SBM_GETRANGE:
        if (auto* minimum = reinterpret_cast<int*>(wparam))
            *minimum = s->minimum;
        if (auto* maximum = reinterpret_cast<int*>(lparam))
            *maximum = s->maximum;
        return 0;
    case SBM_SETSCROLLINFO: {
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lparam);
        if (info == nullptr)
            return s->position;
        // The range comes first because the page limit reads it, and the position is clamped only
        // once all three are in.
        if (info->fMask & SIF_RANGE) {
            s->minimum = info->nMin;
            s->maximum = info->nMax;
        }
        // The page can cover the whole range at most: for 0 to 100, a page of 200 becomes 101,
        // which leaves 0 as the only position.
        if (info->fMask & SIF_PAGE)
            s->page = std::min<UINT>(info->nPage, static_cast<UINT>(s->maximum - s->minimum + 1));
        if (info->fMask & SIF_POS)
            s->position = info->nPos;
        // Runs whatever the mask holds, so a new range or page alone can also pull the position
        // back.
        clamp(*s);
        return s->position;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lparam);
        if (info == nullptr)
            return FALSE;
        if (info->fMask & SIF_RANGE) {
            info->nMin = s->minimum;
            info->nMax = s->maximum;
        }
        if (info->fMask & SIF_PAGE)
            info->nPage = s->page;
        if (info->fMask & SIF_POS)
            info->nPos = s->position;
        // No separate drag position is kept, so the current position is given.
        if (info->fMask & SIF_TRACKPOS)
            info->nTrackPos = s->position;
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        const int along = vertical(window) ? static_cast<SHORT>(HIWORD(lparam)) : static_cast<SHORT>(LOWORD(lparam));
        tell(window, code_at(window, *s, along));
        return 0;
    }
    case WM_LBUTTONUP:
        tell(window, SB_ENDSCROLL);
        return 0;
    case kDragMessage:
        // A drag of the thumb to the position: it follows the mouse, then stays where let go.
        tell(window, SB_THUMBTRACK, static_cast<int>(wparam));
        tell(window, SB_THUMBPOSITION, static_cast<int>(wparam));
        tell(window, SB_ENDSCROLL);
        return 0;
    case WM_KEYDOWN: {
        const WORD code = code_of_key(wparam);
        if (code != SB_ENDSCROLL)
            tell(window, code);
        return 0;
    }
    case WM_KEYUP:
        // Holding a key repeats WM_KEYDOWN and its code; the release ends the scroll once.
        if (code_of_key(wparam) != SB_ENDSCROLL)
            tell(window, SB_ENDSCROLL);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal

using namespace ui_internal;

extern "C" BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    if (control_of(window, bar) == nullptr)
        return FALSE;
    // The difference is taken in 64 bits, since -2000000000 to 2000000000 would overflow an int.
    // The limit keeps the span computed in code_at within an int.
    if (minimum > maximum || static_cast<long long>(maximum) - minimum > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A negative minimum survives the trip through the unsigned WPARAM, as the handler casts it
    // back to int.
    SendMessageW(window, SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
    return TRUE;
}

extern "C" BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum)
{
    int last = 0, page = 0;
    // Asked before control_of, which refuses any bar but SB_CTL.
    if (edit_bar(window, bar, &last, &page)) {
        if (minimum != nullptr)
            *minimum = 0;
        if (maximum != nullptr)
            *maximum = last;
        return TRUE;
    }
    if (control_of(window, bar) == nullptr)
        return FALSE;
    // Either pointer may be null; the handler tests each one.
    SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
    return TRUE;
}

extern "C" int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    if (control_of(window, bar) == nullptr)
        return 0;
    return static_cast<int>(SendMessageW(window, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
}

extern "C" int GetScrollPos(HWND window, int bar)
{
    if (control_of(window, bar) == nullptr)
        return 0;
    return static_cast<int>(SendMessageW(window, SBM_GETPOS, 0, 0));
}

extern "C" int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (control_of(window, bar) == nullptr)
        return 0;
    return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
}

extern "C" BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
    int last = 0, page = 0;
    // With a null info the edit is passed over, and the call ends in FALSE.
    if (info != nullptr && edit_bar(window, bar, &last, &page)) {
        if (info->fMask & SIF_RANGE) {
            info->nMin = 0;
            info->nMax = last;
        }
        if (info->fMask & SIF_PAGE)
            info->nPage = static_cast<UINT>(page);
        if (info->fMask & SIF_POS)
            info->nPos = 0;
        if (info->fMask & SIF_TRACKPOS)
            info->nTrackPos = 0;
        return TRUE;
    }
    if (control_of(window, bar) == nullptr)
        return FALSE;
    return SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
}

extern "C" BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Here the window is the bar itself, so it is shown or hidden whole; the other values name
    // bars that are style bits of the window.
    if (bar == SB_CTL) {
        ShowWindow(window, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    DWORD bits = 0;
    if (bar == SB_VERT || bar == SB_BOTH)
        bits |= WS_VSCROLL;
    if (bar == SB_HORZ || bar == SB_BOTH)
        bits |= WS_HSCROLL;
    if (bits == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // Only the named bits change, so hiding SB_VERT leaves a horizontal bar alone. For a
    // multi-line edit, losing WS_VSCROLL also makes edit_bar refuse it.
    SetWindowLongW(window, GWL_STYLE, show ? (style | static_cast<LONG>(bits)) : (style & ~static_cast<LONG>(bits)));
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}
