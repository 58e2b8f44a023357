// DMA_GetValue, DMA_SetValue and DMA_QueryStructSize.
#include "settings_items/tests/handle_fixture.h"

namespace {

using PublicValues = HandleTest;

// Public ids need not equal item numbers: 0x0101 is item 257, but 0x01C1 reads item 1281. An id of
// a text or font is answered with a code naming that kind, so a caller can tell it from an unknown
// id.
TEST_F(PublicValues, ReadsNumbersAndRefusesOtherKindsOfItems) {
    set_item(257, 21048);
    // The byte must come back as 254 and not as -2, so it is widened without a sign.
    devmode[300] = 0xFE;  // item 264, a byte exchanged as 16 bits
    set_item(1281, 1);
    const struct { WORD dmaid; int32_t result; int32_t value; } reads[] = {
        {0x0101, DMA_OK, 21048}, {0x0108, DMA_OK, 0xFE}, {0x01C1, DMA_OK, 1},
        {0x9031, DMA_ERR_UNKNOWN_ID, 0}, {0x0001, DMA_ERR_TEXT_ITEM, 0}, {0x0130, DMA_ERR_FONT_ITEM, 0},
        {0xA001, DMA_ERR_TEXT_ITEM, 0}, {0xA002, DMA_ERR_TEXT_ITEM, 0}, {0x9001, DMA_ERR_TEXT_ITEM, 0},
    };
    for (const auto& r : reads) {
        int32_t value = 0x5555;
        EXPECT_EQ(DMA_GetValue(&handle, r.dmaid, &value), r.result) << std::hex << r.dmaid;
        if (r.result == DMA_OK) {
            EXPECT_EQ(value, r.value) << std::hex << r.dmaid;
        }
    }
    EXPECT_EQ(DMA_GetValue(&handle, 0x0101, nullptr), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_GetValue(nullptr, 0x0101, nullptr), DMA_ERR_FAILED);
    // Item 8202 lives in the settings block, so its id is known but there is nothing to read from.
    handle.settings_block = nullptr;
    int32_t value;
    EXPECT_EQ(DMA_GetValue(&handle, 0x0511, &value), DMA_ERR_FAILED);  // item 8202 without its block
}

TEST_F(PublicValues, WritesTheLowOrderBytesInTheStoredWidth) {
    // Only the low byte of 0x1234 is kept, and the neighbour at 301 must stay untouched.
    EXPECT_EQ(DMA_SetValue(&handle, 0x0108, 0x1234), DMA_OK);  // item 264, one byte
    EXPECT_EQ(devmode[300], 0x34);
    EXPECT_EQ(devmode[301], 0);
    EXPECT_EQ(DMA_SetValue(&handle, 0x0007, -2), DMA_OK);  // dmOrientation, signed 16
    int32_t value;
    EXPECT_EQ(DMA_GetValue(&handle, 0x0007, &value), DMA_OK);
    // Only the low 16 bits are compared, so the test leaves open how the upper half of the result
    // is filled.
    EXPECT_EQ(static_cast<int16_t>(value), -2);
    EXPECT_EQ(DMA_SetValue(&handle, 0x01C2, 0x100), DMA_OK);  // bit 1282: low byte zero clears
    EXPECT_EQ(item(1282), 0u);
    // A bit item looks at the low byte alone: 0x100 clears it, and 0x101 sets it to 1.
    EXPECT_EQ(DMA_SetValue(&handle, 0x01C2, 0x101), DMA_OK);
    EXPECT_EQ(item(1282), 1u);
    EXPECT_EQ(DMA_SetValue(&handle, 0x0001, 1), DMA_ERR_TEXT_ITEM);
    EXPECT_EQ(DMA_SetValue(&handle, 0x0130, 1), DMA_ERR_FONT_ITEM);
    EXPECT_EQ(DMA_SetValue(&handle, 0x9031, 1), DMA_ERR_UNKNOWN_ID);
    EXPECT_EQ(DMA_SetValue(&handle, 0x010B, 9), DMA_ERR_FAILED);  // 267 = 9 has no partner value
}

// Kinds 2 to 5 give the entry sizes that the preset lists are built with. A kind without a record
// gives 0, and so does kind 1, although the id enumeration accepts it.
TEST(PublicStructSize, KindsAndTheirRecordSizes) {
    const struct { int32_t kind; int32_t size; } sizes[] = {
        {1, 0}, {2, 308}, {3, 706}, {4, 20}, {5, 742}, {6, 1442}, {0, 0}, {7, 0}, {-1, 0},
    };
    for (const auto& s : sizes) EXPECT_EQ(DMA_QueryStructSize(s.kind), s.size) << s.kind;
}

}  // namespace
