// Help: WM_HELP for F1, WM_CONTEXTMENU for a right-click, and the help viewers, which record
// what they are asked and open nothing.
#include "platform/ui/help.h"

#include <mutex>

#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"

namespace {

// The longest table of id pairs read: a table without its end stops here.
constexpr std::size_t kMaxPairs = 4096;

// The state shared by both help functions. The lock guards the list of calls and the viewer's
// handle, and it is not recursive, so code holding it must not call note(), viewer() or
// help_calls_take().
struct HelpRecord {
    std::mutex lock;
    std::vector<ui::HelpCall> calls;
    HWND viewer = nullptr;
};

HelpRecord& record()
{
    // Not deleted, so help calls made while static objects are being destroyed still find a valid
    // lock.
    static auto* r = new HelpRecord;
    return *r;
}

bool has_pair_table(const char* function, UINT command)
{
    // WinHelpW and HtmlHelpW number their commands separately, so the function's name decides
    // which set applies. The comparison is by text, not by pointer.
    if (std::string(function) == "WinHelpW")
        return command == HELP_WM_HELP || command == HELP_CONTEXTMENU;
    return command == HH_TP_HELP_WM_HELP || command == HH_TP_HELP_CONTEXTMENU;
}

void note(const char* function, HWND caller, LPCWSTR file, UINT command, ULONG_PTR data)
{
    ui::HelpCall call;
    call.function = function;
    call.caller = caller;
    call.file = file != nullptr ? file : u"";
    call.command = command;
    call.data = data;
    if (has_pair_table(function, command) && data != 0) {
        // The table belongs to the caller, so its pairs are copied now. Reading ends only where
        // both halves are 0: 101, 5001, 0, 0 gives one pair, and a pair such as 101, 0 is still
        // kept.
        const auto* table = reinterpret_cast<const DWORD*>(data);
        for (std::size_t i = 0; i < kMaxPairs && (table[2 * i] != 0 || table[2 * i + 1] != 0); ++i)
            call.pairs.emplace_back(table[2 * i], table[2 * i + 1]);
    }
    HelpRecord& r = record();
    // Taken only after the entry is complete, so the caller's memory is not read under the lock.
    std::lock_guard<std::mutex> guard(r.lock);
    r.calls.push_back(std::move(call));
}

LRESULT viewer_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

// The hidden window that stands for the help viewer.
HWND viewer()
{
    HelpRecord& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    // A viewer that has been destroyed is made anew. Registering the class a second time merely
    // fails, and the class already there is used.
    if (r.viewer == nullptr || !IsWindow(r.viewer)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = viewer_proc;
        wc.lpszClassName = u"HH Parent";
        RegisterClassW(&wc);
        // Without WS_VISIBLE the window stays hidden; callers just get a valid handle.
        r.viewer = CreateWindowExW(0, u"HH Parent", u"Help", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    return r.viewer;
}

}  // namespace

namespace ui {

std::vector<HelpCall> help_calls_take()
{
    HelpRecord& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<HelpCall> out;
    // Swapping under the lock hands over the entries and empties the list in one step, so no call
    // is lost or returned twice.
    out.swap(r.calls);
    return out;
}

}  // namespace ui

namespace ui_internal {

void send_help(HWND window)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(window), window, GetWindowContextHelpId(window),
                  cursor};
    // SendMessageW returns only after the message is handled, so pointing at the local info is
    // sound; a handler must copy what it wants to keep.
    SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

void send_context_menu(HWND window, LPARAM client_point)
{
    // The halves are signed. A point 10 left of the client area arrives as 0xFFF6 and would read
    // as 65526 without the cast to SHORT.
    POINT at{static_cast<SHORT>(LOWORD(client_point)), static_cast<SHORT>(HIWORD(client_point))};
    ClientToScreen(window, &at);
    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

}  // namespace ui_internal

using namespace ui_internal;

extern "C" BOOL WinHelpW(HWND caller, LPCWSTR file, UINT command, ULONG_PTR data)
{
    note("WinHelpW", caller, file, command, data);
    return TRUE;
}

extern "C" HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    note("HtmlHelpW", caller, file, command, data);
    switch (command) {
    case HH_INITIALIZE:
        // Initialising hands back a cookie through data, if the caller gave a place for it, and
        // opens no viewer window.
        if (auto* cookie = reinterpret_cast<DWORD_PTR*>(data))
            *cookie = 1;
        return nullptr;
    case HH_UNINITIALIZE:
    case HH_CLOSE_ALL:
        return nullptr;
    default:
        return viewer();
    }
}

extern "C" BOOL SetWindowContextHelpId(HWND window, DWORD id)
{
    // Held until the end, because the pointer from find_window() is into the shared table.
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->help_context = id;
    return TRUE;
}

extern "C" DWORD GetWindowContextHelpId(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    // 0 stands both for a handle that is not a window and for an id of 0, and no last error is set
    // here.
    return w == nullptr ? 0 : w->help_context;
}

namespace {

// Loading "HHCTRL.OCX", the HTML help control, finds HtmlHelpW inside the process.
const win32::BuiltinExport kHtmlHelpExports[] = {
    {"HtmlHelpW", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&HtmlHelpW))},
    {nullptr, nullptr},
};

struct HtmlHelpInstall {
    // Runs during static initialisation, after the table above it in this file, so the module is
    // registered before main() starts.
    HtmlHelpInstall() { win32::register_builtin_module("hhctrl.ocx", kHtmlHelpExports); }
} g_html_help_install;

}  // namespace
