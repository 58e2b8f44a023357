// Linked partners: 267 -> 325 and the orientation-dependent 320 -> 326 and 341 -> 344.
#include "settings_items/tests/engine_fixture.h"

namespace {

using LinkedPartners = EngineTest;

// Writing item 267 also stores a derived value in the byte at 686, several inputs sharing one
// result: 2 and 7 both give 4. The item is written before its partner is worked out, so an
// unmapped 9 reports failure yet stays stored.
TEST_F(LinkedPartners, LayoutKindSetsItsPartner) {
    const struct { DWORD value; WORD partner; } maps[] = {
        {0, 0}, {1, 3}, {3, 3}, {2, 4}, {7, 4}, {4, 2}, {8, 2}, {5, 1}, {6, 1},
    };
    for (const auto& m : maps) {
        // 0xEE is no valid partner value, so an untouched partner can be told from a written one.
        devmode[686] = 0xEE;
        EXPECT_EQ(set(267, VALUE_UINT16, 2, m.value), ITEM_DONE) << m.value;
        EXPECT_EQ(devmode[308], m.value);
        EXPECT_EQ(devmode[686], m.partner) << m.value;
    }
    devmode[686] = 0xEE;
    EXPECT_EQ(set(267, VALUE_BYTE, 1, 7), ITEM_DONE);
    EXPECT_EQ(devmode[686], 4);
    devmode[686] = 0xEE;
    EXPECT_EQ(set(267, VALUE_UINT16, 2, 9), ITEM_FAILURE);
    EXPECT_EQ(devmode[308], 9);     // the item's own write stands
    EXPECT_EQ(devmode[686], 0xEE);  // the partner stays
}

struct LayoutCase {
    WORD item;
    SHORT orientation;
    BYTE item_295;
    DWORD value;
    WORD result;
    WORD partner;  // expected partner, or the untouched marker 0xBEEF
};

// For some values the partner depends on orientation and item 295: item 320 set to 3 with item 295
// at 8 gives 0x0303 in orientation 1 but 0x0101 in orientation 2. Other values, such as 9, have a
// fixed partner and succeed even with orientation 0.
TEST_F(LinkedPartners, LayoutPartnersFollowOrientationAndItem295) {
    const LayoutCase cases[] = {
        {320, 1, 4, 3, ITEM_DONE, 0x0101},     {320, 1, 8, 3, ITEM_DONE, 0x0303},
        {320, 2, 8, 3, ITEM_DONE, 0x0101},     {320, 2, 16, 3, ITEM_DONE, 0x0303},
        {320, 1, 1, 4, ITEM_DONE, 0x0104},     {320, 1, 32, 8, ITEM_DONE, 0x0204},
        {320, 0, 4, 3, ITEM_FAILURE, 0xBEEF},  {320, 1, 3, 3, ITEM_FAILURE, 0xBEEF},
        {320, 0, 0, 9, ITEM_DONE, 0x0606},     {320, 2, 99, 11, ITEM_DONE, 0x0808},
        {320, 0, 0, 0, ITEM_DONE, 0x0000},     {320, 1, 4, 12, ITEM_FAILURE, 0xBEEF},
        {341, 1, 4, 2, ITEM_DONE, 0x0101},     {341, 2, 4, 2, ITEM_DONE, 0x0303},
        {341, 1, 16, 1, ITEM_DONE, 0x0303},    {341, 0, 0, 5, ITEM_DONE, 0x0606},
        {341, 0, 4, 2, ITEM_FAILURE, 0xBEEF},  {341, 1, 4, 6, ITEM_FAILURE, 0xBEEF},
    };
    for (const auto& c : cases) {
        const std::size_t partner_at = c.item == 320 ? 688 : 794;
        const std::size_t item_at = c.item == 320 ? 680 : 790;
        // Orientation and item 295 must be in place before the write, because the partner is
        // worked out during that call.
        put_dev16(76, static_cast<WORD>(c.orientation));
        devmode[379] = c.item_295;  // item 295
        put_dev16(partner_at, 0xBEEF);
        EXPECT_EQ(set(c.item, VALUE_UINT16, 2, c.value), c.result)
            << c.item << " o=" << c.orientation << " 295=" << int(c.item_295) << " v=" << c.value;
        // This holds for the failing cases too, where the item keeps its new value and only the
        // partner stays at 0xBEEF.
        EXPECT_EQ(devmode[item_at], c.value);
        EXPECT_EQ(dev16(partner_at), c.partner)
            << c.item << " o=" << c.orientation << " 295=" << int(c.item_295) << " v=" << c.value;
    }
}

}  // namespace
