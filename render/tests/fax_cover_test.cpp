// The bytes of a fax cover sheet: the form record, the line splitting, the size of a long fax
// number, right alignment and the encoded texts with their preamble; and the cover's texts laid
// out by its table for a destination and the cover settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "render/compose/fax_cover.h"
#include "render/compose/fax_cover_layout.h"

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

// Labels named by their string id, so that each item shows which row it came from.
std::u16string id_label(WORD id, void*)
{
    std::u16string text = u"L";
    for (char c : std::to_string(id))
        text += static_cast<char16_t>(c);
    return text;
}

std::u16string long_label(WORD, void*)
{
    return std::u16string(60, u'x');
}

FaxCoverSettings cover_settings()
{
    FaxCoverSettings s{};
    s.variant = 0;
    s.short_text = u"3";
    s.recipient_mode = 0;
    s.common_recipient = u"All";
    s.title_selector = 1;
    s.label_selector = 2;
    s.dial_prefix_on = 1;
    s.sender_name = u"Sender";
    s.sender_address = u"Line one\r\nLine two";
    s.sender_phone = u"0123";
    s.sender_fax = u"0456";
    s.prefix_kind1 = u"9,";
    s.prefix_kind2 = u"0,";
    return s;
}

FaxDestination destination()
{
    return {0, u"5551234", 1, u"Ann", u"Org", u"Subj", u"M1\r\nM2"};
}

std::string describe(const std::vector<FaxTextItem>& items)
{
    std::string out;
    for (const FaxTextItem& i : items)
        out += i.text + "@" + std::to_string(i.x) + "," + std::to_string(i.y) + "/" + std::to_string(i.size) + " ";
    return out;
}

std::vector<std::string> texts_of(const std::vector<FaxTextItem>& items)
{
    std::vector<std::string> texts;
    for (const FaxTextItem& i : items)
        texts.push_back(i.text);
    return texts;
}

// Every row of the first variant: places, sizes, right alignment by the estimated width, lines
// of the address and the message at their spacing, the dial prefix before the number.
TEST(FaxCoverLayout, TheFirstVariantLaysOutEveryRowAtItsPlace)
{
    const std::vector<FaxTextItem> items = fax_LayOutCoverTexts(cover_settings(), destination(), id_label, nullptr);
    struct Want {
        LONG x, y;
        WORD size;
        const char* text;
    };
    const Want want[] = {
        {1750 - 88, 518, 100, "L1774"}, {1397 - 17, 518, 100, "3"},     {350, 680, 110, "L1776"},
        {680, 669, 145, "Ann"},         {1708, 676, 120, "L1770"},      {680, 762, 90, "Org"},
        {1750 - 79, 762, 90, "L1773"},  {350, 870, 90, "L1778"},        {680, 864, 120, "9,5551234"},
        {350, 1021, 110, "L1780"},      {680, 1010, 145, "Sender"},     {680, 1101, 90, "Line one"},
        {680, 1141, 90, "Line two"},    {350, 1335, 90, "L1782"},       {680, 1323, 140, "0123"},
        {350, 1418, 90, "L1784"},       {680, 1406, 140, "0456"},       {350, 1650, 100, "L1786"},
        {680, 1640, 130, "Subj"},       {350, 1744, 90, "L1788"},       {680, 1744, 110, "M1"},
        {680, 1793, 110, "M2"},
    };
    ASSERT_EQ(items.size(), std::size(want)) << describe(items);
    for (std::size_t n = 0; n < items.size(); ++n) {
        SCOPED_TRACE(want[n].text);
        EXPECT_EQ(items[n].text, want[n].text);
        EXPECT_EQ(items[n].x, want[n].x);
        EXPECT_EQ(items[n].y, want[n].y);
        EXPECT_EQ(items[n].size, want[n].size);
        EXPECT_EQ(items[n].font_id, 1);
    }
}

// The other variant takes each label's second string, the short text's other x, and has no
// label after the name or after the organisation.
TEST(FaxCoverLayout, TheOtherVariantTakesTheSecondLabelsAndDropsTheSelectorRows)
{
    FaxCoverSettings s = cover_settings();
    s.variant = 3;
    const std::vector<FaxTextItem> items = fax_LayOutCoverTexts(s, destination(), id_label, nullptr);
    EXPECT_EQ(texts_of(items),
              (std::vector<std::string>{"L1775", "3", "L1777", "Ann", "Org", "L1779", "9,5551234", "L1781", "Sender",
                                        "Line one", "Line two", "L1783", "0123", "L1785", "0456", "L1787", "Subj",
                                        "L1789", "M1", "M2"}))
        << describe(items);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[1].x, 1715 - 17);
}

// Which rows of the recipient show, and what the number row says, by recipient mode, entry type,
// selectors and dial prefix.
TEST(FaxCoverLayout, TheRecipientRowsFollowTheModeTheEntryAndThePrefix)
{
    struct Case {
        const char* name;
        SHORT recipient_mode, entry_type, prefix_kind, prefix_on, title, label;
        std::vector<std::string> recipient;  // the texts between the first label and the sender's label
    };
    const Case cases[] = {
        {"one cover for all", 1, 0, 1, 1, 1, 2, {"L1776", "All"}},
        {"entry without number", 0, 1, 1, 1, 1, 2, {"L1776", "Ann", "L1770", "Org", "L1773"}},
        {"prefix of kind 2", 0, 0, 2, 1, 2, 1, {"L1776", "Ann", "L1771", "Org", "L1772", "L1778", "0,5551234"}},
        {"prefix off", 0, 0, 1, 0, 0, 0, {"L1776", "Ann", "Org", "L1778", "5551234"}},
        {"no prefix kind", 0, 0, 0, 1, 3, 3, {"L1776", "Ann", "Org", "L1778", "5551234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaxCoverSettings s = cover_settings();
        s.recipient_mode = c.recipient_mode;
        s.dial_prefix_on = c.prefix_on;
        s.title_selector = c.title;
        s.label_selector = c.label;
        FaxDestination d = destination();
        d.entry_type = c.entry_type;
        d.prefix_kind = c.prefix_kind;
        const std::vector<std::string> texts = texts_of(fax_LayOutCoverTexts(s, d, id_label, nullptr));
        const auto first = std::find(texts.begin(), texts.end(), "L1776");
        const auto sender = std::find(texts.begin(), texts.end(), "L1780");
        ASSERT_NE(first, texts.end());
        ASSERT_NE(sender, texts.end());
        EXPECT_EQ(std::vector<std::string>(first, sender), c.recipient);
        EXPECT_EQ(texts.size(), 2 + c.recipient.size() + 13) << "the other groups are whole";
    }
}

// Empty texts yield nothing, labels are cut to 49 characters, a long number is set smaller and
// the table never yields more than 40 items.
TEST(FaxCoverLayout, EmptyTextsLongLabelsLongNumbersAndTheMostItems)
{
    const std::vector<FaxTextItem> bare = fax_LayOutCoverTexts(FaxCoverSettings{}, FaxDestination{}, nullptr, nullptr);
    EXPECT_TRUE(bare.empty()) << describe(bare);

    const std::vector<FaxTextItem> labelled =
        fax_LayOutCoverTexts(FaxCoverSettings{}, FaxDestination{}, long_label, nullptr);
    ASSERT_FALSE(labelled.empty());
    for (const FaxTextItem& i : labelled)
        EXPECT_EQ(i.text.size(), kFaxLabelChars);

    FaxDestination d = destination();
    d.number = std::u16string(60, u'7');
    FaxCoverSettings s = cover_settings();
    s.dial_prefix_on = 0;
    for (const FaxTextItem& i : fax_LayOutCoverTexts(s, d, id_label, nullptr))
        if (i.y == 864)
            EXPECT_EQ(i.size, fax_NumberSize(60, 120));

    // Every row full: two lines of organisation, five of address, a message of 20 lines.
    s = cover_settings();
    s.sender_address = u"a\r\nb\r\nc\r\nd\r\ne\r\nf";
    d = destination();
    d.organisation = std::u16string(80, u'o');
    d.message.clear();
    for (int n = 0; n < 20; ++n)
        d.message += u"m\r\n";
    const std::vector<FaxTextItem> full = fax_LayOutCoverTexts(s, d, id_label, nullptr);
    EXPECT_EQ(full.size(), kFaxMostItems) << describe(full);
    EXPECT_EQ(full.back().y, 1744 + 15 * 49) << "the sixteenth line of the message is the last";
}

}  // namespace
