// Where windows sit: minimising and restoring, the placement, monitors and the work area, the
// window icons; accelerator tables, the system menu, dialogs of a language, sends across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/win32/file_io.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/thread.h"

namespace {

// Tests window placement, monitors, icons, menus, accelerators, dialogs and cross-thread sends
// against the ui layer. A window of class Placed runs placed_proc, which writes the messages it is
// told of into g_seen as short strings, and the tests compare that list with what they expect. The
// list is shared by the whole process, so the fixture empties it before a test, and a test clears
// it again to drop messages from its own preparations. The fixture also puts the monitors back to
// the default desktop on both sides of a test, since that setting is global too.
std::vector<std::string> g_seen;

// Records and then lets DefWindowProcW act, so the default handling of moves, sizes and icons
// still takes place under the test.
LRESULT placed_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_MOVE:
        // The coordinates are signed 16-bit halves of lparam. Without the cast to SHORT a
        // minimised window's -31997 would be written as 33539.
        g_seen.push_back("move " + std::to_string(static_cast<SHORT>(LOWORD(lparam))) + "," +
                         std::to_string(static_cast<SHORT>(HIWORD(lparam))));
        break;
    case WM_SIZE: g_seen.push_back("size " + std::to_string(wparam)); break;
    // The low word is the command id and the high word tells the source: 1 for an accelerator, 0
    // for a menu.
    case WM_COMMAND: g_seen.push_back("command " + std::to_string(LOWORD(wparam)) + "/" + std::to_string(HIWORD(wparam))); break;
    // Answers with the thread the procedure runs on, so a sender can tell where its message was
    // handled. A thread id is not 0, which leaves 0 to mean that nobody answered.
    case WM_USER + 5: return static_cast<LRESULT>(GetCurrentThreadId());
    default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        ui::set_monitors({});
        WNDCLASSW wc{};
        wc.lpfnWndProc = placed_proc;
        wc.hInstance = instance;
        wc.lpszClassName = u"Placed";
        // The class must exist before make() is called; a failed registration stops the test here.
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    void TearDown() override
    {
        // A class cannot be unregistered while a window of it exists, so the tests destroy their
        // windows before they end.
        UnregisterClassW(u"Placed", instance);
        ui::set_monitors({});
    }
    // Makes a hidden top-level window. With this caption and border the client area begins 3
    // pixels right of and 25 pixels below the window's corner, which is the offset in the expected
    // "move" lines.
    HWND make(int x, int y, int w, int h)
    {
        return CreateWindowExW(0, u"Placed", u"placed", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, w, h, nullptr,
                               nullptr, instance, nullptr);
    }
    // Its value carries no meaning here; registering, creating, looking up and unregistering the
    // class just have to pass the same one.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x7100);
};

TEST_F(Placement, MinimiseKeepsTheNormalRectangleAndRestoreBringsItBack)
{
    HWND w = make(100, 50, 300, 200);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOW);
    // Drops what creating and showing the window recorded, so that the list holds the minimising
    // alone.
    g_seen.clear();
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    // Minimised is a state beside visibility: the window counts as visible although it lies off
    // the screen.
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & WS_MINIMIZE, static_cast<LONG>(WS_MINIMIZE));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, -32000);
    EXPECT_EQ(r.top, -32000);
    WINDOWPLACEMENT p{};
    // The length has to be filled in before the call; it is how the structure's layout is checked.
    p.length = sizeof p;
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_EQ(p.rcNormalPosition.left, 100);
    // Right edge is 100 + 300 = 400: the placement reports where the window was, not the parked
    // position at -32000.
    EXPECT_EQ(p.rcNormalPosition.right, 400);
    // The client origin is -32000 + 3 and -32000 + 25. Size 1 is SIZE_MINIMIZED.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"move -31997,-31975", "size 1"}));

    // A placement set while minimised becomes the rectangle the restore goes back to.
    g_seen.clear();
    p.rcNormalPosition = {600, 400, 900, 600};
    // The restore happens inside SetWindowPlacement, after the new rectangle is taken, so the
    // window goes straight to 600,400 and does not pass through 100,50.
    p.showCmd = SW_RESTORE;
    ASSERT_TRUE(SetWindowPlacement(w, &p));
    EXPECT_FALSE(IsIconic(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.bottom, 600);
    // 600 + 3 and 400 + 25, then SIZE_RESTORED. One move shows that the old rectangle was not
    // visited on the way.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"move 603,425", "size 0"}));
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    ShowWindow(w, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_HIDE);
    EXPECT_TRUE(IsIconic(w)) << "hiding keeps the minimised state";
    // 12 is not the size of a WINDOWPLACEMENT, so the call is refused before the rest is used.
    p.length = 12;
    EXPECT_FALSE(SetWindowPlacement(w, &p));
    DestroyWindow(w);
}

TEST_F(Placement, MovingSendsWmMoveWithTheClientOrigin)
{
    HWND w = make(0, 0, 100, 100);
    g_seen.clear();
    MoveWindow(w, 10, 20, 100, 100, TRUE);
    // SWP_NOMOVE makes the two zeros count for nothing; the window stays at 10,20 and just its
    // size changes.
    SetWindowPos(w, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    // One line per call: the first kept the size and so sent no size message, the second kept the
    // position. 10 + 3 = 13 and 20 + 25 = 45.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"move 13,45", "size 0"}));
    DestroyWindow(w);
}

TEST_F(Placement, MonitorsAndWorkAreas)
{
    // The default desktop: one monitor with a task bar of 40 pixels.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // 768 less the 40 of the task bar.
    EXPECT_EQ(work.bottom, 728);
    EXPECT_EQ(work.right, 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);

    // Each entry is the full rectangle and then the work area. The first is the primary one; the
    // second, 1280 by 1024, begins where the first ends, at x = 1024.
    ui::set_monitors({{{0, 0, 1024, 768}, {0, 0, 1024, 728}}, {{1024, 0, 2304, 1024}, {1024, 0, 2304, 984}}});
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    struct Case {
        RECT rect;
        DWORD flags;
        int monitor;  // 0 none, else 1 or 2
    };
    // The rectangle from 1000 to 1200 has 24 columns on the first monitor and 176 on the second,
    // so the second wins. The one at 3000 touches neither: the flag decides between null, the
    // primary and the nearest, which is the second, 696 pixels away. The one at -500 lies left of
    // and below the first, which is nearer.
    const Case cases[] = {
        {{100, 100, 200, 200}, MONITOR_DEFAULTTONULL, 1},
        {{1000, 100, 1200, 200}, MONITOR_DEFAULTTONULL, 2},  // most of it on the second
        {{3000, 100, 3100, 200}, MONITOR_DEFAULTTONULL, 0},
        {{3000, 100, 3100, 200}, MONITOR_DEFAULTTOPRIMARY, 1},
        {{3000, 100, 3100, 200}, MONITOR_DEFAULTTONEAREST, 2},
        {{-500, 900, -400, 1000}, MONITOR_DEFAULTTONEAREST, 1},
    };
    for (const Case& c : cases) {
        HMONITOR m = MonitorFromRect(&c.rect, c.flags);
        if (c.monitor == 0) {
            // The left edge is printed to tell which case failed, as the loop runs them under one
            // test.
            EXPECT_EQ(m, nullptr) << c.rect.left;
            continue;
        }
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoW(m, &info)) << c.rect.left;
        EXPECT_EQ(info.rcMonitor.left, c.monitor == 1 ? 0 : 1024) << c.rect.left;
        EXPECT_EQ(info.dwFlags, c.monitor == 1 ? MONITORINFOF_PRIMARY : 0u) << c.rect.left;
    }
    MONITORINFOEXW ex{};
    // The larger size is what asks for the device name as well; GetMonitorInfoW tells the two
    // structures apart by cbSize.
    ex.cbSize = sizeof ex;
    const RECT second{1500, 10, 1600, 20};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&second, 0), reinterpret_cast<MONITORINFO*>(&ex)));
    EXPECT_EQ(ex.rcWork.bottom, 984);
    // Device names count from 1, so the second monitor is DISPLAY2.
    EXPECT_EQ(std::u16string(ex.szDevice), u"\\\\.\\DISPLAY2");
    MONITORINFO bad{};
    bad.cbSize = 7;
    EXPECT_FALSE(GetMonitorInfoW(MonitorFromRect(&second, 0), &bad));
    // A handle that did not come from MonitorFromRect is refused even though the structure is
    // good.
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(9), reinterpret_cast<MONITORINFO*>(&ex)));

    DWORD timeout = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0));
    EXPECT_EQ(timeout, 200000u);
    // This action takes the new value in the pointer argument itself, not through it, so nullptr
    // sets the timeout to 0.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE));
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    EXPECT_EQ(timeout, 0u);
    EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Placement, IconsAreKeptPerWindowAndTheSystemMenuRecordsDeletions)
{
    HWND a = make(0, 0, 10, 10), b = make(0, 0, 10, 10);
    // The handles are compared as plain numbers, so no real icons are needed.
    HICON small_icon = reinterpret_cast<HICON>(0x10), big_icon = reinterpret_cast<HICON>(0x20);
    // WM_SETICON answers the icon that was set before, and a new window has none.
    EXPECT_EQ(SendMessageW(a, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon)), 0);
    SendMessageW(a, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
    EXPECT_EQ(SendMessageW(a, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small_icon));
    EXPECT_EQ(SendMessageW(a, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big_icon));
    EXPECT_EQ(SendMessageW(b, WM_GETICON, ICON_BIG, 0), 0) << "another window has its own";
    EXPECT_EQ(SendMessageW(a, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big_icon)) << "answers the old one";

    HMENU menu = GetSystemMenu(a, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND)) << "already gone";
    // The record is kept per window and holds the deletion once, although it was asked for twice.
    EXPECT_EQ(ui::system_menu_deleted(a), (std::vector<UINT>{SC_SIZE}));
    EXPECT_TRUE(ui::system_menu_deleted(b).empty());
    // TRUE puts the standard menu back and returns null by design; the recorded deletions go with
    // it.
    EXPECT_EQ(GetSystemMenu(a, TRUE), nullptr);
    EXPECT_TRUE(ui::system_menu_deleted(a).empty());

    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(instance, u"Placed", &info));
    EXPECT_EQ(info.lpfnWndProc, placed_proc);
    EXPECT_FALSE(GetClassInfoW(instance, u"NoSuchClass", &info));
    DestroyWindow(a);
    DestroyWindow(b);
}

// Adds a module holding the test dialogs and accelerator tables. It is loaded after the base
// fixture is ready and freed before that is taken down.
class ModuleResources : public Placement {
protected:
    void SetUp() override
    {
        Placement::SetUp();
        // Loaded as data: its resources can be found, but none of its code is run.
        module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(module);
        Placement::TearDown();
    }
    HMODULE module = nullptr;
};

TEST_F(ModuleResources, AcceleratorsTurnKeysIntoCommands)
{
    HWND w = make(0, 0, 10, 10);
    HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(111));
    ASSERT_NE(table, nullptr);
    // With no buffer the call copies nothing and answers the number of entries.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 3);
    struct Case {
        UINT message;
        WPARAM key;
        int translated;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 0x74, 1},   // F5
        {WM_KEYUP, 0x74, 0},     // letting it go is no key press
        {WM_KEYDOWN, 0x75, 0},   // F6 wants Ctrl, which is never down
        {WM_CHAR, 'r', 1},       // a character entry
        {WM_KEYDOWN, 'R', 0},    // is not a virtual key
        {WM_KEYDOWN, 0x70, 0},
    };
    for (const Case& c : cases) {
        g_seen.clear();
        MSG msg{w, c.message, c.key, 0, 0, {0, 0}, 0};
        EXPECT_EQ(TranslateAcceleratorW(w, table, &msg), c.translated) << c.key;
        // The command is sent, not posted, so it has been recorded by the time the call returns:
        // one line when translated, none otherwise.
        EXPECT_EQ(g_seen.size(), static_cast<std::size_t>(c.translated)) << c.key;
    }
    g_seen.clear();
    MSG f5{w, WM_KEYDOWN, 0x74, 0, 0, {0, 0}, 0};
    TranslateAcceleratorW(w, table, &f5);
    // Command 301 with 1 in the high word, the mark of an accelerator.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"command 301/1"}));
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_EQ(TranslateAcceleratorW(w, table, &f5), 0) << "a destroyed table is refused";
    EXPECT_EQ(LoadAcceleratorsW(module, MAKEINTRESOURCEW(112)), nullptr);
    DestroyWindow(w);
}

TEST_F(ModuleResources, DialogsComeFromTheTemplateOfTheLanguageAsked)
{
    HWND parent = make(0, 0, 200, 200);
    for (WORD language : {WORD{1033}, WORD{1041}}) {
        HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(130), language);
        ASSERT_NE(found, nullptr) << language;
        // The template lies in the module's own memory: it is not freed here and stays valid until
        // TearDown frees the module.
        auto* tmpl = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
        HWND page = CreateDialogIndirectParamW(module, tmpl, parent, nullptr, 0);
        ASSERT_NE(page, nullptr) << language;
        WCHAR text[16] = {};
        GetDlgItemTextW(page, 1301, text, 16);
        EXPECT_EQ(std::u16string(text), language == 1033 ? u"English" : u"Japanese");
        DestroyWindow(page);
    }
    // There is no falling back to another language: 1036 has no such dialog, so nothing is found.
    EXPECT_EQ(FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(130), 1036), nullptr);
    const BYTE junk[8] = {'N', 'O', 'P', 'E'};
    EXPECT_EQ(CreateDialogIndirectParamW(module, reinterpret_cast<const DLGTEMPLATE*>(junk), parent, nullptr, 0),
              nullptr);
    DestroyWindow(parent);
}

TEST_F(Placement, SendsToAnotherThreadsWindowRunOnThatThread)
{
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<DWORD> worker_id{0};
    std::thread worker([&] {
        // Stored before the window is, so once the main thread sees a window the id is there as
        // well.
        worker_id = GetCurrentThreadId();
        window = make(0, 0, 10, 10);
        MSG msg;
        // Messages sent from another thread are run inside PeekMessageW. Without this loop the
        // main thread's send would wait for good.
        while (!stop)
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A window can be destroyed only by the thread that made it, so this cannot move to the
        // main thread.
        DestroyWindow(window);
    });
    while (window == nullptr)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(window, WM_USER + 5, 0, 0)), worker_id.load());
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), worker_id.load());
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), worker_id, TRUE));
    // A thread cannot be attached to itself, and the refused call leaves no record: the count
    // below is 1.
    EXPECT_FALSE(AttachThreadInput(worker_id, worker_id, TRUE));
    EXPECT_EQ(ui::input_attachments_take().size(), 1u);
    stop = true;
    worker.join();
    // The handle is still held but its window went with the worker. The send has to return 0 and
    // not wait for a thread that has ended.
    EXPECT_EQ(SendMessageW(window, WM_USER + 5, 0, 0), 0) << "a window that is gone";
}

TEST_F(Placement, TwoThreadsSendingToEachOtherBothGetAnswers)
{
    // The main thread's window is sent to by the worker while the main thread waits on its
    // own send to the worker's window.
    HWND mine = make(0, 0, 10, 10);
    std::atomic<HWND> theirs{nullptr};
    std::atomic<LRESULT> answer_to_worker{0};
    std::atomic<bool> stop{false};
    WNDCLASSW wc{};
    // Runs on the worker. It asks the window named in wparam for its thread id and answers 77 if
    // one came back, so 77 reaches the main thread only when both sends were answered.
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 6)
            return SendMessageW(reinterpret_cast<HWND>(wp), WM_USER + 5, 0, 0) != 0 ? 77 : 0;
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = instance;
    wc.lpszClassName = u"Asker";
    ASSERT_NE(RegisterClassW(&wc), 0);
    std::thread worker([&] {
        theirs = CreateWindowExW(0, u"Asker", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
        MSG msg;
        while (!stop)
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DestroyWindow(theirs);
    });
    while (theirs == nullptr)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // While it waits here the main thread has to run placed_proc for the worker's question;
    // otherwise the two would wait for each other.
    EXPECT_EQ(SendMessageW(theirs, WM_USER + 6, reinterpret_cast<WPARAM>(mine), 0), 77);
    stop = true;
    worker.join();
    // Done after the join, when the worker has destroyed the window of this class.
    UnregisterClassW(u"Asker", instance);
    DestroyWindow(mine);
}

}  // namespace
