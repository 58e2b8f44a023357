// Tests of the per-thread state arena.
#include "snmp/session/thread_state_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

TEST(ThreadStateArena, ReservationsThatDoNotFitReserveNothing)
{
    CPmsThreadStateArena arena;
    EXPECT_EQ(arena.reserve(16), 0u);
    // With 16 bytes taken this cannot fit. The next reservation starting at 16 shows that the
    // refusal consumed nothing.
    EXPECT_EQ(arena.reserve(CPmsThreadStateArena::CAPACITY), CPmsThreadStateArena::NO_OFFSET);
    EXPECT_EQ(arena.reserve(8), 16u);
    // After 16 + 8 = 24 bytes, CAPACITY - 24 would fill the block exactly and is still refused,
    // while one byte less is accepted at offset 24. A reservation has to leave at least one byte
    // free.
    EXPECT_EQ(arena.reserve(CPmsThreadStateArena::CAPACITY - 24), CPmsThreadStateArena::NO_OFFSET);
    EXPECT_EQ(arena.reserve(CPmsThreadStateArena::CAPACITY - 25), 24u);
    EXPECT_EQ(arena.get_address(CPmsThreadStateArena::NO_OFFSET), nullptr);
}

TEST(ThreadStateArena, EveryThreadHasItsOwnGlobals)
{
    static const int initial = 42;
    const std::size_t offset = pms_define_global(&initial, sizeof initial);
    // Looks the address up on each call, because instance() yields the calling thread's block. A
    // stored pointer would keep pointing into the block of the thread that fetched it.
    auto value = [offset] { return static_cast<int*>(CPmsThreadStateArena::instance().get_address(offset)); };
    EXPECT_EQ(*value(), 42);
    *value() = 7;
    int seen_on_other_thread = 0;
    std::thread other([&] {
        // A new thread's block starts from zeros until its state is reset.
        EXPECT_EQ(*value(), 0);
        CPmsGlobalRegistry::instance().reset_thread_state();
        seen_on_other_thread = *value();
        *value() = 99;
        CPmsGlobalRegistry::instance().release_thread_state();
    });
    other.join();
    EXPECT_EQ(seen_on_other_thread, 42);
    EXPECT_EQ(*value(), 7);
    // A reset also overwrites a value changed earlier: this thread's 7 becomes 42 again.
    CPmsGlobalRegistry::instance().reset_thread_state();
    EXPECT_EQ(*value(), 42);
}

TEST(ThreadStateArenaDeathTest, AGlobalThatDoesNotFitStopsTheProcess)
{
    EXPECT_DEATH(pms_define_global(nullptr, CPmsThreadStateArena::CAPACITY), "does not fit");
}
