// The user put into jobs, the locale's letter region and country rules, and unit conversions.
#pragma once

#include "platform/win32/types.h"

// Writes the user name for jobs into `buffer` (capacity in characters, at least 12) and
// answers 1. "UnknownUser" stands for a name that cannot be read, that is blank, or that is
// the service account "System", which is never a job's submitter.
int GetJobUserName(WCHAR* buffer, DWORD capacity);

// 1 letter region, 2 not; always 2 when not enabled. Computed once from the user's country.
WORD IsLetterRegion(int enabled);
// Rendering module: the paper-region escape sets the answer; 1 for 1 or 2, else 0.
int SetLetterRegion(WORD region);

struct CountryRow {
    DWORD country;  // LOCALE_ICOUNTRY
    BYTE country_class;
    BYTE flag;
};
constexpr int kCountryRows = 50;
extern const CountryRow CountryTable[kCountryRows];

// The class 0 to 4 of the user's country (with `collapse` 2 becomes 1 and 3 becomes 0), 254
// when the locale cannot be read. The raw class is kept, so each caller gets its own choice.
BYTE GetCountryClass(int collapse);
// The flag 0 or 1 of the user's country, 254 when the locale cannot be read.
BYTE GetCountryFlag();

// 0.1 mm to 0.01 inch and back, rounded half away from zero.
LONG MmToInch(LONG value);
LONG InchToMm(LONG value);
// 1 with whole = value / 100 and fraction = value % 100 (or its tens with `tenths_only`);
// 0 for a null output.
int SplitHundredths(int tenths_only, WORD value, WORD* whole, WORD* fraction);

// Forgets the cached answers (tests change the locale between cases).
void rt_ResetLocaleCache();
