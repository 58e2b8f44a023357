// The tick, the calendar conversions, Sleep and the test clock.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/clock.h"
#include "platform/win32/thread.h"

namespace {

// Starts the test clock for one scope and stops it in the destructor, so a failed ASSERT that
// returns early cannot leave later tests on a frozen clock. The tick is in milliseconds, the file
// time in 100 ns units and the offset in minutes from UTC to local time.
struct TestClockGuard {
    explicit TestClockGuard(ULONGLONG tick, ULONGLONG filetime = 0, LONG offset = 0)
    {
        win32::test_clock_start(tick, filetime, offset);
    }
    ~TestClockGuard() { win32::test_clock_stop(); }
};

// wDayOfWeek stays 0, so the conversion to a file time has to work from the date alone.
SYSTEMTIME make_time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms)
{
    SYSTEMTIME t{};
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    t.wMilliseconds = ms;
    return t;
}

}  // namespace

TEST(Clock, CalendarRoundTrip)
{
    struct Case {
        SYSTEMTIME time;
        ULONGLONG filetime;
        WORD day_of_week;
    };
    // File times count 100 ns units from 1 January 1601, so the 5 ms in the last row add 50000.
    // Weekdays count from Sunday as 0.
    const Case cases[] = {
        {make_time(1601, 1, 1, 0, 0, 0, 0), 0ULL, 1},
        {make_time(1970, 1, 1, 0, 0, 0, 0), 116444736000000000ULL, 4},
        {make_time(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ULL, 2},
        {make_time(2026, 12, 16, 19, 30, 0, 5), 134419230000050000ULL, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::filetime_from_system_time(c.time), c.filetime) << c.time.wYear;
        const SYSTEMTIME back = win32::system_time_from_filetime(c.filetime);
        EXPECT_EQ(back.wYear, c.time.wYear);
        EXPECT_EQ(back.wMonth, c.time.wMonth);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wHour, c.time.wHour);
        EXPECT_EQ(back.wMinute, c.time.wMinute);
        EXPECT_EQ(back.wSecond, c.time.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.day_of_week) << c.time.wYear;
    }
}

TEST(Clock, RealTickMovesWithSleep)
{
    const ULONGLONG before = GetTickCount64();
    Sleep(20);
    // One millisecond of slack allows for the rounding of the two tick readings.
    EXPECT_GE(GetTickCount64() - before, 19u);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    EXPECT_GE(now.wYear, 2024);
}

TEST(Clock, TestClockGivesTickAndTimesOfDay)
{
    const ULONGLONG start = win32::filetime_from_system_time(make_time(2026, 3, 1, 23, 30, 0, 0));
    TestClockGuard guard(0xFFFFFF00ULL, start, 60);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    win32::test_clock_advance(0x200);
    // The 32-bit tick wraps; the 64-bit one does not.
    EXPECT_EQ(GetTickCount(), 0x100u);
    EXPECT_EQ(GetTickCount64(), 0x100000100ULL);
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    EXPECT_EQ(utc.wHour, 23);
    // The advance of 0x200 ms is 512 ms, which moves the time of day along with the tick.
    EXPECT_EQ(utc.wMilliseconds, 512);
    // An offset of 60 minutes takes 23:30 on 1 March to 00:30 on 2 March.
    EXPECT_EQ(local.wDay, 2);
    EXPECT_EQ(local.wHour, 0);
}

TEST(Clock, SleepBlocksUntilTheTestAdvances)
{
    TestClockGuard guard(1000);
    bool woke = false;
    std::thread sleeper([&] {
        Sleep(30000);
        woke = true;
    });
    // The sleeper must be waiting before the clock moves; otherwise its 30000 ms could be counted
    // from a later tick and the join would hang.
    ASSERT_TRUE(win32::test_clock_wait_for_sleepers(1));
    // This reaches tick 30999, one short of the wake-up at 1000 + 30000 = 31000.
    win32::test_clock_advance(29999);
    ASSERT_TRUE(win32::test_clock_wait_for_sleepers(1));
    EXPECT_FALSE(woke);
    win32::test_clock_advance(1);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(GetTickCount64(), 31000u);
}

TEST(Clock, AutoAdvanceMovesTheClockBySleep)
{
    TestClockGuard guard(0);
    win32::test_clock_set_auto_advance(true);
    // No second thread advances the clock here, so each Sleep has to move it by its own length: 50
    // times 1000 ms.
    for (int i = 0; i < 50; ++i) Sleep(1000);
    EXPECT_EQ(GetTickCount64(), 50000u);
}

TEST(Clock, StoppingTheTestClockReleasesSleepers)
{
    win32::test_clock_start(0, 0);
    // INFINITE - 1 is the longest finite sleep, so stopping the clock is what ends it. The stop
    // must come before the join.
    std::thread sleeper([] { Sleep(INFINITE - 1); });
    ASSERT_TRUE(win32::test_clock_wait_for_sleepers(1));
    win32::test_clock_stop();
    sleeper.join();
}

TEST(ThreadIds, DifferPerThreadAndNameTheProcess)
{
    const DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    std::thread t([&] { other = GetCurrentThreadId(); });
    t.join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, GetCurrentThreadId());
    EXPECT_NE(GetCurrentProcessId(), 0u);
}
