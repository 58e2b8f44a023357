// The one wait lock of the process that kernel-object waits and the test clock share, and
// the waiters blocked under it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/win32/handle.h"
#include "platform/win32/types.h"

namespace win32::detail {

// Every signal, release and clock change happens under this lock.
std::mutex& wait_lock();
// Wakes the threads that wait for a thread to start or resume and for the test clock's
// sleepers; object waits have their own wake-ups (below).
std::condition_variable& wait_changed();

// A thread blocked in a wait. A signal wakes only the waiters of its object; a change of
// the test clock wakes every waiter, since any deadline may have passed.
struct Waiter {
    std::condition_variable wake;
    Waiter* previous = nullptr;  // the list of all waiters
    Waiter* next = nullptr;
};

// A waiter in the list of one object it waits for.
struct WaitLink {
    Waiter* waiter = nullptr;
    WaitLink* previous = nullptr;
    WaitLink* next = nullptr;
};

// All with the wait lock held.
void link_waiter(KernelObject* object, WaitLink* link, Waiter* waiter);
void unlink_waiter(KernelObject* object, WaitLink* link);
// Wakes the waiters of `object` after its state changed.
void wake_waiters(KernelObject* object);
// Wakes every waiter, and the waiters on wait_changed().
void wake_all();

// Waits (caller holds `lock` on wait_lock()) until `ready()` or until `timeout_ms` passed,
// on the real or the test clock; a wait for objects has linked `waiter` into their lists.
// Returns true when ready. With `poll_ms`, `ready()` is also asked again at least that often,
// for objects that other processes change without waking us.
template <typename Ready>
bool wait_until_ready(std::unique_lock<std::mutex>& lock, DWORD timeout_ms, Waiter& waiter, Ready ready,
                      DWORD poll_ms = 0);

// The parts of wait_until_ready that do not depend on the condition.
struct WaitDeadline {
    bool infinite = false;
    bool virtual_time = false;
    ULONGLONG virtual_deadline = 0;
    std::chrono::steady_clock::time_point real_deadline;
};
WaitDeadline wait_deadline(DWORD timeout_ms);
// Called with the lock held, after `ready()` was false. Blocks once; returns false when
// the deadline has passed. With `poll_ms`, it blocks at most that long (real time).
bool wait_once(std::unique_lock<std::mutex>& lock, const WaitDeadline& deadline, Waiter& waiter, DWORD poll_ms = 0);
// Puts the waiter into, and takes it out of, the list of all waiters.
void add_waiter(Waiter* waiter);
void remove_waiter(Waiter* waiter);

template <typename Ready>
bool wait_until_ready(std::unique_lock<std::mutex>& lock, DWORD timeout_ms, Waiter& waiter, Ready ready,
                      DWORD poll_ms)
{
    if (ready()) return true;
    if (timeout_ms == 0) return false;
    WaitDeadline deadline = wait_deadline(timeout_ms);
    add_waiter(&waiter);
    bool result = true;
    while (!ready()) {
        if (!wait_once(lock, deadline, waiter, poll_ms)) {
            result = ready();
            break;
        }
    }
    remove_waiter(&waiter);
    return result;
}

}  // namespace win32::detail
