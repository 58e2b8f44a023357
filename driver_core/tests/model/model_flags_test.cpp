// The model's flag words and the test of one flag by number or mask.
#include <gtest/gtest.h>

#include "driver_core/model/model_flags.h"

namespace {

// Checks the flag test, which takes either a mask on word 0 or 0xFFFF0000 plus a bit number that
// runs across three words.
TEST(ModelFlags, NumbersAndMasks)
{
    const DWORD words[3] = {1u << 22, 1u, 1u << 31};
    EXPECT_EQ(ddd_TestModelFlag(words, 0xFFFF0000u + 32), 1) << "bit 0 of word 1";
    EXPECT_EQ(ddd_TestModelFlag(words, 0xFFFF0000u + 22), 1);
    // 95 is bit 31 of word 2, the last flag; 96 lies past the words and reads as 0.
    EXPECT_EQ(ddd_TestModelFlag(words, 0xFFFF0000u + 95), 1);
    EXPECT_EQ(ddd_TestModelFlag(words, 0xFFFF0000u + 96), 0);
    EXPECT_EQ(ddd_TestModelFlag(words, 0xFFFF0000u + 0), 0);
    EXPECT_EQ(ddd_TestModelFlag(words, 1u << 22), 1) << "a mask on word 0";
    EXPECT_EQ(ddd_TestModelFlag(words, 1u), 0);
    DWORD out[3];
    EXPECT_EQ(ddd_GetModelFlags(nullptr, out), 0);
    int installed = 7;
    EXPECT_EQ(ProbeComFeature(nullptr, &installed), 0);
}

}  // namespace
