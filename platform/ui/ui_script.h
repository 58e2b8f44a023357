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

#include <deque>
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
    // Presses the control as a mouse click does: the focus moves to it, then it acts. Controls
    // are found in the window, else in its child dialogs (the shown page of a property sheet).
    ScriptWindow& click(int control_id);
    // Clicks item `index` of the window's tab control (a property sheet's page).
    ScriptWindow& pick_tab(int index);
    // Focuses the edit, selects its text and types the characters (each a posted WM_CHAR).
    ScriptWindow& type(int control_id, const std::u16string& text);
    // Copies what the control holds when the step runs: its text, or a button's check state.
    ScriptWindow& read(int control_id, std::u16string* text);
    ScriptWindow& read_check(int control_id, UINT* state);
    // Moves the mouse over the control: WM_SETCURSOR (in its client area) and WM_MOUSEMOVE.
    ScriptWindow& hover(int control_id);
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

// The scripted user's answer to one common dialog (common_dialogs.h).
struct CommonDialogAnswer {
    enum class Kind { file, colour, cancel, failure };
    Kind kind = Kind::cancel;
    std::u16string path;
    DWORD filter_index = 0;  // 0 keeps the caller's
    DWORD colour = 0;        // a COLORREF
    DWORD error = 0;         // the CommDlgExtendedError code of a failure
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

    // The answers of the common dialogs, one a call in the order given: a file dialog chooses
    // the path (and the filter), the colour dialog the colour; either may be cancelled or fail
    // with a CommDlgExtendedError code. A dialog shown again is answered by the next one.
    Script& answer_file(const std::u16string& path, DWORD filter_index = 0);
    Script& answer_colour(DWORD colour);
    Script& cancel_common_dialog();
    Script& fail_common_dialog(DWORD error);

    // One line per fault: an unexpected window, a window left open after its last step, a
    // step that found no control or failed, an expected window that never appeared, a common
    // dialog without an answer of its kind, an answer no dialog asked for.
    std::vector<std::string> faults() const;

private:
    friend struct ScriptRunner;
    std::vector<std::unique_ptr<ScriptWindow>> windows_;
    std::vector<std::string> faults_;
    std::deque<CommonDialogAnswer> common_answers_;
    Script& add_answer(const CommonDialogAnswer& answer);
};

// Windows the modal loop ended for want of a step while no Script lived, since the last call.
std::vector<std::string> unexpected_windows_take();

}  // namespace ui
