// The "EDIT" control, single line: typing within a limit, selection, one level of undo,
// read-only and password modes.
#include <algorithm>

#include "platform/ui/control_state.h"
#include "platform/ui/draw_kit.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WCHAR kDefaultPassword = u'*';

// Takes the password character from the style once, at first use. The ready flag keeps later calls
// from putting '*' back over what EM_SETPASSWORDCHAR has set, 0 included.
EditState* state_of(HWND window)
{
    EditState* state = control_state<EditState>(window);
    if (state != nullptr && !state->ready) {
        state->ready = true;
        if (window_style(window) & ES_PASSWORD)
            state->password = kDefaultPassword;
    }
    return state;
}

// The anchor is where the selection began and the caret where it ends, and either may come first.
// Equal values mean nothing is selected.
std::size_t selection_start(const EditState& s)
{
    return std::min(s.anchor, s.caret);
}

std::size_t selection_end(const EditState& s)
{
    return std::max(s.anchor, s.caret);
}

void changed(HWND window)
{
    notify_parent(window, EN_UPDATE);
    notify_parent(window, EN_CHANGE);
}

// Puts `insert` in place of the selection; as much as fits within the limit when `cut`,
// else all of it or nothing. False when nothing changed.
bool replace_selection(HWND window, EditState& s, std::u16string insert, bool cut, bool keep_undo)
{
    std::u16string text = raw_text(window);
    // The stored positions may lie past the end of the text, so they are cut to its length before
    // they are used.
    const std::size_t start = std::min(selection_start(s), text.size());
    const std::size_t end = std::min(selection_end(s), text.size());
    // Room is the limit less the text that stays. With limit 10, 8 characters and 3 of them
    // selected, 5 stay and 5 fit. Text set by WM_SETTEXT is not held to the limit and may exceed
    // it; the comparison then gives 0 where the unsigned subtraction would wrap.
    const std::size_t room = s.limit > text.size() - (end - start) ? s.limit - (text.size() - (end - start)) : 0;
    if (insert.size() > room) {
        notify_parent(window, EN_MAXTEXT);
        if (!cut)
            return false;
        insert.resize(room);
    }
    // Also reached when the insert was cut down to nothing; with a selection, the call still goes
    // on and deletes it.
    if (insert.empty() && start == end)
        return false;
    // Without keep_undo the earlier snapshot stays, which is how a run of typing comes to be
    // undone as one step.
    if (keep_undo) {
        s.undo_text = text;
        s.can_undo = true;
    }
    text.replace(start, end - start, insert);
    s.anchor = s.caret = start + insert.size();
    s.modified = true;
    set_raw_text(window, text);
    changed(window);
    return true;
}

// Changes only the letters a to z, and only for typed characters; text from WM_SETTEXT or
// EM_REPLACESEL keeps its case.
WCHAR converted(HWND window, WCHAR c)
{
    const DWORD style = window_style(window);
    if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z')
        return static_cast<WCHAR>(c - u'a' + u'A');
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z')
        return static_cast<WCHAR>(c - u'A' + u'a');
    return c;
}

void type_character(HWND window, EditState& s, WCHAR c)
{
    if (window_style(window) & ES_READONLY)
        return;
    // True when the last edit was typing too. Only the first key of a run saves the text, so after
    // typing "abc" one undo takes away all three letters. Backspaces belong to the run as well.
    const bool joins = s.typing;
    if (c == VK_BACK) {
        if (s.anchor == s.caret) {
            if (s.caret == 0)
                return;
            // With nothing selected, the character before the caret is selected and then deleted
            // like any selection: caret 3 gives the range 2 to 3.
            s.anchor = s.caret - 1;
        }
        replace_selection(window, s, u"", false, !joins);
        s.typing = true;
        return;
    }
    if (c < 0x20)
        return;  // control characters type nothing
    if ((window_style(window) & ES_NUMBER) && (c < u'0' || c > u'9'))
        return;
    // A character refused for lack of room does not start a run, so the next one accepted still
    // saves the undo text.
    if (replace_selection(window, s, std::u16string(1, converted(window, c)), false, !joins))
        s.typing = true;
}

void delete_forward(HWND window, EditState& s)
{
    if (window_style(window) & ES_READONLY)
        return;
    const std::size_t length = raw_text(window).size();
    if (s.anchor == s.caret) {
        if (s.caret >= length)
            return;
        s.anchor = s.caret + 1;
    }
    // Each Delete is an undo step of its own, and typing after it starts a new run.
    s.typing = false;
    replace_selection(window, s, u"", false, true);
}

void move_caret(HWND window, EditState& s, WPARAM key)
{
    const std::size_t length = raw_text(window).size();
    // A stale caret is brought back into the text before it moves: caret 9 in five characters
    // counts as 5, and Left then gives 4.
    std::size_t caret = std::min(s.caret, length);
    if (key == VK_HOME)
        caret = 0;
    else if (key == VK_END)
        caret = length;
    else if (key == VK_LEFT && caret > 0)
        --caret;
    else if (key == VK_RIGHT && caret < length)
        ++caret;
    s.anchor = s.caret = caret;
    s.typing = false;
}

LRESULT get_selection(const EditState& s, WPARAM wparam, LPARAM lparam)
{
    const std::size_t start = selection_start(s), end = selection_end(s);
    // Either pointer may be null. Both positions are written in full even when the packed answer
    // below cannot hold them.
    if (auto* out = reinterpret_cast<DWORD*>(wparam))
        *out = static_cast<DWORD>(start);
    if (auto* out = reinterpret_cast<DWORD*>(lparam))
        *out = static_cast<DWORD>(end);
    if (start > 0xFFFF || end > 0xFFFF)
        return -1;
    // Start goes in the low word and end in the high one, so a selection from 2 to 5 answers
    // 0x00050002.
    return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
}

void set_selection(HWND window, EditState& s, WPARAM wparam, LPARAM lparam)
{
    const std::size_t length = raw_text(window).size();
    // Going through int makes -1 negative whether the caller passed it as 32 or 64 bits.
    const auto start = static_cast<LONG_PTR>(static_cast<int>(wparam));
    const auto end = static_cast<LONG_PTR>(static_cast<int>(lparam));
    s.typing = false;
    if (start < 0) {
        s.anchor = s.caret;  // deselects, the caret stays
        return;
    }
    s.anchor = std::min(static_cast<std::size_t>(start), length);
    // A negative end means the end of the text, so 0 and -1 select everything. An end before the
    // start is kept, with the caret in front of the anchor.
    s.caret = end < 0 ? length : std::min(static_cast<std::size_t>(end), length);
}

}  // namespace

// Gives the text as lines in UTF-8, with the password character in place of each character. A
// single-line edit gives one line, even when empty; a multiline one is wrapped to the width left
// after insets, margins and scroll bar, unless ES_AUTOHSCROLL turns wrapping off.
std::vector<std::string> edit_lines(HWND edit)
{
    const DWORD style = window_style(edit);
    std::u16string text = raw_text(edit);
    EditState* s = state_of(edit);
    if (s != nullptr && s->password != 0)
        text.assign(text.size(), s->password);
    if (!(style & ES_MULTILINE))
        return {win32::wide_to_utf8(text)};
    RECT client{};
    GetClientRect(edit, &client);
    int width = client.right - client.left - 2 * kEditTextInset;
    if (s != nullptr)
        width -= s->left_margin + s->right_margin;
    if (style & WS_VSCROLL)
        width -= kScrollBarWidth;
    return wrap_lines(win32::wide_to_utf8(text), width, !(style & ES_AUTOHSCROLL));
}

int edit_visible_lines(HWND edit)
{
    RECT client{};
    GetClientRect(edit, &client);
    const double line = line_height();
    const int height = client.bottom - client.top - 2;
    // Counts whole lines only: a height of 50 with lines of 16 gives 3. A client area too small to
    // leave any height gives 0.
    return line > 0 && height > 0 ? static_cast<int>(height / line) : 0;
}

LRESULT edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    EditState* s = state_of(window);
    if (s == nullptr)
        return 0;
    switch (message) {
    case WM_GETDLGCODE:
        // Inside a dialog these codes bring characters and arrow keys to the edit, and let the
        // dialog select its text when Tab moves there.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
        DefWindowProcW(window, message, wparam, lparam);
        // The old positions and undo text belong to the replaced text, so they are dropped. Text
        // set by the program counts as unmodified, yet the parent still hears EN_UPDATE and
        // EN_CHANGE.
        s->anchor = s->caret = 0;
        s->can_undo = false;
        s->typing = false;
        s->modified = false;
        changed(window);
        return TRUE;
    }
    case WM_CHAR:
        type_character(window, *s, static_cast<WCHAR>(wparam));
        return 0;
    case WM_KEYDOWN:
        // Delete arrives only as a key, while Backspace comes as a character through WM_CHAR.
        if (wparam == VK_DELETE)
            delete_forward(window, *s);
        else if (wparam == VK_HOME || wparam == VK_END || wparam == VK_LEFT || wparam == VK_RIGHT)
            move_caret(window, *s, wparam);
        return 0;
    case WM_CLEAR:
        if (!(window_style(window) & ES_READONLY)) {
            s->typing = false;
            replace_selection(window, *s, u"", false, true);
        }
        return 0;
    case EM_GETSEL:
        return get_selection(*s, wparam, lparam);
    case EM_SETSEL:
        set_selection(window, *s, wparam, lparam);
        return 0;
    case EM_REPLACESEL: {
        const auto* text = reinterpret_cast<LPCWSTR>(lparam);
        s->typing = false;
        // A null text deletes the selection. Text that is too long is cut to fit, and wparam says
        // whether the change can be undone.
        replace_selection(window, *s, text != nullptr ? text : u"", true, wparam != 0);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already longer than a new limit is not shortened.
        s->limit = wparam == 0 ? static_cast<std::size_t>(kEditLargestLimit) : static_cast<std::size_t>(wparam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s->limit);
    case EM_CANUNDO:
        return s->can_undo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
        if (!s->can_undo)
            return FALSE;
        // Undoing again brings the change back, as one level of undo does.
        std::u16string current = raw_text(window);
        // The current text was copied first, so the two change places and can_undo stays set for
        // the way back. The whole restored text ends up selected.
        set_raw_text(window, s->undo_text);
        s->undo_text = current;
        s->anchor = 0;
        s->caret = raw_text(window).size();
        s->typing = false;
        s->modified = true;
        changed(window);
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        s->can_undo = false;
        // If the run went on, the next key would join it and save no snapshot, leaving that typing
        // without undo.
        s->typing = false;
        return 0;
    case EM_GETMODIFY:
        return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s->modified = wparam != 0;
        return 0;
    case EM_SETREADONLY: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        // The typing and deleting code reads ES_READONLY from the style each time, so the change
        // holds from the next key on.
        if (Window* w = find_window(window))
            w->style = wparam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        // The character and the ES_PASSWORD bit change together, and a character of 0 shows the
        // text plainly again.
        s->password = static_cast<WCHAR>(wparam);
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        if (Window* w = find_window(window))
            w->style = wparam ? (w->style | ES_PASSWORD) : (w->style & ~ES_PASSWORD);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return s->password;
    case EM_SETMARGINS: {
        // EC_USEFONTINFO is taken as a margin of 0. Only the sides named in wparam change:
        // EC_LEFTMARGIN with 0x00050003 sets the left to 3 and leaves the right as it was.
        auto margin = [](WORD asked) { return asked == EC_USEFONTINFO ? WORD{0} : asked; };
        if (wparam & EC_LEFTMARGIN)
            s->left_margin = margin(LOWORD(lparam));
        if (wparam & EC_RIGHTMARGIN)
            s->right_margin = margin(HIWORD(lparam));
        return 0;
    }
    case EM_GETMARGINS:
        return MAKELONG(s->left_margin, s->right_margin);
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(edit_lines(window).size());
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_CONTEXTMENU:
        return 0;  // an edit's own menu (cut, copy, paste), which passes nothing on
    case WM_SETFOCUS:
        notify_parent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Typing after the focus returns is a new undo step.
        s->typing = false;
        notify_parent(window, EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
