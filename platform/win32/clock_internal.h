// The one wait lock of the process that kernel-object waits and the test clock share.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/win32/types.h"

namespace win32::detail {

// Every signal, release and clock advance happens under this lock and wakes all waiters;
// each waiter then checks its own condition.
std::mutex& wait_lock();
std::condition_variable& wait_changed();

// Waits (caller holds `lock` on wait_lock()) until `ready()` or until `timeout_ms` passed,
// on the real or the test clock. Returns true when ready.
template <typename Ready>
bool wait_until_ready(std::unique_lock<std::mutex>& lock, DWORD timeout_ms, Ready ready);

// The parts of wait_until_ready that do not depend on the condition.
struct WaitDeadline {
    bool infinite = false;
    bool virtual_time = false;
    ULONGLONG virtual_deadline = 0;
    std::chrono::steady_clock::time_point real_deadline;
};
WaitDeadline wait_deadline(DWORD timeout_ms);
// Called with the lock held, after `ready()` was false. Blocks once; returns false when
// the deadline has passed.
bool wait_once(std::unique_lock<std::mutex>& lock, const WaitDeadline& deadline);

template <typename Ready>
bool wait_until_ready(std::unique_lock<std::mutex>& lock, DWORD timeout_ms, Ready ready)
{
    if (ready()) return true;
    if (timeout_ms == 0) return false;
    WaitDeadline deadline = wait_deadline(timeout_ms);
    while (!ready()) {
        if (!wait_once(lock, deadline)) return ready();
    }
    return true;
}

}  // namespace win32::detail
