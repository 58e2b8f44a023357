// RefreshStoredPrinterData and WriteDsProperties over a printer's real data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/module/stored_data.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

namespace {

using namespace shell_test;

// A fax destination block of `count` numbered destinations.
std::vector<BYTE> fax_block(WORD count)
{
    // The block is a head of 1442 bytes followed by 742 bytes for each destination, so 3
    // destinations take 3668 bytes. The cast keeps the product in size_t. The zero fill matters
    // because the lines below set only the bytes that differ from zero.
    std::vector<BYTE> block(1442 + 742 * static_cast<std::size_t>(count), 0);
    const char16_t tag[] = u"DFAX001";
    // The seven characters and their terminator fill bytes 0 to 15, which puts the count, low byte
    // first, right behind them at 16 and 17.
    std::memcpy(block.data(), tag, sizeof tag);
    block[16] = static_cast<BYTE>(count & 0xFF);
    block[17] = static_cast<BYTE>(count >> 8);
    for (WORD i = 0; i < count; ++i) {
        BYTE* entry = block.data() + 1442 + 742 * static_cast<std::size_t>(i);
        const std::u16string number = u"555" + win32::utf8_to_wide(std::to_string(1000 + i));
        // Entry 0 gets "5551000", entry 1 "5551001". Only the 14 bytes of the digits are copied;
        // the zeroed block supplies the terminator.
        std::memcpy(entry + 2, number.c_str(), number.size() * 2);
        entry[260] = 1;
    }
    return block;
}

class StoredData : public ShellServices {
protected:
    // Answers an empty vector when the value is missing, is not binary or is longer than 8 bytes,
    // so a comparison with a one-byte vector fails in all three cases.
    std::vector<BYTE> ds_value(const char16_t* name)
    {
        BYTE data[8] = {};
        DWORD type = 0, needed = 0;
        if (GetPrinterDataExW(printer, u"DsDriver", name, &type, data, sizeof data, &needed) != ERROR_SUCCESS ||
            type != REG_BINARY)
            return {};
        return std::vector<BYTE>(data, data + needed);
    }
};

// The settings block is loaded once, and each row overwrites all five device settings, so no row
// depends on the one before. Both values are read back from the printer after each write; going
// from the first row to the second, duplex must change from 1 to 0, so a missing device is written
// as 0 and not left at its old value.
TEST_F(StoredData, DirectoryServicePropertiesFollowTheDevices)
{
    struct Case {
        LONG duplex, stapling, part_a, part_b, part_c;
        BYTE duplex_byte, stapling_byte;
    };
    // One stapler part other than 0 is enough: the first three rows have one part each, the third
    // with the value 3.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 1, 1},
        {0, 1, 0, 1, 0, 0, 1},
        {0, 1, 0, 0, 3, 0, 1},
        {0, 1, 0, 0, 0, 0, 0},  // nothing to staple with
        {1, 2, 1, 1, 1, 1, 0},  // stapling is offered only when 5134 is 1
    };
    std::vector<BYTE> block(kSettingsBlockSize, 0);
    ASSERT_TRUE(LoadSettingsBlock(printer, block.data(), context));
    for (const Case& c : cases) {
        ASSERT_TRUE(dm_WriteNumber(FUNC_DUPLEX_UNIT, nullptr, block.data(), c.duplex));
        ASSERT_TRUE(dm_WriteNumber(FUNC_STAPLING, nullptr, block.data(), c.stapling));
        ASSERT_TRUE(dm_WriteNumber(FUNC_STAPLER_PART_A, nullptr, block.data(), c.part_a));
        ASSERT_TRUE(dm_WriteNumber(FUNC_STAPLER_PART_B, nullptr, block.data(), c.part_b));
        ASSERT_TRUE(dm_WriteNumber(FUNC_STAPLER_PART_C, nullptr, block.data(), c.part_c));
        EXPECT_TRUE(WriteDsProperties(printer, block.data()));
        EXPECT_EQ(ds_value(u"printDuplexSupported"), std::vector<BYTE>{c.duplex_byte});
        EXPECT_EQ(ds_value(u"printStaplingSupported"), std::vector<BYTE>{c.stapling_byte}) << c.stapling;
    }
    EXPECT_FALSE(WriteDsProperties(printer, nullptr));
    // This second handle differs from `printer` only in its rights, and the block is one that was
    // just written with success, so the refusal can come from the rights alone.
    HANDLE user = open(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_FALSE(WriteDsProperties(user, block.data())) << "a handle that only uses the printer writes nothing";
    ClosePrinter(user);
}

// The light refresh has to run before the full one: the full one creates PrinterDataSize, and the
// check that a light refresh leaves it out would then fail.
TEST_F(StoredData, RefreshRewritesTheDataInTheCurrentFormat)
{
    EXPECT_FALSE(RefreshStoredPrinterData(nullptr, context, 1));
    EXPECT_FALSE(RefreshStoredPrinterData(printer, nullptr, 1));
    ASSERT_TRUE(RefreshStoredPrinterData(printer, context, 0));
    EXPECT_FALSE(value(printer, u"FontSubTableSize").empty()) << "the font table is made when missing";
    EXPECT_TRUE(value(printer, u"PrinterDataSize").empty()) << "a light refresh touches nothing else";

    ASSERT_TRUE(RefreshStoredPrinterData(printer, context, 1));
    EXPECT_FALSE(value(printer, u"PrinterDataSize").empty());
    DWORD type = 0;
    const std::vector<BYTE> owner_tool = value(printer, u"SupportJobOwnerTool", &type);
    ASSERT_EQ(owner_tool.size(), 4u);
    EXPECT_EQ(type, REG_DWORD);
    // The DWORD is stored low byte first, so its first byte tells 1 from 0. The expected value is
    // asked from the model data, which lets the test follow a change of the model.
    EXPECT_EQ(owner_tool[0], ddd_HasModelFlag(context, 0xFFFF0000u + 43) ? 1 : 0);
    std::vector<BYTE> extension(kExtensionAreaSize, 0);
    EXPECT_TRUE(ReadDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, nullptr, nullptr, extension.data(),
                                nullptr, nullptr))
        << "the model's default extension is stored when none was";
}

// 1442 + 742 x 87 passes 65535: a size kept in 16 bits would wrap and the stored block
// would no longer read back, losing the destinations.
TEST_F(StoredData, RefreshKeepsAFaxBlockOfManyDestinationsWhole)
{
    std::vector<BYTE> extension(kExtensionAreaSize, 0);
    ASSERT_TRUE(GetDefaultExtension(context, extension.data()));
    // 87 is the smallest count that passes the limit: 86 destinations take 65254 bytes and 87 take
    // 65996, which 16 bits would turn into 460. The count of 3 is the plain case beside it.
    for (WORD count : {WORD{3}, WORD{87}}) {
        const std::vector<BYTE> block = fax_block(count);
        ASSERT_TRUE(WriteDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, block.data(),
                                     static_cast<DWORD>(block.size()), extension.data(), nullptr, 0));
        // The full refresh stands between the write and the read, so the comparison below covers
        // the rewritten data and not just a store and a load.
        ASSERT_TRUE(RefreshStoredPrinterData(printer, context, 1)) << count;
        BYTE* fax = nullptr;
        DWORD length = 0;
        ASSERT_TRUE(ReadDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, &fax, &length, extension.data(),
                                    nullptr, nullptr))
            << count;
        // The lengths must agree before the bytes are compared, because memcmp reads `length`
        // bytes from both blocks.
        ASSERT_EQ(length, block.size()) << count;
        EXPECT_EQ(std::memcmp(fax, block.data(), length), 0) << count;
        GlobalFree(fax);
    }
}

TEST_F(StoredData, ARefreshThatCannotWriteSaysSo)
{
    HANDLE user = open(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_FALSE(RefreshStoredPrinterData(user, context, 1));
    // The fixture's own handle does the reading, so an empty answer means that the failed refresh
    // stored nothing, not that the weaker handle could not see it.
    EXPECT_TRUE(value(printer, u"PrinterDataSize").empty());
    ClosePrinter(user);
}

}  // namespace
