// The scripted user: expectations, their steps, and the faults it records.
#include "platform/ui/ui_script.h"

#include <mutex>

#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/control_state.h"
#include "platform/win32/wide_string.h"

namespace ui {

// The process's scripted user, and what the modal loop asks of it.
struct ScriptRunner {
    std::recursive_mutex lock;
    Script* active = nullptr;
    std::vector<std::string> orphans;  // faults while no Script lived

    static ScriptRunner& get()
    {
        static ScriptRunner* r = new ScriptRunner;
        return *r;
    }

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
        for (auto& w : script.windows_)
            if (w->claimed_ == window)
                return w.get();
        ui_internal::DialogState* state = ui_internal::control_state<ui_internal::DialogState>(window);
        const int template_id = state != nullptr ? state->template_id : 0;
        const std::u16string caption = ui_internal::raw_text(window);
        for (auto& w : script.windows_) {
            if (w->used_)
                continue;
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
            next = w->steps_[w->next_++];
        }
        // The step runs unlocked: it may open windows of its own, whose loops ask for steps.
        const std::string fault = next.act(dialog);
        if (!fault.empty()) {
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (active == script)
                script->faults_.push_back(describe(dialog) + ": " + next.what + ": " + fault);
        }
        return true;
    }

    bool common_answer(const std::string& what, CommonDialogAnswer::Kind takes, CommonDialogAnswer& answer)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (active == nullptr) {
            orphans.push_back("unexpected common dialog: " + what);
            return false;
        }
        if (active->common_answers_.empty()) {
            active->faults_.push_back("unexpected common dialog: " + what);
            return false;
        }
        answer = active->common_answers_.front();
        active->common_answers_.pop_front();
        using Kind = CommonDialogAnswer::Kind;
        if (answer.kind != takes && answer.kind != Kind::cancel && answer.kind != Kind::failure) {
            active->faults_.push_back(what + ": the answer is for another kind of dialog");
            return false;
        }
        return true;
    }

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
            if (GetDlgCtrlID(child) != s->id || !(GetWindowLongW(GetParent(child), GWL_STYLE) & WS_CHILD))
                return TRUE;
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
    HWND focus = GetFocus();
    return focus != nullptr && (focus == window || IsChild(window, focus)) ? focus : window;
}

std::string text_of(const std::u16string& text)
{
    return "\"" + win32::wide_to_utf8(text) + "\"";
}

}  // namespace

ScriptWindow& ScriptWindow::click(int control_id)
{
    steps_.push_back({"click " + std::to_string(control_id), [control_id](HWND window) {
                          HWND control = nullptr;
                          std::string fault = control_fault(window, control_id, &control);
                          if (!fault.empty())
                              return fault;
                          SendMessageW(control, WM_LBUTTONDOWN, 0, 0);
                          SendMessageW(control, WM_LBUTTONUP, 0, 0);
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
                          SendMessageW(control, EM_SETSEL, 0, -1);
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
    steps_.push_back({"read check " + std::to_string(control_id), [control_id, state](HWND window) {
                          HWND control = find_control(window, control_id);
                          if (control == nullptr)
                              return "no control " + std::to_string(control_id);
                          *state = static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0));
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::hover(int control_id)
{
    steps_.push_back({"hover over " + std::to_string(control_id), [control_id](HWND window) {
                          HWND control = find_control(window, control_id);
                          if (control == nullptr || !IsWindowVisible(control))
                              return "no visible control " + std::to_string(control_id);
                          RECT r{};
                          GetClientRect(control, &r);
                          SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                          SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(r.right / 2, r.bottom / 2));
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::pick_tab(int index)
{
    steps_.push_back({"pick tab " + std::to_string(index), [index](HWND window) {
                          HWND tab = nullptr;
                          EnumChildWindows(
                              window,
                              [](HWND child, LPARAM found) -> BOOL {
                                  if (ui_internal::upper_class(child) != u"SYSTABCONTROL32")
                                      return TRUE;
                                  *reinterpret_cast<HWND*>(found) = child;
                                  return FALSE;
                              },
                              reinterpret_cast<LPARAM>(&tab));
                          if (tab == nullptr)
                              return std::string("no tab control");
                          if (!IsWindowEnabled(tab) || !IsWindowVisible(tab))
                              return std::string("the tab control cannot be used (disabled or hidden)");
                          RECT item{};
                          if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(&item)))
                              return "no tab " + std::to_string(index);
                          const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
                          SendMessageW(tab, WM_LBUTTONDOWN, 0, at);
                          SendMessageW(tab, WM_LBUTTONUP, 0, at);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::ok()
{
    steps_.push_back({"press Enter", [](HWND window) {
                          PostMessageW(key_target(window), WM_KEYDOWN, VK_RETURN, 0);
                          return std::string();
                      }});
    return *this;
}

ScriptWindow& ScriptWindow::cancel()
{
    steps_.push_back({"press Esc", [](HWND window) {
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
    steps_.push_back({"action", std::move(action)});
    return *this;
}

Script::Script()
{
    ScriptRunner& r = ScriptRunner::get();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.active = this;
}

Script::~Script()
{
    ScriptRunner& r = ScriptRunner::get();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (r.active == this)
        r.active = nullptr;
}

ScriptWindow& Script::expect_dialog(int template_id)
{
    std::lock_guard<std::recursive_mutex> guard(ScriptRunner::get().lock);
    windows_.push_back(std::make_unique<ScriptWindow>());
    windows_.back()->template_id_ = template_id;
    return *windows_.back();
}

ScriptWindow& Script::expect_caption(const std::u16string& caption)
{
    std::lock_guard<std::recursive_mutex> guard(ScriptRunner::get().lock);
    windows_.push_back(std::make_unique<ScriptWindow>());
    windows_.back()->caption_ = caption;
    return *windows_.back();
}

Script& Script::answer_file(const std::u16string& path, DWORD filter_index)
{
    CommonDialogAnswer a;
    a.kind = CommonDialogAnswer::Kind::file;
    a.path = path;
    a.filter_index = filter_index;
    return add_answer(a);
}

Script& Script::answer_colour(DWORD colour)
{
    CommonDialogAnswer a;
    a.kind = CommonDialogAnswer::Kind::colour;
    a.colour = colour;
    return add_answer(a);
}

Script& Script::cancel_common_dialog()
{
    return add_answer(CommonDialogAnswer{});
}

Script& Script::fail_common_dialog(DWORD error)
{
    CommonDialogAnswer a;
    a.kind = CommonDialogAnswer::Kind::failure;
    a.error = error;
    return add_answer(a);
}

Script& Script::add_answer(const CommonDialogAnswer& answer)
{
    std::lock_guard<std::recursive_mutex> guard(ScriptRunner::get().lock);
    common_answers_.push_back(answer);
    return *this;
}

std::vector<std::string> Script::faults() const
{
    std::lock_guard<std::recursive_mutex> guard(ScriptRunner::get().lock);
    std::vector<std::string> out = faults_;
    if (!common_answers_.empty())
        out.push_back(std::to_string(common_answers_.size()) + " common dialog answer(s) never asked for");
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
    if (DialogState* state = control_state<DialogState>(dialog); state != nullptr && !state->own_steps.empty()) {
        std::function<void(HWND)> step = std::move(state->own_steps.front());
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

bool script_common_answer(const std::string& what, ui::CommonDialogAnswer::Kind takes,
                          ui::CommonDialogAnswer& answer)
{
    return ui::ScriptRunner::get().common_answer(what, takes, answer);
}

}  // namespace ui_internal
