// The entries of list boxes and combo boxes: adding in order or sorted, finding by text or
// item data, copying texts out, asking the owner for heights and comparisons.
#include <algorithm>
#include <cstring>

#include "platform/ui/list_state.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

// The CtlType put in the messages to the parent, which tells it which kind of control is asking.
UINT control_type(bool combo)
{
    return combo ? ODT_COMBOBOX : ODT_LISTBOX;
}

// -1, used here for no entry, is refused along with positions past the end.
bool is_valid(const ListModel& list, int at)
{
    return at >= 0 && static_cast<std::size_t>(at) < list.items.size();
}

// The owner's order of two entries without texts, -1, 0 or 1.
int owner_compare(HWND window, int first, ULONG_PTR first_data, int second, ULONG_PTR second_data, bool combo)
{
    COMPAREITEMSTRUCT c{control_type(combo), static_cast<UINT>(GetDlgCtrlID(window)), window,
                        static_cast<UINT>(first),  first_data,
                        static_cast<UINT>(second), second_data,
                        0};
    HWND parent = GetParent(window);
    // With nobody to ask, the two count as equal, which makes list_insert put a new entry last.
    if (parent == nullptr)
        return 0;
    // SendMessageW returns only after the parent has answered, so passing the address of the local
    // struct is sound.
    return static_cast<int>(
        SendMessageW(parent, WM_COMPAREITEM, static_cast<WPARAM>(GetDlgCtrlID(window)), reinterpret_cast<LPARAM>(&c)));
}

// The messages each kind answers alike, by role: the list box's, then the combo box's.
struct ListMessages {
    // Both tables below fill these fields by position, so a new role must go in at the same place
    // in all three.
    UINT add, insert, remove, count, text, text_length, get_data, set_data, find, find_exact, get_top, init_storage;
};
static const ListMessages kListBoxMessages = {LB_ADDSTRING,     LB_INSERTSTRING, LB_DELETESTRING, LB_GETCOUNT,
                                              LB_GETTEXT,       LB_GETTEXTLEN,   LB_GETITEMDATA,  LB_SETITEMDATA,
                                              LB_FINDSTRING,    LB_FINDSTRINGEXACT, LB_GETTOPINDEX, LB_INITSTORAGE};
static const ListMessages kComboBoxMessages = {CB_ADDSTRING,     CB_INSERTSTRING, CB_DELETESTRING, CB_GETCOUNT,
                                               CB_GETLBTEXT,     CB_GETLBTEXTLEN, CB_GETITEMDATA,  CB_SETITEMDATA,
                                               CB_FINDSTRING,    CB_FINDSTRINGEXACT, CB_GETTOPINDEX, CB_INITSTORAGE};

}  // namespace

// Handles what both kinds answer alike, by looking the message up by role. The result says whether
// the message was one of these; the reply itself goes through answer.
bool list_common_message(HWND window, ListModel& list, UINT message, WPARAM wparam, LPARAM lparam, bool combo,
                         LRESULT* answer)
{
    const ListMessages& m = combo ? kComboBoxMessages : kListBoxMessages;
    const int count = static_cast<int>(list.items.size());
    // Going through LONG keeps the low 32 bits with their sign, so -1 arrives as -1 whether the
    // sender widened it to 64 bits or not.
    const int index = static_cast<int>(static_cast<LONG>(wparam));
    // Used for item data only; the functions called below check the index themselves.
    const bool valid = index >= 0 && index < count;
    if (message == m.add || message == m.insert) {
        *answer = list_insert(window, list, message == m.add ? -1 : index, lparam, combo);
        InvalidateRect(window, nullptr, TRUE);
    } else if (message == m.remove) {
        *answer = list_delete(list, index);
        // list_delete gets no window, so the repaint is asked for here.
        InvalidateRect(window, nullptr, TRUE);
    } else if (message == m.count) {
        *answer = count;
    } else if (message == m.init_storage) {
        *answer = count + index;
    } else if (message == m.text) {
        *answer = list_text(window, list, index, reinterpret_cast<LPWSTR>(lparam), combo);
    } else if (message == m.text_length) {
        *answer = list_text_length(window, list, index, combo);
    } else if (message == m.get_data) {
        *answer = valid ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data) : LB_ERR;
    } else if (message == m.set_data) {
        // A bad index changes nothing. LB_ERR serves the combo box too, since CB_ERR is also -1.
        if (valid)
            list.items[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lparam);
        *answer = valid ? TRUE : LB_ERR;
    } else if (message == m.find || message == m.find_exact) {
        *answer = list_find(window, list, index, lparam, message == m.find_exact, combo);
    } else if (message == m.get_top) {
        *answer = list.top;
    } else {
        // answer is left untouched for a message that is not shared.
        return false;
    }
    return true;
}

bool list_owner_drawn(DWORD style, bool combo)
{
    return combo ? (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0
                 : (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// A list that is not owner-drawn has texts whatever its HASSTRINGS bit says; the bit matters only
// beside an owner-drawn style.
bool list_has_strings(DWORD style, bool combo)
{
    return !list_owner_drawn(style, combo) || (style & (combo ? CBS_HASSTRINGS : LBS_HASSTRINGS)) != 0;
}

// The two kinds need their own bits: LBS_SORT is 0x0002, which in a combo box's style is
// CBS_DROPDOWN.
bool list_sorted(DWORD style, bool combo)
{
    return (style & (combo ? CBS_SORT : LBS_SORT)) != 0;
}

// Puts an entry at a given position, or for -1 at its sorted place or the end, and returns the
// position it got.
LRESULT list_insert(HWND window, ListModel& list, int at, LPARAM lparam, bool combo)
{
    const DWORD style = window_style(window);
    const bool strings = list_has_strings(style, combo);
    ListItem item;
    // The same lparam is a pointer to text or the bare item data, depending on the style.
    if (strings) {
        const auto* text = reinterpret_cast<LPCWSTR>(lparam);
        item.text = text != nullptr ? text : u"";
    } else {
        item.data = static_cast<ULONG_PTR>(lparam);
    }
    item.height = list.item_height;
    // A position equal to the count is allowed and appends.
    if (at < -1 || at > static_cast<int>(list.items.size()))
        return LB_ERR;
    if (at == -1 && list_sorted(style, combo)) {
        // After every entry that does not come after it.
        at = 0;
        // Searching from the end keeps equal entries in the order they were added. Adding "fig" to
        // "apple", "pear" passes "pear", stops at "apple" and gives 1. If no entry stops the
        // search, the new one goes first, at 0.
        for (int i = static_cast<int>(list.items.size()) - 1; i >= 0; --i) {
            // The owner gets the entry already in the list first and the new one second, as item
            // -1 because it has no position yet.
            const int order = strings ? win32::wide_compare_nocase(list.items[i].text, item.text)
                                      : owner_compare(window, i, list.items[i].data, -1, item.data, combo);
            if (order <= 0) {
                at = i + 1;
                break;
            }
        }
    } else if (at == -1) {
        at = static_cast<int>(list.items.size());
    }
    // Asked once the position is settled, since the parent is told the item's number, but before
    // the entry is in the list.
    if ((style & (combo ? CBS_OWNERDRAWVARIABLE : LBS_OWNERDRAWVARIABLE)) != 0)
        item.height = list_measure(window, at, item.data, list.item_height, combo);
    list.items.insert(list.items.begin() + at, std::move(item));
    // The selection stays with its entry: with 2 selected, an insert at 1 makes it 3. No
    // selection, -1, is below any position and stays.
    if (list.selected >= at)
        ++list.selected;
    return at;
}

// Returns the number of entries left.
LRESULT list_delete(ListModel& list, int at)
{
    if (!is_valid(list, at))
        return LB_ERR;
    list.items.erase(list.items.begin() + at);
    // Deleting the selected entry leaves none selected; deleting one before it moves the selection
    // down by one.
    if (list.selected == at)
        list.selected = -1;
    else if (list.selected > at)
        --list.selected;
    // Keeps top on an entry that exists: with top 5 and five entries left it becomes 4. An empty
    // list gives -1, which is raised to 0.
    list.top = std::max(0, std::min(list.top, static_cast<int>(list.items.size()) - 1));
    return static_cast<LRESULT>(list.items.size());
}

LRESULT list_find(HWND window, const ListModel& list, int after, LPARAM lparam, bool exact, bool combo)
{
    const int count = static_cast<int>(list.items.size());
    // Also keeps the remainder by count below from dividing by zero.
    if (count == 0)
        return LB_ERR;
    const bool strings = list_has_strings(window_style(window), combo);
    const auto* wanted = reinterpret_cast<LPCWSTR>(lparam);
    const std::u16string_view text = strings && wanted != nullptr ? std::u16string_view(wanted) : std::u16string_view();
    // The search begins after the given entry and wraps, looking at that entry last: of 4 entries,
    // after 1 gives the order 2, 3, 0, 1. -1 or a position out of range starts at 0.
    const int start = after < -1 || after >= count ? 0 : after + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        const ListItem& item = list.items[i];
        // Without texts the item data must be equal, whether or not the search is exact.
        if (!strings) {
            if (item.data == static_cast<ULONG_PTR>(lparam))
                return i;
            continue;
        }
        const std::u16string_view have = item.text;
        // An exact search compares the whole text, the other only as many characters as were asked
        // for, so "ap" finds "Apple".
        if (exact ? win32::wide_compare_nocase(have, text) == 0
                  : have.size() >= text.size() && win32::wide_compare_nocase(have.substr(0, text.size()), text) == 0)
            return i;
    }
    return LB_ERR;
}

LRESULT list_text(HWND window, const ListModel& list, int at, LPWSTR out, bool combo)
{
    if (!is_valid(list, at) || out == nullptr)
        return LB_ERR;
    const ListItem& item = list.items[at];
    // Here out receives the raw bytes of the item data, with no closing zero, and the answer is
    // their number.
    if (!list_has_strings(window_style(window), combo)) {
        std::memcpy(out, &item.data, sizeof item.data);
        return sizeof item.data;
    }
    // The caller's buffer must hold the text and its closing zero; the answer, like
    // list_text_length, leaves the zero out.
    std::memcpy(out, item.text.data(), item.text.size() * sizeof(WCHAR));
    out[item.text.size()] = 0;
    return static_cast<LRESULT>(item.text.size());
}

LRESULT list_text_length(HWND window, const ListModel& list, int at, bool combo)
{
    if (!is_valid(list, at))
        return LB_ERR;
    // The same size in bytes that list_text reports for such an entry.
    if (!list_has_strings(window_style(window), combo))
        return sizeof(ULONG_PTR);
    return static_cast<LRESULT>(list.items[at].text.size());
}

// Asks the parent for a height. item is -1 for a combo box's field, and a window without a parent
// keeps the fallback.
UINT list_measure(HWND window, int item, ULONG_PTR data, UINT fallback, bool combo)
{
    HWND parent = GetParent(window);
    if (parent == nullptr)
        return fallback;
    RECT client{};
    GetClientRect(window, &client);
    // The fallback goes in as the starting height, so a parent that ignores the message leaves it
    // standing.
    MEASUREITEMSTRUCT m{control_type(combo), static_cast<UINT>(GetDlgCtrlID(window)), static_cast<UINT>(item),
                        static_cast<UINT>(client.right), fallback, data};
    SendMessageW(parent, WM_MEASUREITEM, static_cast<WPARAM>(GetDlgCtrlID(window)), reinterpret_cast<LPARAM>(&m));
    return m.itemHeight > 0 ? m.itemHeight : fallback;
}

// Gives an empty text for -1, so the selection can be passed without a check.
std::u16string list_entry_text(const ListModel& list, int at)
{
    return is_valid(list, at) ? list.items[at].text : std::u16string();
}

// Counts entries from top until the height is filled, a partly shown last one included: entries of
// 13 in a height of 30 end at 13, 26 and 39, so 3.
int list_visible_count(const ListModel& list, int client_height)
{
    int shown = 0, y = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(0, list.top)); i < list.items.size() && y < client_height;
         ++i) {
        y += static_cast<int>(list.items[i].height);
        ++shown;
    }
    return shown;
}

}  // namespace ui_internal
