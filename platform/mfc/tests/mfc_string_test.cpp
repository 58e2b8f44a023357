// CString's searches, cuts and formatting, and the lists with their node blocks.
#include <gtest/gtest.h>

#include "platform/mfc/afxwin.h"

namespace {

// Checks the string and list classes without any window or application. Each test is
// self-contained: it builds its own objects, changes them and compares the result with a literal.
// The string tests pin what happens at the limits of searches and cuts, and how a raw buffer
// becomes a string again. The list test walks nodes by POSITION while adding and removing them.
TEST(CStringOps, SearchesCutsAndCases)
{
    CString s(u"  /p:My Queue /T:1  ");
    EXPECT_EQ(s.Find(u"/T:"), 14);
    // The only match begins at 14, so a search starting at 15 has already passed it.
    EXPECT_EQ(s.Find(u"/T:", 15), -1);
    EXPECT_EQ(s.Find(u'x'), -1);
    EXPECT_EQ(s.Find(u"a", 99), -1) << "a start past the end finds nothing";
    EXPECT_EQ(s.ReverseFind(u'/'), 14);
    CString up(s);
    up.MakeUpper();
    EXPECT_EQ(up, u"  /P:MY QUEUE /T:1  ");
    CString trimmed(s);
    EXPECT_EQ(trimmed.Trim(), u"/p:My Queue /T:1");
    EXPECT_EQ(CString(u"abc").Left(9), u"abc");
    EXPECT_EQ(CString(u"abc").Mid(1), u"bc");
    EXPECT_EQ(CString(u"abc").Mid(1, 9), u"bc");
    // A negative start counts as 0, so Mid(-2, 1) still yields one character, the first.
    EXPECT_EQ(CString(u"abc").Mid(-2, 1), u"a");
    EXPECT_EQ(CString(u"abc").Right(2), u"bc");
    EXPECT_EQ(CString(u"éa").MakeUpper(), u"ÉA");
    EXPECT_EQ(CString(u"Colour Laser").CompareNoCase(u"COLOUR laser"), 0);
    EXPECT_NE(CString(u"Colour Laser").CompareNoCase(u"Colour Lasers"), 0);
    CString r(u"open %1 now %1");
    EXPECT_EQ(r.Replace(u"%1", u"%1%1"), 2) << "a replacement holding the old text is not replaced again";
    EXPECT_EQ(r, u"open %1%1 now %1%1");
}

TEST(CStringOps, FormatAndBuffers)
{
    CString title;
    CString printer(u"Colour Laser");
    title.Format(u"%s - %s", static_cast<LPCWSTR>(printer), u"127.0.0.1");
    EXPECT_EQ(title, u"Colour Laser - 127.0.0.1");
    title.Format(u"%d|%x", -7, 255);
    EXPECT_EQ(title, u"-7|ff");
    CString b;
    // Writing through the raw pointer does not update the length. ReleaseBuffer finds it from the
    // terminator, so p[2] must be 0 before that call.
    LPWSTR p = b.GetBuffer(8);
    p[0] = u'h';
    p[1] = u'i';
    p[2] = 0;
    b.ReleaseBuffer();
    EXPECT_EQ(b, u"hi");
    EXPECT_EQ(b.GetLength(), 2);
    // A failed load also empties the string, which held "hi" until now.
    EXPECT_FALSE(b.LoadString(1)) << "no application, no resources";
    EXPECT_TRUE(b.IsEmpty());
}

TEST(Lists, NodesComeFromBlocksAndAreReused)
{
    CStringList names(2);
    EXPECT_EQ(names.GetBlockSize(), 2);
    names.AddTail(u"b");
    names.AddHead(u"a");
    names.AddTail(u"c");
    EXPECT_EQ(names.GetCount(), 3);
    std::u16string walk;
    for (POSITION at = names.GetHeadPosition(); at != nullptr;)
        walk += names.GetNext(at).str();
    EXPECT_EQ(walk, u"abc");
    POSITION b = names.Find(u"b");
    ASSERT_NE(b, nullptr);
    names.RemoveAt(b);
    EXPECT_EQ(names.Find(u"b"), nullptr);
    EXPECT_EQ(names.RemoveHead(), u"a");
    EXPECT_EQ(names.GetHead(), u"c");
    names.AddTail(u"d");
    EXPECT_EQ(names.GetTail(), u"d");
    names.RemoveAll();
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_EQ(names.GetHeadPosition(), nullptr);

    CList<int, int> many(3);
    // Fifty nodes in blocks of three need 17 blocks, so the walk crosses many block boundaries.
    for (int i = 0; i < 50; ++i)
        many.AddTail(i);
    int sum = 0;
    for (POSITION at = many.GetHeadPosition(); at != nullptr;)
        sum += many.GetNext(at);
    EXPECT_EQ(sum, 49 * 50 / 2);
}

}  // namespace
