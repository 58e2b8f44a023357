// CPmcString: capacity steps, find, erase, self-assignment.
#include <gtest/gtest.h>

#include <string>

#include "snmp/core/pmc_string.h"

TEST(PmcString, AssignCapacitySteps)
{
    struct Case {
        std::size_t length;
        std::size_t capacity;
    };
    // Capacity includes the terminating zero. It is the smallest power of two from 64 to 1024 that
    // holds length + 1, and above that exactly length + 1: 63 needs 64 bytes and gets 64, 64 needs
    // 65 and gets 128, 1024 needs 1025 and gets 1025.
    const Case cases[] = {{1, 64}, {63, 64}, {64, 128}, {127, 128}, {128, 256}, {511, 512},
                          {1023, 1024}, {1024, 1025}, {2000, 2001}};
    for (const Case& c : cases) {
        CPmcString s;
        std::string text(c.length, 'x');
        s.assign(text.c_str(), text.size());
        EXPECT_EQ(s.capacity(), c.capacity) << c.length;
        EXPECT_EQ(s.length(), c.length);
        EXPECT_EQ(std::string(s.c_str()), text);
    }
}

TEST(PmcString, AppendReallocatesAtCapacity)
{
    CPmcString s(std::string(63, 'a').c_str());
    EXPECT_EQ(s.capacity(), 64u);
    // 63 characters and the terminator fill all 64 bytes, so one more character forces a new
    // buffer.
    s.append('b');
    EXPECT_EQ(s.capacity(), 128u);
    EXPECT_EQ(s.length(), 64u);
    EXPECT_EQ(s.c_str()[63], 'b');
    // The source lies in the buffer that is being replaced, so it must be copied before the old
    // buffer is freed. 64 + 64 characters and the terminator need 129 bytes, hence 256.
    s.append(s.c_str());  // own text
    EXPECT_EQ(s.length(), 128u);
    EXPECT_EQ(s.capacity(), 256u);
}

TEST(PmcString, EmptyStringHasSharedText)
{
    CPmcString a, b;
    // Empty strings point to one common text, so c_str() is never null for them and no buffer is
    // held.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_STREQ(a.c_str(), "");
    a = "abc";
    // Assigning nothing drops the buffer and returns to the common text, with capacity 0.
    a.assign("", 0);
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.c_str(), b.c_str());
    a = a;
    a = "xyz";
    // The source is the string's own buffer; freeing it before the copy would lose "xyz".
    a = a.c_str();
    EXPECT_STREQ(a.c_str(), "xyz");
}

TEST(PmcString, Find)
{
    CPmcString s("1.3.6.1");
    EXPECT_EQ(s.find('.'), 1u);
    EXPECT_EQ(s.find('.', 2), 3u);
    EXPECT_EQ(s.find('9'), CPmcString::npos);
    // The terminator is not part of the text, so searching for 0 finds nothing. A start equal to
    // the length, 7 here, finds nothing either.
    EXPECT_EQ(s.find(0), CPmcString::npos);
    EXPECT_EQ(s.find('.', 7), CPmcString::npos);
}

TEST(PmcString, Erase)
{
    struct Case {
        const char* text;
        std::size_t pos, count;
        const char* left;
    };
    // count is cut at the end of the text, so 10 from position 4 removes "ef". A position at the
    // end changes nothing.
    const Case cases[] = {
        {"abcdef", 0, CPmcString::npos, ""}, {"abcdef", 2, CPmcString::npos, "ab"}, {"abcdef", 1, 2, "adef"},
        {"abcdef", 4, 10, "abcd"},           {"abcdef", 6, 1, "abcdef"},            {"", 0, 1, ""},
    };
    for (const Case& c : cases) {
        CPmcString s(c.text);
        s.erase(c.pos, c.count);
        EXPECT_STREQ(s.c_str(), c.left) << c.text << " " << c.pos;
    }
    CPmcString s("abc");
    s.erase(0, CPmcString::npos);
    EXPECT_EQ(s.capacity(), 0u);
}

TEST(PmcString, CompareAndEquality)
{
    CPmcString a("abc");
    EXPECT_EQ(a.compare("abc"), 0);
    EXPECT_EQ(a.compare("abd"), -1);
    // When one text begins the other, the shorter one sorts first.
    EXPECT_EQ(a.compare("ab"), 1);
    EXPECT_EQ(a.compare("\xff"), -1);  // unsigned bytes
    EXPECT_TRUE(a == CPmcString("abc"));
    EXPECT_FALSE(a == CPmcString("abcd"));
}

TEST(PmcString, WipeEmptiesAndFrees)
{
    CPmcString secret("pass phrase");
    secret.wipe();
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.capacity(), 0u);
    EXPECT_STREQ(secret.c_str(), "");
    secret.wipe();  // on the shared empty text too
    // A wiped string can be used again like a new one.
    secret = "again";
    EXPECT_STREQ(secret.c_str(), "again");
}
