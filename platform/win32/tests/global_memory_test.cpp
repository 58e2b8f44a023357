// The global heap knows its blocks: sizes, zero-filling and refused frees.
#include <gtest/gtest.h>

#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"

// One block is grown from 24 to 100 bytes and freed, then the address of a local variable, which
// the heap never handed out, goes to the same calls.
TEST(GlobalMemory, BlocksKnowTheirSizeAndStrangersAreRefused)
{
    auto* block = static_cast<unsigned char*>(GlobalAlloc(GPTR, 24));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(block[i], 0);
    block = static_cast<unsigned char*>(GlobalReAlloc(block, 100, GMEM_ZEROINIT));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 100u);
    // Byte 99 lies beyond the old 24, so only GMEM_ZEROINIT accounts for its zero.
    EXPECT_EQ(block[99], 0);
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_EQ(GlobalFree(block), nullptr);

    int stranger = 0;
    SetLastError(0);
    EXPECT_EQ(GlobalSize(&stranger), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // GlobalFree answers null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(&stranger), &stranger);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}
