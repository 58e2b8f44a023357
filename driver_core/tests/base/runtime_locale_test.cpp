// The job user name, letter region and country rules, and unit conversions.
#include <gtest/gtest.h>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/tests/base/runtime_fixture.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

namespace {

using runtime_test::DriverDirectory;

TEST_F(DriverDirectory, JobUserNameNeverRecordsAnotherAccount)
{
    // A Winlogon default user exists, yet a job submitted by the service account must not carry it.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The array's size includes the terminator, so 12 characters are stored as 24 bytes.
    const char16_t other[] = u"SomeoneElse";
    RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    RegCloseKey(key);

    struct Case {
        std::u16string user;
        bool fails;
        std::u16string job_user;
    };
    // The system account in either case, a name of only blanks and control characters, and a
    // failed lookup all give "UnknownUser". An ordinary name is kept unchanged, even with its
    // leading space. No case may give "SomeoneElse".
    const Case cases[] = {
        {u"Alice", false, u"Alice"},         {u"SYSTEM", false, u"UnknownUser"}, {u"system", false, u"UnknownUser"},
        {u"  \u0081 ", false, u"UnknownUser"}, {u" Bob", false, u" Bob"},        {u"", true, u"UnknownUser"},
    };
    for (const Case& c : cases) {
        win32::set_user_name(c.user, c.fails);
        WCHAR name[64];
        // The call reports 1 even when the user name could not be read, because the substitute
        // counts as an answer.
        EXPECT_EQ(GetJobUserName(name, 64), 1);
        EXPECT_EQ(std::u16string(name), c.job_user);
    }
    // The fixture's TearDown does not reset the user name, so it is done here.
    win32::set_user_name(u"");
}

TEST_F(DriverDirectory, LetterRegionByCountry)
{
    struct Case {
        DWORD country;
        WORD region;
    };
    // Region 1 covers 1, 2, 50 to 59 and 500 to 599. The rows sit on the edges: 49 and 60 give 2
    // while 50 and 59 give 1, and 600 is just outside.
    const Case cases[] = {{1, 1}, {2, 1}, {50, 1}, {59, 1}, {500, 1}, {599, 1}, {3, 2}, {49, 2}, {60, 2}, {600, 2}};
    for (const Case& c : cases) {
        win32::LocaleSettings l;
        l.country = c.country;
        win32::set_locale(l);
        // The region is kept once computed, so without this reset each row would see the first
        // row's answer.
        rt_ResetLocaleCache();
        EXPECT_EQ(IsLetterRegion(1), c.region) << c.country;
    }
    // When the locale cannot be read, the region falls back to 2 and both country calls answer
    // 254.
    win32::LocaleSettings unreadable;
    unreadable.readable = false;
    win32::set_locale(unreadable);
    rt_ResetLocaleCache();
    EXPECT_EQ(IsLetterRegion(0), 2) << "without the model condition nothing is read";
    EXPECT_EQ(IsLetterRegion(1), 2);
    EXPECT_EQ(GetCountryClass(0), 254);
    EXPECT_EQ(GetCountryFlag(), 254);
}

TEST_F(DriverDirectory, LetterRegionIsComputedOnceAndCanBeSetByTheRenderingModule)
{
    win32::LocaleSettings l;
    l.country = 1;
    win32::set_locale(l);
    EXPECT_EQ(IsLetterRegion(1), 1);
    // Country 81 would give region 2 if computed afresh, so the 1 below can only be the kept
    // value.
    l.country = 81;
    win32::set_locale(l);
    EXPECT_EQ(IsLetterRegion(1), 1) << "kept for the process";
    // A region of 3 is refused, while 2 is accepted and replaces the kept 1.
    EXPECT_EQ(SetLetterRegion(3), 0);
    EXPECT_EQ(SetLetterRegion(2), 1);
    EXPECT_EQ(IsLetterRegion(1), 2);
}

TEST_F(DriverDirectory, CountryClassKeepsTheRawAnswerForEachCaller)
{
    struct Case {
        DWORD country;
        BYTE raw, collapsed, flag;
    };
    // Collapsing turns raw 3 into 0 and raw 2 into 1 and leaves 4, 1 and 0 alone. The flag is 1
    // just for the rows whose raw class is 2.
    const Case cases[] = {{1, 4, 4, 0}, {56, 3, 0, 0}, {86, 2, 1, 1}, {852, 2, 1, 1}, {81, 1, 1, 0}, {49, 0, 0, 0}, {999, 0, 0, 0}};
    for (const Case& c : cases) {
        win32::LocaleSettings l;
        l.country = c.country;
        win32::set_locale(l);
        rt_ResetLocaleCache();
        // The collapsed caller first: a later caller still gets the raw class.
        EXPECT_EQ(GetCountryClass(1), c.collapsed) << c.country;
        EXPECT_EQ(GetCountryClass(0), c.raw) << c.country;
        EXPECT_EQ(GetCountryFlag(), c.flag) << c.country;
    }
}

TEST(RuntimeUnits, MillimetresAndInchesRoundHalfAwayFromZero)
{
    struct Case {
        LONG mm_tenths, inch_hundredths;
    };
    // The input is in tenths of a millimetre: 254 is one inch, or 100 hundredths. A value of 1
    // gives 0.39 and rounds to 0, 2 gives 0.79 and rounds to 1, and 1000 gives 393.7 and rounds to
    // 394.
    const Case to_inch[] = {{254, 100}, {-254, -100}, {1, 0}, {2, 1}, {-2, -1}, {1000, 394}};
    for (const Case& c : to_inch)
        EXPECT_EQ(MmToInch(c.mm_tenths), c.inch_hundredths) << c.mm_tenths;
    // Here the second column is the input and the first the expected result: 1 hundredth of an
    // inch is 2.54 tenths of a millimetre, which rounds to 3.
    const Case to_mm[] = {{254, 100}, {3, 1}, {-3, -1}, {0, 0}};
    for (const Case& c : to_mm)
        EXPECT_EQ(InchToMm(c.inch_hundredths), c.mm_tenths) << c.inch_hundredths;
    // Multiplying this input by 100 needs more than 32 bits; the exact quotient is about
    // 845466002.76.
    EXPECT_EQ(MmToInch(0x7FFFFFFF), 845466003) << "no overflow in the middle";

    WORD whole = 0, fraction = 0;
    // 1234 hundredths split into 12 and 34; with a first argument of 1 the fraction has a single
    // digit, 3.
    ASSERT_EQ(SplitHundredths(0, 1234, &whole, &fraction), 1);
    EXPECT_EQ(whole, 12);
    EXPECT_EQ(fraction, 34);
    SplitHundredths(1, 1234, &whole, &fraction);
    EXPECT_EQ(fraction, 3);
    // A missing output pointer is refused.
    EXPECT_EQ(SplitHundredths(0, 1, nullptr, &fraction), 0);
}

}  // namespace
