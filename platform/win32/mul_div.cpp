// MulDiv over a 64-bit product.
#include "platform/win32/mul_div.h"

#include <cstdint>

// Takes the sign off first and divides unsigned magnitudes, so both signs round alike and the
// range is checked before narrowing.
extern "C" int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::uint64_t magnitude = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    const std::uint64_t divisor = denominator < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(denominator))
                                                  : static_cast<std::uint64_t>(denominator);
    // Half the divisor turns truncation into rounding: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7
    // gives -4.
    const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
    // A negative result may be one larger in magnitude, down to -2147483648.
    if (quotient > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return -1;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(quotient)) : static_cast<int>(quotient);
}
