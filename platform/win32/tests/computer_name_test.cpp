// The computer name with its two-call size rule, and new GUIDs.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/computer_name.h"
#include "platform/win32/last_error.h"

// These tests check the computer name calls, whose size argument carries the room in and the
// length out, and that two new GUIDs differ.
TEST(ComputerName, SizeRuleAndSetName)
{
    win32::set_computer_name("PRINTHOST");
    char name[32];
    DWORD size = 4;
    EXPECT_FALSE(GetComputerNameA(name, &size));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, 10u);
    // The failed call left 10 in size, nine letters and the terminator, which is just enough;
    // success reports 9, without it.
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(size, 9u);
    EXPECT_STREQ(name, "PRINTHOST");
    WCHAR wide[32];
    size = 32;
    ASSERT_TRUE(GetComputerNameW(wide, &size));
    EXPECT_EQ(std::u16string(wide), u"PRINTHOST");
    // The second argument makes the lookup fail; setting the name again without it lets the lookup
    // succeed.
    win32::set_computer_name("", true);
    size = 32;
    EXPECT_FALSE(GetComputerNameA(name, &size));
    win32::set_computer_name("");
    size = 32;
    EXPECT_TRUE(GetComputerNameA(name, &size));
}

TEST(ComputerName, GuidsDiffer)
{
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), 0);
    ASSERT_EQ(CoCreateGuid(&b), 0);
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
}
