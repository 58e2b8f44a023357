// The positional message formatter.
#include <gtest/gtest.h>

#include <functional>

#include "driver_core/base/runtime_messages.h"

namespace {

TEST(FormatMessageArgs, ConversionsPercentAndNumbering)
{
    // The formatter takes variable arguments, so each case wraps its own call in a function.
    struct Case {
        const char* what;
        std::function<int(WCHAR*)> format;
        std::u16string text;
    };
    // %S uses up its argument without printing it: "x" vanishes and 5 still reaches %d. A number
    // above the count of conversions, such as %5s with one conversion, stays as text, and so does
    // a percent sign that starts no conversion.
    const Case cases[] = {
        {"percent", [](WCHAR* o) { return FormatMessageArgsV(o, 0, u"100%% sure"); }, u"100% sure"},
        {"silent", [](WCHAR* o) { return FormatMessageArgsV(o, 0, u"a%Sb%dc", u"x", 5); }, u"ab5c"},
        {"numbered beyond the count", [](WCHAR* o) { return FormatMessageArgsV(o, 0, u"%5s!", u"unused"); }, u"%5s!"},
        {"reordered", [](WCHAR* o) { return FormatMessageArgsV(o, 0, u"%2s-%1s", u"a", u"b"); }, u"b-a"},
        {"repeated", [](WCHAR* o) { return FormatMessageArgsV(o, 0, u"%1s, %2s, %1s", u"a", u"b"); }, u"a, b, a"},
        {"integer", [](WCHAR* o) { return FormatMessageArgsV(o, 0, u"%d items, %s", -42, u"done"); }, u"-42 items, done"},
        {"lone percent", [](WCHAR* o) { return FormatMessageArgsV(o, 0, u"50% off%"); }, u"50% off%"},
    };
    for (const Case& c : cases) {
        WCHAR out[128];
        // The result is the length without the terminator.
        EXPECT_EQ(c.format(out), static_cast<int>(c.text.size())) << c.what;
        EXPECT_EQ(std::u16string(out), c.text) << c.what;
    }
}

TEST(FormatMessageArgs, APieceThatDoesNotFitIsDroppedWhole)
{
    WCHAR out[16];
    // The six characters of "abcdef" do not fit in 5, so none of them are written; the later "xy"
    // still fits and gives 2.
    EXPECT_EQ(FormatMessageArgsV(out, 5, u"%s%s", u"abcdef", u"xy"), 2);
    EXPECT_EQ(std::u16string(out), u"xy");
    // Four characters need a fifth place for the terminator, so a capacity of 4 leaves an empty
    // string.
    EXPECT_EQ(FormatMessageArgsV(out, 4, u"abcd"), 0);
    EXPECT_EQ(std::u16string(out), u"");
}

TEST(FormatMessageArgs, ConversionsPastTheTenSlotsStayText)
{
    WCHAR out[128];
    // Ten conversions take the ten arguments, and the last two are copied as they stand: 10 digits
    // plus the 5 characters of "|%d%d" make 15.
    const int n = FormatMessageArgsV(out, 0, u"%d%d%d%d%d%d%d%d%d%d|%d%d", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(std::u16string(out), u"0123456789|%d%d");
    EXPECT_EQ(n, 15);
}

TEST(FormatMessageArgs, AtMostTwentyPiecesTheRestIsText)
{
    // Nineteen conversions separated by text would make 38 pieces; from the nineteenth piece on
    // a '%' is plain text.
    std::u16string format;
    // The format has twelve conversions but only ten arguments are passed, so the last two must
    // not fetch any.
    for (int i = 0; i < 12; ++i)
        format += u"%sx";
    WCHAR out[256];
    FormatMessageArgsV(out, 0, format.c_str(), u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9");
    EXPECT_EQ(std::u16string(out), u"0x1x2x3x4x5x6x7x8x9x%sx%sx");
}

}  // namespace
