// Time of day, the millisecond tick and Sleep, with a test clock that replaces real time.
#pragma once

#include "platform/win32/types.h"

extern "C" {
DWORD GetTickCount(void);
ULONGLONG GetTickCount64(void);
void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);
void Sleep(DWORD milliseconds);
}

constexpr DWORD INFINITE = 0xFFFFFFFF;

// The test clock. While it is on, the tick and the time of day move only when a test
// advances them, and every Sleep or timed wait of the process measures virtual time:
// pollers with waits of seconds run at once and exactly.
namespace win32 {

// Turns the test clock on at the given tick and time of day (FILETIME, UTC). The local
// time of the test clock is UTC shifted by `local_offset_minutes`.
void test_clock_start(ULONGLONG tick, ULONGLONG filetime_utc, LONG local_offset_minutes = 0);
// Back to real time; wakes every waiter.
void test_clock_stop();
bool test_clock_active();
// Moves tick and time of day forward and wakes the waits whose time has come.
void test_clock_advance(ULONGLONG milliseconds);
// With auto-advance, a Sleep or a timed wait that would block moves the clock to its
// own deadline itself: single-threaded code under test never blocks.
void test_clock_set_auto_advance(bool on);
// Threads now blocked in a Sleep or a timed wait on the test clock; a test waits for
// this count before it advances, so the order of events is fixed.
int test_clock_sleepers();
// Blocks (in real time, bounded by `real_timeout_ms`) until at least `count` threads are
// sleeping on the test clock. Returns false when the bound passed first.
bool test_clock_wait_for_sleepers(int count, DWORD real_timeout_ms = 5000);

// The FILETIME of a calendar time and back (100 ns units since 1601-01-01).
ULONGLONG filetime_from_system_time(const SYSTEMTIME& time);
SYSTEMTIME system_time_from_filetime(ULONGLONG filetime);

}  // namespace win32
