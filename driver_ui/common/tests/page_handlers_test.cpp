// The colour-level swatches and the feed note's string choice.
#include <gtest/gtest.h>

#include "driver_ui/common/color_levels.h"
#include "driver_ui/common/feed_note.h"

// Checks two lookups against worked values: a stored colour value becomes a level, the number of
// swatches filled in a row of seven, and paper, orientation and two settings choose the id of a
// feed note string. The tests compare only numbers, so they set up no resource module.
TEST(ColorLevels, TakesTheLowestMaskContainedAsTheLevel)
{
    // 6 holds the masks 2 and 4, and the lower one, bit 1, makes level 2. Row 1 starts at bit 8
    // and row 2 at bit 16, so 1024, bit 10, is level 3 of row 1.
    EXPECT_EQ(ColorLevelOfValue(0, 6), 2);
    EXPECT_EQ(ColorLevelOfValue(0, 64), 7);
    EXPECT_EQ(ColorLevelOfValue(0, 0), 0);
    EXPECT_EQ(ColorLevelOfValue(0, 256), 0);  // row 1's mask is not row 0's
    EXPECT_EQ(ColorLevelOfValue(1, 1024), 3);
    EXPECT_EQ(ColorLevelOfValue(2, 4194304), 7);
    EXPECT_EQ(ColorLevelOfValue(3, 1), 0);
}

TEST(ColorLevels, ColoursSwatchesUpToEachRowsLevel)
{
    // Set 2 with levels 3, 7 and 0.
    const DWORD values[3] = {4, 16384, 0};
    COLORREF colors[3][7];
    ColorLevelSwatchColors(2, values, true, colors);
    const COLORREF row_color[3] = {0xF9A4F9, 0xFF00FF, 0xCD1ECD};
    // 16384 is bit 14, six above row 1's first bit, which gives level 7.
    const int level[3] = {3, 7, 0};
    for (int row = 0; row < 3; ++row)
        for (int step = 0; step < 7; ++step)
            EXPECT_EQ(colors[row][step], step < level[row] ? row_color[row] : 0xFFFFFFu) << row << "," << step;
    ColorLevelSwatchColors(2, values, false, colors);
    for (int row = 0; row < 3; ++row)
        for (int step = 0; step < 7; ++step)
            EXPECT_EQ(colors[row][step], 0xFFFFFFu);
    // A set outside 0 to 3 takes set 0's colours.
    ColorLevelSwatchColors(9, values, true, colors);
    EXPECT_EQ(colors[0][0], 0x787878u);
    EXPECT_EQ(kColorLevelTable[0].swatches[0], 1242);
    EXPECT_EQ(kColorLevelTable[2].func_ids[3], 400);
}

TEST(FeedNote, ChoosesByPaperTurnAndTheTwoSettings)
{
    struct Case {
        LONG paper, orientation, s328, s437;
        bool flag5;
        int string;
    };
    // Orientation and the third number make the turn: 1 and 1 give 0, 1 and 2 give 1, 2 and 1 give
    // 2, 2 and 2 give 3. The flag turns 441 into 748 and 442 into 749.
    const Case cases[] = {
        {9, 1, 2, 1, false, 441},
        {9, 1, 2, 0, false, 442},
        {9, 1, 2, 3, false, 442},
        {9, 1, 2, 1, true, 748},
        {9, 1, 2, 0, true, 749},
        {9, 1, 1, 1, false, 442},   // turn 0
        {9, 2, 1, 2, false, 442},   // turn 2
        {8, 2, 1, 1, false, 441},   // turn 2 for the second paper group
        {8, 2, 1, 0, false, 442},
        {283, 2, 2, 0, false, 441},  // turn 3 differs from 1
        {4, 1, 2, 1, false, -3},     // a paper of neither group
        {9, 0, 2, 1, false, -3},
        {9, 1, 3, 1, false, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseFeedNoteString(c.paper, c.orientation, c.s328, c.s437, c.flag5), c.string)
            << c.paper << " " << c.orientation << " " << c.s328 << " " << c.s437 << " " << c.flag5;
}
