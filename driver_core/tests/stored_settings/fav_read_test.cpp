// Favourites read back in this printer's current layout, and preset favourites of our model and of a model
// without presets.
#include <cstring>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/stored_settings/fav_presets.h"
#include "driver_core/tests/user_store/user_store_fixture.h"
#include "settings_items/item_types.h"

namespace user_store_test {
namespace {

// These tests save settings as numbered favourites in the user's store and read them back,
// checking the returned settings, name and flag. The fixture builds one default DEVMODE and
// settings block, which the reads take as the caller's current settings. Flag 1 marks a favourite
// of the user's own, flag 0 a preset. The tests for a model without presets replace the fixture's
// context before they write. The last test goes the other way: it lets the model make its presets
// and then reads their settings.
class FavoriteRead : public UserStore {
protected:
    void SetUp() override
    {
        UserStore::SetUp();
        current.assign(kDevmodeBufferSize, 0);
        block.assign(kSettingsBlockSize, 0);
        BuildDefaultDevmode(context, current.data(), block.data(), kFirstPrinter);
    }
    // Our fax model, whose data makes no presets, in place of our printer's model.
    void use_model_without_presets()
    {
        // Opened before the old context is closed, so that a failed open leaves `context` usable.
        // The assertion ends this helper, not the test that calls it.
        DddContext* fax = ddd_OpenContextForFile(wide((bin_dir() / "DVC52FAX.DDD").string()).c_str());
        ASSERT_NE(fax, nullptr);
        ddd_CloseContext(context);
        context = fax;
    }
    std::vector<BYTE> current;
    std::vector<BYTE> block;
};

TEST_F(FavoriteRead, CurrentFavoriteKeepsItsOwnExtensionAndAnOlderOneStartsFromTheDefaults)
{
    std::vector<BYTE> saved = current;
    saved[78] = 5;                 // dmCopies
    saved[kPublicDevmodeBytes + 40] ^= 0x77;  // its own extension
    const DWORD flag = 1;
    ASSERT_EQ(fav_WriteFavorite(printer, context, 2, saved.data(), u"Mine", u"", &flag), 1);
    std::vector<BYTE> out(kDevmodeBufferSize, 0);
    WCHAR name[kFavoriteNameChars];
    DWORD read_flag = 0;
    ASSERT_EQ(fav_ReadFavorite(printer, context, current.data(), block.data(), 2, out.data(), name, nullptr, &read_flag, 8),
              1);
    // As stored: without the device name, the document's paths and its job codes.
    std::vector<BYTE> stored = saved;
    // What comes back lacks the private items, so the expected copy goes through the same clearing
    // before the whole buffers are compared.
    ASSERT_EQ(fav_ClearPrivateItems(stored.data()), 1);
    EXPECT_EQ(out, stored);
    EXPECT_EQ(std::u16string(name), u"Mine");
    EXPECT_EQ(read_flag, 1u);

    // Saved by an older version: converted, the saved extension bytes over the default one.
    std::vector<BYTE> older = saved;
    // Both numbers are stored low byte first: 4102 is 0x1006, giving 06 10 at 222, and 20600 is
    // 0x5078, giving 78 50 at 220.
    older[222] = 4102 & 0xFF;
    older[223] = 4102 >> 8;
    older[220] = 20600 & 0xFF;
    older[221] = 20600 >> 8;
    ASSERT_EQ(fav_WriteFavorite(printer, context, 3, older.data(), u"Old", u"", &flag), 1);
    ASSERT_EQ(fav_ReadFavorite(printer, context, current.data(), block.data(), 3, out.data(), nullptr, nullptr, nullptr, 8),
              1);
    // The conversion has to carry over the copies and the changed extension byte, while the
    // version at 222 becomes the current one.
    EXPECT_EQ(out[78], 5);
    EXPECT_EQ(out[kPublicDevmodeBytes + 40], saved[kPublicDevmodeBytes + 40]);
    EXPECT_EQ(out[222] | out[223] << 8, kCurrentVersion);

    EXPECT_EQ(fav_ReadFavorite(printer, context, current.data(), block.data(), 4, out.data(), nullptr, nullptr, nullptr, 8),
              0)
        << "no such favourite";
}

TEST_F(FavoriteRead, AnotherModelsOwnFavoriteCannotBeReadAndItsPresetRemakesThePresets)
{
    use_model_without_presets();
    // The caller's current settings name another model than the favourites hold.
    std::vector<BYTE> elsewhere = current;
    // Eleven characters and the terminator make 24 bytes, so the new name ends properly over
    // whatever name stood there.
    std::memcpy(elsewhere.data() + 224, u"Other model", 24);
    const DWORD own = 1, preset = 0;
    ASSERT_EQ(fav_WriteFavorite(printer, context, 1, current.data(), u"Own", u"", &own), 1);
    ASSERT_EQ(fav_WriteFavorite(printer, context, 2, current.data(), u"Preset", u"", &preset), 1);
    WORD order[4] = {1, 2, 0, 0};
    ASSERT_EQ(fav_WriteUserIndex(printer, context, order, 4), 1);
    std::vector<BYTE> out(kDevmodeBufferSize, 0);
    EXPECT_EQ(fav_ReadFavorite(printer, context, elsewhere.data(), block.data(), 1, out.data(), nullptr, nullptr, nullptr, 4),
              0);
    WCHAR name[kFavoriteNameChars];
    ASSERT_EQ(fav_ReadFavorite(printer, context, elsewhere.data(), block.data(), 2, out.data(), name, nullptr, nullptr, 4),
              1);
    EXPECT_EQ(std::u16string(name), u"Preset");
    // Filled with 9 so that the 0 found below must come from the store. Reading favourite 2 remade
    // the presets, and that replaced the list 1, 2 by an empty one.
    WORD stored[4] = {9, 9, 9, 9};
    ASSERT_EQ(fav_ReadUserIndex(printer, context, stored, 4), 1);
    EXPECT_EQ(stored[0], 0) << "the order list names the presets only, and this model has none";
}

TEST_F(FavoriteRead, ModelWithoutPresetsWritesTheOrderListEnded)
{
    use_model_without_presets();
    // The 0 ends the list, so the 7 behind it is no entry.
    WORD list[4] = {2, 5, 0, 7};
    ASSERT_EQ(fav_CreatePresetFavorites(printer, context, kFirstPrinter, list, 4), 1);
    WORD stored[4] = {9, 9, 9, 9};
    ASSERT_EQ(fav_ReadUserIndex(printer, context, stored, 4), 1);
    EXPECT_EQ(stored[0], 2);
    EXPECT_EQ(stored[1], 5);
    EXPECT_EQ(stored[2], 0) << "ended after its entries";
    EXPECT_EQ(fav_CreatePresetFavorites(printer, nullptr, kFirstPrinter, list, 4), 0);
}

TEST_F(FavoriteRead, OurModelsPresetsAreMadeWithTheirOwnSettings)
{
    // The reference and the last used settings come first, as favourites 1 and 2.
    WORD list[28] = {};
    ASSERT_EQ(fav_CreatePresetFavorites(printer, context, kFirstPrinter, list, 28), 1);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 3);
    EXPECT_EQ(list[3], 4);
    EXPECT_EQ(list[4], 0);
    // A favourite takes one row for each setting checked, so 3 and 4 appear twice and are read
    // again each time.
    struct Case {
        int number;
        const char16_t* name;
        WORD func_id;
        LONG value;
    } const cases[] = {
        {1, u"Defaults", 20, 600},  // the resolution the printer starts with
        {2, u"Last Used", 20, 600},
        {3, u"Eco Printing", 16, 2},  // two-sided
        {3, u"Eco Printing", 301, 1},
        {4, u"Presentation", 274, 2},
        {4, u"Presentation", 20, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::vector<BYTE> out(kDevmodeBufferSize, 0);
        WCHAR name[kFavoriteNameChars] = {};
        // Neither 9 here nor the -1 below is an expected result, so a call that leaves its output
        // alone is caught.
        DWORD flag = 9;
        ASSERT_EQ(fav_ReadFavorite(printer, context, current.data(), block.data(), c.number, out.data(), name, nullptr,
                                   &flag, 28),
                  1);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(flag, 0u) << "made from the model";
        LONG value = -1;
        ASSERT_TRUE(dm_ReadNumber(c.func_id, out.data(), block.data(), &value));
        EXPECT_EQ(value, c.value) << c.func_id;
    }
}

}  // namespace
}  // namespace user_store_test
