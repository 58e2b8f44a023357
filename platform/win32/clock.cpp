// The millisecond tick, the time of day and Sleep over the real or the test clock.
#include "platform/win32/clock.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>

#include "platform/win32/clock_internal.h"

namespace win32 {
namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kUnixEpochAsFiletime = 116444736000000000ULL;

// All fields are read and written under wait_lock(), so a wait sees the tick, the time of day and
// the flags change together.
struct TestClock {
    bool active = false;
    bool auto_advance = false;
    ULONGLONG tick = 0;
    ULONGLONG filetime = 0;
    LONG local_offset_minutes = 0;
    int sleepers = 0;
};

TestClock& test_clock()
{
    static TestClock clock;
    return clock;
}

ULONGLONG real_tick()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
}

ULONGLONG real_filetime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpochAsFiletime + static_cast<ULONGLONG>(now.tv_sec) * 10000000 +
           static_cast<ULONGLONG>(now.tv_nsec) / 100;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long days_from_civil(int y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before. For 1970-01-01 this gives y 1969, era 4, year of era 369, day of year
    // 306 and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11. The -3 wraps in unsigned arithmetic, but the
    // sum comes out right. The 153 / 5 formula gives the days before each month, as five months
    // from March hold 153 days.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    // Division rounds toward zero, so a negative day number is shifted first to round down to the
    // era that holds it.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days of the era, so its last day still falls in year 399
    // and not in year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which the next line
    // moves into the following calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Seconds east of UTC of the real local time zone at the given instant.
long real_local_offset_seconds(ULONGLONG filetime)
{
    const time_t seconds = static_cast<time_t>((filetime - kUnixEpochAsFiletime) / 10000000);
    tm local{};
    localtime_r(&seconds, &local);
    // The offset is the one in force at that instant, daylight saving time included.
    return local.tm_gmtoff;
}

}  // namespace

ULONGLONG filetime_from_system_time(const SYSTEMTIME& time)
{
    const long long days = days_from_civil(time.wYear, time.wMonth, time.wDay);
    const long long seconds = days * 86400 + time.wHour * 3600LL + time.wMinute * 60LL + time.wSecond;
    return kUnixEpochAsFiletime + static_cast<ULONGLONG>(seconds) * 10000000 +
           static_cast<ULONGLONG>(time.wMilliseconds) * 10000;
}

SYSTEMTIME system_time_from_filetime(ULONGLONG filetime)
{
    // For a time before 1970 the unsigned difference wraps, and the cast turns it into the
    // negative distance.
    const long long since_epoch = static_cast<long long>(filetime - kUnixEpochAsFiletime);
    long long seconds = since_epoch / 10000000;
    long long rest = since_epoch % 10000000;
    // Both remainders are moved into the positive range so that the time of day counts forward.
    // One unit before 1970 gives rest 9999999 and second -1, then second of day 86399 and day -1:
    // 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    long long days = seconds / 86400;
    long long second_of_day = seconds % 86400;
    if (second_of_day < 0) {
        second_of_day += 86400;
        --days;
    }
    int year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    SYSTEMTIME out{};
    out.wYear = static_cast<WORD>(year);
    out.wMonth = static_cast<WORD>(month);
    out.wDay = static_cast<WORD>(day);
    // 1970-01-01 was a Thursday (4).
    out.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
    out.wHour = static_cast<WORD>(second_of_day / 3600);
    out.wMinute = static_cast<WORD>(second_of_day / 60 % 60);
    out.wSecond = static_cast<WORD>(second_of_day % 60);
    out.wMilliseconds = static_cast<WORD>(rest / 10000);
    return out;
}

void test_clock_start(ULONGLONG tick, ULONGLONG filetime_utc, LONG local_offset_minutes)
{
    std::lock_guard<std::mutex> lock(detail::wait_lock());
    TestClock& clock = test_clock();
    clock.active = true;
    // Auto-advance never carries over from an earlier run. The sleepers count is left alone, since
    // threads may still be blocked and will lower it themselves when they wake.
    clock.auto_advance = false;
    clock.tick = tick;
    clock.filetime = filetime_utc;
    clock.local_offset_minutes = local_offset_minutes;
    // Threads already asleep on the test clock must compare their deadlines with the new tick.
    detail::wake_all();
}

void test_clock_stop()
{
    std::lock_guard<std::mutex> lock(detail::wait_lock());
    test_clock().active = false;
    test_clock().auto_advance = false;
    detail::wake_all();
}

bool test_clock_active()
{
    std::lock_guard<std::mutex> lock(detail::wait_lock());
    return test_clock().active;
}

void test_clock_advance(ULONGLONG milliseconds)
{
    std::lock_guard<std::mutex> lock(detail::wait_lock());
    TestClock& clock = test_clock();
    clock.tick += milliseconds;
    // A millisecond is 10000 FILETIME units; both values move together so that the tick and the
    // time of day never drift apart.
    clock.filetime += milliseconds * 10000;
    detail::wake_all();
}

void test_clock_set_auto_advance(bool on)
{
    std::lock_guard<std::mutex> lock(detail::wait_lock());
    test_clock().auto_advance = on;
    detail::wake_all();
}

int test_clock_sleepers()
{
    std::lock_guard<std::mutex> lock(detail::wait_lock());
    return test_clock().sleepers;
}

bool test_clock_wait_for_sleepers(int count, DWORD real_timeout_ms)
{
    std::unique_lock<std::mutex> lock(detail::wait_lock());
    // The wait gives up the lock while it blocks, which lets other threads go to sleep and be
    // counted. Each new sleeper notifies wait_changed(), and the count is then checked again.
    return detail::wait_changed().wait_for(lock, std::chrono::milliseconds(real_timeout_ms),
                                           [&] { return test_clock().sleepers >= count; });
}

namespace detail {

// Never destroyed: a thread that ends while the process exits still signals through them.
std::mutex& wait_lock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& wait_changed()
{
    static std::condition_variable* changed = new std::condition_variable;
    return *changed;
}

// The threads blocked in a wait or a sleep, for the test clock to wake.
static Waiter*& all_waiters()
{
    static Waiter* first = nullptr;
    return first;
}

// Call with the wait lock held, as it reads the test clock. The clock is chosen once, when the
// wait begins: a wait begun in real time keeps its real deadline if the test clock is switched on
// later.
WaitDeadline wait_deadline(DWORD timeout_ms)
{
    WaitDeadline deadline;
    if (timeout_ms == INFINITE) {
        deadline.infinite = true;
        return deadline;
    }
    TestClock& clock = test_clock();
    if (clock.active) {
        deadline.virtual_time = true;
        // At tick 1000 a timeout of 250 ends at tick 1250.
        deadline.virtual_deadline = clock.tick + timeout_ms;
    } else {
        deadline.real_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    }
    return deadline;
}

bool wait_once(std::unique_lock<std::mutex>& lock, const WaitDeadline& deadline, Waiter& waiter, DWORD poll_ms)
{
    const auto poll = std::chrono::milliseconds(poll_ms);
    // An infinite wait answers true after each wake-up, and the caller's loop asks its condition
    // again. It has no deadline to advance to, so it is neither counted as a sleeper nor moved by
    // auto-advance.
    if (deadline.infinite) {
        if (poll_ms != 0)
            waiter.wake.wait_for(lock, poll);
        else
            waiter.wake.wait(lock);
        return true;
    }
    if (!deadline.virtual_time) {
        if (poll_ms == 0) return waiter.wake.wait_until(lock, deadline.real_deadline) != std::cv_status::timeout;
        // Blocks until the next poll or the deadline, whichever is sooner. The result then comes
        // from the clock, because a timeout here may be only the end of a poll interval.
        waiter.wake.wait_until(lock, std::min(deadline.real_deadline, std::chrono::steady_clock::now() + poll));
        return std::chrono::steady_clock::now() < deadline.real_deadline;
    }
    TestClock& clock = test_clock();
    // A wait begun on the test clock ends when the test clock is switched off.
    if (!clock.active || clock.tick >= deadline.virtual_deadline) return false;
    if (clock.auto_advance) {
        // The time of day must be moved before the tick, since the distance is taken from the old
        // tick. From tick 1000 to deadline 1250 it grows by 2500000 units.
        clock.filetime += (deadline.virtual_deadline - clock.tick) * 10000;
        clock.tick = deadline.virtual_deadline;
        // The jump may have passed the deadlines of other threads too.
        wake_all();
        return false;
    }
    // The count rises under the lock, which the wait below releases only as it blocks. A test that
    // sees the count and then advances the clock therefore cannot miss this thread.
    ++clock.sleepers;
    wait_changed().notify_all();
    // The poll interval is real time even here, because the test clock may stand still while
    // another process changes the object.
    if (poll_ms != 0)
        waiter.wake.wait_for(lock, poll);
    else
        waiter.wake.wait(lock);
    --clock.sleepers;
    return clock.active && clock.tick < deadline.virtual_deadline;
}

void add_waiter(Waiter* waiter)
{
    waiter->previous = nullptr;
    waiter->next = all_waiters();
    if (waiter->next != nullptr) waiter->next->previous = waiter;
    all_waiters() = waiter;
}

void remove_waiter(Waiter* waiter)
{
    // A waiter without a predecessor is the head of the list, so the head itself has to move on.
    if (waiter->previous != nullptr)
        waiter->previous->next = waiter->next;
    else
        all_waiters() = waiter->next;
    if (waiter->next != nullptr) waiter->next->previous = waiter->previous;
    waiter->previous = waiter->next = nullptr;
}

void link_waiter(KernelObject* object, WaitLink* link, Waiter* waiter)
{
    // The link carries the waiter because one waiter can stand in the lists of several objects,
    // with a separate link for each.
    link->waiter = waiter;
    link->previous = nullptr;
    link->next = object->waiters;
    if (link->next != nullptr) link->next->previous = link;
    object->waiters = link;
}

void unlink_waiter(KernelObject* object, WaitLink* link)
{
    if (link->previous != nullptr)
        link->previous->next = link->next;
    else
        object->waiters = link->next;
    if (link->next != nullptr) link->next->previous = link->previous;
    link->previous = link->next = nullptr;
}

void wake_waiters(KernelObject* object)
{
    // Waking does not unlink anyone; each thread checks its condition again and leaves the lists
    // itself. The walk is sound only while the wait lock is held.
    for (WaitLink* link = object->waiters; link != nullptr; link = link->next) link->waiter->wake.notify_one();
}

void wake_all()
{
    for (Waiter* waiter = all_waiters(); waiter != nullptr; waiter = waiter->next) waiter->wake.notify_one();
    // Threads in test_clock_wait_for_sleepers and the other users of wait_changed() are in no
    // waiter list and need their own notice.
    wait_changed().notify_all();
}

}  // namespace detail
}  // namespace win32

extern "C" ULONGLONG GetTickCount64(void)
{
    {
        std::lock_guard<std::mutex> lock(win32::detail::wait_lock());
        if (win32::test_clock().active) return win32::test_clock().tick;
    }
    return win32::real_tick();
}

// Keeps the low 32 bits, so the value wraps to 0 after about 49.7 days; differences should be
// taken in unsigned arithmetic.
extern "C" DWORD GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }

extern "C" void GetSystemTimeAsFileTime(FILETIME* time)
{
    ULONGLONG now = 0;
    bool virtual_time = false;
    {
        // The flag and the time are taken under one lock, so they belong to the same state of the
        // clock. The stored time is dropped when the test clock is off.
        std::lock_guard<std::mutex> lock(win32::detail::wait_lock());
        virtual_time = win32::test_clock().active;
        now = win32::test_clock().filetime;
    }
    if (!virtual_time) now = win32::real_filetime();
    time->dwLowDateTime = static_cast<DWORD>(now);
    time->dwHighDateTime = static_cast<DWORD>(now >> 32);
}

extern "C" void GetSystemTime(SYSTEMTIME* time)
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    *time = win32::system_time_from_filetime((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

extern "C" void GetLocalTime(SYSTEMTIME* time)
{
    ULONGLONG now = 0;
    long offset_seconds = 0;
    bool virtual_time = false;
    {
        std::lock_guard<std::mutex> lock(win32::detail::wait_lock());
        virtual_time = win32::test_clock().active;
        now = win32::test_clock().filetime;
        offset_seconds = win32::test_clock().local_offset_minutes * 60L;
    }
    if (!virtual_time) {
        now = win32::real_filetime();
        // The offset is looked up for the same instant that is converted, so the two agree around
        // a daylight saving change.
        offset_seconds = win32::real_local_offset_seconds(now);
    }
    *time = win32::system_time_from_filetime(now + static_cast<ULONGLONG>(static_cast<long long>(offset_seconds) * 10000000));
}

extern "C" void Sleep(DWORD milliseconds)
{
    // A zero sleep only gives up the processor; it neither takes the wait lock nor counts as a
    // sleeper.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    win32::detail::Waiter waiter;
    std::unique_lock<std::mutex> lock(win32::detail::wait_lock());
    // The condition is never true, so only the deadline ends the sleep, and with INFINITE nothing
    // does. The waiter is in no object's list, so only wake_all() reaches it.
    win32::detail::wait_until_ready(lock, milliseconds, waiter, [] { return false; });
}
