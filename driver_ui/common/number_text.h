// Fixed-point numbers as the pages show them: whole part, the decimal separator, fraction.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

// The decimal separator (string 9241, one character), '.' when it is missing.
WCHAR LoadDecimalSeparator(HINSTANCE resources);

// The text of `value` / 10^decimals (decimals 1 or 2) with the fraction in `decimals` digits
// and the whole part at least `whole_width` characters wide (blank-padded); a negative value
// gets its '-' before the whole part. 1, or 0 (out empty) when it does not fit `capacity`.
int FormatFixedPoint(LONG value, int decimals, WCHAR separator, int whole_width, WCHAR* out, int capacity);
