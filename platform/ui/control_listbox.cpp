// The "LISTBOX" control, one selection: its entries and their messages, clicks, double
// clicks and keys, each told to the parent as LBN_ codes when LBS_NOTIFY is set.
#include <algorithm>

#include "platform/ui/list_state.h"

namespace ui_internal {
namespace {

// Runs a single-selection list around three indices into list.items: the selected entry, the caret
// that keys start from, and the top entry shown. Clicks, navigation keys and typed letters end in
// user_select, which keeps the index in range, scrolls and tells the parent. The LB_ messages
// handled here write the same fields directly and send no LBN_ code. entry_at and entry_rect both
// add up entry heights from the top, so they agree on where entries lie. What is not handled here
// goes to list_common_message, then to DefWindowProcW.
constexpr bool kList = false;  // the list helpers' `combo`

bool notifies(HWND window)
{
    return (window_style(window) & LBS_NOTIFY) != 0;
}

bool variable(HWND window)
{
    return (window_style(window) & LBS_OWNERDRAWVARIABLE) != 0;
}

int client_height(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r.bottom;
}

// The top moves so the entry is shown.
void show_entry(HWND window, ListModel& list, int at)
{
    if (at < 0)
        return;
    if (at < list.top) {
        list.top = at;
        return;
    }
    // With 5 entries visible, top 0 and entry 7 wanted, the top steps to 3, where 7 < 3 + 5. The
    // count is asked again after each step because it takes the list with its new top. It is taken
    // as at least 1, so in a very low window the loop stops with the entry itself at the top.
    while (list.top < at && at >= list.top + std::max(1, list_visible_count(list, client_height(window))))
        ++list.top;
}

// The entry under a point of the client area, or -1.
int entry_at(const ListModel& list, POINT at)
{
    if (at.y < 0)
        return -1;
    int y = 0;
    // Heights are summed from the top entry on. With top 2 and entries 16 high, y 20 is past entry
    // 2, which ends at 16, and falls in entry 3; y 16 itself already belongs to entry 3.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, list.top)); i < list.items.size(); ++i) {
        y += static_cast<int>(list.items[i].height);
        if (at.y < y)
            return static_cast<int>(i);
    }
    return -1;
}

// The index must be valid, since items is read without a check; LB_GETITEMRECT tests it first.
// Nothing is clipped: with entries 16 high and top 2, entry 4 starts at 32 and entry 0 at -32.
RECT entry_rect(HWND window, const ListModel& list, int at)
{
    RECT client{};
    GetClientRect(window, &client);
    int y = 0;
    if (at >= list.top)
        for (int i = list.top; i < at; ++i) y += static_cast<int>(list.items[static_cast<std::size_t>(i)].height);
    else
        for (int i = at; i < list.top; ++i) y -= static_cast<int>(list.items[static_cast<std::size_t>(i)].height);
    return RECT{0, y, client.right, y + static_cast<int>(list.items[static_cast<std::size_t>(at)].height)};
}

// The user selects an entry: the parent hears of it when it changed.
void user_select(HWND window, ListModel& list, int at)
{
    const int count = static_cast<int>(list.items.size());
    // std::clamp needs a lower bound no greater than the upper, and an empty list would give it 0
    // and -1.
    if (count == 0)
        return;
    // Callers may pass an index beyond either end: up from entry 0 gives -1 and stays at 0.
    at = std::clamp(at, 0, count - 1);
    list.caret = at;
    show_entry(window, list, at);
    InvalidateRect(window, nullptr, TRUE);
    // Choosing the selected entry again still moves the caret, scrolls and repaints; only the
    // notice is left out.
    if (list.selected == at)
        return;
    // Stored before the notice, so a parent that asks LB_GETCURSEL in its handler gets the new
    // entry. The notice comes last because the parent's code runs inside it and may change the
    // list.
    list.selected = at;
    if (notifies(window))
        notify_parent(window, LBN_SELCHANGE);
}

// The list's own handling of a navigation key, from the entry given.
void key_move(HWND window, ListModel& list, WPARAM key, int from)
{
    const int count = static_cast<int>(list.items.size());
    if (count == 0)
        return;
    // One entry less than fits, so a page step keeps one entry in view: with 10 visible the step
    // is 9, and page down from 12 goes to 21. At least 1, or the page keys would stand still in a
    // low window.
    const int page = std::max(1, list_visible_count(list, client_height(window)) - 1);
    switch (key) {
    case VK_UP:
    case VK_LEFT: user_select(window, list, from < 0 ? 0 : from - 1); break;
    case VK_DOWN:
    case VK_RIGHT: user_select(window, list, from + 1); break;
    case VK_HOME: user_select(window, list, 0); break;
    case VK_END: user_select(window, list, count - 1); break;
    case VK_PRIOR: user_select(window, list, from - page); break;
    case VK_NEXT: user_select(window, list, from < 0 ? page : from + page); break;
    case VK_SPACE: user_select(window, list, from < 0 ? 0 : from); break;
    default: break;
    }
}

}  // namespace

LRESULT listbox_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ListBoxState* s = control_state<ListBoxState>(window);
    if (s == nullptr)
        return 0;
    ListModel& list = s->list;
    const int count = static_cast<int>(list.items.size());
    // Read as a signed 32-bit number, so a -1 passed in the unsigned wparam stays -1 and fails the
    // range checks below.
    const int index = static_cast<int>(static_cast<LONG>(wparam));
    switch (message) {
    case WM_CREATE:
        // Entries of this style share one height, so it is measured once, at creation.
        if (window_style(window) & LBS_OWNERDRAWFIXED)
            list.item_height = list_measure(window, 0, 0, kListItemHeight, kList);
        return 0;
    case WM_GETDLGCODE:
        // Inside a dialog, this makes arrows and letters reach the list instead of moving the
        // focus or acting as mnemonics.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_RESETCONTENT:
        list.items.clear();
        // All three index into items, so they must be reset together with it.
        list.selected = list.caret = -1;
        list.top = 0;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case LB_SETCURSEL:
        // -1 clears the selection and answers LB_ERR, as any number outside the list does.
        InvalidateRect(window, nullptr, TRUE);
        if (index < 0 || index >= count) {
            list.selected = -1;
            return LB_ERR;
        }
        list.selected = list.caret = index;
        show_entry(window, list, index);
        return index;
    case LB_GETCURSEL:
        return list.selected;
    case LB_GETSEL:
        return index >= 0 && index < count ? (list.selected == index ? 1 : 0) : LB_ERR;
    case LB_SETSEL:
    case LB_GETSELCOUNT:
        return LB_ERR;  // lists of many selections are not kept
    case LB_SELECTSTRING: {
        const LRESULT found = list_find(window, list, index, lparam, false, kList);
        if (found != LB_ERR) {
            // Changed only on a match; a failed search leaves the selection, caret and top as they
            // were.
            list.selected = list.caret = static_cast<int>(found);
            show_entry(window, list, list.selected);
            InvalidateRect(window, nullptr, TRUE);
        }
        return found;
    }
    case LB_SETTOPINDEX:
        if (index < 0 || (index >= count && count > 0))
            return LB_ERR;
        list.top = index;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case LB_SETTABSTOPS: {
        const auto* stops = reinterpret_cast<const int*>(lparam);
        if (wparam > 0 && stops == nullptr)
            return FALSE;
        // A count of 0 empties the stops, with or without an array; a null array gets here only
        // with that count.
        list.tab_stops.assign(stops, stops + (stops != nullptr ? wparam : 0));
        return TRUE;
    }
    case LB_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lparam);
        if (rect == nullptr || index < 0 || index >= count)
            return LB_ERR;
        *rect = entry_rect(window, list, index);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        const int at = entry_at(list, POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))});
        // The high word is 1 for a miss, with the last entry in the low word: below a list of 5
        // the answer is 4 and 1. An empty list gives 0 and 1.
        return at < 0 ? MAKELONG(static_cast<WORD>(std::max(0, count - 1)), 1) : MAKELONG(static_cast<WORD>(at), 0);
    }
    case LB_SETITEMHEIGHT: {
        const UINT height = LOWORD(lparam);
        if (height == 0 || height > 255)
            return LB_ERR;
        if (variable(window)) {
            if (index < 0 || index >= count)
                return LB_ERR;
            list.items[static_cast<std::size_t>(index)].height = height;
        } else {
            list.item_height = height;
            // Each entry carries its own height, which entry_at and entry_rect add up, so the
            // shared height must be copied to them too.
            for (ListItem& item : list.items) item.height = height;
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case LB_GETITEMHEIGHT:
        if (variable(window))
            return index >= 0 && index < count ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].height)
                                               : LB_ERR;
        return list.item_height;
    case LB_SETCARETINDEX:
        if (index < 0 || index >= count)
            return LB_ERR;
        list.caret = index;
        return 0;
    case LB_GETCARETINDEX:
        return list.caret < 0 ? 0 : list.caret;
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        s->pressed = true;
        const int at = entry_at(list, POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))});
        if (at >= 0 && !(window_style(window) & LBS_NOSEL))
            user_select(window, list, at);
        return 0;
    }
    case WM_LBUTTONUP:
        s->pressed = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notifies(window))
            notify_parent(window, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN: {
        // Without a caret the keys start from the selection; with neither, from is -1.
        int from = list.caret >= 0 ? list.caret : list.selected;
        HWND parent = GetParent(window);
        if ((window_style(window) & LBS_WANTKEYBOARDINPUT) && parent != nullptr) {
            const LRESULT answer =
                SendMessageW(parent, WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(wparam), static_cast<WORD>(std::max(0, from))),
                             reinterpret_cast<LPARAM>(window));
            // -2 means the parent dealt with the key itself, and -1 keeps the starting entry. An
            // index replaces it: after answer 4, VK_DOWN selects entry 5.
            if (answer == -2)
                return 0;
            if (answer >= 0)
                from = static_cast<int>(answer);
        }
        key_move(window, list, wparam, from);
        return 0;
    }
    case WM_CHAR: {
        // A letter goes to the next entry that begins with it.
        if (!list_has_strings(window_style(window), kList) || wparam < 0x20)
            return 0;
        // list_find takes its text as a pointer in an LPARAM, so the character becomes a
        // terminated string.
        const WCHAR typed[2] = {static_cast<WCHAR>(wparam), 0};
        const LRESULT found = list_find(window, list, list.caret, reinterpret_cast<LPARAM>(typed), false, kList);
        if (found != LB_ERR)
            user_select(window, list, static_cast<int>(found));
        return 0;
    }
    case WM_SETFOCUS:
        if (notifies(window))
            notify_parent(window, LBN_SETFOCUS);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        if (notifies(window))
            notify_parent(window, LBN_KILLFOCUS);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    default: {
        LRESULT answer = 0;
        if (list_common_message(window, list, message, wparam, lparam, kList, &answer))
            return answer;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    }
}

}  // namespace ui_internal
