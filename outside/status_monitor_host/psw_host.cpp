// The status-monitor host: loads the status window "K604ZZZ.dll" by name, makes one window
// for each printer named, runs the message loop of its one thread (keys through each window's
// accelerators) and obeys lines on stdin, each answered with one line on stdout.
//   psw_host <printer>...
// Lines: "window N" picks the window the next lines are for (0 first); "display R",
// "close F" and "destroy" call the export with that argument and answer its result; "key VK"
// presses a key in the window, answering whether its accelerators took it; "png PATH" draws
// the window, then "pictures" lists the library's bitmaps that drawing put on it ("ID@X,Y" each);
// "visible" answers 1 or 0; "rect" gives the window's rectangle and "workarea" the work
// area's (left top right bottom); "text ID" the text of the window's control ID; "beeps" how
// many beeps the process gave since the last "beeps", and their types. At the end of stdin every window is destroyed; the
// host also ends when its last window was destroyed.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi_inspect.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/placement.h"
#include "platform/ui/sound.h"
#include "platform/ui/ui.h"
#include "platform/win32/module.h"
#include "platform/win32/wide_string.h"

namespace {

using InitializeFn = int (*)(LPCSTR printer, ULONG_PTR reserved, ULONG_PTR enable, HWND* window, HWND* second,
                             HACCEL* accelerators, int* result);
using WindowFn = int (*)(HWND window, ULONG_PTR argument);
using DestroyFn = int (*)(HWND window);

constexpr int kPumpSliceMs = 10;

struct StatusWindowModule {
    HMODULE module = nullptr;
    InitializeFn initialize = nullptr;
    WindowFn display = nullptr;
    WindowFn close = nullptr;
    DestroyFn destroy = nullptr;
};

struct HostedWindow {
    std::string printer;
    HWND window = nullptr;
    HACCEL accelerators = nullptr;
    bool destroyed = false;
};

bool load(StatusWindowModule& m)
{
    m.module = LoadLibraryW(u"K604ZZZ.dll");
    if (m.module == nullptr) return false;
    m.initialize = win32::proc_as<InitializeFn>(GetProcAddress(m.module, "InitializeStatusWindowEx"));
    m.display = win32::proc_as<WindowFn>(GetProcAddress(m.module, "DisplayStatusWindow"));
    m.close = win32::proc_as<WindowFn>(GetProcAddress(m.module, "CloseStatusWindow"));
    m.destroy = win32::proc_as<DestroyFn>(GetProcAddress(m.module, "DestroyStatusWindow"));
    return m.initialize && m.display && m.close && m.destroy;
}

void answer(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The window whose accelerators a message's window belongs to.
const HostedWindow* owner_of(const std::vector<HostedWindow>& windows, HWND window)
{
    for (const HostedWindow& w : windows)
        if (!w.destroyed && (w.window == window || IsChild(w.window, window))) return &w;
    return nullptr;
}

HWND find_control(HWND top, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        top,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (GetDlgCtrlID(w) != s->id) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string rect_text(const char* what, const RECT& r)
{
    return std::string(what) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right) + " " + std::to_string(r.bottom);
}

// A text on one answer line: line breaks (CR, LF) written as "\n".
std::string one_line(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

bool all_destroyed(const std::vector<HostedWindow>& windows)
{
    for (const HostedWindow& w : windows)
        if (!w.destroyed) return false;
    return true;
}

// Runs every message waiting; false once WM_QUIT came with no window left (a destroyed
// window quits the loop, which goes on for the others).
bool pump(const std::vector<HostedWindow>& windows)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            if (all_destroyed(windows)) return false;
            continue;
        }
        const HostedWindow* owner = owner_of(windows, msg.hwnd);
        if (owner != nullptr && TranslateAcceleratorW(owner->window, owner->accelerators, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

std::string obey(const std::string& line, StatusWindowModule& m, std::vector<HostedWindow>& windows, std::size_t& current,
                 std::string& pictures)
{
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "window") {
        std::size_t n = 0;
        if (!(in >> n) || n >= windows.size()) return "error no such window";
        current = n;
        return "window " + std::to_string(n);
    }
    HostedWindow& w = windows[current];
    if (w.destroyed) return "error destroyed";
    if (command == "display" || command == "close") {
        unsigned long argument = 0;
        if (!(in >> argument)) return "error " + command + " needs its argument";
        const int result = (command == "display" ? m.display : m.close)(w.window, argument);
        return command + " " + std::to_string(result);
    }
    if (command == "destroy") {
        const int result = m.destroy(w.window);
        w.destroyed = true;
        return "destroy " + std::to_string(result);
    }
    if (command == "key") {
        unsigned long key = 0;
        if (!(in >> key)) return "error key needs its virtual key";
        MSG msg{w.window, WM_KEYDOWN, key, 0, 0, {0, 0}, 0};
        const int taken = TranslateAcceleratorW(w.window, w.accelerators, &msg);
        if (!taken) DispatchMessageW(&msg);
        return "key " + std::to_string(taken);
    }
    if (command == "png") {
        std::string path;
        std::getline(in >> std::ws, path);
        if (path.empty()) return "error png needs its path";
        gdi::record_resource_blits(true);
        const bool drawn = ui::draw_png(w.window, path);
        pictures.clear();
        for (const gdi::ResourceBlit& b : gdi::resource_blits_take())
            if (!b.into_monochrome)
                pictures += " " + std::to_string(b.resource) + "@" + std::to_string(b.x) + "," + std::to_string(b.y);
        gdi::record_resource_blits(false);
        return drawn ? "png " + path : "error png " + path;
    }
    if (command == "pictures") return "pictures" + pictures;
    if (command == "rect") {
        RECT r{};
        GetWindowRect(w.window, &r);
        return rect_text("rect", r);
    }
    if (command == "workarea") {
        RECT r{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return rect_text("workarea", r);
    }
    if (command == "text") {
        int id = 0;
        if (!(in >> id)) return "error text needs its control id";
        const HWND control = find_control(w.window, id);
        if (control == nullptr) return "error no control " + std::to_string(id);
        WCHAR text[1024] = {};
        GetWindowTextW(control, text, 1024);
        return "text " + one_line(win32::wide_to_utf8(text));
    }
    if (command == "beeps") {
        std::string types;
        const std::vector<ui::BeepCall> beeps = ui::beep_calls_take();
        for (const ui::BeepCall& b : beeps) types += " " + std::to_string(b.type);
        return "beeps " + std::to_string(beeps.size()) + types;
    }
    if (command == "visible") return std::string("visible ") + (IsWindowVisible(w.window) ? "1" : "0");
    return "error unknown " + command;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: psw_host <printer>...\n");
        return 2;
    }
    StatusWindowModule module;
    if (!load(module)) {
        std::fprintf(stderr, "psw_host: cannot load K604ZZZ.dll\n");
        return 1;
    }
    std::vector<HostedWindow> windows;
    for (int i = 1; i < argc; ++i) {
        HostedWindow w;
        w.printer = argv[i];
        HWND second = nullptr;
        int result = 0;
        const int made = module.initialize(argv[i], 0, 1, &w.window, &second, &w.accelerators, &result);
        if (made != 0 || w.window == nullptr) {
            std::fprintf(stderr, "psw_host: no status window for %s (%d, result %d)\n", argv[i], made, result);
            for (HostedWindow& made_before : windows) module.destroy(made_before.window);
            return 1;
        }
        windows.push_back(w);
    }
    answer("ready " + std::to_string(windows.size()));

    std::string pending;
    std::size_t current = 0;
    std::string pictures;
    bool running = true;
    bool input_open = true;
    while (running && input_open) {
        running = pump(windows);
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, kPumpSliceMs) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            input_open = false;
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) answer(obey(line, module, windows, current, pictures));
            running = pump(windows) && running;
        }
    }
    for (HostedWindow& w : windows)
        if (!w.destroyed) module.destroy(w.window);
    pump(windows);
    FreeLibrary(module.module);
    return 0;
}
