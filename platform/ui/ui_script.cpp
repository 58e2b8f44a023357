// The scripted user: expectations, their steps, and the faults it records.
#include "platform/ui/ui_script.h"

#include <mutex>

#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/control_state.h"
#include "platform/ui/list_state.h"
#include "platform/ui/scroll_state.h"
#include "platform/win32/wide_string.h"

namespace ui {

// The process's scripted user, and what the modal loop asks of it.
struct ScriptRunner {
    // Guards `active`, `orphans` and the expectations of a Script. It is not held by `step` while
    // an action runs.
    std::recursive_mutex lock;
    // Not owned: the constructor of Script sets it and its destructor clears it.
    Script* active = nullptr;
    std::vector<std::string> orphans;  // faults while no Script lived

    static ScriptRunner& get()
    {
        // Allocated once and not freed, so it is still there for code that runs during static
        // destruction.
        static ScriptRunner* r = new ScriptRunner;
        return *r;
    }

    // Names a window in fault texts by the most telling facts at hand: a message box by caption
    // and message, a dialog from a template by id and caption, as in dialog 12 "Options", and
    // anything else by its caption.
    static std::string describe(HWND window)
    {
        ui_internal::DialogState* state = ui_internal::control_state<ui_internal::DialogState>(window);
        const std::string caption = win32::wide_to_utf8(ui_internal::raw_text(window));
        if (state != nullptr && state->message_box)
            return "message box \"" + caption + "\": \"" + win32::wide_to_utf8(state->message) + "\"";
        if (state != nullptr && state->template_id != 0)
            return "dialog " + std::to_string(state->template_id) + " \"" + caption + "\"";
        return "window \"" + caption + "\"";
    }

    // The expectation that has the window, or the first unused one that matches it.
    ScriptWindow* claim(Script& script, HWND window)
    {
        // A claim lasts, so a window goes on with the same expectation from step to step before an
        // unused one is considered.
        for (auto& w : script.windows_)
            if (w->claimed_ == window)
                return w.get();
        ui_internal::DialogState* state = ui_internal::control_state<ui_internal::DialogState>(window);
        const int template_id = state != nullptr ? state->template_id : 0;
        const std::u16string caption = ui_internal::raw_text(window);
        for (auto& w : script.windows_) {
            if (w->used_)
                continue;
            // A template id, when set, decides alone; the caption counts only for expectations
            // without one. Two expectations of dialog 5 go to the first and the second such
            // dialog, in the order they were added.
            const bool matches = w->template_id_ != 0 ? w->template_id_ == template_id : w->caption_ == caption;
            if (!matches)
                continue;
            w->used_ = true;
            w->claimed_ = window;
            return w.get();
        }
        return nullptr;
    }

    // The window's next step; false when none is left.
    bool step(HWND dialog)
    {
        ScriptWindow::Step next;
        Script* script = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            script = active;
            if (script == nullptr)
                return false;
            ScriptWindow* w = claim(*script, dialog);
            if (w == nullptr || w->next_ >= w->steps_.size())
                return false;
            // The step is copied and the index advanced before it acts, so a nested loop that asks
            // for the same dialog gets the following step and not this one again.
            next = w->steps_[w->next_++];
        }
        // The step runs unlocked: it may open windows of its own, whose loops ask for steps.
        const std::string fault = next.act(dialog);
        if (!fault.empty()) {
            std::lock_guard<std::recursive_mutex> guard(lock);
            // The action may have ended the Script, so the pointer is compared first and used only
            // while it is still the active one. Otherwise the fault is dropped.
            if (active == script)
                script->faults_.push_back(describe(dialog) + ": " + next.what + ": " + fault);
        }
        return true;
    }

    // A claimed window met its expectation but ran out of steps; an unclaimed one matched none.
    // Without a live Script the report goes to `orphans`, which unexpected_windows_take hands
    // over.
    void report_unfinished(HWND dialog)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        const std::string what = describe(dialog);
        if (active == nullptr) {
            orphans.push_back("unexpected window: " + what);
            return;
        }
        bool claimed = false;
        for (const auto& w : active->windows_)
            claimed = claimed || w->claimed_ == dialog;
        active->faults_.push_back((claimed ? "window left open after its last step: " : "unexpected window: ") +
                                  what);
    }
};

namespace {

// The window's control of the id, or one inside a child dialog of it (a property sheet's shown
// page); a visible one before a hidden one.
HWND find_control(HWND window, int id)
{
    // A direct child with the id is taken at once, without a look at its visibility; the search
    // below is for controls deeper down.
    if (HWND direct = GetDlgItem(window, id))
        return direct;
    struct Search {
        int id;
        HWND visible = nullptr;
        HWND hidden = nullptr;
    } search{id};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            // Controls of child dialogs, not the parts of a control (a combo box's edit).
            if (GetDlgCtrlID(child) != s->id || !(GetWindowLongW(GetParent(child), GWL_STYLE) & WS_CHILD) ||
                ui_internal::upper_class(GetParent(child)) != WC_DIALOG)
                return TRUE;
            // A visible match ends the enumeration. After a hidden one it goes on, remembering the
            // first, in case a visible one follows on another page.
            if (IsWindowVisible(child)) {
                s->visible = child;
                return FALSE;
            }
            if (s->hidden == nullptr)
                s->hidden = child;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.visible != nullptr ? search.visible : search.hidden;
}

// Looks the control up and says whether a person could use it; an empty answer means yes.
// `control` is written in each case, null when nothing was found, so callers must check the answer
// before using it.
std::string control_fault(HWND window, int id, HWND* control)
{
    *control = find_control(window, id);
    if (*control == nullptr)
        return "no control " + std::to_string(id);
    if (!IsWindowEnabled(*control) || !IsWindowVisible(*control))
        return "control " + std::to_string(id) + " cannot be used (disabled or hidden)";
    return {};
}

// Where a key goes: the focused control when it is the window's, else the window.
HWND key_target(HWND window)
{
    // The focus may lie in another window, and a key posted there would miss the scripted one.
    HWND focus = GetFocus();
    return focus != nullptr && (focus == window || IsChild(window, focus)) ? focus : window;
}

// The centre of a control's client area.
POINT centre_of(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    return POINT{client.right / 2, client.bottom / 2};
}

// The window that has the mouse at a point of the control: the control, unless it is disabled
// or lets the mouse through (WM_NCHITTEST answers HTTRANSPARENT); then the window beneath it.
// The point moves into the window's client coordinates.
HWND mouse_window(HWND control, POINT* at)
{
    // Climbs from the control to its ancestors and shifts the point each time: a disabled control
    // at (30, 40) hands its point (20, 10) to the parent as (50, 50). The climb ends at the first
    // window without WS_CHILD, which gets the mouse without a hit test.
    while (control != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_CHILD)) {
        POINT screen = *at;
        ClientToScreen(control, &screen);
        // WM_NCHITTEST takes screen coordinates, unlike the client point in `at`. The WORD casts
        // keep the low 16 bits of each coordinate, so a negative one does not spill into the other
        // half.
        if (IsWindowEnabled(control) &&
            SendMessageW(control, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) !=
                HTTRANSPARENT)
            return control;
        HWND parent = GetParent(control);
        MapWindowPoints(control, parent, at, 1);
        control = parent;
    }
    return control;
}

// The window that has the mouse at a point of the window's client area, the point moved into
// its client coordinates: the topmost visible child there, looked into in turn; a child that
// is disabled or lets the mouse through (HTTRANSPARENT), with all it holds, leaves the point to
// the siblings beneath it and then to its parent. Null when every window there lets it through.
HWND window_under(HWND window, POINT* at)
{
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it, so the first that
    // accepts the point is the one a person would hit.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT area{};
        GetWindowRect(child, &area);
        // A RECT is laid out like two POINTs, so one call moves both corners into the window's
        // client coordinates.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
        // The right and bottom edges lie outside: a child from 10 to 30 covers x from 10 to 29.
        if (at->x < area.left || at->y < area.top || at->x >= area.right || at->y >= area.bottom)
            continue;
        // A copy is moved, so a child that lets the point through leaves `at` unchanged for the
        // next sibling.
        POINT inside = *at;
        MapWindowPoints(window, child, &inside, 1);
        if (HWND found = window_under(child, &inside)) {
            *at = inside;
            return found;
        }
    }
    // A window without WS_CHILD takes the point without a hit test, so null can only come from a
    // child window.
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
        return window;
    POINT screen = *at;
    ClientToScreen(window, &screen);
    if (!IsWindowEnabled(window) ||
        SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) ==
            HTTRANSPARENT)
        return nullptr;
    return window;
}

// The mouse moves to the point of the control, which is told to set the cursor; the window
// that has the mouse there.
HWND mouse_move(HWND control, POINT* at)
{
    // The cursor is placed from the point as given, before mouse_window may rewrite it into a
    // parent's coordinates.
    POINT screen = *at;
    ClientToScreen(control, &screen);
    SetCursorPos(screen.x, screen.y);
    HWND target = mouse_window(control, at);
    if (target == nullptr)
        return nullptr;
    // WM_SETCURSOR comes ahead of the mouse message it belongs to and carries that message's
    // number in its high word.
    SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    SendMessageW(target, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(at->x), static_cast<WORD>(at->y)));
    ui_internal::tooltips_mouse_moved(target, *at);
    return target;
}

// The mouse moves to the point of the control and its button goes down and up there.
void mouse_click(HWND control, POINT at, UINT down, UINT up, WPARAM keys)
{
    // mouse_move may hand the mouse to another window and rewrites `at` to match, so `where` can
    // be computed only afterwards.
    HWND target = mouse_move(control, &at);
    if (target == nullptr)
        return;
    const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, down));
    SendMessageW(target, down, keys, where);
    // The release goes to the same window as the press, without key flags because the button is up
    // by then.
    SendMessageW(target, up, 0, where);
}

// The mouse moves to the point of the window, into whichever window there has the mouse.
std::string hover_at(HWND window, POINT p)
{
    HWND at = window_under(window, &p);
    if (at == nullptr)
        return std::string("no window at the point");
    // window_under has already moved p into the found window's coordinates, so the two belong
    // together here.
    mouse_move(at, &p);
    return std::string();
}

std::string text_of(const std::u16string& text)
{
    return "\"" + win32::wide_to_utf8(text) + "\"";
}

}  // namespace

// Only queues the action. The lambda runs later, when the window asks for its next step, and so
// holds its arguments by value. The text before it names the step in a fault. The other steps are
// built the same way.
ScriptWindow& ScriptWindow::click(int control_id)
{
    steps_.push_back({"click " + std::to_string(control_id), [control_id](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          mouse_click(control, centre_of(control), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::click_at(int control_id, int x, int y)
{
    steps_.push_back({"click " + std::to_string(control_id) + " at " + std::to_string(x) + "," + std::to_string(y),
                      [control_id, x, y](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          // The point is in the control's own client coordinates and is not
                          // checked against its size.
                          mouse_click(control, POINT{x, y}, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::press(int control_id, WPARAM key)
{
    steps_.push_back({"press key " + std::to_string(key) + " in " + std::to_string(control_id),
                      [control_id, key](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          // The keys go to the control itself, so it is given the focus first.
                          // They are posted rather than sent, to pass through the message loop
                          // where the dialog manager can act on them; the step returns before they
                          // are handled.
                          SetFocus(control);
                          PostMessageW(control, WM_KEYDOWN, key, 0);
                          PostMessageW(control, WM_KEYUP, key, 0);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::drag(int control_id, int position)
{
    steps_.push_back({"drag the thumb of " + std::to_string(control_id) + " to " + std::to_string(position),
                      [control_id, position](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          // upper_class yields the name in capitals, so the literals compared with
                          // it must be in capitals too.
                          const std::u16string kind = ui_internal::upper_class(control);
                          if (kind != u"SCROLLBAR" && kind != u"MSCTLS_TRACKBAR32")
                              return "control " + std::to_string(control_id) + " has no thumb";
                          // The position is handed over as a value in a private message, not
                          // played as a series of mouse moves.
                          SendMessageW(control, ui_internal::kDragMessage, static_cast<WPARAM>(position), 0);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::spin(int control_id, bool up)
{
    steps_.push_back({std::string(up ? "spin up " : "spin down ") + std::to_string(control_id),
                      [control_id, up](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          if (ui_internal::upper_class(control) != u"MSCTLS_UPDOWN32")
                              return "control " + std::to_string(control_id) + " is no up-down control";
                          RECT client{};
                          GetClientRect(control, &client);
                          // The two arrows share the client area. In a vertical control 16 wide
                          // and 20 high, up is clicked at y = 5 and down at y = 15; in a
                          // horizontal one up is on the right.
                          const bool horizontal = (GetWindowLongW(control, GWL_STYLE) & UDS_HORZ) != 0;
                          // A quarter in from the end of the arrow's half.
                          POINT at = horizontal ? POINT{up ? client.right * 3 / 4 : client.right / 4, client.bottom / 2}
                                                : POINT{client.right / 2, up ? client.bottom / 4 : client.bottom * 3 / 4};
                          mouse_click(control, at, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
                          return std::string();
                      }});
    return *this;
}

namespace {

// The drop arrow at the right of a combo box's field.
POINT arrow_of(HWND combo)
{
    // Measured from the right edge, because the arrow keeps its width while the field's width
    // varies.
    RECT client{};
    GetClientRect(combo, &client);
    return POINT{client.right - ui_internal::kComboArrowWidth / 2 - 1, client.bottom / 2};
}

// Also tells the two kinds apart, because the list messages have separate CB_ and LB_ forms.
// `combo` is written even when the answer is false.
bool is_list(HWND control, bool* combo)
{
    const std::u16string kind = ui_internal::upper_class(control);
    *combo = kind == u"COMBOBOX";
    return *combo || kind == u"LISTBOX";
}

// The entry of the text: the one it names whole, else the first that begins with it.
int entry_of_text(HWND control, bool combo, const std::u16string& text)
{
    // A start index of -1 searches from the first entry. Without the exact search ahead of the
    // other, "A4" could pick an earlier "A4 Rotated".
    const LRESULT exact = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text.c_str()));
    if (exact >= 0)
        return static_cast<int>(exact);
    // Negative when nothing matches, which choose_entry turns into a fault.
    return static_cast<int>(SendMessageW(control, combo ? CB_FINDSTRING : LB_FINDSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str())));
}

// A click on a list box's entry, scrolled into sight first as a person would.
void click_entry(HWND list, int index)
{
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    RECT client{};
    GetClientRect(list, &client);
    // The middle of an entry outside the client area could not be hit, so the list scrolls and the
    // rectangle is read again at its new place.
    if (r.top < 0 || r.bottom > client.bottom) {
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    }
    mouse_click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
}

// Chooses the entry that `pick` finds once the list is ready (a combo box's dropped first).
std::string choose_entry(HWND window, int control_id, const std::function<int(HWND, bool)>& pick)
{
    // The order matters: check the control, open the list, pick, check the index, choose. Since
    // `pick` and the count come after the drop, entries that a dialog fills in only when its list
    // drops are found.
    HWND control = nullptr;
    std::string fault = control_fault(window, control_id, &control);
    if (!fault.empty())
        return fault;
    bool combo = false;
    if (!is_list(control, &combo))
        return "control " + std::to_string(control_id) + " is no list";
    // The arrow toggles the list, so it is clicked only while the list is closed.
    if (combo && !SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0))
        mouse_click(control, arrow_of(control), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    const int index = pick(control, combo);
    const int count = static_cast<int>(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    // With 3 entries the indexes 0 to 2 pass, while 3 and the -1 of a failed search are faults. A
    // combo box's arrow is clicked again first, so its list does not stay open over the dialog.
    if (index < 0 || index >= count) {
        if (combo)
            mouse_click(control, arrow_of(control), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
        return "control " + std::to_string(control_id) + " has no such entry";
    }
    // A combo box is given the index in a private message, while a list box gets a click on the
    // entry's rectangle.
    if (combo)
        SendMessageW(control, ui_internal::kComboPickMessage, static_cast<WPARAM>(index), 0);
    else
        click_entry(control, index);
    return std::string();
}

}  // namespace

ScriptWindow& ScriptWindow::choose(int control_id, const std::u16string& text)
{
    steps_.push_back({"choose " + text_of(text) + " in " + std::to_string(control_id),
                      [control_id, text](HWND window) {
                          // The inner lambda may refer to the step's own variables, because
                          // choose_entry calls `pick` before it returns.
                          return choose_entry(window, control_id,
                                              [&](HWND control, bool combo) { return entry_of_text(control, combo, text); });
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::choose_index(int control_id, int index)
{
    steps_.push_back({"choose entry " + std::to_string(index) + " in " + std::to_string(control_id),
                      [control_id, index](HWND window) {
                          // The index is passed on unchecked, since choose_entry compares it with
                          // the count.
                          return choose_entry(window, control_id, [index](HWND, bool) { return index; });
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::drop_down(int control_id)
{
    steps_.push_back({"drop down " + std::to_string(control_id), [control_id](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          if (ui_internal::upper_class(control) != u"COMBOBOX")
                              return "control " + std::to_string(control_id) + " is no combo box";
                          // A list that is already open counts as done; another click on the arrow
                          // would close it.
                          if (!SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0))
                              mouse_click(control, arrow_of(control), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::close_up(int control_id)
{
    steps_.push_back({"close " + std::to_string(control_id), [control_id](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          // Checked first, since a click on the arrow of a closed list would open
                          // it instead.
                          if (!SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0))
                              return "control " + std::to_string(control_id) + " is not dropped";
                          mouse_click(control, arrow_of(control), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::double_click(int control_id, int index)
{
    steps_.push_back({"double-click entry " + std::to_string(index) + " of " + std::to_string(control_id),
                      [control_id, index](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          const std::u16string kind = ui_internal::upper_class(control);
                          if (kind == u"COMBOBOX") {
                              // The list drops, and the entry is picked with a double click.
                              if (index < 0 || index >= SendMessageW(control, CB_GETCOUNT, 0, 0))
                                  return "control " + std::to_string(control_id) + " has no such entry";
                              if (!SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0))
                                  mouse_click(control, arrow_of(control), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
                              // The last argument, 1, marks a double click; choose_entry sends the
                              // same message with 0.
                              SendMessageW(control, ui_internal::kComboPickMessage, static_cast<WPARAM>(index), 1);
                              return std::string();
                          }
                          if (kind != u"LISTBOX")
                              return "control " + std::to_string(control_id) + " is no list";
                          if (index < 0 || index >= SendMessageW(control, LB_GETCOUNT, 0, 0))
                              return "control " + std::to_string(control_id) + " has no such entry";
                          // Windows reports a double click as press, release, double-click,
                          // release. click_entry supplies the first pair and may scroll the list,
                          // so the rectangle is read only after it.
                          click_entry(control, index);
                          RECT r{};
                          SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
                          const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                          SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                          SendMessageW(control, WM_LBUTTONUP, 0, at);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::read_entries(int control_id, std::vector<std::u16string>* entries, int* selected)
{
    steps_.push_back({"read the entries of " + std::to_string(control_id), [control_id, entries, selected](HWND window) {
                          // find_control is used without control_fault, so the entries of a
                          // disabled or hidden list can be read too.
                          HWND control = find_control(window, control_id);
                          bool combo = false;
                          if (control == nullptr || !is_list(control, &combo))
                              return "no list " + std::to_string(control_id);
                          // The caller's vector must live until the step has run, not just until
                          // it is queued. After a fault above it keeps its former contents.
                          entries->clear();
                          const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
                          for (LRESULT i = 0; i < count; ++i) {
                              const LRESULT n = SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
                                                             static_cast<WPARAM>(i), 0);
                              // At least 9 places, however short the text: an owner-drawn list
                              // without strings copies an item's pointer-sized data instead of a
                              // text. A text of length 2 thus gets 9 places and is cut back to 2
                              // below.
                              std::u16string text(static_cast<std::size_t>(std::max<LRESULT>(n, 8)) + 1, u'\0');
                              SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                                           reinterpret_cast<LPARAM>(text.data()));
                              // A failed length is negative and leaves an empty text, so the later
                              // entries keep their indexes.
                              text.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
                              entries->push_back(text);
                          }
                          // `selected` is optional. It receives -1 when no entry is selected.
                          if (selected != nullptr)
                              *selected = static_cast<int>(SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::hover(int x, int y)
{
    // The point is in the client coordinates of the scripted window. No control is named, so the
    // one possible fault is that no window takes the mouse there.
    steps_.push_back({"hover at " + std::to_string(x) + "," + std::to_string(y), [x, y](HWND window) { return hover_at(window, POINT{x, y}); }});
    return *this;
}

ScriptWindow& ScriptWindow::hover_over(int control_id, int x, int y)
{
    steps_.push_back({"hover over " + std::to_string(control_id) + " at " + std::to_string(x) + "," + std::to_string(y),
                      [control_id, x, y](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          // Whatever lies over the control there has the mouse.
                          POINT p{x, y};
                          // window_under searches downwards from the window, so the point must be
                          // in the window's coordinates: (5, 5) in a control at (30, 40) becomes
                          // (35, 45).
                          MapWindowPoints(control, window, &p, 1);
                          return hover_at(window, p);
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::read_tip(std::u16string* text)
{
    steps_.push_back({"read the tip", [text](HWND window) {
                          // Cleared first, so an empty text afterwards means that no tip was
                          // shown.
                          text->clear();
                          for (HWND tip : ui_internal::shown_tooltips()) {
                              // A tooltip belongs to this window when its owner has the same root;
                              // those of other top-level windows are passed over.
                              if (GetAncestor(GetWindow(tip, GW_OWNER), GA_ROOT) != GetAncestor(window, GA_ROOT))
                                  continue;
                              auto* s = ui_internal::control_state<ui_internal::TooltipState>(tip);
                              // A negative `shown` means that no tool's tip is up; otherwise it is
                              // an index into `tools`.
                              if (s != nullptr && s->shown >= 0)
                                  *text = s->tools[static_cast<std::size_t>(s->shown)].text;
                          }
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::end_with_error(DWORD error)
{
    steps_.push_back({"end with error " + std::to_string(error), [error](HWND window) {
                          // A zero answer means that the window did not take the error, which is
                          // reported as a fault. Both results are made std::string to give the
                          // lambda one return type.
                          return SendMessageW(window, ui_internal::kCommonDialogErrorMessage, error, 0)
                                     ? std::string()
                                     : std::string("not a common dialog");
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::press_f1(int control_id)
{
    steps_.push_back({"press F1 on " + std::to_string(control_id), [control_id](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          SetFocus(control);
                          POINT screen = centre_of(control);
                          ClientToScreen(control, &screen);
                          // The cursor goes to the control along with the focus, because the help
                          // request that F1 leads to also reports the mouse position.
                          SetCursorPos(screen.x, screen.y);
                          PostMessageW(control, WM_KEYDOWN, VK_F1, 0);
                          PostMessageW(control, WM_KEYUP, VK_F1, 0);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::right_click(int control_id)
{
    steps_.push_back({"right-click " + std::to_string(control_id), [control_id](HWND window) {
                          // control_fault would refuse a disabled control, which a right click may
                          // well aim at, so just existence and visibility are checked.
                          HWND control = find_control(window, control_id);
                          if (control == nullptr)
                              return "no control " + std::to_string(control_id);
                          if (!IsWindowVisible(control))
                              return "control " + std::to_string(control_id) + " is hidden";
                          // A disabled control, and a static one that does not notify, take no
                          // mouse: the window beneath it gets the click at that point.
                          mouse_click(control, centre_of(control), WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::type(int control_id, const std::u16string& text)
{
    steps_.push_back({"type " + text_of(text) + " into " + std::to_string(control_id), [control_id, text](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          SetFocus(control);
                          // Selects the whole text, so the first character typed replaces it. With
                          // an empty `text` nothing follows, and the old text stays, selected.
                          SendMessageW(control, EM_SETSEL, 0, -1);
                          // The characters are posted in order and handled when the message loop
                          // next fetches them, after this step has returned.
                          for (char16_t c : text)
                              PostMessageW(control, WM_CHAR, c, 0);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::read(int control_id, std::u16string* text)
{
    steps_.push_back({"read " + std::to_string(control_id), [control_id, text](HWND window) {
                          HWND control = find_control(window, control_id);
                          if (control == nullptr)
                              return "no control " + std::to_string(control_id);
                          // One place is added for the terminator and cut off again by the count
                          // that GetWindowTextW answers: "child" needs 6 places and ends up with
                          // 5.
                          std::u16string value(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
                          value.resize(static_cast<std::size_t>(
                              GetWindowTextW(control, value.data(), static_cast<int>(value.size()))));
                          *text = value;
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::read_check(int control_id, UINT* state)
{
    // Works on a disabled or hidden button as well. `state` must live until the step runs and
    // keeps its former value after a fault.
    steps_.push_back({"read check " + std::to_string(control_id), [control_id, state](HWND window) {
                          HWND control = find_control(window, control_id);
                          if (control == nullptr)
                              return "no control " + std::to_string(control_id);
                          *state = static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0));
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::pick_tab(int index)
{
    steps_.push_back({"pick tab " + std::to_string(index), [index](HWND window) {
                          HWND tab = nullptr;
                          // Stops at the first tab control met, so in a window with several of
                          // them the others cannot be picked by this step.
                          EnumChildWindows(
                              window,
                              [](HWND child, LPARAM found) -> BOOL {
                                  if (ui_internal::upper_class(child) != u"SYSTABCONTROL32")
                                      return TRUE;
                                  *reinterpret_cast<HWND*>(found) = child;
                                  return FALSE;
                              },
                              reinterpret_cast<LPARAM>(&tab));
                          // The literal is wrapped because the lambda's return type is deduced: a
                          // bare literal beside the std::string returns would not compile.
                          if (tab == nullptr)
                              return std::string("no tab control");
                          if (!IsWindowEnabled(tab) || !IsWindowVisible(tab))
                              return std::string("the tab control cannot be used (disabled or hidden)");
                          RECT item{};
                          // The control answers zero for an index it has no tab for, so no
                          // separate range check is needed.
                          if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(&item)))
                              return "no tab " + std::to_string(index);
                          const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
                          // Sent straight to the tab control, without the cursor move, hit test
                          // and tooltip handling of mouse_click.
                          SendMessageW(tab, WM_LBUTTONDOWN, 0, at);
                          SendMessageW(tab, WM_LBUTTONUP, 0, at);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::ok()
{
    steps_.push_back({"press Enter", [](HWND window) {
                          // Enter is posted as a key instead of clicking a fixed id, so the dialog
                          // manager decides which button is the default one.
                          PostMessageW(key_target(window), WM_KEYDOWN, VK_RETURN, 0);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::cancel()
{
    steps_.push_back({"press Esc", [](HWND window) {
                          // The dialog manager turns Esc into IDCANCEL, so this works even in a
                          // dialog without a visible cancel button.
                          PostMessageW(key_target(window), WM_KEYDOWN, VK_ESCAPE, 0);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::png(const std::string& path)
{
    steps_.push_back({"draw " + path, [path](HWND window) {
                          return draw_png(window, path) ? std::string() : "cannot write " + path;
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::run(std::function<std::string(HWND window)> action)
{
    // The action's answer is treated like that of the other steps: empty for success, else the
    // text of the fault. It runs without the runner's lock, so it may open windows of its own.
    steps_.push_back({"action", std::move(action)});
    return *this;
}

Script::Script()
{
    ScriptRunner& r = ScriptRunner::get();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // The latest Script takes over. The one before it is not remembered, so it does not become
    // active again when this one ends.
    r.active = this;
}

Script::~Script()
{
    ScriptRunner& r = ScriptRunner::get();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Cleared only while this Script is in charge, so an older one that ends late does not switch
    // off a newer one.
    if (r.active == this)
        r.active = nullptr;
}

ScriptWindow& Script::expect_dialog(int template_id)
{
    std::lock_guard<std::recursive_mutex> guard(ScriptRunner::get().lock);
    // Each expectation has its own allocation, so the returned reference stays valid for chaining
    // steps while further ones are added.
    windows_.push_back(std::make_unique<ScriptWindow>());
    windows_.back()->template_id_ = template_id;
    return *windows_.back();
}

ScriptWindow& Script::expect_caption(const std::u16string& caption)
{
    std::lock_guard<std::recursive_mutex> guard(ScriptRunner::get().lock);
    windows_.push_back(std::make_unique<ScriptWindow>());
    // claim goes by this caption as long as template_id_ is 0, and then the whole caption must be
    // equal.
    windows_.back()->caption_ = caption;
    return *windows_.back();
}

std::vector<std::string> Script::faults() const
{
    std::lock_guard<std::recursive_mutex> guard(ScriptRunner::get().lock);
    // Works on a copy, so asking twice does not list the missing windows twice. An expectation
    // still waiting counts as one that never appeared, so this is best asked once the windows have
    // run.
    std::vector<std::string> out = faults_;
    for (const auto& w : windows_)
        if (!w->used_)
            out.push_back("expected window never appeared: " +
                          (w->template_id_ != 0 ? "dialog " + std::to_string(w->template_id_)
                                                : "caption " + text_of(w->caption_)));
    return out;
}

std::vector<std::string> unexpected_windows_take()
{
    ScriptRunner& r = ScriptRunner::get();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::vector<std::string> out;
    // The swap leaves the store empty, so each of these faults is handed over once.
    out.swap(r.orphans);
    return out;
}

}  // namespace ui

namespace ui_internal {

bool script_active()
{
    ui::ScriptRunner& r = ui::ScriptRunner::get();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.active != nullptr;
}

bool script_step(HWND dialog)
{
    // A dialog's own steps come before those of the script and run even when no Script lives.
    if (DialogState* state = control_state<DialogState>(dialog); state != nullptr && !state->own_steps.empty()) {
        std::function<void(HWND)> step = std::move(state->own_steps.front());
        // Taken off the queue before it runs, so a nested loop that asks for the same dialog does
        // not run it again, and the step itself may change the queue.
        state->own_steps.pop_front();
        step(dialog);
        return true;
    }
    return ui::ScriptRunner::get().step(dialog);
}

void script_report_unfinished(HWND dialog)
{
    ui::ScriptRunner::get().report_unfinished(dialog);
}

}  // namespace ui_internal
