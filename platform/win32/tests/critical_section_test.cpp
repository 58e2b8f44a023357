// Critical sections: reentrance, exclusion between threads, injected creation failure.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/critical_section.h"
#include "platform/win32/last_error.h"

// These tests check that a critical section counts the entries of its owner and keeps other
// threads out until the last one is left, and that a creation failure can be injected. The
// attempts to enter come from short-lived threads that are joined at once, because the owner
// itself would simply be let in again.
TEST(CriticalSection, OwnerMayEnterAgainOthersWait)
{
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EXPECT_EQ(cs.SpinCount, 4000u);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_EQ(cs.RecursionCount, 2);
    BOOL other_got_it = TRUE;
    std::thread([&] { other_got_it = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(other_got_it);
    // Two entries need two leaves: this one takes the count from 2 to 1, and the section stays
    // owned.
    LeaveCriticalSection(&cs);
    std::thread([&] { other_got_it = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(other_got_it) << "still held once";
    LeaveCriticalSection(&cs);
    // The thread that got in must also leave, since the section has to be free when it is deleted.
    std::thread([&] {
        other_got_it = TryEnterCriticalSection(&cs);
        if (other_got_it)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(other_got_it);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, InjectedFailureReportsMemory)
{
    CRITICAL_SECTION a, b;
    // Only the next initialisation fails; the one for b, right after it, succeeds again.
    win32::fail_next_critical_sections(1);
    SetLastError(0);
    EXPECT_FALSE(InitializeCriticalSectionAndSpinCount(&a, 4000));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(InitializeCriticalSectionAndSpinCount(&b, 4000));
    DeleteCriticalSection(&b);
}
