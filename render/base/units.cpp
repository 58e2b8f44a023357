// Unit conversions of the page geometry.
#include "render/base/units.h"

namespace {

// Converts lengths between units, pixels, microns and tenths of a millimetre; the tenths go
// through microns.
constexpr float kUnits = static_cast<float>(kUnitsPerInch);
constexpr float kMicronsPerInch = 25400.0f;

}  // namespace

LONG UnitsToPixels(LONG units, LONG dpi)
{
    return static_cast<LONG>(static_cast<float>(units) * static_cast<float>(dpi) / kUnits);
}

LONG MicronsToUnits(LONG microns)
{
    return static_cast<LONG>(static_cast<float>(microns) * kUnits / kMicronsPerInch);
}

LONG UnitsToMicrons(LONG units)
{
    return static_cast<LONG>(static_cast<float>(units) * kMicronsPerInch / kUnits);
}

LONG TenthsToUnits(LONG tenths)
{
    return MicronsToUnits(tenths * 100);
}

LONG UnitsToTenths(LONG units)
{
    // The 50 makes up for truncation: 1 tenth becomes 72 units, then 99 microns, and (99 + 50) /
    // 100 is 1 again.
    return (UnitsToMicrons(units) + 50) / 100;
}
