// Self-test of the public id map and its lookups both ways.
#include <gtest/gtest.h>

#include <set>

#include "settings_items/dma_id_map.h"
#include "settings_items/item_engine.h"

namespace {

// Checks the table that links public ids to internal items, first its structure and then sample
// lookups in both directions. The structure test walks the rows and their pairs, and looks up each
// func_id in empty buffers to prove that an item stands behind it.
TEST(DmaIdMap, RowsHoldAllPairsInsideTheirBoundsAndEveryPairNamesAnItem) {
    int total = 0;
    BYTE dev[kDevmodeBufferSize] = {};
    BYTE blk[kSettingsBlockSize] = {};
    std::set<WORD> ids;
    for (int r = 0; r < kDmaIdRowCount; ++r) {
        const DmaIdRow& row = DmaIdMap[r];
        ASSERT_NE(row.pairs, nullptr);
        // Compares a row with all later ones, so the test does not depend on rows being sorted.
        for (int s = r + 1; s < kDmaIdRowCount; ++s)
            EXPECT_TRUE(row.last < DmaIdMap[s].first || DmaIdMap[s].last < row.first) << r << " " << s;
        for (const DmaIdPair* p = row.pairs; p->dmaid; ++p, ++total) {
            EXPECT_GE(p->dmaid, row.first);
            EXPECT_LE(p->dmaid, row.last);
            // insert reports false for an id already seen, which catches duplicates across rows as
            // well.
            EXPECT_TRUE(ids.insert(p->dmaid).second) << p->dmaid;
            ItemLocation at;
            EXPECT_EQ(dma_FindItem(p->func_id, dev, blk, &at), ITEM_DONE) << std::hex << p->dmaid;
        }
    }
    // The entry after the last counted row must be the end mark with null pairs.
    EXPECT_EQ(DmaIdMap[kDmaIdRowCount].pairs, nullptr);
    EXPECT_EQ(total, kDmaIdPairCount);
}

// Ids need not equal item numbers: 0x0120 is 288 and maps to 288, but 0x0121 maps to 1832, and so
// item 289 has no public id. A result of 0 means not found.
TEST(DmaIdMap, LooksUpBothWays) {
    const struct { WORD dmaid; WORD func_id; } forward[] = {
        {0x0001, 1}, {0x0019, 25}, {0x0101, 257}, {0x0120, 288}, {0x0121, 1832}, {0x0123, 291},
        {0x0151, 1829}, {0x017A, 1830}, {0x01B3, 435}, {0x1001, 448}, {0x1016, 471}, {0x01CF, 4129},
        {0x03D8, 1371}, {0x0230, 1868}, {0x0402, 1333}, {0x0457, 5207}, {0x0689, 8214},
        {0x9001, 5159}, {0x9005, 1858}, {0x9008, 5185},
        {0x0000, 0}, {0x001A, 0}, {0x0100, 0}, {0x1017, 0}, {0x0231, 0}, {0x03CC, 0}, {0x9009, 0},
        {0x9031, 0}, {0xA001, 0}, {0x059F, 5908}, {0x05A0, 0},
    };
    for (const auto& f : forward) EXPECT_EQ(dma_DMAIDToFuncID(f.dmaid), f.func_id) << std::hex << f.dmaid;
    // The first pair in row order wins: scrambled items also have their plain ids.
    const struct { WORD func_id; WORD dmaid; } reverse[] = {
        {5159, 0x0427}, {1858, 0x0228}, {5185, 0x0441}, {257, 0x0101}, {1333, 0x0402}, {289, 0}, {0, 0},
    };
    for (const auto& r : reverse) EXPECT_EQ(dma_FuncIDToDMAID(r.func_id), r.dmaid) << r.func_id;
}

}  // namespace
