// Sent and posted messages, each thread's queue with its timers, and the default window
// procedure.
#include <algorithm>
#include <condition_variable>
#include <cstring>

#include "platform/ui/paint_state.h"
#include "platform/ui/placement.h"
#include "platform/ui/window_table.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/memory/memory.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"

using namespace ui_internal;

namespace {

// A timer of the queue's thread: due when the tick reaches `due`.
struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC procedure = nullptr;
    ULONGLONG due = 0;
};

struct Queue;

// A message sent from another thread: run by the window's thread, answered to the sender,
// who waits on its own queue meanwhile.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<Queue> reply_to;
};

struct Queue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<MSG> messages;
    std::deque<std::shared_ptr<SentMessage>> sent;  // from other threads, oldest first
    bool quit = false;
    int quit_code = 0;
    std::vector<Timer> timers;
    UINT_PTR next_thread_timer = 1;  // ids of timers without a window
};

struct Queues {
    std::mutex lock;
    std::map<std::thread::id, std::shared_ptr<Queue>> by_thread;
};

Queues& queues()
{
    static Queues* q = new Queues;
    return *q;
}

std::shared_ptr<Queue> queue_of(std::thread::id thread)
{
    Queues& q = queues();
    std::lock_guard<std::mutex> guard(q.lock);
    std::shared_ptr<Queue>& queue = q.by_thread[thread];
    if (queue == nullptr)
        queue = std::make_shared<Queue>();
    return queue;
}

// The thread whose queue a window's messages and timers go to: the window's, or the caller's
// for none; false (ERROR_INVALID_WINDOW_HANDLE) for a dead window.
bool queue_thread(HWND window, std::thread::id& thread)
{
    thread = std::this_thread::get_id();
    if (window == nullptr)
        return true;
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    thread = w->thread;
    return true;
}

bool in_range(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The WM_TIMER of the first due timer that passes the filter; its next one is due an interval
// after now, so a late queue gets one message, not a pile. Timers of windows that are gone go.
bool take_timer(Queue& q, MSG* msg, HWND window, UINT first, UINT last, bool remove)
{
    if (!in_range(WM_TIMER, first, last))
        return false;
    const ULONGLONG now = GetTickCount64();
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                  [](const Timer& t) { return t.window != nullptr && !IsWindow(t.window); }),
                   q.timers.end());
    for (Timer& t : q.timers) {
        if (t.due > now || (window != nullptr && t.window != window))
            continue;
        *msg = MSG{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.procedure), static_cast<DWORD>(now), {0, 0}, 0};
        if (remove)
            t.due = now + t.elapse;
        return true;
    }
    return false;
}

// The tick at which the first timer is due; 0 when there is none.
ULONGLONG next_due(const Queue& q)
{
    ULONGLONG first = 0;
    for (const Timer& t : q.timers)
        if (first == 0 || t.due < first)
            first = t.due;
    return first;
}

// Takes (or looks at) the first message that passes the filter; WM_QUIT once the rest is gone.
bool take(Queue& q, MSG* msg, HWND window, UINT first, UINT last, bool remove)
{
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (window != nullptr && it->hwnd != window)
            continue;
        if (!in_range(it->message, first, last))
            continue;
        *msg = *it;
        if (remove)
            q.messages.erase(it);
        return true;
    }
    if (take_timer(q, msg, window, first, last, remove))
        return true;
    if (q.quit && in_range(WM_QUIT, first, last)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, GetTickCount(), {0, 0}, 0};
        if (remove)
            q.quit = false;
        return true;
    }
    // With nothing posted, an invalid window is painted.
    if (in_range(WM_PAINT, first, last) && take_paint(std::this_thread::get_id(), window, remove, msg)) {
        msg->time = GetTickCount();
        return true;
    }
    return false;
}

// Fills the client area with the class's brush: a brush, or a system colour's index plus one.
BOOL erase_background(HWND window, HDC dc)
{
    HBRUSH brush = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(window);
        if (w == nullptr)
            return FALSE;
        if (const WindowClass* c = find_class(w->class_name.c_str(), w->instance))
            brush = c->background;
    }
    if (brush == nullptr)
        return FALSE;
    const auto index = reinterpret_cast<ULONG_PTR>(brush);
    if (index <= COLOR_MENUBAR + 1)
        brush = GetSysColorBrush(static_cast<int>(index) - 1);
    RECT client{};
    GetClientRect(window, &client);
    return FillRect(dc, &client, brush) ? TRUE : FALSE;
}

WNDPROC procedure_of(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    return w == nullptr ? nullptr : w->proc;
}

// Runs the messages other threads sent to this one; called with the queue unlocked.
void run_sent_messages(Queue& q)
{
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.sent.empty())
                return;
            sent = q.sent.front();
            q.sent.pop_front();
        }
        WNDPROC proc = procedure_of(sent->window);
        const LRESULT result = proc != nullptr ? proc(sent->window, sent->message, sent->wparam, sent->lparam) : 0;
        {
            std::lock_guard<std::mutex> guard(sent->reply_to->lock);
            sent->result = result;
            sent->done = true;
        }
        sent->reply_to->arrived.notify_all();
    }
}

// What TranslateMessage makes of a key: the character a keyboard without shift would give.
WCHAR character_of(WPARAM key)
{
    if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE)
        return static_cast<WCHAR>(key);
    if (key >= '0' && key <= '9')
        return static_cast<WCHAR>(key);
    if (key >= 'A' && key <= 'Z')
        return static_cast<WCHAR>(key - 'A' + 'a');
    return 0;
}

}  // namespace

namespace ui_internal {

void wake_thread(std::thread::id thread)
{
    std::shared_ptr<Queue> q = queue_of(thread);
    {
        std::lock_guard<std::mutex> guard(q->lock);
    }
    q->arrived.notify_all();
}

}  // namespace ui_internal

extern "C" LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    WNDPROC proc = procedure_of(window);
    std::thread::id thread;
    if (proc == nullptr || !queue_thread(window, thread)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (thread == std::this_thread::get_id())
        return proc(window, message, wparam, lparam);

    // Another thread's window: its thread runs the message while this one waits, running in
    // turn what others send to it, so two threads sending to each other do not stall.
    std::shared_ptr<Queue> own = queue_of(std::this_thread::get_id());
    std::shared_ptr<Queue> target = queue_of(thread);
    auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wparam, lparam, 0, false, own});
    {
        std::lock_guard<std::mutex> guard(target->lock);
        target->sent.push_back(sent);
    }
    target->arrived.notify_all();
    for (;;) {
        run_sent_messages(*own);
        {
            std::unique_lock<std::mutex> guard(own->lock);
            if (sent->done)
                return sent->result;
            if (own->sent.empty())
                own->arrived.wait_for(guard, std::chrono::milliseconds(5));
            if (sent->done)
                return sent->result;
        }
        if (!IsWindow(window)) {
            // The window went before its thread took the message: take it back unanswered.
            std::lock_guard<std::mutex> guard(target->lock);
            auto it = std::find(target->sent.begin(), target->sent.end(), sent);
            if (it != target->sent.end()) {
                target->sent.erase(it);
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
        }
    }
}

extern "C" BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    std::thread::id thread;
    if (!queue_thread(window, thread))
        return FALSE;
    std::shared_ptr<Queue> q = queue_of(thread);
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->messages.push_back(MSG{window, message, wparam, lparam, GetTickCount(), {0, 0}, 0});
    }
    q->arrived.notify_all();
    return TRUE;
}

extern "C" UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    std::thread::id thread;
    if (!queue_thread(window, thread))
        return 0;
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::shared_ptr<Queue> q = queue_of(thread);
    {
        std::lock_guard<std::mutex> guard(q->lock);
        if (window == nullptr) {
            // A thread's timer is known by the id it was given; a new one gets its own.
            const bool known = std::any_of(q->timers.begin(), q->timers.end(),
                                           [&](const Timer& t) { return t.window == nullptr && t.id == id && id != 0; });
            if (!known)
                id = q->next_thread_timer++;
        }
        const ULONGLONG due = GetTickCount64() + elapse;
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; });
        if (it != q->timers.end())
            *it = Timer{window, id, elapse, procedure, due};
        else
            q->timers.push_back(Timer{window, id, elapse, procedure, due});
    }
    q->arrived.notify_all();
    return window == nullptr || id != 0 ? id : 1;
}

extern "C" BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::thread::id thread;
    if (!queue_thread(window, thread))
        return FALSE;
    std::shared_ptr<Queue> q = queue_of(thread);
    std::lock_guard<std::mutex> guard(q->lock);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == q->timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q->timers.erase(it);
    return TRUE;
}

extern "C" void PostQuitMessage(int exit_code)
{
    std::shared_ptr<Queue> q = queue_of(std::this_thread::get_id());
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->quit = true;
        q->quit_code = exit_code;
    }
    q->arrived.notify_all();
}

extern "C" BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove)
{
    if (msg == nullptr)
        return FALSE;
    std::shared_ptr<Queue> q = queue_of(std::this_thread::get_id());
    run_sent_messages(*q);
    std::lock_guard<std::mutex> guard(q->lock);
    return take(*q, msg, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

extern "C" BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last)
{
    if (msg == nullptr || (window != nullptr && !IsWindow(window))) {
        SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    std::shared_ptr<Queue> q = queue_of(std::this_thread::get_id());
    std::unique_lock<std::mutex> guard(q->lock);
    for (;;) {
        if (!q->sent.empty()) {
            guard.unlock();
            run_sent_messages(*q);
            guard.lock();
            continue;
        }
        if (take(*q, msg, window, first, last, true))
            break;
        const ULONGLONG due = next_due(*q);
        if (due == 0) {
            q->arrived.wait(guard);
        } else if (win32::test_clock_active()) {
            // The test clock moves without telling this queue: look again now and then.
            q->arrived.wait_for(guard, std::chrono::milliseconds(2));
        } else {
            const ULONGLONG now = GetTickCount64();
            q->arrived.wait_for(guard, std::chrono::milliseconds(due > now ? due - now : 0));
        }
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" LRESULT DispatchMessageW(const MSG* msg)
{
    if (msg != nullptr && msg->message == WM_TIMER && msg->lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (msg == nullptr || msg->hwnd == nullptr)
        return 0;
    const LRESULT result = SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A window that did not paint when asked counts as painted, so the queue does not ask again.
    if (msg->message == WM_PAINT && IsWindow(msg->hwnd))
        ValidateRect(msg->hwnd, nullptr);
    return result;
}

extern "C" BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || msg->message != WM_KEYDOWN)
        return FALSE;
    // F1 asks the focused window for help, as the keyboard's F1 does.
    if (msg->wParam == VK_F1)
        return PostMessageW(msg->hwnd, WM_KEYF1, 0, 0);
    const WCHAR c = character_of(msg->wParam);
    if (c == 0)
        return FALSE;
    return PostMessageW(msg->hwnd, WM_CHAR, c, msg->lParam);
}

extern "C" LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return procedure == nullptr ? 0 : procedure(window, message, wparam, lparam);
}

extern "C" LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        if (Window* w = find_window(window); w != nullptr && create != nullptr && create->lpszName != nullptr &&
                                             (reinterpret_cast<ULONG_PTR>(create->lpszName) >> 16) != 0)
            w->text = create->lpszName;
        return TRUE;
    }
    case WM_SETICON:
    case WM_GETICON: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr)
            return 0;
        HICON& slot = wparam == ICON_BIG ? w->icon_big : w->icon_small;
        HICON old = slot;
        if (message == WM_SETICON)
            slot = reinterpret_cast<HICON>(lparam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_SETTEXT: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr)
            return FALSE;
        const auto* text = reinterpret_cast<LPCWSTR>(lparam);
        w->text = text != nullptr ? text : u"";
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lparam);
        if (buffer == nullptr || wparam == 0)
            return 0;
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(window);
        if (w == nullptr)
            return 0;
        const std::size_t n = std::min<std::size_t>(wparam - 1, w->text.size());
        std::memcpy(buffer, w->text.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETREDRAW: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        if (Window* w = find_window(window))
            w->redraw_off = wparam == FALSE;
        return 0;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(window);
        return w == nullptr ? 0 : static_cast<LRESULT>(w->text.size());
    }
    case WM_SETFONT: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        if (Window* w = find_window(window))
            w->font = reinterpret_cast<HFONT>(wparam);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(window);
        return w == nullptr ? 0 : reinterpret_cast<LRESULT>(w->font);
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        paint_control(window);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETCURSOR:
        return default_set_cursor(window, reinterpret_cast<HWND>(wparam), lparam);
    case WM_ERASEBKGND:
        return erase_background(window, reinterpret_cast<HDC>(wparam));
    case WM_KEYF1:
        send_help(window);
        return 0;
    case WM_RBUTTONUP:
        send_context_menu(window, lparam);
        return 0;
    case WM_HELP:
        // A child passes help up to its parent, a top-level window to its owner.
        if (HWND up = GetParent(window))
            return SendMessageW(up, message, wparam, lparam);
        return 0;
    case WM_CONTEXTMENU:
        // A child passes the menu up to its parent.
        if (window_style(window) & WS_CHILD)
            return SendMessageW(GetParent(window), message, wparam, lparam);
        return 0;
    default:
        return 0;
    }
}
