// Record layouts, the thread last error and wide strings.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/devmode.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

// The new thread must start at ERROR_SUCCESS, and its own error must not replace the one set here.
// The initial 12345 shows that the thread really stored its answer.
TEST(LastError, IsKeptPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD other = 12345;
    std::thread t([&] {
        other = GetLastError();
        SetLastError(ERROR_INVALID_PARAMETER);
    });
    t.join();
    EXPECT_EQ(other, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(WideString, CopyIsBoundedAndTerminated)
{
    // Filling with 1 proves that the copy writes the terminator itself: a limit of 4 leaves room
    // for 3 characters.
    WCHAR buf[4] = {1, 1, 1, 1};
    lstrcpynW(buf, u"abcdef", 4);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(win32::wide_length_bounded(u"abcdef", 3), 3u);
}

TEST(WideString, CaseBlindCompare)
{
    EXPECT_EQ(lstrcmpiW(u"Software\\Print", u"SOFTWARE\\print"), 0);
    EXPECT_EQ(lstrcmpiW(u"\u00e9t\u00e9", u"\u00c9T\u00c9"), 0);
    EXPECT_LT(lstrcmpiW(u"abc", u"abd"), 0);
    EXPECT_GT(lstrcmpW(u"b", u"a"), 0);
}

TEST(WideString, Utf8RoundTrip)
{
    const std::string text = "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x96\xa8";
    EXPECT_EQ(win32::wide_to_utf8(win32::utf8_to_wide(text)), text);
    // A four-byte UTF-8 sequence lies beyond the 16-bit range, so it becomes a surrogate pair of
    // two units.
    EXPECT_EQ(win32::utf8_to_wide("\xf0\x9f\x96\xa8").size(), 2u);
}
