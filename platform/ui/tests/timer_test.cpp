// Window timers on the tick: WM_TIMER made when due and nothing posted waits, one however late,
// timer procedures, thread timers, killing and replacing, a waiting GetMessageW woken by the
// test clock, and a modal dialog's timer fired by a scripted step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sets timers, moves a test clock by hand and then empties the message queue, checking which timer
// ids arrive and by which route. Ids from WM_TIMER at a window or dialog procedure go into this
// list, ids handed to a timer procedure into the next one. Both are globals because the callbacks
// have no context pointer, and SetUp empties them for each test. The clock is moved first and the
// queue read after, since a due timer reaches its callback through the queue.
std::vector<UINT_PTR> g_window_timers;  // ids the window procedure got
std::vector<UINT_PTR> g_proc_timers;    // ids the timer procedure got

// WM_TIMER carries the timer's id in wParam; the id is noted and the message still goes on to the
// default procedure.
LRESULT timer_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_TIMER)
        g_window_timers.push_back(wparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

// DispatchMessageW calls this in place of the window procedure when the timer was set with a
// procedure.
void timer_proc(HWND, UINT message, UINT_PTR id, DWORD)
{
    if (message == WM_TIMER)
        g_proc_timers.push_back(id);
}

class Timers : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_window_timers.clear();
        g_proc_timers.clear();
        // The clock has to be under test control before a test sets its first timer, so that due
        // times are reckoned on it.
        win32::test_clock_start(1000000, 0);
        WNDCLASSW wc{};
        wc.lpfnWndProc = timer_window_proc;
        wc.lpszClassName = u"TimerWindow";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"TimerWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The window goes before its class, because UnregisterClassW fails while a window of the
        // class exists. One test destroys the window itself and leaves null here.
        DestroyWindow(window);
        UnregisterClassW(u"TimerWindow", nullptr);
        win32::test_clock_stop();
    }
    // Everything the queue has now, dispatched.
    static void pump()
    {
        MSG msg;
        // The null window takes messages for all windows of this thread and also those of thread
        // timers, which have no window.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    HWND window = nullptr;
};

TEST_F(Timers, ATimerIsDueOnceEachIntervalHoweverLateTheQueueIs)
{
    ASSERT_EQ(SetTimer(window, 7, 100, nullptr), 7u);
    win32::test_clock_advance(99);
    pump();
    EXPECT_THAT(g_window_timers, IsEmpty());
    win32::test_clock_advance(1);
    pump();
    EXPECT_THAT(g_window_timers, ElementsAre(7u));
    // The clock now stands 450 ms after SetTimer, so the timer was due at 200, 300 and 400 as
    // well. One message is taken at 450, which puts the next at 550: the 99 ms below reach 549 and
    // bring nothing.
    win32::test_clock_advance(350);  // three intervals pass unattended
    pump();
    EXPECT_THAT(g_window_timers, ElementsAre(7u, 7u)) << "one message, not a pile";
    win32::test_clock_advance(99);
    pump();
    EXPECT_EQ(g_window_timers.size(), 2u) << "the next is an interval after the last was taken";

    // Posted messages come first; the timer waits behind them.
    win32::test_clock_advance(1);
    // The timer is already due when this is posted, at 550 ms, and still the posted message is
    // taken first.
    PostMessageW(window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.hwnd, window);
}

TEST_F(Timers, ProceduresThreadTimersKillingAndReplacing)
{
    ASSERT_EQ(SetTimer(window, 1, 50, timer_proc), 1u);
    // Without a window the id passed in is not used; the returned one is needed to kill the timer
    // later.
    const UINT_PTR a = SetTimer(nullptr, 0, 200, timer_proc);
    const UINT_PTR b = SetTimer(nullptr, 0, 200, timer_proc);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b) << "each thread timer gets its own id";
    ASSERT_EQ(SetTimer(window, 2, 10, nullptr), 2u);
    // Had the 10 ms timer stayed, it would fire within the 200 ms that follow.
    EXPECT_EQ(SetTimer(window, 2, 500, nullptr), 2u) << "the same id replaces the timer";
    EXPECT_TRUE(KillTimer(nullptr, b));
    EXPECT_FALSE(KillTimer(nullptr, b));
    EXPECT_FALSE(KillTimer(window, 99));

    win32::test_clock_advance(200);
    pump();
    EXPECT_THAT(g_proc_timers, ElementsAre(1u, a)) << "the procedure, not the window, gets them";
    EXPECT_THAT(g_window_timers, IsEmpty()) << "timer 2 now waits 500 ms";

    EXPECT_TRUE(KillTimer(window, 1));
    // Timer 2 would be due within the next 1000 ms but dies with its window. Thread timer a has no
    // window and lives on until it is killed at the end.
    DestroyWindow(window);
    window = nullptr;
    win32::test_clock_advance(1000);
    g_proc_timers.clear();
    pump();
    EXPECT_THAT(g_proc_timers, ElementsAre(a)) << "a dead window's timers go with it";
    EXPECT_THAT(g_window_timers, IsEmpty());
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x1234560), 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    KillTimer(nullptr, a);
}

TEST_F(Timers, AWaitingGetMessageWakesWhenTheTestClockReachesATimer)
{
    ASSERT_EQ(SetTimer(window, 3, 1000, nullptr), 3u);
    // GetMessageW blocks this thread, so another one has to move the clock. The short sleep lets
    // the wait begin first; if it has not, the timer is simply found due on entry.
    std::thread mover([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        win32::test_clock_advance(1000);
    });
    MSG msg{};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    mover.join();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 3u);
}

// A dialog that counts its timer.
INT_PTR ticking_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (message == WM_INITDIALOG) {
        // The interval counts from the opening of the dialog: the scripted steps reach 499, 500
        // and 1000 ms, so it fires at the second and the last of them.
        SetTimer(dialog, 42, 500, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && wparam == 42) {
        g_window_timers.push_back(wparam);
        return TRUE;
    }
    return FALSE;
}

TEST_F(Timers, AModalDialogsTimerFiresWhenAStepMovesTheClock)
{
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Builds a script step from a number of milliseconds. The number is captured by value because
    // the step runs later, inside DialogBoxParamW, when the outer call has long returned.
    auto advance = [](ULONGLONG ms) {
        return [ms](HWND) {
            win32::test_clock_advance(ms);
            return std::string();
        };
    };
    // The final list holds both ticks, so the count is taken midway to show that the first came at
    // 500 ms and not together with the second.
    std::size_t seen_after_first = 0;
    // The whole script is laid down before DialogBoxParamW, which does not return until the dialog
    // has ended.
    ui::Script user;
    user.expect_dialog(100)
        .run(advance(499))
        .run(advance(1))
        .run([&](HWND) {
            seen_after_first = g_window_timers.size();
            return std::string();
        })
        .run(advance(500))
        .cancel();
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(100), nullptr, ticking_dialog, 0), IDCANCEL);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(seen_after_first, 1u);
    EXPECT_THAT(g_window_timers, ElementsAre(42u, 42u));
    FreeLibrary(module);
}

}  // namespace
