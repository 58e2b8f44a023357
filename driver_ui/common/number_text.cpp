// The decimal separator and fixed-point texts.
#include "driver_ui/common/number_text.h"

#include <cstdio>
#include <cstdlib>

#include "driver_ui/common/page_strings.h"
#include "platform/win32/resource.h"

// Supplies the separator character and builds decimal texts from scaled integers. The formatter
// works in integers, so no digit is rounded, and it takes the separator as an argument instead of
// loading it. A text that does not fit is emptied, never cut short.
WCHAR LoadDecimalSeparator(HINSTANCE resources)
{
    WCHAR text[2] = {};
    if (resources == nullptr || LoadStringW(resources, PG_STR_DECIMAL_SEPARATOR, text, 2) <= 0 || text[0] == 0)
        return u'.';
    return text[0];
}

int FormatFixedPoint(LONG value, int decimals, WCHAR separator, int whole_width, WCHAR* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    out[0] = 0;
    if (decimals != 1 && decimals != 2)
        return 0;
    const long long scale = decimals == 1 ? 10 : 100;
    // Widened first, because the lowest LONG has no positive counterpart in its own width.
    const long long magnitude = std::llabs(static_cast<long long>(value));
    char whole[32], fraction[8];
    // The sign is written apart from the quotient: -5 with one decimal gives "-0" and "5", where
    // -5 / 10 would lose it.
    std::snprintf(whole, sizeof whole, "%s%lld", value < 0 ? "-" : "", magnitude / scale);
    // Leading zeros are kept: 1205 with two decimals gives "12" and "05".
    std::snprintf(fraction, sizeof fraction, "%0*lld", decimals, magnitude % scale);
    char padded[48];
    const int n = std::snprintf(padded, sizeof padded, "%*s", whole_width, whole);
    int at = 0;
    auto put = [&](WCHAR c) {
        // Keeps one place for the terminator.
        if (at + 1 >= capacity)
            return false;
        out[at++] = c;
        return true;
    };
    bool ok = true;
    for (int i = 0; ok && i < n; ++i)
        ok = put(static_cast<WCHAR>(padded[i]));
    ok = ok && put(separator);
    for (int i = 0; ok && fraction[i]; ++i)
        ok = put(static_cast<WCHAR>(fraction[i]));
    out[ok ? at : 0] = 0;
    return ok ? 1 : 0;
}
