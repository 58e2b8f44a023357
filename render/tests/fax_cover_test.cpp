// The bytes of a fax cover sheet: the form record, the line splitting, the size of a long fax
// number, right alignment and the encoded texts with their preamble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/job/fax_cover.h"

namespace {

std::vector<BYTE> be(std::initializer_list<int> values)
{
    return std::vector<BYTE>(values.begin(), values.end());
}

TEST(FaxCover, TheFormRecordNamesTheFormWithTheIdentityTransform)
{
    std::vector<BYTE> out;
    ASSERT_EQ(fax_FormRecord("F1", &out), 31);
    const std::vector<BYTE> one = be({0x3F, 0x80, 0, 0}), zero = be({0, 0, 0, 0});
    std::vector<BYTE> want = be({0x45, 0x67, 0x00, 0x02, 'F', '1'});
    for (const std::vector<BYTE>* f : {&one, &zero, &zero, &one, &zero, &zero})
        want.insert(want.end(), f->begin(), f->end());
    want.push_back(0);
    EXPECT_EQ(out, want);
    EXPECT_EQ(fax_FormRecord("", &out), -1);
    EXPECT_EQ(fax_FormRecord(std::string(256, 'n'), &out), -1);
    EXPECT_EQ(out.size(), 31u) << "a refused name adds nothing";
}

TEST(FaxCover, LinesBreakAtLineEndsAndLengthsAndStopAtTheirCount)
{
    std::string message;
    for (int i = 0; i < 20; ++i)
        message += "line " + std::to_string(i) + "\r\n";
    const std::vector<std::string> lines = fax_SplitLines(message, 40, 16);
    ASSERT_EQ(lines.size(), 16u) << "a message of 20 lines keeps 16";
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(lines.back(), "line 15");
    EXPECT_EQ(fax_SplitLines("abcdefgh", 3, 5), (std::vector<std::string>{"abc", "def", "gh"}));
    EXPECT_EQ(fax_SplitLines("abcdefgh", 3, 0), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(fax_SplitLines(std::string(300, 'x'), 0, 3).front().size(), kFaxLineBytes) << "at most 127 bytes";
    EXPECT_TRUE(fax_SplitLines("", 40, 2).empty());
}

TEST(FaxCover, ALongNumberIsSetSmallerAndRightAlignedTextsEndAtTheirX)
{
    EXPECT_EQ(fax_NumberSize(51, 120), 120);
    EXPECT_NEAR(fax_NumberSize(60, 120), 101, 1) << "about 10.1 pt";
    EXPECT_LT(fax_NumberSize(100, 120), fax_NumberSize(60, 120));
    // 10 pt, 4 bytes: 2 em of 3.53 mm.
    EXPECT_EQ(fax_RightAligned(1750, 100, 4), 1750 - 70);
}

int width_500(const void*, WORD code)
{
    return code == '~' ? -1 : 500;
}

TEST(FaxCover, TextsFollowThePreambleWithFontAndSizeOnlyWhenTheyChange)
{
    const std::vector<FaxTextItem> items = {{254, 508, 100, 1, "AB"}, {254, 600, 100, 1, "C"}, {254, 700, 120, 1, "D"}};
    std::vector<BYTE> out;
    const int length = fax_EncodeCoverTexts(items, 0x0104, width_500, nullptr, 600, 600, &out);
    ASSERT_GT(length, 0);
    ASSERT_GE(out.size(), 19u);
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 19),
              be({0x41, 0x52, 0x41, 0x4B, 0x02, 0x41, 0x4C, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x41, 0x4D, 0x02, 0x04, 0x00,
                  0x00, 0x00}));
    const std::string text(out.begin(), out.end());
    const auto occurrences = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(occurrences("DA"), 1) << "one font";
    EXPECT_EQ(occurrences("Db"), 2) << "two sizes";
    EXPECT_EQ(occurrences("Dd"), 3);
    // The first text: DA, its font code, then Db.
    EXPECT_EQ(out[19], 'D');
    EXPECT_EQ(out[21], 0x01);
    EXPECT_EQ(out[22], 0x04);
    // 19 + 4 + 26 + (15 + 4 x 2 + 2) + (15 + 4 + 1) + 26 + (15 + 4 + 1)
    EXPECT_EQ(length, 19 + 4 + 26 + 25 + 20 + 26 + 20);
    std::vector<BYTE> unmapped;
    EXPECT_EQ(fax_EncodeCoverTexts({{0, 0, 100, 1, "a~"}}, 1, width_500, nullptr, 600, 600, &unmapped), -1);
    EXPECT_TRUE(unmapped.empty()) << "nothing of a text the font cannot set";
}

}  // namespace
