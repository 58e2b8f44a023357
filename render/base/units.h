// Page geometry units of the rendering module: 1/18432 inch, converted in single precision and
// truncated toward zero.
#pragma once

#include "platform/win32/types.h"

constexpr LONG kUnitsPerInch = 18432;

LONG UnitsToPixels(LONG units, LONG dpi);
LONG MicronsToUnits(LONG microns);
LONG UnitsToMicrons(LONG units);
// Model-data lengths are tenths of a millimetre.
LONG TenthsToUnits(LONG tenths);
// Units back to tenths of a millimetre, rounded.
LONG UnitsToTenths(LONG units);
