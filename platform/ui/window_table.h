// Inside the window substitute: the window and class records, the one table of the process,
// and the per-window state of control kinds and dialogs. Not for callers of platform/ui.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/dialog_template.h"

namespace ui_internal {

// The state a control kind keeps in its window (check state, edit text and selection...).
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int window_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool system = false;
};

struct Window {
    HWND handle = nullptr;
    std::u16string class_name;  // as registered
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    LONG_PTR id = 0;
    std::u16string text;
    RECT rect{};  // the whole window: parent's client coordinates for a child, else the screen's
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;  // creation order
    LONG_PTR user_data = 0;
    std::vector<BYTE> extra;
    std::vector<std::pair<std::u16string, HANDLE>> props;
    HFONT font = nullptr;
    std::thread::id thread;
    std::unique_ptr<ControlState> control;
    bool destroying = false;
    DWORD help_context = 0;  // SetWindowContextHelpId
    bool invalid = false;    // InvalidateRect: to be painted
    bool erase = false;      // and its background erased first
    bool redraw_off = false; // WM_SETREDRAW FALSE: not painted until it is turned on again
    DWORD thread_id = 0;     // GetCurrentThreadId of the creating thread
    bool minimized = false;  // WS_MINIMIZE: `rect` is the icon's place, `normal` the window's
    RECT normal{};
    HICON icon_small = nullptr;  // WM_SETICON, owned by the caller
    HICON icon_big = nullptr;
    std::vector<UINT> system_menu_deleted;  // DeleteMenu on its system menu, in order
};

// One table of windows and classes a process. Every field of a record is read and changed
// under this lock; it is never held while a window procedure runs.
std::recursive_mutex& table_lock();
// The record of a live window, or null; the caller holds the lock.
Window* find_window(HWND window);
// A registered class by name or atom, tried with the instance first; the caller holds the lock.
const WindowClass* find_class(LPCWSTR name, HINSTANCE instance);

// The control state of a window as the kind T, made on first use; null for a dead window.
template <typename T>
T* control_state(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(window);
    if (w == nullptr)
        return nullptr;
    if (w->control == nullptr)
        w->control = std::make_unique<T>();
    return dynamic_cast<T*>(w->control.get());
}

// Minimises or restores a top-level window: its rectangle and normal rectangle swap places
// and it is sent WM_MOVE and WM_SIZE (placement.h).
void set_minimized(HWND window, bool minimized);
constexpr LONG kIconicPosition = -32000;
constexpr LONG kIconicWidth = 160;
constexpr LONG kIconicHeight = 28;

// Non-client sizes of top-level windows.
constexpr int kFrameWidth = 3;
constexpr int kCaptionHeight = 22;
// The client area's offset inside the window rectangle.
POINT client_offset(const Window& w);

// The class name of a window in upper case ("BUTTON"), empty for a dead window.
std::u16string upper_class(HWND window);
DWORD window_style(HWND window);

// The state of a dialog window: its end, the template it came from, and what a message box
// shows, for the scripted user and the pictures.
struct DialogState : ControlState {
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    int template_id = 0;  // 0: made otherwise
    bool message_box = false;
    std::u16string message;               // a message box's text
    std::deque<std::function<void(HWND)>> own_steps;  // a message box's scripted answer
    WORD default_id = 0;                  // DM_SETDEFID, 0 when not set
    HFONT font = nullptr;                 // made from its template, deleted with it
    ~DialogState() override;
};

// What the default window procedure sends for F1 (WM_HELP with the window's HELPINFO) and
// for a right-click let go at a point of the client area (WM_CONTEXTMENU).
void send_help(HWND window);
void send_context_menu(HWND window, LPARAM client_point);
// WM_SETCURSOR by default: the parent first, then the class cursor in the client area.
LRESULT default_set_cursor(HWND window, HWND under, LPARAM lparam);

// The scripted user's end of a common dialog with the error in wParam; TRUE when it is one.
constexpr UINT kCommonDialogErrorMessage = WM_USER + 0x7F2;
// The thread's CommDlgExtendedError, set by each common dialog as it ends.
void set_common_dialog_error(DWORD error);

// Ends the dialog's modal loop with the result (EndDialog without the checks).
void end_dialog(HWND dialog, INT_PTR result);

// Registers the built-in classes once (called by every entry that looks classes up).
void register_system_classes();
LRESULT static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT dialog_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT tab_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT tooltip_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT tree_view_proc(HWND, UINT, WPARAM, LPARAM);

// The dialog template of the module (type 5) parsed; false with the last error set.
bool load_dialog_template(HINSTANCE instance, LPCWSTR name, ui::DialogTemplate& out);
bool load_dialog_template_language(HINSTANCE instance, LPCWSTR name, WORD language, ui::DialogTemplate& out);
// The size of the template's client area in pixels.
SIZE dialog_template_pixels(const ui::DialogTemplate& t);
// A property page: the template as a hidden child dialog of the sheet at `origin` (client
// coordinates), sent WM_INITDIALOG with `param`; null when anything fails.
HWND create_page_dialog(HINSTANCE instance, const ui::DialogTemplate& t, int template_id, HWND parent, POINT origin,
                        DLGPROC procedure, LPARAM param);

// The modal loop of a made dialog: shows it, runs the thread's queue and the scripted user
// until the dialog ends, then destroys it; the owner is disabled meanwhile.
INT_PTR run_modal_loop(HWND dialog, HWND owner);

// The scripted user (ui_script.cpp): whether a Script lives; runs the window's next step
// (false when none is left).
bool script_active();
bool script_step(HWND dialog);
// Records the window the modal loop ended with IDCANCEL for want of a step.
void script_report_unfinished(HWND dialog);

// Presents a message box as a window (message_box_window.cpp), installed into MessageBoxW
// when the library is loaded.
int present_message_box(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style, int scripted_answer);

}  // namespace ui_internal
