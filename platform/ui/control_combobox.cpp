// The "COMBOBOX" control: a field (or an edit of its own) over a list that drops down, its
// entries and their messages, the user's clicks, picks and keys told as CBN_ codes.
#include <algorithm>

#include "platform/ui/list_state.h"

namespace ui_internal {
namespace {

constexpr bool kCombo = true;  // the list helpers' `combo`
constexpr int kFieldBorder = 8;  // the field is its item's height and this much

DWORD kind_of(HWND window)
{
    return window_style(window) & 0x3;
}

bool has_edit(HWND window)
{
    const DWORD kind = kind_of(window);
    return kind == CBS_DROPDOWN || kind == CBS_SIMPLE;
}

// The text of the field: the selected entry's, shown in the edit when there is one.
void show_selection(HWND window, ComboState& s)
{
    if (s.edit != nullptr && IsWindow(s.edit)) {
        const std::u16string text = list_entry_text(s.list, s.list.selected);
        SetWindowTextW(s.edit, text.c_str());
        SendMessageW(s.edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(window, nullptr, TRUE);
}

void drop(HWND window, ComboState& s)
{
    if (s.dropped)
        return;
    notify_parent(window, CBN_DROPDOWN);
    s.dropped = true;
    s.selected_at_drop = s.list.selected;
    InvalidateRect(window, nullptr, TRUE);
}

// Closes the dropped list, with the choice taken or not. A list closed without a choice has
// its selection put back as it was when it dropped, and says so with CBN_SELCHANGE after
// CBN_CLOSEUP, as the list of a combo box does when it lets go of the mouse; the program's
// own CB_SHOWDROPDOWN closes it without that.
void close_up(HWND window, ComboState& s, bool chosen, bool by_user = true)
{
    if (!s.dropped)
        return;
    s.dropped = false;
    notify_parent(window, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    notify_parent(window, CBN_CLOSEUP);
    InvalidateRect(window, nullptr, TRUE);
    if (!chosen && by_user)
        notify_parent(window, CBN_SELCHANGE);
}

// The user picks an entry (by a click in the dropped list or a key). A click in the dropped
// list tells CBN_SELCHANGE even for the entry already selected; a key only for another one.
void user_select(HWND window, ComboState& s, int at, bool clicked = false)
{
    const int count = static_cast<int>(s.list.items.size());
    if (count == 0)
        return;
    at = std::clamp(at, 0, count - 1);
    if (at == s.list.selected && !clicked)
        return;
    s.list.selected = at;
    show_selection(window, s);
    notify_parent(window, CBN_SELCHANGE);
}

void key(HWND window, ComboState& s, WPARAM vk)
{
    const int count = static_cast<int>(s.list.items.size());
    const int from = s.list.selected;
    const int page = std::max(1, std::min(count, s.min_visible) - 1);
    int to = from;
    switch (vk) {
    case VK_F4:
        if (s.dropped)
            close_up(window, s, true);
        else
            drop(window, s);
        return;
    case VK_RETURN:
        close_up(window, s, true);
        return;
    case VK_ESCAPE:
        if (s.dropped && s.selected_at_drop != s.list.selected) {
            s.list.selected = s.selected_at_drop;
            show_selection(window, s);
        }
        close_up(window, s, false);
        return;
    case VK_UP:
    case VK_LEFT: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN:
    case VK_RIGHT: to = from + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from < 0 ? page : from + page; break;
    default: return;
    }
    const int before = s.list.selected;
    user_select(window, s, to);
    // A closed list takes a change of its selection as chosen.
    if (!s.dropped && s.list.selected != before)
        notify_parent(window, CBN_SELENDOK);
}

LRESULT set_selection(HWND window, ComboState& s, int at)
{
    const int count = static_cast<int>(s.list.items.size());
    s.list.selected = at >= 0 && at < count ? at : -1;
    show_selection(window, s);
    return s.list.selected < 0 ? CB_ERR : s.list.selected;
}

void create(HWND window, ComboState& s)
{
    RECT r{};
    GetClientRect(window, &r);
    const DWORD style = window_style(window);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        s.field_height = list_measure(window, -1, 0, kListItemHeight, kCombo);
        if (style & CBS_OWNERDRAWFIXED)
            s.list.item_height = list_measure(window, 0, 0, kListItemHeight, kCombo);
    }
    // The template's height is the field's and the list's; the window keeps the field's.
    const int field = static_cast<int>(s.field_height) + kFieldBorder;
    SetWindowPos(window, nullptr, 0, 0, r.right, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (has_edit(window)) {
        s.edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                                 std::max<LONG>(1, r.right - 3 - kComboArrowWidth - 1), field - 6, window,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kComboEditId)), nullptr, nullptr);
    }
}

}  // namespace

LRESULT combobox_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ComboState* s = control_state<ComboState>(window);
    if (s == nullptr)
        return 0;
    ListModel& list = s->list;
    const int count = static_cast<int>(list.items.size());
    const int index = static_cast<int>(static_cast<LONG>(wparam));
    switch (message) {
    case WM_CREATE:
        create(window, *s);
        return 0;
    case WM_GETDLGCODE:
        // A dropped list takes Enter and Esc itself.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case CB_RESETCONTENT:
        list.items.clear();
        list.selected = -1;
        list.top = 0;
        if (s->edit != nullptr)
            SetWindowTextW(s->edit, u"");
        InvalidateRect(window, nullptr, TRUE);
        return CB_OKAY;
    case CB_SETCURSEL:
        return set_selection(window, *s, index);
    case CB_GETCURSEL:
        return list.selected;
    case CB_SELECTSTRING: {
        const LRESULT found = list_find(window, list, index, lparam, false, kCombo);
        if (found != CB_ERR)
            set_selection(window, *s, static_cast<int>(found));
        return found;
    }
    case CB_SETTOPINDEX:
        if (index < 0 || (index >= count && count > 0))
            return CB_ERR;
        list.top = index;
        return CB_OKAY;
    case CB_SETITEMHEIGHT: {
        const UINT height = LOWORD(lparam);
        if (height == 0 || height > 255)
            return CB_ERR;
        if (index == -1) {
            s->field_height = height;
            RECT r{};
            GetClientRect(window, &r);
            SetWindowPos(window, nullptr, 0, 0, r.right, static_cast<int>(height) + kFieldBorder,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (window_style(window) & CBS_OWNERDRAWVARIABLE) {
            if (index < 0 || index >= count)
                return CB_ERR;
            list.items[static_cast<std::size_t>(index)].height = height;
        } else {
            list.item_height = height;
            for (ListItem& item : list.items) item.height = height;
        }
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        if (index == -1)
            return s->field_height;
        if ((window_style(window) & CBS_OWNERDRAWVARIABLE) && index >= 0 && index < count)
            return list.items[static_cast<std::size_t>(index)].height;
        return list.item_height;
    case CB_SHOWDROPDOWN:
        if (wparam)
            drop(window, *s);
        else
            close_up(window, *s, false, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* rect = reinterpret_cast<RECT*>(lparam);
        if (rect == nullptr)
            return CB_ERR;
        GetWindowRect(window, rect);
        rect->bottom += combo_list_height(window);
        return TRUE;
    }
    case CB_SETMINVISIBLE:
        if (index <= 0)
            return FALSE;
        s->min_visible = index;
        return TRUE;
    case CB_GETMINVISIBLE:
        return s->min_visible;
    case CB_SETEXTENDEDUI:
        s->extended_ui = wparam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s->extended_ui ? TRUE : FALSE;
    case CB_LIMITTEXT:
        if (s->edit == nullptr)
            return CB_ERR;
        SendMessageW(s->edit, EM_LIMITTEXT, wparam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (s->edit == nullptr)
            return CB_ERR;
        return SendMessageW(s->edit, EM_GETSEL, wparam, lparam);
    case CB_SETEDITSEL:
        if (s->edit == nullptr)
            return CB_ERR;
        SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lparam))),
                     static_cast<SHORT>(HIWORD(lparam)));
        return TRUE;
    case EM_SETSEL:
    case WM_CHAR:
        // What the keyboard types goes to the edit; a closed list goes to an entry of the letter.
        if (s->edit != nullptr)
            return SendMessageW(s->edit, message, wparam, lparam);
        if (message == WM_CHAR && wparam >= 0x20) {
            const WCHAR typed[2] = {static_cast<WCHAR>(wparam), 0};
            const LRESULT found = list_find(window, list, list.selected, reinterpret_cast<LPARAM>(typed), false, kCombo);
            if (found != CB_ERR && found != list.selected) {
                user_select(window, *s, static_cast<int>(found));
                if (!s->dropped)
                    notify_parent(window, CBN_SELENDOK);
            }
        }
        return 0;
    case WM_SETTEXT:
        if (s->edit != nullptr)
            return SendMessageW(s->edit, WM_SETTEXT, wparam, lparam);
        {
            const LRESULT found = list_find(window, list, -1, lparam, true, kCombo);
            if (found == CB_ERR)
                return CB_ERR;
            set_selection(window, *s, static_cast<int>(found));
            return TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (s->edit != nullptr)
            return SendMessageW(s->edit, message, wparam, lparam);
        const std::u16string text = list_has_strings(window_style(window), kCombo)
                                        ? list_entry_text(list, list.selected)
                                        : std::u16string();
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        auto* out = reinterpret_cast<LPWSTR>(lparam);
        if (out == nullptr || wparam == 0)
            return 0;
        const std::size_t n = std::min<std::size_t>(wparam - 1, text.size());
        std::copy(text.begin(), text.begin() + static_cast<long>(n), out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_COMMAND:
        // The edit's news, told as the combo box's own.
        if (reinterpret_cast<HWND>(lparam) == s->edit && s->edit != nullptr) {
            switch (HIWORD(wparam)) {
            case EN_CHANGE: notify_parent(window, CBN_EDITCHANGE); break;
            case EN_UPDATE: notify_parent(window, CBN_EDITUPDATE); break;
            case EN_SETFOCUS: notify_parent(window, CBN_SETFOCUS); break;
            case EN_KILLFOCUS:
                close_up(window, *s, false);
                notify_parent(window, CBN_KILLFOCUS);
                break;
            default: break;
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A click on the field drops the list, or closes it without a choice.
        SetFocus(window);
        if (s->dropped)
            close_up(window, *s, false);
        else
            drop(window, *s);
        return 0;
    case kComboPickMessage:
        // A click on entry `wparam` of the dropped list; with lParam set, a double click,
        // which the parent hears as CBN_DBLCLK once the list has closed on the choice.
        if (!s->dropped || index < 0 || index >= count)
            return FALSE;
        user_select(window, *s, index, true);
        close_up(window, *s, true);
        if (lparam != 0)
            notify_parent(window, CBN_DBLCLK);
        return TRUE;
    case WM_KEYDOWN:
        key(window, *s, wparam);
        return 0;
    case WM_SETFOCUS:
        if (s->edit != nullptr)
            SetFocus(s->edit);
        else
            notify_parent(window, CBN_SETFOCUS);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        if (s->edit == nullptr) {
            close_up(window, *s, false);
            notify_parent(window, CBN_KILLFOCUS);
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        if (s->edit != nullptr)
            EnableWindow(s->edit, wparam ? TRUE : FALSE);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    default: {
        LRESULT answer = 0;
        if (list_common_message(window, list, message, wparam, lparam, kCombo, &answer))
            return answer;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    }
}

int combo_list_height(HWND window)
{
    ComboState* s = control_state<ComboState>(window);
    if (s == nullptr)
        return 0;
    int height = 0;
    const int shown = std::min<int>(static_cast<int>(s->list.items.size()) - std::max(0, s->list.top), s->min_visible);
    for (int i = 0; i < shown; ++i)
        height += static_cast<int>(s->list.items[static_cast<std::size_t>(s->list.top + i)].height);
    return std::max(height, static_cast<int>(s->list.item_height)) + 2;
}

}  // namespace ui_internal
