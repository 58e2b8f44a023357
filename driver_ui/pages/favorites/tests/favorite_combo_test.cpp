// The favourites combo of the layout tab: the list loaded (made on a first opening, rechecked
// after a driver upgrade), the drop-down the user cancels, applying a favourite with the rules'
// adjustments and a margin step that fails, and the mark of a changed favourite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/settings/dm_devmode.h"
#include "driver_ui/pages/favorites/tests/favorites_fixture.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/wide_string.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using favorites_test::kCaption;
using favorites_test::kMark;
using favorites_test::kOurCapacity;

constexpr WORD FUNC_COLOR_MODE = 274;
constexpr WORD FUNC_JOB_MODE = 334, FUNC_SECURE_USER = 5129;
constexpr LONG kLongEdge = 2, kSecureJob = 2;

class FavoriteCombo : public favorites_test::FavoritesFixture {
protected:
    // The user's own favourite 5 ("Mine", three copies) first in the list, then the reference
    // and the presentation preset.
    void store_mine_first()
    {
        open_tab();
        close_tab();
        store(5, u"Mine", 1, [](BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_DM_COPIES, image, block, 3); },
              u"Three of each");
        set_current(FUNC_DM_COPIES, 3);
        write_index({5, 1, 4});
        set_current(FUNC_FAVORITE_POSITION, 0);
    }
    // Favourite 5 holds a secure job, which the rules turn normal while the sheet has no user
    // name for it.
    void make_mine_conflict()
    {
        ASSERT_TRUE(dm_WriteText(FUNC_SECURE_USER, record->current.devmode, record->current.settings, u""));
        store(5, u"Mine", 1, [](BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_JOB_MODE, image, block, kSecureJob); });
    }
};

// ---- Loading ---------------------------------------------------------------------------------------

TEST_F(FavoriteCombo, AFirstOpeningMakesThePresetsKeepsTheDriverVersionAndSelectsTheFirst)
{
    set_current(FUNC_FAVORITE_POSITION, 4);
    open_tab();
    EXPECT_EQ(favorites()->capacity, kOurCapacity) << "four presets and the user's icon, and 23 more";
    // The reference and the last used settings first, then the presets of their own.
    EXPECT_THAT(user_index(), ElementsAre(1, 2, 3, 4));
    DWORD flag = 9;
    EXPECT_EQ(stored_name(1, &flag), u"Defaults");
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(stored_name(2), u"Last Used");
    EXPECT_EQ(stored_name(3), u"Eco Printing");
    EXPECT_EQ(stored_name(4), u"Presentation");
    WORD version = 0;
    ASSERT_EQ(usr_ReadUserValue(printer, context, &version, sizeof version, u"Favorite", u"DriverVersion"), 0);
    EXPECT_EQ(version, current(FUNC_FAVORITE_VERSION));
    EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 0);
    EXPECT_EQ(combo_selection(), 0);
    // Each entry shows its own preset's icon.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FavoriteEntryAt(favorites(), i)->icon, i + 1);
    // A fresh sheet holds the defaults: the reference, unchanged, with its comment as the tip.
    EXPECT_EQ(field(), u"Defaults");
    EXPECT_EQ(combo_tip(), u"The settings the printer starts with.");
}

TEST_F(FavoriteCombo, AfterAnUpgradeAPresetTheModelNoLongerHasLeavesTheListAndTheSelectionFollows)
{
    // The old list: [1, P2 (a preset the model dropped), 3, 4].
    struct Case {
        const char* what;
        BYTE selection;
        LONG expected;
    } const cases[] = {
        {"a selection behind the gone preset moves up by one", 3, 2},
        {"the gone preset itself falls back to favourite 1", 1, 0},
        {"a selection before it stays", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(1, u"First", 1);
        store(2, u"Retired preset", 0);
        store(3, u"Third", 1);
        store(4, u"Fourth", 1);
        write_index({1, 2, 3, 4});
        // Presets last made by an older driver.
        const WORD old_version = 0;
        ASSERT_TRUE(usr_WriteUserValue(printer, context, &old_version, sizeof old_version, REG_BINARY, u"Favorite",
                                       u"DriverVersion"));
        ASSERT_TRUE(usr_WriteUserValue(printer, context, &c.selection, 1, REG_BINARY, u"Favorite", u"SelPosition"));
        set_current(FUNC_FAVORITE_POSITION, c.selection);
        ASSERT_GT(current(FUNC_FAVORITE_VERSION), 0);
        open_tab();
        const std::vector<WORD> list = user_index();
        ASSERT_GE(list.size(), 3u);
        EXPECT_THAT(std::vector<WORD>(list.begin(), list.begin() + 3), ElementsAre(1, 3, 4));
        // The presets are made again behind them.
        EXPECT_THAT(combo_entries(), ::testing::Contains(u"Presentation"));
        EXPECT_THAT(combo_entries(), ::testing::Not(::testing::Contains(u"Retired preset")));
        EXPECT_EQ(current(FUNC_FAVORITE_POSITION), c.expected);
        EXPECT_EQ(combo_selection(), c.expected);
        close_tab();
    }
}

TEST_F(FavoriteCombo, AnIndexListLongerThanTheCapacityIsReadOnlyAsFarAsItFits)
{
    // A list of 40 numbers stored by someone else: the list reads as many as fit and no more.
    store_mine_first();
    std::vector<WORD> long_list(40, 3);
    long_list[0] = 1;
    long_list[1] = 2;
    ASSERT_TRUE(fav_WriteUserIndex(printer, context, long_list.data(), 40));
    mark_presets_current();
    open_tab();
    EXPECT_EQ(FavoriteEntryCount(favorites()), kOurCapacity);
}

// ---- Choosing ------------------------------------------------------------------------------------

TEST_F(FavoriteCombo, ADropDownTheUserCancelsAppliesNothingAndAPickApplies)
{
    store_mine_first();
    mark_presets_current();
    open_tab();
    ASSERT_THAT(combo_entries(), ElementsAre(u"Mine", u"Defaults", u"Presentation"));
    set_current(FUNC_DM_COPIES, 5);
    // Dropped and closed again without a choice: the list puts its selection back, and it is not
    // applied (the copies stay the sheet's own).
    click_field();
    ASSERT_TRUE(SendMessageW(combo(), CB_GETDROPPEDSTATE, 0, 0));
    click_field();
    ASSERT_FALSE(SendMessageW(combo(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(current(FUNC_DM_COPIES), 5);
    EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 0);

    pick(2);
    EXPECT_EQ(current(FUNC_COLOR_MODE), 2) << "the presentation preset's settings";
    EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 2);
    EXPECT_EQ(field(), u"Presentation");
    EXPECT_EQ(combo_tip(), u"Bright colours at 1200 dpi for handouts.");

    // A pick of the entry already chosen applies it again.
    set_current(FUNC_DM_COPIES, 7);
    pick(0);
    EXPECT_EQ(current(FUNC_DM_COPIES), 3);
    pick(0);
    EXPECT_EQ(current(FUNC_DM_COPIES), 3);
    EXPECT_EQ(field(), u"Mine");
    EXPECT_EQ(combo_tip(), u"Three of each");
}

TEST_F(FavoriteCombo, AppliedSettingsKeepTheSheetsOwnDeviceNamePathsAndJobCodes)
{
    store_mine_first();
    // A favourite stored before the codes were cleared carries someone's code and path.
    std::vector<BYTE> image = stored_settings(5);
    ASSERT_TRUE(dm_WriteText(436, image.data(), record->current.settings, u"9999"));
    ASSERT_TRUE(dm_WriteText(375, image.data(), record->current.settings, u"C:\\elsewhere\\victim.txt"));
    ASSERT_TRUE(usr_WriteUserValue(printer, context, image.data(), kSheetDevmodeBytes, REG_BINARY,
                                   fav_KeyName(5).c_str(), u"DEVMODE"));
    mark_presets_current();
    ASSERT_TRUE(dm_WriteText(436, record->current.devmode, record->current.settings, u"1234"));
    ASSERT_TRUE(dm_WriteText(375, record->current.devmode, record->current.settings, u""));
    const std::u16string device = dm_TextOf(1, record->current.devmode, record->current.settings);
    open_tab();
    pick(1);
    pick(0);
    EXPECT_EQ(current(FUNC_DM_COPIES), 3);
    EXPECT_EQ(dm_TextOf(436, record->current.devmode, record->current.settings), u"1234");
    EXPECT_EQ(dm_TextOf(375, record->current.devmode, record->current.settings), u"");
    EXPECT_EQ(dm_TextOf(1, record->current.devmode, record->current.settings), device);
    // Nor do they count as a difference from the favourite.
    EXPECT_EQ(field(), u"Mine");
}

TEST_F(FavoriteCombo, AFavouriteTheRulesAdjustAsksTheUserWhetherToKeepTheAdjustedSettings)
{
    struct Case {
        const char* what;
        int answer;
        bool marked;       // the field shows the changed mark
        bool adjusted_in;  // the favourite now holds the adjusted settings
    } const cases[] = {
        {"OK stores the adjusted settings in the favourite", IDOK, false, true},
        {"Cancel keeps them in the sheet only", IDCANCEL, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store_mine_first();
        make_mine_conflict();
        write_index({1, 2, 5});
        mark_presets_current();
        open_tab();
        std::u16string message;
        {
            ui::Script user;
            user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(c.answer);
            pick(2);
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        EXPECT_EQ(message.rfind(u"The Favorite \"Mine\" holds settings", 0), 0u) << win32::wide_to_utf8(message);
        EXPECT_NE(message.find(u"Keep the changed settings in \"Mine\"?"), std::u16string::npos);
        EXPECT_EQ(current(FUNC_JOB_MODE), 0) << "the sheet holds the adjusted settings either way";
        EXPECT_EQ(stored_number(5, FUNC_JOB_MODE), c.adjusted_in ? 0 : kSecureJob);
        const std::vector<BYTE> stored = stored_settings(5);
        EXPECT_EQ(dm_CompareGroups(stored.data(), record->current.devmode, record->current.settings) == 1,
                  c.adjusted_in);
        EXPECT_EQ(field(), c.marked ? std::u16string(kMark) + u"Mine" : std::u16string(u"Mine"));
        EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 2);
        close_tab();
    }
}

TEST_F(FavoriteCombo, AnAdjustedPresetWarnsAndIsMarkedChanged)
{
    open_tab();
    close_tab();
    // The presentation preset as an older model data made it: a secure job.
    ASSERT_TRUE(dm_WriteText(FUNC_SECURE_USER, record->current.devmode, record->current.settings, u""));
    store(4, u"Presentation", 0, [](BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_JOB_MODE, image, block, kSecureJob); });
    mark_presets_current();
    open_tab();
    std::u16string message;
    {
        ui::Script user;
        user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
        pick(3);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message.rfind(u"The Favorite \"Presentation\" holds settings", 0), 0u);
    EXPECT_EQ(message.find(u"Keep"), std::u16string::npos) << "a preset is never changed";
    EXPECT_EQ(field(), std::u16string(kMark) + u"Presentation");
    EXPECT_EQ(current(FUNC_JOB_MODE), 0);
    EXPECT_EQ(stored_number(4, FUNC_JOB_MODE), kSecureJob);
}

TEST_F(FavoriteCombo, AMarginStepThatFailsGivesTheSheetItsEarlierSettingsBack)
{
    store_mine_first();
    mark_presets_current();
    // Favourite 5 says it keeps one margin, but its key holds none.
    ASSERT_TRUE(fav_WriteMarginCount(printer, context, 5, 1));
    set_current(FUNC_FAVORITE_POSITION, 1);
    set_current(FUNC_DM_COPIES, 5);
    set_current(FUNC_DM_DUPLEX, kLongEdge);
    open_tab();
    const std::vector<BYTE> before(static_cast<BYTE*>(record->current.devmode),
                                   static_cast<BYTE*>(record->current.devmode) + kSheetDevmodeBytes);
    std::u16string message;
    {
        ui::Script user;
        user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
        pick(0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message, u"The margin could not be set. Check the other margins of the paper.");
    const std::vector<BYTE> after(static_cast<BYTE*>(record->current.devmode),
                                  static_cast<BYTE*>(record->current.devmode) + kSheetDevmodeBytes);
    EXPECT_TRUE(before == after) << "the settings copied from the favourite are taken back";
    EXPECT_EQ(combo_selection(), 1) << "the earlier selection stays";
    EXPECT_EQ(field(), std::u16string(kMark) + u"Defaults");
}

TEST_F(FavoriteCombo, AnotherControlsChangeMarksTheFavouriteAndTheCombosOwnPickClearsTheMark)
{
    store_mine_first();
    mark_presets_current();
    open_tab();
    ASSERT_EQ(field(), u"Mine");
    change(1011, 4);
    EXPECT_EQ(field(), std::u16string(kMark) + u"Mine");
    EXPECT_EQ(combo_entries()[0], std::u16string(kMark) + u"Mine") << "the entry's text says it too";
    // A refresh caused by the combo itself leaves the mark as it is.
    pick(0);
    EXPECT_EQ(field(), u"Mine");
}

// ---- The entries' texts ------------------------------------------------------------------------

TEST_F(FavoriteCombo, AnEntrysTextHasTheMarkOnlyInTheFieldOfAChangedOneAndFitsThirtyTwoBytes)
{
    open_tab();
    struct Case {
        const char* what;
        const char16_t* name;
        bool field;
        int modified;
        std::u16string shown;
    } const cases[] = {
        {"a list entry of a changed favourite", u"Mine", false, 1, u"Mine"},
        {"the field of an unchanged one", u"Mine", true, 0, u"Mine"},
        {"the field of a changed one", u"Mine", true, 1, u"(Changed) Mine"},
        {"a long name is cut to 32 bytes", u"A name of thirty-nine characters here", false, 0,
         u"A name of thirty-nine characters"},
        {"the mark counts towards the bytes", u"Quarterly report double-sided", true, 1,
         u"(Changed) Quarterly report doubl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FavoriteEntry* entry = NewFavoriteEntry(c.name, u"", 1, 3, 3);
        ASSERT_NE(entry, nullptr);
        favorites()->modified = c.modified;
        WCHAR text[kFavoriteTextChars];
        FavoriteItemText(favorites(), entry, c.field, text);
        EXPECT_EQ(std::u16string(text), c.shown);
        FreeFavoriteEntry(entry);
    }
}

}  // namespace

namespace {

TEST_F(FavoriteCombo, AFavouritesMarginsGoWhereTheSheetNowKeepsMargins)
{
    store_mine_first();
    mark_presets_current();
    constexpr LONG kPortrait = 1;
    constexpr WORD kPaperA4 = 9;
    const LONG kept[4] = {50, 60, 70, 80};
    ASSERT_TRUE(fav_WriteMargin(printer, context, 5, kPortrait, u"9", kept));
    ASSERT_TRUE(fav_WriteMarginCount(printer, context, 5, 1));
    set_current(FUNC_FAVORITE_POSITION, 1);
    open_tab();
    pick(0);
    ASSERT_EQ(current(FUNC_FAVORITE_POSITION), 0);
    ASSERT_EQ(current(FUNC_DM_ORIENTATION), kPortrait);
    LONG margin[4] = {};
    if (current(FUNC_MARGIN_PLACE) == 1) {
        WCHAR* base = nullptr;
        ASSERT_EQ(ddd_GetRegistryKeyName(&context->primary, 0, &base), DDD_OK);
        EXPECT_EQ(mrg_GetUserMargin(printer, context, base, kPaperA4, margin, kPortrait), 1);
        std::free(base);
    } else {
        MarginArray* array = mrg_LoadMarginArray(printer);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(mrg_GetArrayMargin(array, kPaperA4, margin, kPortrait), 1);
        mrg_FreeMarginArray(array);
    }
    EXPECT_THAT(margin, ElementsAre(50, 60, 70, 80));
}

}  // namespace

namespace {

TEST_F(FavoriteCombo, AnEntryKeepsNamesAndCommentsAsLongAsTheStoreHoldsThem)
{
    // 39 characters of name and 295 of comment, as a preset of the model data may have.
    const std::u16string name(39, u'N');
    const std::u16string comment(295, u'c');
    struct Case {
        const char* what;
        std::u16string name, comment;
        std::size_t name_kept, comment_kept;
    } const cases[] = {
        {"the longest the store holds", name, comment, 39, 295},
        {"longer ones are cut to the fields", name + u"XY", comment + u"xyz", 39, 295},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FavoriteEntry* entry = NewFavoriteEntry(c.name.c_str(), c.comment.c_str(), 0, 1, 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::u16string(entry->name), c.name.substr(0, c.name_kept));
        EXPECT_EQ(std::u16string(entry->comment), c.comment.substr(0, c.comment_kept));
        FreeFavoriteEntry(entry);
    }
}

}  // namespace

namespace {

TEST_F(FavoriteCombo, APresetWithANameOfThirtyNineCharactersIsListedWithItsIcon)
{
    // Longer than the 35 characters a shorter field would keep: cut, it would match no option.
    static const char kLongName[] = "Presentation handouts in colour, 1200dp";
    static_assert(sizeof kLongName - 1 == 39);
    use_model("long_preset", [](json& model) {
        json presentation;  // the option of the fourth preset's icon
        for (const json& setting : model["records"]["4"])
            if (setting["id"] == FUNC_FAVORITE_ICONS)
                presentation = setting["items"][3];
        for (json& option : model["records"]["14"])
            if (option["id"] == presentation)
                option["name"] = std::string(kLongName) + "\rBright colours for handouts.";
    });
    open_tab();
    ASSERT_EQ(FavoriteEntryCount(favorites()), 4);
    EXPECT_EQ(std::u16string(FavoriteEntryAt(favorites(), 3)->name), win32::utf8_to_wide(kLongName));
    EXPECT_EQ(FavoriteEntryAt(favorites(), 3)->icon, 4);
    // The combo shows what fits its 32 bytes.
    EXPECT_EQ(combo_entries().at(3), win32::utf8_to_wide(kLongName).substr(0, 32));
}

}  // namespace

namespace {

TEST_F(FavoriteCombo, ThePagesDefaultsChooseTheReferenceFavourite)
{
    store_mine_first();
    mark_presets_current();
    open_tab();
    ASSERT_EQ(field(), u"Mine");
    press(kPageDefaultsButton);
    EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 1) << "the position of favourite 1";
    EXPECT_EQ(combo_selection(), 1);
    // Our printer's favourite 1 holds the defaults: the field shows it unchanged.
    EXPECT_EQ(field(), u"Defaults");
    EXPECT_EQ(combo_tip(), u"The settings the printer starts with.");
}

}  // namespace
