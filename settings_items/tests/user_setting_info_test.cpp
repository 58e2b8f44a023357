// UserSettingInfo: building the record from the settings block, applying it and its upgrade.
#include "settings_items/tests/handle_fixture.h"
#include "settings_items/user_setting_info.h"

namespace {

using UserSettingInfo = HandleTest;

// Copies the two bytes out, so the offset into the record need not be aligned.
WORD word_at(const std::vector<BYTE>& r, std::size_t off) { WORD v; std::memcpy(&v, &r[off], 2); return v; }
// Reads up to the first NUL without checking the end of the record, so use it only at an offset
// where a terminated text is expected.
std::u16string text_at(const std::vector<BYTE>& r, std::size_t off) {
    std::u16string s;
    for (;; off += 2) { char16_t c; std::memcpy(&c, &r[off], 2); if (!c) break; s.push_back(c); }
    return s;
}

// The record is built from several sources: a version word of 3, the user name of the handle, and
// the items of the settings block at fixed offsets.
TEST_F(UserSettingInfo, BuildsTheRecordFromTheSettingsBlock) {
    // The name is kept as ANSI bytes in the handle. 0xF6 has to arrive in the record as the wide
    // character U+00F6.
    std::strcpy(handle.user_name, "J\xF6rg");
    set_item(8203, 0x0102);
    set_item(5137, 9);
    set_text_item(5129, u"group A text");
    set_item(5146, 77);
    set_text_item(5150, u"owner");
    set_item(5165, 0xAB);
    set_item(5169, 1);
    set_item(5178, 3);
    set_text_item(5185, u"last");
    set_item(5183, 5);

    int32_t length = 0;
    EXPECT_EQ(DMA_GetUserSettingInfo(&handle, nullptr, &length), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 980);
    // The filling reveals bytes the call leaves alone: after the refusal at 979 bytes the first
    // one must still be 0xCC.
    std::vector<BYTE> record(980, 0xCC);
    length = 979;
    EXPECT_EQ(DMA_GetUserSettingInfo(&handle, record.data(), &length), DMA_ERR_BUFFER);
    EXPECT_EQ(record[0], 0xCC);
    length = 980;
    ASSERT_EQ(DMA_GetUserSettingInfo(&handle, record.data(), &length), DMA_OK);
    EXPECT_EQ(word_at(record, 0), 3);
    EXPECT_EQ(word_at(record, 2), 0x0102);
    EXPECT_EQ(word_at(record, 6), 9);
    EXPECT_EQ(text_at(record, 8), u"J\u00F6rg");
    EXPECT_EQ(word_at(record, 72), 354);
    EXPECT_EQ(word_at(record, 428), 548);
    EXPECT_EQ(text_at(record, 74), u"group A text");
    EXPECT_EQ(word_at(record, 134), 77);
    EXPECT_EQ(text_at(record, 432), u"owner");
    EXPECT_EQ(record[624], 0xAB);
    // Item 5165 takes one byte here; its neighbour must be cleared and not keep the 0xCC.
    EXPECT_EQ(record[625], 0);
    EXPECT_EQ(word_at(record, 628), 1);
    EXPECT_EQ(word_at(record, 640), 3);
    EXPECT_EQ(record[892], 5);
    EXPECT_EQ(text_at(record, 944), u"last");
    // The space after the last text has to be zeroed as well, so no leftover of the caller's
    // memory stays in the record.
    EXPECT_EQ(record[978], 0);
}

TEST_F(UserSettingInfo, AppliesARecordBackIntoAnotherBlock) {
    set_text_item(5147, u"path text");
    set_text_item(5176, u"another");
    set_item(5173, 1);
    // This item is set before the record is built but has no place in it, so it must still be 0
    // after the record is applied to the cleared block.
    set_item(5202, 4);  // not in the record
    std::vector<BYTE> record(980);
    int32_t length = 980;
    ASSERT_EQ(DMA_GetUserSettingInfo(&handle, record.data(), &length), DMA_OK);

    std::vector<BYTE> original = block;
    // Zeroing the block in place keeps its memory where it is and stands in for another, empty
    // block.
    std::fill(block.begin(), block.end(), 0);
    ASSERT_EQ(DMA_SetUserSettingInfo(&handle, record.data()), DMA_OK);
    EXPECT_EQ(text_item(5147), u"path text");
    EXPECT_EQ(text_item(5176), u"another");
    EXPECT_EQ(item(5173), 1u);
    EXPECT_EQ(item(5202), 0u);
    EXPECT_EQ(DMA_SetUserSettingInfo(&handle, nullptr), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_SetUserSettingInfo(nullptr, record.data()), DMA_ERR_FAILED);
}

// Versions 1 and 2 are 556 bytes long and place their fields differently: the owner text is at 72
// in version 1 and at 432 in version 2. Each is brought into the current layout before the items
// are set.
TEST_F(UserSettingInfo, OlderRecordsAreUpgradedAndUnknownVersionsRefused) {
    std::vector<BYTE> v1(556, 0);
    v1[0] = 1;
    // The byte counts include the NUL: eight characters and a terminator take 18 bytes.
    std::memcpy(&v1[72], u"v1 owner", 18);
    std::memcpy(&v1[164], u"v1 A", 10);
    v1[224] = 42;
    std::memcpy(&v1[226], u"v1 path", 16);
    set_item(8203, 0x0777);  // the block's own header must survive
    set_item(5163, 1);       // old-record switch
    ASSERT_EQ(DMA_SetUserSettingInfo(&handle, v1.data()), DMA_OK);
    EXPECT_EQ(text_item(5150), u"v1 owner");
    EXPECT_EQ(text_item(5129), u"v1 A");
    EXPECT_EQ(item(5146), 42u);
    EXPECT_EQ(text_item(5147), u"v1 path");
    // No field filled in this record holds a 7; the value appears when the record is upgraded with
    // item 5163 set to 1.
    EXPECT_EQ(item(5178), 7u);
    EXPECT_EQ(item(8203), 0x0777u);

    std::vector<BYTE> v2(556, 0);
    v2[0] = 2;
    std::memcpy(&v2[432], u"v2 owner", 18);
    set_item(5163, 0);
    // A nonzero value is placed here so that the zero expected after the upgrade cannot be a
    // leftover.
    set_item(5178, 1);
    ASSERT_EQ(DMA_SetUserSettingInfo(&handle, v2.data()), DMA_OK);
    EXPECT_EQ(text_item(5150), u"v2 owner");
    EXPECT_EQ(item(5178), 0u);  // beyond the 556 bytes: from the zeroed record

    std::vector<BYTE> v4(980, 0);
    // Version 4 is newer than the layout known here. The version is checked before any item is
    // set, so the owner text survives.
    v4[0] = 4;
    set_text_item(5150, u"kept");
    EXPECT_EQ(DMA_SetUserSettingInfo(&handle, v4.data()), DMA_ERR_FAILED);
    EXPECT_EQ(text_item(5150), u"kept");
}

// An upgrade from version 2 copies bytes 0 to 555 and leaves the target from 556 on as it was. A
// caller must therefore clear the target first, or the later fields hold whatever was there.
TEST(UserSettingUpgrade, OnlyTheVersionsBytesAreTaken) {
    std::vector<BYTE> stored(980, 0x11);
    stored[0] = 2;
    stored[1] = 0;
    std::vector<BYTE> target(980, 0xEE);
    EXPECT_EQ(dma_UpgradeUserSettingInfo(stored.data(), target.data(), false), 1);
    EXPECT_EQ(target[555], 0x11);
    EXPECT_EQ(target[556], 0xEE);
    // Version 0 is not known, which the function reports with 0 instead of 1.
    stored[0] = 0;
    EXPECT_EQ(dma_UpgradeUserSettingInfo(stored.data(), target.data(), true), 0);
}

}  // namespace
