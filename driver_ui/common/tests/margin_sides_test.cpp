// Margin rectangles: the orientation reorder, the editor's side order and the limit texts.
#include <gtest/gtest.h>

#include <string>

#include "driver_ui/common/margin_sides.h"
#include "driver_ui/common/tests/page_fixture.h"

// Checks that the margin helpers agree on which array slot holds which side as a rectangle moves
// between buffers, orientations and the editor's order. The arrays hold a different number in each
// slot, so a misplaced side shows up as a wrong number. The limit texts read their separator from
// the resource module, so that test runs on the page fixture.
TEST(MarginRect, ReordersForTheOrientationInEitherDirection)
{
    struct Case {
        int direction, orientation;
        LONG expected[4];
    };
    const Case cases[] = {
        {2, 1, {1, 2, 4, 3}},
        {2, 2, {3, 4, 1, 2}},
        {1, 1, {1, 2, 4, 3}},
        {1, 2, {3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << "/" << c.orientation);
        LONG source[4] = {1, 2, 3, 4}, target[4] = {0, 0, 0, 0};
        // Direction 2 reads the first buffer and direction 1 the second. The mapping is the same
        // either way, so both share their expected rows.
        LONG* first = c.direction == 2 ? source : target;
        LONG* second = c.direction == 2 ? target : source;
        ASSERT_EQ(dma_RotateMarginRect(c.direction, c.orientation, first, second), 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(target[i], c.expected[i]) << i;
        EXPECT_EQ(source[0], 1);  // the source is left as it was
    }
    LONG a[4] = {1, 2, 3, 4}, b[4] = {9, 9, 9, 9};
    for (auto [direction, orientation] : {std::pair{3, 1}, std::pair{0, 1}, std::pair{2, 3}, std::pair{1, 0}})
        EXPECT_EQ(dma_RotateMarginRect(direction, orientation, a, b), -5);
    EXPECT_EQ(b[0], 9);
    // One buffer for both: the reorder reads all four values first.
    EXPECT_EQ(dma_RotateMarginRect(2, 2, a, a), 1);
    // Slot 2 must get the old slot 0. A copy made slot by slot would find 3 there already.
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[2], 1);
}

TEST(MarginRect, PutsStoreSidesIntoTheEntrysFuncIdOrderAndBack)
{
    // Store order top, bottom, right, left.
    const LONG store[4] = {10, 20, 30, 40};
    LONG entry[4];
    MarginStoreToEntry(store, entry);
    // The ids stand in entry slot order, not numeric order: 1827 is slot 1 and 1826 is slot 2.
    const WORD func_ids[4] = {1825, 1827, 1826, 1828};
    const LONG shown[4] = {40, 10, 30, 20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MarginSideOfFuncId(func_ids[i]), i);
        EXPECT_EQ(entry[MarginSideOfFuncId(func_ids[i])], shown[i]) << func_ids[i];
    }
    EXPECT_EQ(MarginSideOfFuncId(1824), -1);
    LONG back[4];
    MarginEntryToStore(entry, back);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back[i], store[i]);
}

class MarginLimits : public pages_test::PageDirectory {};

TEST_F(MarginLimits, ShowsOneDecimalInMillimetresAndTwoInInches)
{
    struct Case {
        int unit;
        LONG minimum, maximum;
        const char16_t* min_text;
        const char16_t* max_text;
    };
    // Limits are in tenths of a millimetre: 500 is 50.0 mm, or 500 / 254 = 1.9685 inches, shown as
    // 1.97.
    const Case cases[] = {
        {MARGIN_UNIT_MM, 0, 500, u"0.0", u"50.0"},
        {MARGIN_UNIT_INCH, 0, 500, u"0.00", u"1.97"},
        {MARGIN_UNIT_MM, 42, 1005, u"4.2", u"100.5"},
        {MARGIN_UNIT_INCH, 254, 2540, u"1.00", u"10.00"},
        {MARGIN_UNIT_MM, -5, 0, u"-0.5", u"0.0"},
    };
    HINSTANCE resources = GetResourceInstance();
    ASSERT_NE(resources, nullptr);
    for (const Case& c : cases) {
        WCHAR low[16], high[16];
        ASSERT_EQ(MarginLimitTexts(resources, 1825, c.unit, c.minimum, c.maximum, low, high, 16), 1);
        EXPECT_EQ(std::u16string(low), c.min_text);
        EXPECT_EQ(std::u16string(high), c.max_text);
    }
    // The minimum 0.0 just fits four characters with its terminator, but 1000.0 needs seven, so
    // the call fails.
    WCHAR low[4], high[4];
    EXPECT_EQ(MarginLimitTexts(resources, 1825, MARGIN_UNIT_MM, 0, 10000, low, high, 4), 0);
    EXPECT_EQ(high[0], 0);
    // Without the resource module the separator is a point.
    WCHAR a[8], b[8];
    ASSERT_EQ(MarginLimitTexts(nullptr, 1826, MARGIN_UNIT_MM, 15, 25, a, b, 8), 1);
    EXPECT_EQ(std::u16string(a), u"1.5");
}
