// The printer's settings block: built, saved without personal values, loaded back current.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/tests/printer_data/blob_fixture.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/spooler/printer_data.h"
#include "settings_items/user_setting_info.h"

namespace {

using blob_test::Blobs;

// These tests move the settings block between the printer's stored data and a caller's buffer.
// Loading builds defaults when nothing is stored, brings a block of another version up to 4103 and
// puts the user's own values back. Saving keeps a personal value out of the printer's copy, yet
// the caller's block must come back unchanged even when a write fails. The first test covers the
// size exchange for the printer data, which needs 5432 bytes.
TEST_F(Blobs, UpgradedPrinterDataSizeProtocol)
{
    DWORD size = 0;
    EXPECT_TRUE(GetUpgradedPrinterData(printer, nullptr, &size));
    EXPECT_EQ(size, 5432u);
    // A null buffer asks for the size when the size passed is 0; with 100 it is refused. 5431 is
    // refused as one byte short.
    size = 100;
    EXPECT_FALSE(GetUpgradedPrinterData(printer, nullptr, &size));
    std::vector<BYTE> buffer(5432);
    size = 5431;
    EXPECT_FALSE(GetUpgradedPrinterData(printer, buffer.data(), &size));
    EXPECT_FALSE(GetUpgradedPrinterData(printer, buffer.data(), nullptr));
}

TEST_F(Blobs, SettingsBlockOfANewPrinterIsBuiltSavedAndLoaded)
{
    ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1);  // no "PrinterData": defaults
    EXPECT_EQ(get(8202), 5432);
    EXPECT_EQ(get(8203), 4103);
    EXPECT_EQ(get(8204), 21048);

    // A personal value is kept out of the printer's copy but stays in the caller's block.
    const char16_t* user = u"Alice";
    // The length is in bytes and counts the terminator: five letters and the zero make 12. The
    // text is passed as the address of a pointer to it.
    ASSERT_EQ(dm_SetValue(5129, nullptr, settings.data(), 6, 12, &user), ITEM_DONE);
    set(5201, 1);
    ASSERT_EQ(SaveSettingsBlock(printer, settings.data(), context, 1), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dm_GetValueOfType(nullptr, settings.data(), 5129, 6))),
              u"Alice");
    std::vector<BYTE> loaded(kSettingsBlockSize, 0);
    ASSERT_EQ(LoadSettingsBlock(printer, loaded.data(), context), 1);
    EXPECT_EQ(get(5201, nullptr), 1);
    LONG stored = 0;
    ASSERT_TRUE(dm_ReadNumber(5201, nullptr, loaded.data(), &stored));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dm_GetValueOfType(nullptr, loaded.data(), 5129, 6))),
              u"");
}

TEST_F(Blobs, LoadingPutsTheUsersOwnValuesBack)
{
    ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1);
    set(5163, 1);  // the block holds personal values
    const char16_t* user = u"Bob";
    ASSERT_EQ(dm_SetValue(5129, nullptr, settings.data(), 6, 8, &user), ITEM_DONE);
    std::vector<BYTE> record(kUserSettingInfoSize, 0);
    ASSERT_TRUE(usr_BuildUserSettingInfo(context, settings.data(), record.data()));
    // The name is expected back from this record, since the test above reads 5129 empty from the
    // printer's copy.
    ASSERT_TRUE(usr_SaveUserSettingInfo(printer, context, record.data(), USI_SAVE_WHOLE));
    ASSERT_EQ(SaveSettingsBlock(printer, settings.data(), context, 1), 1);

    std::vector<BYTE> loaded(kSettingsBlockSize, 0);
    ASSERT_EQ(LoadSettingsBlock(printer, loaded.data(), context), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dm_GetValueOfType(nullptr, loaded.data(), 5129, 6))),
              u"Bob");
    BYTE id[kPrnidBytes];
    EXPECT_TRUE(usr_ReadPRNID(printer, id));  // made on the way
}

TEST_F(Blobs, FailedSaveKeepsTheUsersValues)
{
    ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1);
    const char16_t* user = u"Alice";
    ASSERT_EQ(dm_SetValue(5129, nullptr, settings.data(), 6, 12, &user), ITEM_DONE);
    // The whole block is copied, so the comparison also catches a personal value taken out for the
    // write and not put back.
    std::vector<BYTE> before = settings;
    spooler::printer_data_fail_write(3);  // after the render module value, inside the blob
    EXPECT_EQ(SaveSettingsBlock(printer, settings.data(), context, 1), 0);
    EXPECT_EQ(settings, before);
    EXPECT_EQ(SaveSettingsBlock(printer, settings.data(), context, 0), 0);  // only the render value
    EXPECT_EQ(settings, before);
}

TEST_F(Blobs, StoredBlockOfAnotherVersionComesBackCurrent)
{
    for (WORD version : {4102, 4096, 0}) {
        std::vector<BYTE> stored(kSettingsBlockSize, 0);
        // Three 16-bit words open the block: its size, 21048 and the version.
        WORD header[3] = {5432, 21048, version};
        std::memcpy(stored.data(), header, sizeof header);
        ASSERT_EQ(WriteIndexedBlob(printer, stored.data(), 5432, BLOB_PRINTER_DATA), 1);
        // Cleared each round, so that the 4103 and 5432 found afterwards come from this load and
        // not from the round before.
        settings.assign(kSettingsBlockSize, 0);
        ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1) << version;
        EXPECT_EQ(get(8203), 4103) << version;
        EXPECT_EQ(get(8202), 5432) << version;
    }
    EXPECT_EQ(LoadSettingsBlock(nullptr, settings.data(), context), 0);
}

}  // namespace
