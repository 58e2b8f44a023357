// MulDiv: rounding, sign, 64-bit products and the failure answer.
#include <gtest/gtest.h>

#include <climits>

#include "platform/win32/mul_div.h"

// Tables of a, b and c with the expected a * b / c come first, then the inputs whose quotient does
// not exist or does not fit an int.
TEST(MulDiv, RoundsHalfAwayFromZeroInSixtyFourBits)
{
    struct Case {
        int a, b, c, expected;
    };
    // The INT_MIN row has a magnitude, 2147483648, that an int cannot hold, so taking its absolute
    // value in 32 bits would overflow.
    const Case cases[] = {
        {72, 600, 72, 600},
        {10, 96, 72, 13},                // 13.33
        {3, 1, 2, 2},                    // 1.5 rounds up
        {-3, 1, 2, -2},                  // -1.5 rounds away from zero
        {3, 1, -2, -2},
        {-3, -1, 2, 2},
        {5, 1, 3, 2},                    // 1.67
        {4, 1, 3, 1},                    // 1.33
        {65536, 65536, 65536, 65536},    // the product needs 33 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {0, 5, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(MulDiv, AnswersMinusOneForDivisorZeroAndOverflow)
{
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(0, 0, 0), -1);
    // The quotient would be 4294967294, beyond INT_MAX.
    EXPECT_EQ(MulDiv(INT_MAX, 2, 1), -1);
    // The quotient would be 2147483648, one more than INT_MAX.
    EXPECT_EQ(MulDiv(INT_MIN, 1, -1), -1);
}
