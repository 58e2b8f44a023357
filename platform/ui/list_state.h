// Inside the window substitute: the entries of list boxes and combo boxes, the state of each,
// and what both kinds do with their entries. Not for callers of platform/ui.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/paint.h"

namespace ui_internal {

struct ListItem {
    std::u16string text;
    ULONG_PTR data = 0;
    UINT height = kListItemHeight;  // of a variable owner-drawn entry
};

// The entries of one list and where it stands.
struct ListModel {
    std::vector<ListItem> items;
    int selected = -1;
    int top = 0;
    int caret = -1;
    UINT item_height = kListItemHeight;
    std::vector<int> tab_stops;  // dialog units; none: every 32
};

struct ListBoxState : ControlState {
    ListModel list;
    bool pressed = false;  // the button is down in the list
};

struct ComboState : ControlState {
    ListModel list;
    HWND edit = nullptr;  // CBS_DROPDOWN, CBS_SIMPLE
    bool dropped = false;
    int selected_at_drop = -1;
    UINT field_height = kListItemHeight;  // the field's item, owner-drawn
    int min_visible = kComboMinVisible;
    bool extended_ui = false;
};

// Answers a message both kinds answer alike (adding, deleting, counting, texts, item data,
// finding, the top entry), by its role in the kind's table; false for another message.
bool list_common_message(HWND window, ListModel& list, UINT message, WPARAM wparam, LPARAM lparam, bool combo,
                         LRESULT* answer);

// The drop arrow at the right of a combo box's field.
constexpr int kComboArrowWidth = 17;
// The scripted user's click on entry wParam of a combo box's dropped list (a double click
// when lParam is not 0).
constexpr UINT kComboPickMessage = WM_USER + 0x7F1;

LRESULT listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combobox_proc(HWND, UINT, WPARAM, LPARAM);
// The height of a combo box's list when dropped: its entries from the top, at most the
// fewest it shows, with its border.
int combo_list_height(HWND combo);

// How a list of the style keeps its entries.
bool list_owner_drawn(DWORD style, bool combo);
bool list_has_strings(DWORD style, bool combo);
bool list_sorted(DWORD style, bool combo);

// Adds an entry at `at` (-1: the end; sorted lists find their place), its text or (without
// strings) its item data from lParam. The entry's number, or the error answer.
LRESULT list_insert(HWND window, ListModel& list, int at, LPARAM lparam, bool combo);
LRESULT list_delete(ListModel& list, int at);
// The first entry after `after` (-1: from the top; the search goes round) whose text begins
// with the text, or equals it when exact; item data equal to lParam without strings.
LRESULT list_find(HWND window, const ListModel& list, int after, LPARAM lparam, bool exact, bool combo);
// LB_GETTEXT: the text and its terminator (or the item data) copied; its length.
LRESULT list_text(HWND window, const ListModel& list, int at, LPWSTR out, bool combo);
LRESULT list_text_length(HWND window, const ListModel& list, int at, bool combo);
// Asks the owner for an entry's height (item -1: a combo box's field); `fallback` unless it
// answers.
UINT list_measure(HWND window, int item, ULONG_PTR data, UINT fallback, bool combo);
// The text of an entry as shown: tabs at the list's tab stops are the drawing's business.
std::u16string list_entry_text(const ListModel& list, int at);
// The entries a list box of the client height shows from its top.
int list_visible_count(const ListModel& list, int client_height);

}  // namespace ui_internal
