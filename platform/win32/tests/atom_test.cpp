// The global atom table: names ignore case, adds are counted, integer atoms stand for
// themselves, and bad names or atoms are refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/atom.h"
#include "platform/win32/last_error.h"

namespace {

// Global atoms are reference counted: both adds return the same atom despite the different case,
// so the name survives one delete and vanishes with the second. GlobalDeleteAtom answers 0 for
// success. The 8-unit buffer holds 7 characters and a terminator, hence "Colour " with its
// trailing space.
TEST(Atoms, NamesAreCountedAndFoundIgnoringCase)
{
    const ATOM first = GlobalAddAtomW(u"Colour Laser");
    ASSERT_GE(first, 0xC000);
    EXPECT_EQ(GlobalAddAtomW(u"COLOUR laser"), first);
    EXPECT_EQ(GlobalFindAtomW(u"colour LASER"), first);
    WCHAR name[8] = {};
    EXPECT_EQ(GlobalGetAtomNameW(first, name, 8), 7u) << "cut to the buffer";
    EXPECT_EQ(std::u16string(name), u"Colour ");
    EXPECT_EQ(GlobalDeleteAtom(first), 0);
    EXPECT_EQ(GlobalFindAtomW(u"Colour Laser"), first) << "added twice, deleted once";
    EXPECT_EQ(GlobalDeleteAtom(first), 0);
    EXPECT_EQ(GlobalFindAtomW(u"Colour Laser"), 0);
    EXPECT_EQ(GlobalGetAtomNameW(first, name, 8), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// An integer atom needs no table entry: 42 comes back as itself, and its name is made from the
// number as "#42", 3 characters long.
TEST(Atoms, IntegerAtomsAndBadNames)
{
    EXPECT_EQ(GlobalAddAtomW(MAKEINTATOM(42)), 42);
    WCHAR name[16] = {};
    EXPECT_EQ(GlobalGetAtomNameW(42, name, 16), 3u);
    EXPECT_EQ(std::u16string(name), u"#42");
    EXPECT_EQ(GlobalAddAtomW(u""), 0);
    EXPECT_EQ(GlobalAddAtomW(std::u16string(256, u'x').c_str()), 0) << "longer than 255";
    EXPECT_NE(GlobalAddAtomW(std::u16string(255, u'x').c_str()), 0);
}

}  // namespace
