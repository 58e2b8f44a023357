// MulDiv: a * b / c for scaling lengths and font sizes without overflow.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// The product is formed in 64 bits and the quotient rounded half away from zero; -1 when
// the divisor is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);
}
