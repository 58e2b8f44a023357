// The message roads: sends at once, posts queued per thread, filters, WM_QUIT last.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/win32/last_error.h"

namespace {

// Collects the WM_USER-range messages that counting_proc handles. SetUp empties it, so a test
// compares only what its own sends and dispatches delivered.
std::vector<UINT> g_received;

LRESULT counting_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Creation, destruction and other system messages have numbers below WM_USER, so making a
    // window leaves no entry.
    if (message >= WM_USER)
        g_received.push_back(message);
    return DefWindowProcW(window, message, wparam, lparam);
}

class Queue : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_received.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = counting_proc;
        wc.lpszClassName = u"Counter";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"Counter", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        MSG drain;
        // Takes messages off without dispatching them, so leftovers in this thread's queue can't
        // upset the order a test checks.
        while (PeekMessageW(&drain, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        DestroyWindow(window);
        UnregisterClassW(u"Counter", nullptr);
    }
    HWND window = nullptr;
};

TEST_F(Queue, PostsWaitForTheLoopAndComeInOrderWithQuitLast)
{
    // The quit request comes before the posts on purpose: it is handed out only once no posted
    // message is left.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 10, 20));
    ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 0, 0));
    ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 3, 0, 0));  // a thread message
    EXPECT_TRUE(g_received.empty()) << "nothing runs before the loop takes it";

    MSG msg{};
    // Equal bounds let one message number through, and PM_NOREMOVE leaves the message in its place
    // for the loop below.
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u) << "the filter skips what does not pass";
    std::vector<UINT> taken;
    // GetMessageW returns 0 for WM_QUIT, so the quit never enters taken, but msg still holds it
    // and its exit code 3 afterwards.
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        taken.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(taken, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(g_received, (std::vector<UINT>{WM_USER + 1, WM_USER + 2})) << "thread messages reach no window";
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, SendsRunAtOnceAndDeadWindowsRefuse)
{
    SendMessageW(window, WM_USER + 5, 0, 0);
    EXPECT_EQ(g_received, (std::vector<UINT>{WM_USER + 5}));
    HWND dead = CreateWindowExW(0, u"Counter", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Posted while the window still exists; the message stays queued after DestroyWindow and is
    // taken below.
    ASSERT_TRUE(PostMessageW(dead, WM_USER + 6, 0, 0));
    DestroyWindow(dead);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageW(&msg), 0) << "a message outliving its window goes nowhere";
    EXPECT_FALSE(PostMessageW(dead, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // An invalid window gives -1, not 0, so a plain while condition would take this failure for a
    // message.
    EXPECT_EQ(GetMessageW(&msg, dead, 0, 0), -1);
}

TEST_F(Queue, APostReachesTheQueueOfTheWindowsThread)
{
    // A window made on another thread: posts to it from here wait in that thread's queue.
    HWND other = nullptr;
    std::vector<UINT> seen_there;
    bool ready = false;
    std::mutex lock;
    std::condition_variable changed;
    // A window belongs to the thread that creates it, so creation, loop and destruction all run in
    // the worker. Setting ready under the lock after other is stored lets the main thread read the
    // handle once its wait ends.
    std::thread worker([&] {
        other = CreateWindowExW(0, u"Counter", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> guard(lock);
            ready = true;
        }
        changed.notify_all();
        MSG msg;
        // Messages are recorded but not dispatched, so counting_proc never adds to g_received from
        // this thread.
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            seen_there.push_back(msg.message);
            if (msg.message == WM_USER + 9)
                PostQuitMessage(0);
        }
        DestroyWindow(other);
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return ready; });
    }
    PostMessageW(other, WM_USER + 8, 0, 0);
    PostMessageW(other, WM_USER + 9, 0, 0);
    worker.join();
    // Reading seen_there needs no lock here, because join has ended the only thread that writes
    // it.
    EXPECT_EQ(seen_there, (std::vector<UINT>{WM_USER + 8, WM_USER + 9}));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "nothing landed in this thread's queue";
}

TEST_F(Queue, TranslateTurnsKeysIntoCharacters)
{
    MSG key{window, WM_KEYDOWN, 'Q', 0, 0, {0, 0}, 0};
    // TranslateMessage leaves key as it is and posts the result as a new message: 'Q' without
    // Shift arrives as WM_CHAR 'q'.
    EXPECT_TRUE(TranslateMessage(&key));
    key.wParam = VK_F1;  // types nothing, asks for help
    EXPECT_TRUE(TranslateMessage(&key));
    key.wParam = VK_F4;
    EXPECT_FALSE(TranslateMessage(&key));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('q'));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYF1);
    // The queue held two messages, one each for Q and F1; F4 added none.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
