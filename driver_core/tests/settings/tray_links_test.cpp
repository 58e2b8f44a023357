// The tray table: the five tray settings of each paper source.
#include <gtest/gtest.h>

#include <vector>

#include "driver_core/settings/tray_links.h"

namespace {

// Checks that a paper source yields its five item ids and that the first id of one source leads to
// its fourth and fifth.
TEST(Trays, LinkedItemsByPaperSource)
{
    const struct {
        WORD source;
        int code;
        WORD items[5];
    } cases[] = {
        {273, 1, {6220, 6235, 6250, 6265, 6280}},
        {257, 1, {6148, 6163, 6178, 6193, 6208}},
        {1, 1, {6145, 6160, 6175, 6190, 6205}},
        {271, 1, {6159, 6174, 6189, 6204, 6219}},
        {4, 0, {}},
    };
    for (const auto& c : cases) {
        WORD items[5] = {};
        ASSERT_EQ(rule_GetLinkedItems(c.source, items), c.code) << c.source;
        // The ids of one source lie 15 apart, so source 257 runs from 6148 over 6163 to 6208; for
        // code 0 the array is not compared.
        if (c.code)
            EXPECT_EQ(std::vector<WORD>(items, items + 5), std::vector<WORD>(c.items, c.items + 5)) << c.source;
    }
    WORD fourth = 0, fifth = 0;
    ASSERT_EQ(tray_GetLinkedPair(6148, &fourth, &fifth), 1);
    EXPECT_EQ(fourth, 6193);
    EXPECT_EQ(fifth, 6208);
    EXPECT_EQ(tray_GetLinkedPair(6163, &fourth, &fifth), 0);
}

}  // namespace
