// Inside the window substitute: what the common dialogs share (their window, their controls,
// the scripted user's error and Cancel, the modal run and the record of their calls). Not for
// callers of platform/ui.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"

namespace ui_internal {

// A modal dialog window of the caption and client size, `data` in its DWLP_USER and
// `procedure` its dialog procedure; null when it cannot be made.
HWND make_common_dialog(HWND owner, const std::u16string& caption, int width, int height, DLGPROC procedure,
                        void* data);
// A visible child control of a common dialog.
HWND add_common_dialog_control(HWND dialog, LPCWSTR kind, LPCWSTR text, DWORD style, int x, int y, int width,
                               int height, int id);
// The scripted user's error (kept in `error`) and Cancel end the dialog; true when the message
// was one of them.
bool common_dialog_ended(HWND dialog, UINT message, WPARAM wparam, DWORD& error);
// The window a common dialog is modal to: the root of the caller's owner, or none.
HWND common_dialog_owner(HWND owner);
// Runs the dialog made (null: CDERR_DIALOGFAILURE) to its end and sets CommDlgExtendedError to
// the error it ended with; TRUE when it ended with OK and no error.
BOOL run_common_dialog(HWND dialog, HWND owner, const DWORD& error);

// The calls of one kind of common dialog, for tests.
template <typename Call>
class CommonDialogLog {
public:
    void add(Call call)
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(std::move(call));
    }
    std::vector<Call> take()
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Call> out;
        out.swap(calls_);
        return out;
    }

private:
    std::mutex lock_;
    std::vector<Call> calls_;
};

}  // namespace ui_internal
