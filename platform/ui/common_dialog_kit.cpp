// What the common dialogs share: their window and controls, their ends and their modal run.
#include "platform/ui/common_dialog_kit.h"

#include "platform/ui/control_state.h"

namespace ui_internal {

// Makes, fills, runs and ends dialogs whose procedure the caller supplies. The caller makes the
// window, adds its controls and hands it to run_common_dialog. During the modal loop the procedure
// passes messages to common_dialog_ended. The two functions share one DWORD of the caller's: an
// error written during the loop is read after it, so both must be given the same variable.
HWND make_common_dialog(HWND owner, const std::u16string& caption, int width, int height, DLGPROC procedure,
                        void* data)
{
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, WC_DIALOG, caption.c_str(), style, 160, 160,
                                  width + 2 * kFrameWidth, height + kCaptionHeight + 2 * kFrameWidth, owner, nullptr,
                                  nullptr, nullptr);
    if (dialog == nullptr)
        return nullptr;
    // The data goes in before the procedure, so the procedure finds it from its first message on.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    return dialog;
}

HWND add_common_dialog_control(HWND dialog, LPCWSTR kind, LPCWSTR text, DWORD style, int x, int y, int width,
                               int height, int id)
{
    return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, dialog,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
}

bool common_dialog_ended(HWND dialog, UINT message, WPARAM wparam, DWORD& error)
{
    if (message == kCommonDialogErrorMessage) {
        error = static_cast<DWORD>(wparam);
        EndDialog(dialog, IDABORT);
        // The sender of the message gets this value back once the procedure returns TRUE.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return true;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    return false;
}

HWND common_dialog_owner(HWND owner)
{
    // A stale owner counts as none.
    return owner != nullptr && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
}

BOOL run_common_dialog(HWND dialog, HWND owner, const DWORD& error)
{
    if (dialog == nullptr) {
        set_common_dialog_error(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    const INT_PTR result = run_modal_loop(dialog, owner);
    // Set even when 0, so that an earlier dialog's error does not linger.
    set_common_dialog_error(error);
    return result == IDOK && error == 0 ? TRUE : FALSE;
}

}  // namespace ui_internal
