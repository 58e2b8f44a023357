// The Windows formatter's conversions.
#include <gtest/gtest.h>

#include "platform/win32/wsprintf.h"

// Formats one text for each group of conversions and checks both the characters written and the
// returned length, which leaves out the terminator.
TEST(Wsprintf, Conversions)
{
    struct Case {
        std::u16string expected;
        int length;
        std::u16string got;
    };
    WCHAR b[7][64];
    // Braced initialisers are evaluated left to right, so wsprintfW has filled its buffer before
    // the third member copies it.
    const Case cases[] = {
        {u"P[0000abcd] T[000000FF] ", wsprintfW(b[0], u"P[%08x] T[%08X] ", 0xabcd, 0xff), b[0]},
        {u"-42|  7|7  |0X1F", wsprintfW(b[1], u"%d|%3u|%-3d|%#X", -42, 7, 7, 0x1f), b[1]},
        {u"wide narrow [ab]", wsprintfW(b[2], u"%s %S [%.2s]", u"wide", "narrow", u"abc"), b[2]},
        {u"0x0000BEEF 100%", wsprintfW(b[3], u"0x%08lX 100%%", 0xBEEFul), b[3]},
        {u"-1 65535", wsprintfW(b[4], u"%hd %hu", 0xFFFF, 0xFFFF), b[4]},
        {u"x=c", wsprintfW(b[5], u"x=%c", u'c'), b[5]},
        {u"-9000000000", wsprintfW(b[6], u"%I64d", -9000000000LL), b[6]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
        EXPECT_EQ(c.length, static_cast<int>(c.expected.size()));
    }
}
