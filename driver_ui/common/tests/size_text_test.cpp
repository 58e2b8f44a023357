// Custom paper size texts: parsing typed sizes, edit texts and the slot list's lines.
#include <gtest/gtest.h>

#include <string>

#include "driver_ui/common/size_text.h"
#include "driver_ui/common/tests/page_fixture.h"

// Checks custom paper sizes on their way between typed text and whole numbers. Edit texts count in
// the unit's own smallest step, tenths of a millimetre or hundredths of an inch, so formatting and
// parsing must undo each other exactly. The slot list instead takes tenths of a millimetre for
// both units and converts for display, and its test needs the fixture's resource module.
TEST(SizeText, ParsesDigitsAndAtMostTheUnitsDecimals)
{
    struct Case {
        const char16_t* text;
        int unit;
        LONG value;
    };
    // The value is scaled to the unit's full decimals however many were typed: 8, 8. and 8.5
    // inches give 800, 800 and 850. A digit too many is refused, not rounded, and -1 marks a
    // refusal because 0 is a valid size.
    const Case cases[] = {
        {u"8.5", SIZE_UNIT_INCH, 850},
        {u"8.50", SIZE_UNIT_INCH, 850},
        {u"8.05", SIZE_UNIT_INCH, 805},
        {u"8", SIZE_UNIT_INCH, 800},
        {u"8.", SIZE_UNIT_INCH, 800},
        {u"8.505", SIZE_UNIT_INCH, -1},
        {u"8,5", SIZE_UNIT_INCH, -1},
        {u"210.05", SIZE_UNIT_MM, -1},
        {u"210.", SIZE_UNIT_MM, 2100},
        {u"210.5", SIZE_UNIT_MM, 2105},
        {u"0", SIZE_UNIT_MM, 0},
        {u"", SIZE_UNIT_MM, -1},
        {u".5", SIZE_UNIT_MM, -1},
        {u"-1", SIZE_UNIT_MM, -1},
        {u" 21", SIZE_UNIT_MM, -1},
        {u"21a", SIZE_UNIT_MM, -1},
        {u"2.1.0", SIZE_UNIT_INCH, -1},
        {u"999999999", SIZE_UNIT_MM, -1},  // past a 32-bit value in tenths
        {u"99999999999999999999", SIZE_UNIT_MM, -1},
        {u"21", 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSizeText(c.text, c.unit, u'.'), c.value) << win32::wide_to_utf8(c.text) << " unit " << c.unit;
    EXPECT_EQ(ParseSizeText(u"8,5", SIZE_UNIT_INCH, u','), 850);
    EXPECT_EQ(ParseSizeText(nullptr, SIZE_UNIT_MM, u'.'), -1);
}

TEST(SizeText, FormatsEditTextsThatParseBack)
{
    WCHAR text[16];
    ASSERT_EQ(FormatSizeText(2100, text, 16, SIZE_UNIT_MM, u'.'), 1);
    EXPECT_EQ(std::u16string(text), u"210.0");
    ASSERT_EQ(FormatSizeText(850, text, 16, SIZE_UNIT_INCH, u'.'), 1);
    EXPECT_EQ(std::u16string(text), u"8.50");
    ASSERT_EQ(FormatSizeText(805, text, 16, SIZE_UNIT_INCH, u','), 1);
    EXPECT_EQ(std::u16string(text), u"8,05");
    // The value 1 needs leading zeros in the fraction, 0.1 mm or 0.01 inch; losing them would
    // parse back as another size.
    for (LONG v : {0, 1, 905, 2970, 65535})
        for (int unit : {SIZE_UNIT_MM, SIZE_UNIT_INCH}) {
            ASSERT_EQ(FormatSizeText(v, text, 16, unit, u'.'), 1);
            EXPECT_EQ(ParseSizeText(text, unit, u'.'), v);
        }
    // "210.0" needs 6 characters with its terminator.
    EXPECT_EQ(FormatSizeText(2100, text, 5, SIZE_UNIT_MM, u'.'), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(FormatSizeText(2100, text, 16, 3, u'.'), 0);
}

class SlotLine : public pages_test::PageDirectory {};

TEST_F(SlotLine, ShowsNameSizeAndUserNameInTheListsUnit)
{
    struct Case {
        LONG width, length;
        SlotLineUnit unit;
        const char16_t* line;
    };
    // 2159 tenths of a millimetre is 215.9 / 25.4 = 8.5 inches. A short width is padded with a
    // blank to line up the list, while the length is not. The second unit number cuts inches to
    // one decimal.
    const Case cases[] = {
        {2100, 2970, {0, 0}, u"Custom1\t210 x 297 mm\tMine"},
        {900, 950, {0, 0}, u"Custom1\t 90 x 95 mm\tMine"},
        {2159, 2794, {1, 0}, u"Custom1\t 8.50 x 11.00 in\tMine"},
        {2159, 2794, {1, 1}, u"Custom1\t 8.5 x 11.0 in\tMine"},
    };
    HINSTANCE resources = GetResourceInstance();
    for (const Case& c : cases) {
        WCHAR line[96];
        ASSERT_EQ(FormatSlotLine(resources, u"Custom1", c.width, c.length, u"Mine", c.unit, line, 96), 1);
        EXPECT_EQ(std::u16string(line), c.line);
    }
    // The full line takes 25 characters and a terminator; a buffer of ten must come back empty,
    // not cut.
    WCHAR small[10];
    EXPECT_EQ(FormatSlotLine(resources, u"Custom1", 2100, 2970, u"Mine", {0, 0}, small, 10), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(FormatSlotLine(resources, nullptr, 2100, 2970, u"", {0, 0}, small, 10), 0);
}
