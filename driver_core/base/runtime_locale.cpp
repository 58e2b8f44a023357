// Locale answers cached under the locale lock, the job user name and unit conversions.
#include "driver_core/base/runtime_locale.h"

#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_messages.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

// Answers questions about the user's country from its LOCALE_ICOUNTRY number, which is matched
// against this table or, for the letter region, against fixed ranges. The answers are computed on
// first use and kept in three globals that are read and written under the locale lock, until
// rt_ResetLocaleCache clears them. The job user name and the unit conversions share none of that
// state.
const CountryRow CountryTable[kCountryRows] = {
    {1, 4, 0},   {2, 4, 0},   {7, 0, 0},   {20, 0, 0},  {27, 0, 0},  {30, 0, 0},   {31, 0, 0},  {32, 0, 0},
    {33, 0, 0},  {34, 0, 0},  {36, 0, 0},  {39, 0, 0},  {40, 0, 0},  {41, 0, 0},   {43, 0, 0},  {44, 0, 0},
    {45, 0, 0},  {46, 0, 0},  {47, 0, 0},  {48, 0, 0},  {49, 0, 0},  {51, 3, 0},   {52, 3, 0},  {54, 3, 0},
    {55, 3, 0},  {56, 3, 0},  {57, 3, 0},  {58, 3, 0},  {60, 2, 0},  {61, 0, 0},   {62, 2, 0},  {63, 2, 0},
    {64, 0, 0},  {65, 2, 0},  {66, 2, 0},  {81, 1, 0},  {82, 2, 0},  {84, 2, 0},   {86, 2, 1},  {90, 0, 0},
    {91, 0, 0},  {212, 0, 0}, {351, 0, 0}, {353, 0, 0}, {358, 0, 0}, {359, 0, 0},  {420, 0, 0}, {593, 3, 0},
    {852, 2, 1}, {886, 2, 0},
};

namespace {

// Both markers lie outside the classes and flags of the table. An unreadable locale is cached like
// any other answer, so it is not tried again before a reset.
constexpr BYTE kNotComputed = 255;
constexpr BYTE kUnreadable = 254;

WORD g_letter_region = 0;  // 0 not yet computed
BYTE g_country_class = kNotComputed;
BYTE g_country_flag = kNotComputed;

// Holds the lock for a scope; a return value is copied before the destructor releases it.
// EnterLock does nothing for a lock not yet created.
struct LocaleLock {
    LocaleLock() { EnterLock(rt_LockFor(RT_LOCK_LOCALE)); }
    ~LocaleLock() { LeaveLock(rt_LockFor(RT_LOCK_LOCALE)); }
};

// The user's country number, or false when the locale cannot be read.
bool user_country(DWORD& country)
{
    WCHAR text[MAX_PATH + 1];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, MAX_PATH + 1) <= 0)
        return false;
    country = 0;
    // Stops at the first character that is not a digit; text without leading digits gives country
    // 0.
    for (int i = 0; text[i] >= u'0' && text[i] <= u'9'; ++i)
        country = country * 10 + static_cast<DWORD>(text[i] - u'0');
    return true;
}

const CountryRow* row_of(DWORD country)
{
    for (const CountryRow& row : CountryTable)
        if (row.country == country)
            return &row;
    return nullptr;
}

// Both cached answers come from one reading of the locale.
void compute_country_locked()
{
    DWORD country = 0;
    if (!user_country(country)) {
        g_country_class = kUnreadable;
        g_country_flag = kUnreadable;
        return;
    }
    const CountryRow* row = row_of(country);
    // A country missing from the table gets 0 for both, the same as a listed row such as 49.
    g_country_class = row != nullptr ? row->country_class : 0;
    g_country_flag = row != nullptr ? row->flag : 0;
}

bool is_blank_name(const WCHAR* name)
{
    // An empty name never enters the loop and so counts as blank.
    for (const WCHAR* p = name; *p != 0; ++p)
        if (*p != u' ' && *p != 0x0081)
            return false;
    return true;
}

}  // namespace

int GetJobUserName(WCHAR* buffer, DWORD capacity)
{
    static const char16_t kUnknown[] = u"UnknownUser";
    if (buffer == nullptr || capacity == 0)
        return 0;
    DWORD size = capacity;
    const bool got = GetUserNameW(buffer, &size) != FALSE;
    if (!got || win32::wide_compare_nocase(buffer, u"System") == 0 || is_blank_name(buffer)) {
        // "UnknownUser" has 11 characters; a smaller buffer gets its beginning, so capacity 5
        // yields "Unkn" and the terminator.
        const std::size_t n = capacity > 11 ? 11 : capacity - 1;
        std::memcpy(buffer, kUnknown, n * sizeof(WCHAR));
        buffer[n] = 0;
    }
    return 1;
}

WORD IsLetterRegion(int enabled)
{
    if (!enabled)
        return 2;
    LocaleLock lock;
    if (g_letter_region == 0) {
        DWORD country = 0;
        // Country 52 is a letter region through the range 50 to 59, while 81 is not. An unreadable
        // locale ends as 2.
        const bool letter = user_country(country) &&
                            (country == 1 || country == 2 || (country >= 50 && country <= 59) ||
                             (country >= 500 && country <= 599));
        g_letter_region = letter ? 1 : 2;
    }
    return g_letter_region;
}

int SetLetterRegion(WORD region)
{
    // 0 must be refused because it marks the cache as not computed. An accepted value replaces a
    // computed one.
    if (region != 1 && region != 2)
        return 0;
    LocaleLock lock;
    g_letter_region = region;
    return 1;
}

BYTE GetCountryClass(int collapse)
{
    BYTE raw;
    {
        LocaleLock lock;
        if (g_country_class == kNotComputed)
            compute_country_locked();
        raw = g_country_class;
    }
    // Applied to the local copy: country 60 has class 2 and gives 1, country 52 has class 3 and
    // gives 0, and 254 passes through.
    if (collapse && raw == 2)
        return 1;
    if (collapse && raw == 3)
        return 0;
    return raw;
}

BYTE GetCountryFlag()
{
    LocaleLock lock;
    if (g_country_flag == kNotComputed)
        compute_country_locked();
    return g_country_flag;
}

LONG MmToInch(LONG value)
{
    // Widened before negating, so the smallest LONG and the product below cannot overflow. 2100
    // (210 mm) becomes 8267, then 8272 / 10 = 827.
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    const long long inch = (magnitude * 1000 / 254 + 5) / 10;
    return static_cast<LONG>(value < 0 ? -inch : inch);
}

LONG InchToMm(LONG value)
{
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    // 850 (8.5 inches) becomes 21590, then 21595 / 10 = 2159.
    const long long mm = (magnitude * 254 / 10 + 5) / 10;
    return static_cast<LONG>(value < 0 ? -mm : mm);
}

// 827 splits into 8 and 27, or 8 and 2 with tenths_only; the last digit is cut, not rounded.
int SplitHundredths(int tenths_only, WORD value, WORD* whole, WORD* fraction)
{
    if (whole == nullptr || fraction == nullptr)
        return 0;
    *whole = static_cast<WORD>(value / 100);
    *fraction = static_cast<WORD>(tenths_only ? (value % 100) / 10 : value % 100);
    return 1;
}

void rt_ResetLocaleCache()
{
    LocaleLock lock;
    g_letter_region = 0;
    g_country_class = kNotComputed;
    g_country_flag = kNotComputed;
}
