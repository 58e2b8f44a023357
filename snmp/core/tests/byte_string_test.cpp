// CPmcByteString: null text when empty, copies with terminator, equality rules.
#include <gtest/gtest.h>

#include "snmp/core/pmc_byte_string.h"

// Walks one string from null to filled and back. Empty and null differ: an empty string equals ""
// but not a null pointer, although its own text is null.
TEST(ByteString, EmptyHasNullText)
{
    CPmcByteString* s = pmc_create_byte_string(nullptr);
    EXPECT_EQ(s->c_str(), nullptr);
    EXPECT_EQ(s->get_length(), 0u);
    EXPECT_TRUE(s->equals("", 0));
    EXPECT_TRUE(s->equals(""));
    EXPECT_FALSE(s->equals(static_cast<const char*>(nullptr)));
    EXPECT_EQ(s->set("ab"), 0);
    EXPECT_EQ(s->append("c"), 0);
    // Appending null succeeds and changes nothing, as the "abc" below shows.
    EXPECT_EQ(s->append(static_cast<const char*>(nullptr)), 0);
    EXPECT_STREQ(s->c_str(), "abc");
    EXPECT_FALSE(s->equals("", 0));
    // The leading zero byte shows that length comes from the count given, not from a terminator.
    const unsigned char bytes[] = {0, 1, 2};
    EXPECT_EQ(s->set(bytes, 3), 0);
    EXPECT_EQ(s->get_length(), 3u);
    EXPECT_EQ(s->c_str()[3], 0);
    CPmcByteString* copy = nullptr;
    EXPECT_EQ(s->clone(&copy), 0);
    EXPECT_TRUE(copy->equals(s));
    EXPECT_EQ(copy->append(s), 0);
    EXPECT_EQ(copy->get_length(), 6u);
    EXPECT_FALSE(copy->equals(static_cast<const CPmcByteString*>(nullptr)));
    // Setting null empties the string again.
    s->set(static_cast<const char*>(nullptr));
    EXPECT_EQ(s->c_str(), nullptr);
    copy->release();
    s->release();
}
