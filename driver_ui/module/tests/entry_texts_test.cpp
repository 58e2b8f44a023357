// The print-time entry component's texts (character ranges, triples) and the reading of its
// answer into the settings: bounded by the answer's size, every text terminated, the secret
// written only in its obscured form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/module/entry_texts.h"
#include "driver_ui/module/job_texts.h"
#include "driver_ui/module/testing/obscured_text.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/win32/code_page.h"
#include "platform/win32/computer_name.h"
#include "settings_items/item_types.h"

namespace {

using namespace shell_test;

// Covers the texts exchanged with the print-time entry component and the texts made for a job.
// Character ranges and triples are built from resource strings and compared literally. Answers are
// parsed into a DEVMODE and a settings block that start zeroed for each test, then read back by
// item number. The secret is compared through its obscured form, and the last test covers cutting
// names to a byte limit and building the user and host text.
constexpr WORD kFirst = 5174, kSecret = 5175, kThird = 5176;

class EntryTexts : public ShellServices {
protected:
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> settings = std::vector<BYTE>(kSettingsBlockSize, 0);
    std::u16string text(WORD item) { return dm_TextOf(item, devmode.data(), settings.data()); }
    // The size is passed apart from the bytes, so a test can declare an answer shorter than the
    // string it holds.
    BOOL parse(const std::string& answer, DWORD size)
    {
        return ParseEntryResult(answer.data(), size, devmode.data(), settings.data(), context);
    }
};

TEST_F(EntryTexts, CharacterRangesFromTheirStrings)
{
    // The strings of the resource module: 9235 "20,7E", 9220 "A1,DF", 9221 "30,39", 9222 "8140,DB:9FFC".
    std::string ranges;
    ASSERT_TRUE(BuildCharRanges(GetResourceInstance(), {9235, 9220, 9221}, false, &ranges));
    EXPECT_EQ(ranges, "20-7E,A1-DF,30-39");
    // With the flag set, "8140,DB:9FFC" loses "DB:" after the comma and becomes 8140-9FFC.
    ASSERT_TRUE(BuildCharRanges(GetResourceInstance(), {9222}, true, &ranges));
    EXPECT_EQ(ranges, "8140-9FFC") << "three characters after each comma stripped";
    ASSERT_TRUE(BuildInputSpec(GetResourceInstance(), {9235}, {9233}, &ranges));
    EXPECT_EQ(ranges, "CHARS:20-7E,8140-84BE");
    EXPECT_FALSE(BuildCharRanges(GetResourceInstance(), {9235, 9999}, false, &ranges)) << "a missing string";
    // Each of the three texts ends in a null, an empty one included, and one more null closes the
    // list: a, 0, 0, c, 0, 0 is 6 bytes.
    EXPECT_EQ(BuildTripleString("a", "", "c"), std::string("a\0\0c\0\0", 6));
}

TEST_F(EntryTexts, AnAnswerFillsTheThreeEntriesInItsOrder)
{
    // The texts take 13, 12 and 9 bytes with their terminators, 34 in all; the length is given
    // because the literal contains nulls.
    const std::string answer("UserID=alice\0JobName=x=y\0PIN=4711\0", 34);
    EXPECT_TRUE(parse(answer, 1024 > answer.size() ? static_cast<DWORD>(answer.size()) : 1024));
    EXPECT_EQ(text(kFirst), u"alice");
    EXPECT_EQ(text(kThird), u"x=y") << "the value starts after the first '='";
    const std::u16string stored = text(kSecret);
    EXPECT_NE(stored, u"4711") << "never stored in the clear";
    EXPECT_EQ(obscured_text::plain_of(stored), u"4711");
}

TEST_F(EntryTexts, AFaultyAnswerLeavesWhatFollowsItUnwritten)
{
    // The secret comes last in an answer, so finding "old" still in place shows that parsing
    // stopped before reaching it.
    dm_WriteText(kSecret, devmode.data(), settings.data(), u"old");
    struct Case {
        const char* what;
        std::string bytes;
        DWORD size;
    };
    // In the second case the first two texts fill 23 bytes, so a size of 29 ends inside the third,
    // after "PIN=47", although its terminator exists further on.
    const Case cases[] = {
        {"the second text without '='", std::string("UserID=alice\0JobName\0PIN=4711\0", 31), 31},
        {"a text that runs past the size", std::string("UserID=alice\0JobName=b\0PIN=4711\0", 33), 29},
        {"nothing terminated in 1024 bytes", std::string(1100, 'k'), 1100},
        {"an empty answer", std::string(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parse(c.bytes, c.size)) << c.what;
        EXPECT_EQ(text(kSecret), u"old") << c.what;
    }
}

TEST_F(EntryTexts, JobTextsCutNamesInTheAnsiCodePageAndNameAnUnknownHost)
{
    WCHAR out[64];
    const std::u16string long_name(80, u'n');
    CutAnsiText(long_name.c_str(), 63, out, 64);
    EXPECT_EQ(std::u16string(out), long_name.substr(0, 63)) << "cut, not emptied";
    CutAnsiText(u"abc", 63, out, 64);
    EXPECT_EQ(std::u16string(out), u"abc");
    // In a double-byte code page a character that would straddle the cut goes whole.
    ASSERT_TRUE(win32::set_ansi_code_page(932));
    // The 62 single-byte letters leave one byte of the 63, and the next character needs two, so
    // the result stays at 62.
    const std::u16string japanese = std::u16string(62, u'a') + u"\u65E5\u672C";
    CutAnsiText(japanese.c_str(), 63, out, 64);
    win32::set_ansi_code_page(0);
    EXPECT_EQ(std::u16string(out), std::u16string(62, u'a'));

    std::vector<BYTE> dm(kDevmodeBufferSize, 0);
    LONG on = 1;
    // Just these two items are switched on, which is why the document text stays empty.
    for (WORD item : {1296, 1297}) ASSERT_TRUE(dm_WriteNumber(item, dm.data(), nullptr, on));
    win32::set_computer_name("", true);
    JobTexts texts{};
    EXPECT_EQ(BuildJobTexts(&texts, dm.data(), nullptr, u"Pat", u"Report", context), 1);
    win32::set_computer_name("");
    EXPECT_EQ(std::u16string(texts.userHost), u"Pat\\UnkownHost");
    EXPECT_EQ(std::u16string(texts.user), u"Pat");
    EXPECT_EQ(texts.document[0], 0) << "an item that is off has no text";
    EXPECT_EQ(texts.present, 1u);
}

}  // namespace
