// The up-down control ("msctls_updown32"): two arrows that step a position within a range,
// asking the parent first, showing the position in the buddy window and telling the parent.
#include <algorithm>
#include <string>

#include "platform/ui/scroll_state.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

bool horizontal(HWND window)
{
    return (window_style(window) & UDS_HORZ) != 0;
}

// The range may be given upside down, as lower 100 and upper 0; std::clamp needs its bounds in
// order, so low and high sort them.
int low(const UpDownState& s)
{
    return std::min(s.lower, s.upper);
}

int high(const UpDownState& s)
{
    return std::max(s.lower, s.upper);
}

// The position as the buddy shows it: decimal with thousands separators (unless
// UDS_NOTHOUSANDS), or hexadecimal.
std::u16string position_text(HWND window, const UpDownState& s)
{
    // Printed as unsigned: -1 shows as 0xFFFFFFFF.
    if (s.base == 16) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(s.position));
        return win32::utf8_to_wide(buffer);
    }
    // Widened before negating, because the smallest int has no positive counterpart in an int.
    std::string digits = std::to_string(s.position < 0 ? -static_cast<long long>(s.position) : s.position);
    // Working from the right leaves the places still to come unmoved: 1234567 becomes 1234,567 and
    // then 1,234,567. The sign is added later, so it isn't counted as a digit.
    if (!(window_style(window) & UDS_NOTHOUSANDS))
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return win32::utf8_to_wide((s.position < 0 ? "-" : "") + digits);
}

// The buddy's number, when its text is one (separators allowed).
bool buddy_number(const UpDownState& s, int* out)
{
    if (s.buddy == nullptr || !IsWindow(s.buddy))
        return false;
    WCHAR text[64] = {};
    GetWindowTextW(s.buddy, text, 64);
    std::string digits;
    for (const WCHAR* p = text; *p; ++p) {
        if (*p == u',' || *p == u' ')
            continue;
        // A minus sign counts only before the first digit; letters and x pass in base 16, and
        // whether an x stands in the right place is left to std::stoll.
        if (!((*p >= u'0' && *p <= u'9') || (*p == u'-' && digits.empty()) ||
              (s.base == 16 && ((*p >= u'a' && *p <= u'f') || (*p >= u'A' && *p <= u'F') || *p == u'x' || *p == u'X'))))
            return false;
        digits.push_back(static_cast<char>(*p));
    }
    if (digits.empty() || digits == "-")
        return false;
    try {
        std::size_t used = 0;
        const long long value = std::stoll(digits, &used, s.base == 16 ? 16 : 10);
        // std::stoll stops quietly at the first character it can't use: 12x4 in base 16 reads 12
        // with 2 of 4 characters used, and is refused. Values outside 32 bits are refused too.
        if (used != digits.size() || value < INT32_MIN || value > INT32_MAX)
            return false;
        *out = static_cast<int>(value);
        return true;
    } catch (...) {
        return false;
    }
}

void show_in_buddy(HWND window, const UpDownState& s)
{
    if ((window_style(window) & UDS_SETBUDDYINT) && s.buddy != nullptr && IsWindow(s.buddy))
        SetWindowTextW(s.buddy, position_text(window, s).c_str());
}

// Puts the control at the buddy's side; the buddy gives up the room.
void align_to_buddy(HWND window, const UpDownState& s)
{
    const DWORD style = window_style(window);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || s.buddy == nullptr)
        return;
    RECT buddy{}, own{};
    GetWindowRect(s.buddy, &buddy);
    GetWindowRect(window, &own);
    HWND parent = GetParent(window);
    // The rectangles are in screen coordinates, but SetWindowPos places a child in its parent's
    // client area, so the buddy's corner is converted first.
    POINT corner{buddy.left, buddy.top};
    ScreenToClient(parent, &corner);
    const int width = own.right - own.left > 0 ? own.right - own.left : kUpDownWidth;
    const int buddy_width = buddy.right - buddy.left, height = buddy.bottom - buddy.top;
    // With a buddy at 10, 100 wide, and a control 16 wide, the control goes to 94 and the buddy
    // keeps its corner at width 84. This side wins when both styles are set.
    if (style & UDS_ALIGNRIGHT) {
        SetWindowPos(window, nullptr, corner.x + buddy_width - width, corner.y, width, height, SWP_NOZORDER);
        SetWindowPos(s.buddy, nullptr, 0, 0, buddy_width - width, height, SWP_NOMOVE | SWP_NOZORDER);
    } else {
        SetWindowPos(window, nullptr, corner.x, corner.y, width, height, SWP_NOZORDER);
        SetWindowPos(s.buddy, nullptr, corner.x + width, corner.y, buddy_width - width, height, SWP_NOZORDER);
    }
}

// The window made just before this one, for UDS_AUTOBUDDY.
HWND previous_sibling(HWND window)
{
    return GetWindow(window, GW_HWNDPREV);
}

// One click on an arrow: ask, step, show, tell.
void step(HWND window, UpDownState& s, bool up)
{
    // The step starts from what the user typed: 50 typed over a position of 10 leads to 51. Text
    // that is no number leaves the position alone.
    if (window_style(window) & UDS_SETBUDDYINT) {
        int typed = 0;
        if (buddy_number(s, &typed))
            s.position = std::clamp(typed, low(s), high(s));
    }
    // Set before the parent is asked, so letting the button go sends SB_ENDSCROLL even when the
    // parent refused the step.
    s.pressed = true;
    // The up arrow moves towards upper, so with lower 100 and upper 0 it counts down.
    const int towards_upper = s.upper >= s.lower ? 1 : -1;
    const int delta = up ? towards_upper : -towards_upper;
    HWND parent = GetParent(window);
    NMUPDOWN note{{window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), UDN_DELTAPOS}, s.position, delta};
    if (parent != nullptr &&
        SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(window)), reinterpret_cast<LPARAM>(&note)))
        return;  // the parent keeps the position
    // The parent may have changed iDelta while handling UDN_DELTAPOS, so it is read back from
    // note; the 64-bit sum can't overflow.
    long long next = static_cast<long long>(s.position) + note.iDelta;
    if (next < low(s) || next > high(s)) {
        // Wrapping lands on the opposite end however large the step: in 0 to 10, 11 becomes 0 and
        // -1 becomes 10.
        if (window_style(window) & UDS_WRAP)
            next = next < low(s) ? high(s) : low(s);
        else
            next = std::clamp<long long>(next, low(s), high(s));
    }
    s.position = static_cast<int>(next);
    // The buddy is updated first, so a parent that reads its text on the scroll message finds the
    // new number. That message carries just the low 16 bits of the position.
    show_in_buddy(window, s);
    if (parent != nullptr)
        SendMessageW(parent, horizontal(window) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.position)), reinterpret_cast<LPARAM>(window));
}

}  // namespace

UpDownState* updown_state(HWND window)
{
    return control_state<UpDownState>(window);
}

LRESULT updown_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    UpDownState* s = updown_state(window);
    if (s == nullptr)
        return 0;
    switch (message) {
    case WM_CREATE:
        if (window_style(window) & UDS_AUTOBUDDY) {
            s->buddy = previous_sibling(window);
            align_to_buddy(window, *s);
        }
        return 0;
    case UDM_SETRANGE:
        // Both ends are signed 16-bit numbers, upper in the low word: 0xFFFF is -1. The position
        // isn't brought into the new range here.
        s->upper = static_cast<SHORT>(LOWORD(lparam));
        s->lower = static_cast<SHORT>(HIWORD(lparam));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
        s->lower = static_cast<int>(wparam);
        s->upper = static_cast<int>(lparam);
        return 0;
    case UDM_GETRANGE32:
        if (auto* lower = reinterpret_cast<int*>(wparam))
            *lower = s->lower;
        if (auto* upper = reinterpret_cast<int*>(lparam))
            *upper = s->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int previous = s->position;
        const int wanted = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lparam)) : static_cast<int>(lparam);
        s->position = std::clamp(wanted, low(*s), high(*s));
        show_in_buddy(window, *s);
        return message == UDM_SETPOS ? static_cast<LRESULT>(static_cast<WORD>(previous)) : previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // With UDS_SETBUDDYINT the buddy's text is the position; one that is no number is an error.
        bool error = false;
        // Reading the position also stores it: a number typed into the buddy is clamped and kept,
        // while its text stays as typed. On an error the last position is answered.
        if (window_style(window) & UDS_SETBUDDYINT) {
            int typed = 0;
            error = !buddy_number(*s, &typed);
            if (!error)
                s->position = std::clamp(typed, low(*s), high(*s));
        }
        if (message == UDM_GETPOS32) {
            if (auto* out = reinterpret_cast<BOOL*>(lparam))
                *out = error ? TRUE : FALSE;
            return s->position;
        }
        return MAKELONG(static_cast<WORD>(s->position), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
        HWND previous = s->buddy;
        s->buddy = reinterpret_cast<HWND>(wparam);
        align_to_buddy(window, *s);
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
        // Another base changes nothing and answers 0. The buddy's text follows a new base at the
        // next show_in_buddy.
        if (wparam != 10 && wparam != 16)
            return 0;
        const int previous = s->base;
        s->base = static_cast<int>(wparam);
        return previous;
    }
    case UDM_GETBASE:
        return s->base;
    case WM_LBUTTONDOWN: {
        RECT client{};
        GetClientRect(window, &client);
        // In a horizontal control 20 wide, x 10 and beyond is up and 9 is down; in a vertical one
        // the upper half is up.
        const bool up = horizontal(window) ? static_cast<SHORT>(LOWORD(lparam)) >= client.right / 2
                                           : static_cast<SHORT>(HIWORD(lparam)) < client.bottom / 2;
        step(window, *s, up);
        return 0;
    }
    case WM_LBUTTONUP:
        // A release with no press on an arrow before it isn't reported.
        if (s->pressed) {
            s->pressed = false;
            if (HWND parent = GetParent(window))
                SendMessageW(parent, horizontal(window) ? WM_HSCROLL : WM_VSCROLL,
                             MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->position)), reinterpret_cast<LPARAM>(window));
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
