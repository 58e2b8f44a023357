// The scripted user: what a person would do in each window a test expects to appear.
//
//     ui::Script user;
//     user.expect_dialog(100).type(1001, u"Pat").click(1002).png(path).ok();
//     INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(100), nullptr, proc, 0);
//     EXPECT_TRUE(user.faults().empty());
//
// A window is expected by its template id or its caption; the first expectation not yet
// used that matches claims a window the first time its modal loop finds nothing queued.
// Then, each time the loop is idle again, the next step runs: one step, and everything it
// posts is handled before the next. A window that no expectation matches, or that is still
// open after its last step, is ended with IDCANCEL and recorded as a fault, so a test never
// waits on a window nobody answers.
//
// A property sheet is a window like any other, expected by its caption; its buttons are its
// controls (IDOK, IDCANCEL, kSheetApplyId, IDHELP, kSheetBackId...).
//
// Message boxes are windows too (their text is the static control 65535, their buttons
// carry the IDOK... ids). The answers given with win32::message_box_script come first;
// then, while a Script lives, a box is answered by its expectation like any window; with no
// Script, by its default button, as before there were windows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace ui {

constexpr int kMessageBoxTextId = 0xFFFF;

// The steps for one expected window, in order.
class ScriptWindow {
public:
    // Presses the control as a mouse click at its centre does: the focus moves to it, then it
    // acts. Controls are found in the window, else in its child dialogs (the shown page of a
    // property sheet).
    ScriptWindow& click(int control_id);
    // A click at a point of the control (its client coordinates): a scroll bar's arrow or page,
    // the side of a trackbar's thumb.
    ScriptWindow& click_at(int control_id, int x, int y);
    // Focuses the control and presses the key (VK_*) and lets it go, through the window's queue.
    ScriptWindow& press(int control_id, WPARAM key);
    // Drags the thumb of a scroll bar or a trackbar to the position and lets it go there.
    ScriptWindow& drag(int control_id, int position);
    // Clicks an arrow of an up-down control: the up (or right) arrow, else the down one.
    ScriptWindow& spin(int control_id, bool up);
    // Chooses the entry of a list box or a combo box whose text is the text (else the first
    // that begins with it), or the entry of the number, as a person does: a list box's entry
    // is clicked (scrolled to first), a combo box's list is dropped and the entry clicked.
    ScriptWindow& choose(int control_id, const std::u16string& text);
    ScriptWindow& choose_index(int control_id, int index);
    // Drops a combo box's list by a click on its field; a second click closes it unchosen.
    ScriptWindow& drop_down(int control_id);
    ScriptWindow& close_up(int control_id);
    // Double-clicks the entry of the number of a list box, or of a combo box's dropped list.
    ScriptWindow& double_click(int control_id, int index);
    // Copies a list box's or a combo box's entries and its selection (-1: none).
    ScriptWindow& read_entries(int control_id, std::vector<std::u16string>* entries, int* selected);
    // Moves the mouse to a point of the window's client area, to the window that has the mouse
    // there (the topmost, passing over those that let it through, as a tab control does beside
    // its tabs), so that tooltips show their tips; hover_over does it at a point of a control
    // (its client coordinates, the control found as click finds it). read_tip copies the text
    // of the tip shown over the window (empty when none is).
    ScriptWindow& hover(int x, int y);
    ScriptWindow& hover_over(int control_id, int x, int y);
    ScriptWindow& read_tip(std::u16string* text);
    // Ends a common dialog (the file dialogs) as failing with the error (CommDlgExtendedError).
    ScriptWindow& end_with_error(DWORD error);
    // F1 with the focus on the control (help), and a right-click on its centre (a context menu).
    ScriptWindow& press_f1(int control_id);
    ScriptWindow& right_click(int control_id);
    // Clicks item `index` of the window's tab control (a property sheet's page).
    ScriptWindow& pick_tab(int index);
    // Focuses the edit, selects its text and types the characters (each a posted WM_CHAR).
    ScriptWindow& type(int control_id, const std::u16string& text);
    // Copies what the control holds when the step runs: its text, or a button's check state.
    ScriptWindow& read(int control_id, std::u16string* text);
    ScriptWindow& read_check(int control_id, UINT* state);
    // Enter and Esc, through the dialog manager.
    ScriptWindow& ok();
    ScriptWindow& cancel();
    // Draws the window as it is now (draw_png).
    ScriptWindow& png(const std::string& path);
    // Anything else; a non-empty answer is recorded as a fault.
    ScriptWindow& run(std::function<std::string(HWND window)> action);

    struct Step {
        std::string what;
        std::function<std::string(HWND)> act;
    };

private:
    friend class Script;
    friend struct ScriptRunner;
    int template_id_ = 0;
    std::u16string caption_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    HWND claimed_ = nullptr;
    bool used_ = false;
};

class Script {
public:
    // Becomes the process's scripted user until destroyed; one at a time.
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    ScriptWindow& expect_dialog(int template_id);
    ScriptWindow& expect_caption(const std::u16string& caption);

    // One line per fault: an unexpected window, a window left open after its last step, a
    // step that found no control or failed, an expected window that never appeared.
    std::vector<std::string> faults() const;

private:
    friend struct ScriptRunner;
    std::vector<std::unique_ptr<ScriptWindow>> windows_;
    std::vector<std::string> faults_;
};

// Windows the modal loop ended for want of a step while no Script lived, since the last call.
std::vector<std::string> unexpected_windows_take();

}  // namespace ui
