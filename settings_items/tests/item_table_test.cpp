// Self-test of the item dictionary: row counts, order, bounds and overlaps of the fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "settings_items/item_engine.h"
#include "settings_items/item_table.h"

namespace {

// One item's bytes as a half-open range, begin included and end excluded. Offsets count from the
// start of the item's area, so ranges compare only within the same area.
struct Placed {
    WORD id;
    WORD area;
    UINT_PTR begin;
    UINT_PTR end;
};

std::size_t area_size(WORD area) {
    return area == AREA_DEVMODE ? kDevmodeAreaSize : area == AREA_EXTENSION ? kExtensionAreaSize : kSettingsBlockSize;
}

// Flattens the two-level table, where a null items pointer ends the ranges and a zero func_id ends
// each item list.
std::vector<Placed> all_items() {
    std::vector<Placed> out;
    for (const SettingRange* r = SettingItemTable; r->items; ++r) {
        for (const SettingItem* it = r->items; it->func_id; ++it) {
            // A text takes its declared field size, while other items take the stored width, which
            // can be smaller than the width used for exchange.
            std::size_t w = it->value_type == VALUE_WTEXT ? it->max_bytes : dma_GetStoredSize(it->value_type);
            out.push_back({static_cast<WORD>(it->func_id), r->area, it->offset, it->offset + w});
        }
    }
    return out;
}

// Pins each range's area, id limits and entry count in table order. A count may be below the span
// of ids because ranges have holes: 257 to 303 covers 47 ids but holds 45 entries, as 289 and 290
// are absent.
TEST(ItemTable, RowsHoldTheirCountsInLookupOrder) {
    const struct { WORD area, first, last; int entries; } rows[] = {
        {0, 257, 303, 45}, {0, 304, 351, 46}, {0, 352, 399, 47}, {0, 400, 447, 28},
        {0, 448, 471, 24}, {0, 1281, 1376, 96}, {1, 1793, 1887, 82}, {2, 4097, 4368, 80},
        {2, 4609, 4640, 32}, {2, 5121, 5207, 77}, {2, 5633, 8214, 296}, {0, 1, 25, 25},
    };
    int total = 0;
    for (int i = 0; i < kSettingRangeCount; ++i) {
        const SettingRange& r = SettingItemTable[i];
        ASSERT_NE(r.items, nullptr) << i;
        EXPECT_EQ(r.area, rows[i].area) << i;
        EXPECT_EQ(r.first, rows[i].first) << i;
        EXPECT_EQ(r.last, rows[i].last) << i;
        int n = 0;
        for (const SettingItem* it = r.items; it->func_id; ++it, ++n) {
            EXPECT_GE(static_cast<WORD>(it->func_id), r.first);
            EXPECT_LE(static_cast<WORD>(it->func_id), r.last);
        }
        EXPECT_EQ(n, rows[i].entries) << "row " << i + 1;
        total += n;
    }
    // The row after the last counted one must be the null terminator that table walks stop at.
    EXPECT_EQ(SettingItemTable[kSettingRangeCount].items, nullptr);
    EXPECT_EQ(total, kSettingItemCount);
}

// For each pair of ranges, one must end before the other begins, so an id can belong to one range
// at most. The set insertion then reports an id that is listed twice, even within one range.
TEST(ItemTable, RangesDoNotOverlapAndFuncIdsAreUnique) {
    for (int i = 0; i < kSettingRangeCount; ++i)
        for (int j = i + 1; j < kSettingRangeCount; ++j)
            EXPECT_TRUE(SettingItemTable[i].last < SettingItemTable[j].first ||
                        SettingItemTable[j].last < SettingItemTable[i].first) << i << " " << j;
    std::set<WORD> ids;
    for (const Placed& p : all_items()) EXPECT_TRUE(ids.insert(p.id).second) << p.id;
}

// Neighbouring entries must rise strictly, except in the range starting at 5633, whose blocks of
// ids are held in an order of their own that is checked exactly.
TEST(ItemTable, EntriesAscendExceptTheHeldOrderOfTheLastSettingsRange) {
    for (int i = 0; i < kSettingRangeCount; ++i) {
        if (SettingItemTable[i].first == 5633) continue;
        const SettingItem* it = SettingItemTable[i].items;
        for (; it->func_id && it[1].func_id; ++it) EXPECT_LT(it->func_id, it[1].func_id);
    }
    // The blocks contribute 22 + 7 + 180 + 20 + 60 + 7 = 296 ids, the entry count expected for
    // this range.
    std::vector<WORD> expected;
    for (auto [a, b] : {std::pair{5633, 5654}, {8201, 8207}, {6145, 6324}, {6401, 6420}, {5889, 5948}, {8208, 8214}})
        for (int id = a; id <= b; ++id) expected.push_back(static_cast<WORD>(id));
    std::vector<WORD> held;
    for (const SettingItem* it = SettingItemTable[10].items; it->func_id; ++it) held.push_back(static_cast<WORD>(it->func_id));
    EXPECT_EQ(held, expected);
}

TEST(ItemTable, EveryItemLiesInsideItsArea) {
    for (const Placed& p : all_items()) {
        // The end is exclusive, so it may equal the area size. The second check rejects an item
        // with no width.
        EXPECT_LE(p.end, area_size(p.area)) << p.id;
        EXPECT_LT(p.begin, p.end) << p.id;
    }
}

// Fields share bytes only where one thing has two names: bits of a word and the word,
// a font record and its fields, the packed bytes of one word, the combined print quality.
TEST(ItemTable, FieldsOverlapOnlyWithinTheirAliasGroups) {
    // Both ends are included, so span(1281, 1312) names the 32 bits of one word.
    auto span = [](int a, int b) { std::set<WORD> s; for (int i = a; i <= b; ++i) s.insert(static_cast<WORD>(i)); return s; };
    std::vector<std::set<WORD>> groups = {
        span(1281, 1312), span(1313, 1344), span(1345, 1376), span(4097, 4128), span(4129, 4160),
        span(4609, 4640), span(304, 319), span(357, 372), span(392, 394), span(395, 397),
        span(398, 400), span(401, 403), {297, 298}, {14, 15, 20},
    };
    // These three ids name the whole words whose single bits fill the first three groups.
    groups[0].insert(260);
    groups[1].insert(261);
    groups[2].insert(462);
    auto allowed = [&](WORD a, WORD b) {
        // A pair may share bytes only if one and the same group contains both ids.
        return std::any_of(groups.begin(), groups.end(), [&](const std::set<WORD>& g) { return g.count(a) && g.count(b); });
    };
    std::vector<Placed> items = all_items();
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const Placed& a = items[i];
            const Placed& b = items[j];
            // Ranges that merely touch do not overlap: item 257 ends at 222, exactly where item
            // 258 begins.
            if (a.area != b.area || a.end <= b.begin || b.end <= a.begin) continue;
            EXPECT_TRUE(allowed(a.id, b.id)) << a.id << " and " << b.id << " share bytes";
        }
}

// Fixes the offset, type and field size of chosen ids, so moving one of these fields in the table
// fails here. Item 5939 + 9 is 5948, expected at 3160 + 9 * 68 = 3772.
TEST(ItemTable, ItemsOtherModulesRelyOnSitWhereExpected) {
    const struct { WORD id; WORD area; UINT_PTR offset; WORD type; LONG max; } rows[] = {
        {257, 0, 220, VALUE_UINT16, 0}, {258, 0, 222, VALUE_UINT16, 0}, {259, 0, 224, VALUE_WTEXT, 64},
        {374, 0, 930, VALUE_WTEXT, 258}, {375, 0, 1188, VALUE_WTEXT, 258}, {380, 0, 1450, VALUE_UINT16, 0},
        {8202, 2, 0, VALUE_UINT16, 0}, {8203, 2, 4, VALUE_UINT16, 0}, {8204, 2, 2, VALUE_UINT16, 0},
        {1858, 1, 3732, VALUE_WTEXT, 58}, {5185, 2, 4394, VALUE_WTEXT, 34}, {6324, 2, 4802, VALUE_UINT16, 0},
        {5939 + 9, 2, 3160 + 9 * 68, VALUE_WTEXT, 64}, {329, 0, 693, VALUE_WTEXT, 49},
    };
    BYTE dev[kDevmodeBufferSize] = {};
    BYTE blk[kSettingsBlockSize] = {};
    for (const auto& row : rows) {
        ItemLocation at{};
        ASSERT_EQ(dma_FindItem(row.id, dev, blk, &at), ITEM_DONE) << row.id;
        EXPECT_EQ(at.area, row.area) << row.id;
        EXPECT_EQ(at.item->offset, row.offset) << row.id;
        EXPECT_EQ(at.item->value_type, row.type) << row.id;
        EXPECT_EQ(at.item->max_bytes, row.max) << row.id;
        // The extension has no buffer of its own but follows the devmode area directly, so its
        // base is derived from dev.
        const BYTE* base = row.area == 2 ? blk : row.area == 1 ? dev + kDevmodeAreaSize : dev;
        EXPECT_EQ(at.address, base + row.offset) << row.id;
    }
}

// The two results tell apart an id that no range covers, such as 472 just after the range ending
// at 471, and an id inside a range that has no entry, such as 5655 between 5633 and 8214.
TEST(ItemLookup, OutsideAnyRangeGivesOneAndHolesGiveSixteen) {
    BYTE dev[kDevmodeBufferSize] = {};
    BYTE blk[kSettingsBlockSize] = {};
    ItemLocation at{};
    for (WORD id : {0, 26, 256, 472, 1280, 1377, 1888, 4369, 8215, 9000, 0xFFFF})
        EXPECT_EQ(dma_FindItem(id, dev, blk, &at), ITEM_NOT_IN_RANGE) << id;
    for (WORD id : {289, 290, 337, 347, 378, 415, 434, 1869, 1881, 4161, 4200, 4352, 5122, 5655, 8200})
        EXPECT_EQ(dma_FindItem(id, dev, blk, &at), ITEM_FAILURE) << id;
}

// Only the base pointer of the item's own area is needed. Item 1800 lies in the extension, which
// is reached through the devmode pointer, so a null there fails it as well, while a null for the
// unused buffer does no harm.
TEST(ItemLookup, MissingBasePointerOfTheItemsAreaFails) {
    BYTE dev[kDevmodeBufferSize] = {};
    BYTE blk[kSettingsBlockSize] = {};
    ItemLocation at{};
    EXPECT_EQ(dma_FindItem(2, nullptr, blk, &at), ITEM_FAILURE);
    EXPECT_EQ(dma_FindItem(1800, nullptr, blk, &at), ITEM_FAILURE);
    EXPECT_EQ(dma_FindItem(8202, dev, nullptr, &at), ITEM_FAILURE);
    EXPECT_EQ(dma_FindItem(8202, nullptr, blk, &at), ITEM_DONE);
    EXPECT_EQ(dma_FindItem(2, dev, nullptr, &at), ITEM_DONE);
}

// A width of -1 marks a type number without a fixed size, and types 6 and 9 are as wide as a
// pointer. A mask is 1 shifted by the id's place in its group of 32: 1284 - 1281 = 3 gives 8.
TEST(ItemLookup, TypeWidthsAndBitMasks) {
    const struct { WORD type; int width; } widths[] = {
        {1, 4}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, int(sizeof(void*))}, {7, -1}, {8, 1},
        {9, int(sizeof(void*))}, {10, 4}, {0, -1}, {11, -1},
    };
    for (const auto& w : widths) EXPECT_EQ(dma_GetTypeSize(w.type), w.width) << w.type;
    const struct { WORD id; bool bit; DWORD mask; } masks[] = {
        {1281, true, 1}, {1284, true, 8}, {1312, true, 0x80000000u}, {1313, true, 1}, {1376, true, 0x80000000u},
        {4097, true, 1}, {4129, true, 1}, {4160, true, 0x80000000u}, {4609, true, 1}, {4640, true, 0x80000000u},
        {1280, false, 0}, {1377, false, 0}, {5168, false, 0}, {260, false, 0},
    };
    for (const auto& m : masks) {
        DWORD mask = 0;
        EXPECT_EQ(dma_GetBitMask(m.id, &mask), m.bit) << m.id;
        // The mask is compared only for bit items. Item 260 is not one, although it names a whole
        // word of bits.
        if (m.bit) {
            EXPECT_EQ(mask, m.mask) << m.id;
        }
    }
}

}  // namespace
