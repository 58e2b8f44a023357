// The tab control: a row of items, the selected one, and the parent asked before a click
// changes it.
#include <algorithm>
#include <cstring>

#include "platform/ui/control_state.h"

namespace ui_internal {
namespace {

// An item is as wide as its text at about 7 pixels a character, with room either side.
constexpr int kCharWidth = 7;
// Added once per item, so it is the room of both sides together.
constexpr int kItemPadding = 12;
constexpr int kItemMinWidth = 24;

// A negative min_width selects kItemMinWidth. Three characters give 3 * 7 + 12 = 33; one gives 19,
// raised to 24.
int item_width(const TabItem& item, int min_width = -1)
{
    return std::max(min_width < 0 ? kItemMinWidth : min_width,
                    static_cast<int>(item.text.size()) * kCharWidth + kItemPadding);
}

std::u16string text_of(const TCITEMW* item)
{
    // A std::u16string must not be built from a null pointer, so null text becomes empty.
    if (item->pszText == nullptr)
        return {};
    return item->pszText;
}

// Only fields named in the mask are written. In TCM_SETITEMW the others keep their values; in a
// new item they keep the defaults of TabItem.
void store(TabItem& to, const TCITEMW* from)
{
    if (from->mask & TCIF_TEXT)
        to.text = text_of(from);
    if (from->mask & TCIF_IMAGE)
        to.image = from->iImage;
    if (from->mask & TCIF_PARAM)
        to.param = from->lParam;
    // Only bits in dwStateMask change: state 0101 with mask 0011 and new bits 0010 becomes 0100 |
    // 0010 = 0110.
    if (from->mask & TCIF_STATE)
        to.state = (to.state & ~from->dwStateMask) | (from->dwState & from->dwStateMask);
}

void fetch(const TabItem& from, TCITEMW* to)
{
    if ((to->mask & TCIF_TEXT) && to->pszText != nullptr && to->cchTextMax > 0) {
        // cchTextMax counts the terminator, so a buffer of 5 takes 4 characters of a longer text
        // and then the 0.
        const std::size_t n = std::min(from.text.size(), static_cast<std::size_t>(to->cchTextMax - 1));
        std::memcpy(to->pszText, from.text.data(), n * sizeof(WCHAR));
        to->pszText[n] = 0;
    }
    if (to->mask & TCIF_IMAGE)
        to->iImage = from.image;
    if (to->mask & TCIF_PARAM)
        to->lParam = from.param;
    if (to->mask & TCIF_STATE)
        to->dwState = from.state & to->dwStateMask;
}

// Tells the parent; the answer of TCN_SELCHANGING says whether the selection may change.
LRESULT notify(HWND tab, UINT code)
{
    // The header lives on the stack, which is enough because SendMessageW returns only after the
    // parent has handled it.
    NMHDR header{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), code};
    HWND parent = GetParent(tab);
    // Without a parent the answer is 0, which click takes as leave to change.
    return parent == nullptr ? 0 : SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

int hit_test(HWND tab, POINT point)
{
    TabState* state = control_state<TabState>(tab);
    if (state == nullptr)
        return -1;
    const int count = static_cast<int>(state->items.size());
    for (int i = 0; i < count; ++i) {
        const RECT r = tab_item_rect(tab, i);
        // Right and bottom edges are left out, so a point on the border of two neighbouring tabs
        // belongs to the right-hand one alone.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return i;
    }
    return -1;
}

// A click on an item: the parent may keep the old one.
void click(HWND tab, int index)
{
    TabState* state = control_state<TabState>(tab);
    // A miss arrives from hit_test as -1 and is dropped here, as is a click on the tab already
    // selected.
    if (state == nullptr || index < 0 || index == state->selected)
        return;
    if (notify(tab, TCN_SELCHANGING) != 0)
        return;
    // The parent's handler ran during the notice and may have removed items or destroyed the
    // control, so the state is fetched and the index checked again.
    state = control_state<TabState>(tab);
    if (state == nullptr || index >= static_cast<int>(state->items.size()))
        return;
    // Set before TCN_SELCHANGE, so a parent that asks TCM_GETCURSEL in its handler gets the new
    // tab.
    state->selected = index;
    notify(tab, TCN_SELCHANGE);
}

}  // namespace

RECT tab_item_rect(HWND tab, int index)
{
    TabState* state = control_state<TabState>(tab);
    if (state == nullptr || index < 0 || index >= static_cast<int>(state->items.size()))
        return RECT{0, 0, 0, 0};
    // Tabs lie side by side from x 2. With "One" and "Three" at the default minimum the widths are
    // 33 and 47, so the second runs from 35 to 82.
    int left = 2;
    for (int i = 0; i < index; ++i)
        left += item_width(state->items[static_cast<std::size_t>(i)], state->min_width);
    return RECT{left, 0, left + item_width(state->items[static_cast<std::size_t>(index)], state->min_width),
                kTabItemHeight};
}

LRESULT tab_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TCM_GETITEMCOUNT: {
        TabState* state = control_state<TabState>(window);
        return state == nullptr ? 0 : static_cast<LRESULT>(state->items.size());
    }
    case TCM_INSERTITEMW: {
        TabState* state = control_state<TabState>(window);
        const auto* item = reinterpret_cast<const TCITEMW*>(lparam);
        if (state == nullptr || item == nullptr || static_cast<int>(wparam) < 0)
            return -1;
        // An index past the end appends: 99 in a row of 3 becomes 3, and that real place is the
        // answer.
        const std::size_t at = std::min(static_cast<std::size_t>(wparam), state->items.size());
        TabItem added;
        store(added, item);
        state->items.insert(state->items.begin() + static_cast<std::ptrdiff_t>(at), added);
        // The first item is selected; a later one before the selection moves it on.
        if (state->selected < 0)
            state->selected = 0;
        else if (static_cast<int>(at) <= state->selected && state->items.size() > 1)
            ++state->selected;
        InvalidateRect(window, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        TabState* state = control_state<TabState>(window);
        auto* item = reinterpret_cast<TCITEMW*>(lparam);
        // wparam is unsigned, so a -1 is a huge number here and fails the same test.
        if (state == nullptr || item == nullptr || wparam >= state->items.size())
            return FALSE;
        if (message == TCM_SETITEMW)
            store(state->items[wparam], item);
        else
            fetch(state->items[wparam], item);
        return TRUE;
    }
    case TCM_DELETEITEM: {
        TabState* state = control_state<TabState>(window);
        if (state == nullptr || wparam >= state->items.size())
            return FALSE;
        state->items.erase(state->items.begin() + static_cast<std::ptrdiff_t>(wparam));
        // Indices after the removed item shift down: with 3 selected, deleting 1 makes it 2, and
        // deleting 3 leaves nothing selected. The parent is not told.
        if (static_cast<int>(wparam) == state->selected)
            state->selected = -1;
        else if (static_cast<int>(wparam) < state->selected)
            --state->selected;
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        if (TabState* state = control_state<TabState>(window)) {
            state->items.clear();
            state->selected = -1;
        }
        return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: {
        TabState* state = control_state<TabState>(window);
        return state == nullptr ? -1 : state->selected;
    }
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        TabState* state = control_state<TabState>(window);
        if (state == nullptr || wparam >= state->items.size())
            return -1;
        const int old = state->selected;
        // Set without asking or telling the parent; only a click sends the TCN_ notices.
        state->selected = static_cast<int>(wparam);
        return old;
    }
    case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lparam);
        TabState* state = control_state<TabState>(window);
        if (rect == nullptr || state == nullptr || wparam >= state->items.size())
            return FALSE;
        *rect = tab_item_rect(window, static_cast<int>(wparam));
        return TRUE;
    }
    case WM_NCHITTEST: {
        // Only the tabs take the mouse; over the display area it goes to the page beneath.
        POINT at{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
        // WM_NCHITTEST brings screen coordinates, while hit_test works in client ones.
        ScreenToClient(window, &at);
        return hit_test(window, at) < 0 ? HTTRANSPARENT : HTCLIENT;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lparam);
        if (info == nullptr)
            return -1;
        const int index = hit_test(window, info->pt);
        info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
        return index;
    }
    case TCM_SETMINTABWIDTH: {
        TabState* state = control_state<TabState>(window);
        if (state == nullptr)
            return 0;
        // The answer is the minimum in effect, so the default is reported as 24, not as the stored
        // -1. Setting a negative width brings the default back.
        const int old = state->min_width < 0 ? kItemMinWidth : state->min_width;
        state->min_width = static_cast<int>(lparam);
        return old;
    }
    case TCM_ADJUSTRECT: {
        // FALSE: the display area inside a window rectangle; TRUE: the window around an area.
        auto* rect = reinterpret_cast<RECT*>(lparam);
        if (rect == nullptr)
            return 0;
        // The sign turns the same steps around, so the two directions undo each other. A window of
        // 200 by 100 at the origin gives an area from 3 to 197 across, and from kTabItemHeight + 3
        // to 97 down.
        const int sign = wparam ? -1 : 1;
        rect->left += sign * 3;
        rect->right -= sign * 3;
        rect->top += sign * (kTabItemHeight + 3);
        rect->bottom -= sign * 3;
        return 0;
    }
    case WM_LBUTTONDOWN:
        click(window, hit_test(window, POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))}));
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
