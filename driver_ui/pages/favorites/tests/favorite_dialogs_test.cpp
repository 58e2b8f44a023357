// The add dialog (35) and the management dialog (36) as the scripted user opens them from the
// layout tab, and a whole session: a favourite added, changed, chosen again, renamed, moved, and
// the last settings kept when the sheet closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_ui/pages/favorites/tests/favorites_fixture.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/wide_string.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using favorites_test::kCancel;
using favorites_test::kCaption;
using favorites_test::kMark;
using favorites_test::kOk;

// The ids are only set and read through dm_WriteText and dm_TextOf. The first three get texts in
// the adding test; the obscured code is only checked to be empty in the stored favourite.
constexpr WORD FUNC_JOB_CODE = 436, FUNC_DOCUMENT_PATH = 374, FUNC_ONE_TIME_PATH = 375, FUNC_OBSCURED_CODE = 1858;
// These equal the Windows DEVMODE values DMDUP_SIMPLEX, DMDUP_VERTICAL, DMORIENT_PORTRAIT and
// DMPAPER_A4, so they can be written to the sheet's settings as they are.
constexpr LONG kOneSided = 1, kLongEdge = 2, kPortrait = 1, kPaperA4 = 9;

// The tests fill the store first, open the tab, queue the user's whole answer in a ui::Script and
// only then press the button that opens the dialog. The script's faults are read right after the
// press, before the store, the combo and the sheet's position are compared.
class FavoriteDialogs : public favorites_test::FavoritesFixture {
protected:
    // Two of our presets as favourites 1 and 2, and the user's own favourites after them.
    void store_list(const std::vector<WORD>& list)
    {
        // The number alone decides name and flag: {3, 1, 2} gives "Own 3" with flag 1, then "Eco
        // Printing" and "Presentation" with flag 0. Flag 0 is a preset, which the management
        // dialog neither renames nor deletes.
        for (WORD number : list) {
            if (number == 1)
                store(1, u"Eco Printing", 0);
            else if (number == 2)
                store(2, u"Presentation", 0);
            else
                store(number, (u"Own " + win32::utf8_to_wide(std::to_string(number))).c_str(), 1);
        }
        // The order of the list lives in the index, apart from the favourites themselves. The
        // presets are then marked current, because an opening that finds an older driver version
        // makes them again behind the list and the exact lists compared by the tests would no
        // longer match.
        write_index(list);
        mark_presets_current();
    }
    // IsWindowEnabled returns any nonzero BOOL for an enabled window, so the result is compared
    // with FALSE and not with TRUE.
    bool enabled_in(HWND dialog, int id) const { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
};

// ---- Adding ---------------------------------------------------------------------------------------

TEST_F(FavoriteDialogs, AnAddedFavouriteTakesTheSmallestFreeNumberAndComesFirst)
{
    // The gap is wanted here: with 1, 2 and 5 taken, the smallest free number is 3, while counting
    // on from the largest would give 6.
    store_list({1, 2, 5});
    // Three copies are the value by which the stored image is later recognised as the sheet's
    // settings.
    set_current(FUNC_DM_COPIES, 3);
    // What never travels with a favourite: the job code and the document's paths.
    ASSERT_TRUE(dm_WriteText(FUNC_JOB_CODE, record->current.devmode, record->current.settings, u"1234"));
    ASSERT_TRUE(dm_WriteText(FUNC_ONE_TIME_PATH, record->current.devmode, record->current.settings, u"C:\\job.tmp"));
    ASSERT_TRUE(dm_WriteText(FUNC_DOCUMENT_PATH, record->current.devmode, record->current.settings, u"C:\\doc.prop"));
    open_tab();
    {
        ui::Script user;
        user.expect_dialog(kAddDialogTemplate).type(kNewNameCombo, u"Mine").type(kNewCommentEdit, u"Note").click(kOk);
        press(kAddFavoriteButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // Number 3 goes to the front and the others keep their order: {1, 2, 5} becomes {3, 1, 2, 5}.
    // The sheet's position is therefore 0 afterwards.
    EXPECT_THAT(user_index(), ElementsAre(3, 1, 2, 5));
    DWORD flag = 0;
    std::u16string comment;
    EXPECT_EQ(stored_name(3, &flag, &comment), u"Mine");
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(comment, u"Note");
    EXPECT_EQ(stored_number(3, FUNC_DM_COPIES), 3);
    const std::vector<BYTE> stored = stored_settings(3);
    // Id 1 is the device name, which does not travel either. It is written as WORD{1} because the
    // braced list must have one element type; a plain 1 would be an int and the loop would not
    // compile.
    for (WORD id : {FUNC_JOB_CODE, FUNC_ONE_TIME_PATH, FUNC_DOCUMENT_PATH, FUNC_OBSCURED_CODE, WORD{1}})
        EXPECT_EQ(dm_TextOf(id, stored.data(), record->current.settings), u"") << id;
    // The sheet keeps its own.
    EXPECT_EQ(dm_TextOf(FUNC_JOB_CODE, record->current.devmode, record->current.settings), u"1234");
    EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 0);
    EXPECT_EQ(combo_entries().front(), u"Mine");
    // The sheet still has the job code 1234 and the stored favourite has none, yet no mark
    // appears: the cleared texts do not count as a difference.
    EXPECT_EQ(field(), u"Mine") << "the new favourite is the sheet's settings";
    EXPECT_EQ(combo_tip(), u"Note");
}

// Replacing does not reuse the old number. Favourite 5 leaves the list and the new one takes the
// smallest free number, 3, at the front, so {1, 2, 5} becomes {3, 1, 2}. A refused name leaves the
// list as it was.
TEST_F(FavoriteDialogs, ANameOfTheUsersOwnFavouriteReplacesItAndAPresetsNameIsRefused)
{
    struct Case {
        const char* what;
        const char16_t* name;
        std::u16string message;  // the box shown when the name is left; empty for none
        std::vector<WORD> index;
    } const cases[] = {
        {"the user's own name is replaced", u"Own 5", u"", {3, 1, 2}},
        {"a preset's name is refused", u"Eco Printing", u"Name \"Eco Printing\" is already in use. Choose another name.",
         {1, 2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is stored anew in each round, since the first case takes favourite 5 out of it.
        store_list({1, 2, 5});
        open_tab();
        std::u16string message, name_after;
        {
            ui::Script user;
            ui::ScriptWindow& add = user.expect_dialog(kAddDialogTemplate).type(kNewNameCombo, c.name);
            // A first number of 3 in the expected list tells the accepted case from the refused
            // one, here and in the checks below. A new case has to keep to that.
            if (c.index.front() == 3) {
                add.type(kNewCommentEdit, u"").click(kOk);
            } else {
                // Typing into the comment, even an empty text, takes the focus off the name, and
                // that is when the name is checked. The name is read after this step, once the
                // refusal has been answered.
                add.type(kNewCommentEdit, u"").read(kNewNameCombo, &name_after).click(kCancel);
                // The message box is a scripted window of its own, found by its caption. It is
                // queued after the dialog's steps although it comes up in the middle of them.
                user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
            }
            press(kAddFavoriteButton);
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        EXPECT_EQ(user_index(), c.index);
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        if (c.index.front() != 3) {
            EXPECT_EQ(name_after, u"") << "the refused name gives way to the one before it";
        } else {
            EXPECT_EQ(stored_name(3), u"Own 5");
        }
        close_tab();
    }
}

TEST_F(FavoriteDialogs, AFullListRefusesANewFavourite)
{
    // The capacity is the number of icon options plus 23: 5 + 23 = 28 for our printer and 10 + 23
    // = 33 for the model with ten icons.
    struct Case {
        const char* what;
        int icon_options;
        int capacity;
    } const cases[] = {
        {"our printer: four presets and the user's icon", 5, 28},
        {"ten icons: nine presets and the user's icon", 10, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.icon_options != 5)
            use_model("ten_icons", [](json& model) {
                // The icon setting is found by its id, and its items are rebuilt as nine preset
                // icons with the user's icon last. The three items are copied out first, because
                // the assignment replaces the array they come from.
                for (json& setting : model["records"]["4"])
                    if (setting["id"] == FUNC_FAVORITE_ICONS) {
                        // Nine presets over two preset icons, then the user's icon.
                        const json eco = setting["items"][2], presentation = setting["items"][3],
                                   user = setting["items"].back();
                        setting["items"] = json::array({eco, presentation, eco, presentation, eco, presentation, eco,
                                                        presentation, eco, user});
                    }
            });
        std::vector<WORD> list;
        // Numbers 1 and 2 are the user's own here too, so every entry up to the capacity is taken
        // by a favourite with flag 1.
        for (int n = 1; n <= c.capacity; ++n) {
            store(n, (u"Own " + win32::utf8_to_wide(std::to_string(n))).c_str(), 1);
            list.push_back(static_cast<WORD>(n));
        }
        // The capacity goes along with the list, because the second case stores 33 numbers, more
        // than the 28 our printer holds.
        write_index(list, c.capacity);
        mark_presets_current();
        open_tab();
        ASSERT_EQ(favorites()->capacity, c.capacity);
        std::u16string message;
        {
            ui::Script user;
            // The refused OK leaves the add dialog open, so the script needs the Cancel after it
            // to end the dialog.
            user.expect_dialog(kAddDialogTemplate).type(kNewNameCombo, u"One more").click(kOk).click(kCancel);
            user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
            press(kAddFavoriteButton);
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        EXPECT_EQ(message, u"No more entries fit in the Favorite list: it holds at most " +
                               win32::utf8_to_wide(std::to_string(c.capacity)) + u".");
        EXPECT_EQ(user_index(c.capacity), list);
        close_tab();
    }
}

// ---- Managing ------------------------------------------------------------------------------------

TEST_F(FavoriteDialogs, TheControlsFollowTheSelectedRow)
{
    // The dialog is made without a parent and its procedure handles nothing, so no handler of the
    // page interferes and the changes between the cases come from SetManageEnabling alone.
    HWND dialog = CreateDialogParamW(dialogs, MAKEINTRESOURCEW(kManageDialogTemplate), nullptr,
                                     [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    windows.push_back(dialog);
    // Each case's `on` needs one value for each of these ids in the same order: the loop below
    // indexes the vector without a bounds check.
    const int all[] = {kRowNameEdit, kRowCommentEdit, kMoveUpButton, kMoveDownButton, kDeleteButton, kExportButton,
                       kImportButton};
    // Flag 0 is a preset's row. Up is off at row 0 and down at the last row, as for selection 3 of
    // 4 rows. Import depends only on room in the list: 4 rows of 26 leave it on, 26 of 26 turn it
    // off.
    struct Case {
        const char* what;
        DWORD flag;
        int rows, selection, capacity;
        std::vector<bool> on;  // in the order of `all`
    } const cases[] = {
        {"the first of the user's rows cannot move up", 1, 4, 0, 26, {true, true, false, true, true, true, true}},
        {"a middle row moves both ways", 1, 4, 2, 26, {true, true, true, true, true, true, true}},
        {"a preset moves but is not renamed, deleted or exported", 0, 4, 3, 26,
         {false, false, true, false, false, false, true}},
        {"no selection leaves only the import", 1, 4, -1, 26, {false, false, false, false, false, false, true}},
        {"a full list cannot import", 1, 26, 1, 26, {true, true, true, true, true, true, false}},
    };
    // One dialog serves all the cases, so each call has to turn controls back on as well as off,
    // whatever the case before it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name edit gets a text beforehand; otherwise finding it empty without a selection
        // would prove nothing.
        SetDlgItemTextW(dialog, kRowNameEdit, u"left over");
        SetManageEnabling(dialog, c.flag, c.rows, c.selection, c.capacity);
        for (std::size_t i = 0; i < std::size(all); ++i)
            EXPECT_EQ(enabled_in(dialog, all[i]), c.on[i]) << all[i];
        if (c.selection < 0) {
            WCHAR text[32] = {};
            GetDlgItemTextW(dialog, kRowNameEdit, text, 32);
            EXPECT_EQ(std::u16string(text), u"") << "no row, no name";
        }
    }
}

TEST_F(FavoriteDialogs, ADeletionStaysWhateverButtonClosesTheDialogAndTheSelectionFollows)
{
    // From {3, 1, 2, 4}: with row 0 both selected and deleted, the selection falls back to
    // favourite 1, now at 0. With row 3 selected, deleting row 0 gives 3 - 1 = 2. With row 2
    // selected, deleting row 3 behind it changes nothing.
    struct Case {
        const char* what;
        int selected;  // the sheet's position before
        int deleted;   // the row the user deletes
        int close;
        std::vector<WORD> index;
        LONG position;
    } const cases[] = {
        {"the selected favourite, then Cancel: favourite 1", 0, 0, kCancel, {1, 2, 4}, 0},
        {"the selected favourite, then OK: favourite 1", 0, 0, kOk, {1, 2, 4}, 0},
        {"one before the selection, then Cancel: it moves up", 3, 0, kCancel, {1, 2, 4}, 2},
        {"one after the selection, then OK: it stays", 2, 3, kOk, {3, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store_list({3, 1, 2, 4});
        // Each favourite is the sheet's settings: the selection is not marked changed.
        set_current(FUNC_FAVORITE_POSITION, c.selected);
        open_tab();
        ASSERT_EQ(combo_selection(), c.selected);
        // The field must equal the plain list entry before the dialog opens, which shows that the
        // selected favourite starts without the changed mark.
        ASSERT_EQ(field(), combo_entries()[static_cast<std::size_t>(c.selected)]);
        std::u16string question;
        {
            ui::Script user;
            // The deletion is confirmed in its own box while the dialog stays open; c.close is
            // only pressed after that. The expected list is the same for Cancel and OK.
            user.expect_dialog(kManageDialogTemplate).choose_index(kFavoriteListBox, c.deleted).click(kDeleteButton).click(c.close);
            user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &question).click(IDOK);
            press(kManageFavoritesButton);
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        EXPECT_EQ(question, u"Delete Favorite?");
        EXPECT_EQ(user_index(), c.index);
        EXPECT_EQ(current(FUNC_FAVORITE_POSITION), c.position);
        EXPECT_EQ(combo_selection(), c.position);
        EXPECT_EQ(FavoriteEntryCount(favorites()), 3);
        close_tab();
    }
}

// The dialog's rows go from {3, 1, 2, 4} to {3, 1, 4, 2} by the move, then favourite 3 is deleted.
// After Cancel the store holds {1, 2, 4} and not {1, 4, 2}: the deletion is taken out of the
// stored order, without the move.
TEST_F(FavoriteDialogs, CancelAfterADeletionDropsTheRenamesAndMoves)
{
    store_list({3, 1, 2, 4});
    open_tab();
    {
        ui::Script user;
        user.expect_dialog(kManageDialogTemplate)
            .choose_index(kFavoriteListBox, 3)
            .type(kRowNameEdit, u"Renamed")
            .click(kMoveUpButton)
            .choose_index(kFavoriteListBox, 0)
            .click(kDeleteButton)
            .click(kCancel);
        user.expect_caption(kCaption).click(IDOK);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_THAT(user_index(), ElementsAre(1, 2, 4)) << "the deletion of the first row reached the store";
    EXPECT_EQ(stored_name(4), u"Own 4");
    EXPECT_THAT(combo_entries(), ElementsAre(u"Eco Printing", u"Presentation", u"Own 4"));
}

TEST_F(FavoriteDialogs, APresetRowMovesButItsNameAndDeleteStayOff)
{
    store_list({3, 1, 2});
    open_tab();
    // Both start as true, so a script step that never ran would fail the checks below instead of
    // passing them.
    bool name_on = true, delete_on = true;
    {
        ui::Script user;
        user.expect_dialog(kManageDialogTemplate)
            .choose_index(kFavoriteListBox, 1)
            .run([&](HWND dialog) {
                // The states are read while the dialog is up and row 1, favourite 1, is selected;
                // its controls are gone once the press returns.
                name_on = enabled_in(dialog, kRowNameEdit);
                delete_on = enabled_in(dialog, kDeleteButton);
                return std::string();
            })
            .click(kMoveDownButton)
            .click(kOk);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_FALSE(name_on);
    EXPECT_FALSE(delete_on);
    EXPECT_THAT(user_index(), ElementsAre(3, 2, 1));
    EXPECT_EQ(stored_name(1), u"Eco Printing");
    EXPECT_THAT(combo_entries(), ElementsAre(u"Own 3", u"Presentation", u"Eco Printing"));
}

// "Own 4" belongs to favourite 4 in row 3. Moving on to the comment makes the dialog check the
// name and put "Own 3" back, so the final OK has no rename to store.
TEST_F(FavoriteDialogs, ARowRenamedToAnotherRowsNameIsRefusedAndPutBack)
{
    store_list({3, 1, 2, 4});
    open_tab();
    std::u16string message, name_after;
    {
        ui::Script user;
        user.expect_dialog(kManageDialogTemplate)
            .choose_index(kFavoriteListBox, 0)
            .type(kRowNameEdit, u"Own 4")
            .type(kRowCommentEdit, u"")
            .read(kRowNameEdit, &name_after)
            .click(kOk);
        user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message, u"Favorite \"Own 4\" is already in use. Choose another name.");
    EXPECT_EQ(name_after, u"Own 3");
    EXPECT_EQ(stored_name(3), u"Own 3");
}

// ---- A whole session ------------------------------------------------------------------------------

TEST_F(FavoriteDialogs, AUserKeepsChangesChoosesRenamesAndMovesAFavouriteAndTheLastSettingsStay)
{
    // The sheet starts one-sided so that the long edge chosen below is a real change.
    set_current(FUNC_DM_DUPLEX, kOneSided);
    open_tab();
    // The first opening has made presets 1 to 4, which is why the added favourite gets number 5.
    ASSERT_THAT(user_index(), ElementsAre(1, 2, 3, 4));
    // These two values come back further down as the sheet's duplex and copies, once the favourite
    // holding them is applied.
    change(1012, kLongEdge);
    change(1011, 3);
    {
        ui::Script user;
        user.expect_dialog(kAddDialogTemplate)
            .type(kNewNameCombo, u"Two-sided")
            .type(kNewCommentEdit, u"Both sides, three copies")
            .click(kOk);
        press(kAddFavoriteButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    DWORD flag = 0;
    EXPECT_EQ(stored_name(5, &flag), u"Two-sided");
    EXPECT_EQ(flag, 1u);
    EXPECT_THAT(user_index(), ElementsAre(5, 1, 2, 3, 4));
    EXPECT_EQ(field(), u"Two-sided");

    // Four copies against the three stored in the favourite are enough for the mark.
    change(1011, 4);
    EXPECT_EQ(field(), std::u16string(kMark) + u"Two-sided");

    // Applying another favourite first takes the three copies out of the sheet. The assertion
    // makes sure of that, so that the 3 found after pick(0) can only come from the store.
    pick(1);
    ASSERT_NE(current(FUNC_DM_COPIES), 3);
    pick(0);
    EXPECT_EQ(current(FUNC_DM_COPIES), 3);
    EXPECT_EQ(current(FUNC_DM_DUPLEX), kLongEdge);
    EXPECT_EQ(field(), u"Two-sided");

    {
        ui::Script user;
        // No row is chosen in the script: the dialog opens with row 0 selected, which is favourite
        // 5. One move down turns {5, 1, 2, 3, 4} into {1, 5, 2, 3, 4}, and the sheet's position
        // goes from 0 to 1 with it.
        user.expect_dialog(kManageDialogTemplate)
            .type(kRowNameEdit, u"Duplex, three")
            .click(kMoveDownButton)
            .click(kOk);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(stored_name(5), u"Duplex, three");
    EXPECT_THAT(user_index(), ElementsAre(1, 5, 2, 3, 4));
    EXPECT_THAT(combo_entries(),
                ElementsAre(u"Defaults", u"Duplex, three", u"Last Used", u"Eco Printing", u"Presentation"));
    EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 1) << "the selection follows its favourite";
    EXPECT_EQ(field(), u"Duplex, three");

    // The document's sheet closes with its settings kept: they are favourite 2.
    state->kind_flags |= favorites_test::kDocumentSheet;
    // The last argument, 1, asks for the settings to be kept. The call also ends the favourites
    // state, so from here on the results are read from the store and not from the combo.
    SaveSheetOnClose(state, record->current.devmode, record->current.settings, 1);
    EXPECT_EQ(state->favorites, nullptr);
    EXPECT_EQ(stored_number(2, FUNC_DM_COPIES), 3);
    EXPECT_EQ(stored_number(2, FUNC_DM_DUPLEX), kLongEdge);
}

TEST_F(FavoriteDialogs, ASheetClosedWithoutKeepingStoresNothing)
{
    open_tab();
    change(1011, 5);
    state->kind_flags |= favorites_test::kDocumentSheet;
    SaveSheetOnClose(state, record->current.devmode, record->current.settings, 0);
    EXPECT_EQ(state->favorites, nullptr);
    // Five copies were set in the sheet just before, so finding them in favourite 2 would mean
    // that the settings had been stored despite the 0.
    EXPECT_NE(stored_number(2, FUNC_DM_COPIES), 5);
}

}  // namespace

namespace {

TEST_F(FavoriteDialogs, TheLastSettingsKeepTheMarginsOnlyWhenTheSettingsSaySo)
{
    // The user's own margins of A4 differ from the defaults.
    WCHAR* base = nullptr;
    // The function allocates the key name and the caller releases it with std::free, once the
    // margin has been written under it.
    ASSERT_EQ(ddd_GetRegistryKeyName(&context->primary, 0, &base), DDD_OK);
    const LONG margin[4] = {50, 60, 70, 80};
    ASSERT_EQ(mrg_WriteUserMargin(printer, context, base, kPaperA4, margin, kPortrait), 1);
    std::free(base);
    struct Case {
        const char* what;
        LONG keep_margins;
        DWORD count;
    } const cases[] = {
        {"kept with the favourite", 1, 1},
        {"not kept: the favourite's margin key goes", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A count of 5 fits neither case, so the 1 and the 0 expected below both have to be
        // written by the closing sheet.
        ASSERT_TRUE(fav_WriteMarginCount(printer, context, 2, 5));
        set_current(FUNC_FAVORITE_MARGINS, c.keep_margins);
        // With place 1 the margins are those under the user's registry key, where the test wrote
        // them. Orientation and paper are set to match that entry, A4 portrait, which gives a
        // count of one margin.
        set_current(FUNC_MARGIN_PLACE, 1);
        set_current(FUNC_DM_ORIENTATION, kPortrait);
        set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
        state->kind_flags |= favorites_test::kDocumentSheet;
        SaveSheetOnClose(state, record->current.devmode, record->current.settings, 1);
        EXPECT_EQ(fav_ReadMarginCount(printer, context, 2), c.count);
        // Closing the sheet has taken the favourites state away, so it is made again for the next
        // round.
        ASSERT_TRUE(CreateFavoriteState(state));
    }
}

TEST_F(FavoriteDialogs, ARefusedCommentNamesItsRangeFromNoCharacterAndComesBack)
{
    store_list({1, 2, 5});
    // Position 2 in {1, 2, 5} is favourite 5, whose comment the add dialog falls back to when the
    // typed one is refused.
    set_current(FUNC_FAVORITE_POSITION, 2);
    ASSERT_TRUE(fav_WriteFavorite(printer, context, 5, nullptr, nullptr, u"Kept comment", nullptr));
    open_tab();
    std::u16string message, comment_after;
    {
        ui::Script user;
        user.expect_dialog(kAddDialogTemplate)
            .run([](HWND dialog) {
                // The text is short, so only the tab can be the reason for the refusal. The focus
                // is set on the comment by hand, because the check runs when the next step, typing
                // the name, takes the focus away.
                SetDlgItemTextW(dialog, kNewCommentEdit, u"A tab\there");
                SetFocus(GetDlgItem(dialog, kNewCommentEdit));
                return std::string();
            })
            .type(kNewNameCombo, u"Other")
            .read(kNewCommentEdit, &comment_after)
            .click(kCancel);
        user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
        press(kAddFavoriteButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message, u"Comment must be 0 to 255 characters long, of the allowed characters (at most 255 single-byte "
                       u"or 127 double-byte characters).");
    EXPECT_EQ(comment_after, u"Kept comment") << "the chosen favourite's comment comes back";
}

}  // namespace

namespace {

TEST_F(FavoriteDialogs, MoreDeletionsInOneOpeningThanAFixedRecordWouldHoldAreAllCounted)
{
    // 25 of the user's own favourites and favourite 1 last; the sheet's selection is the first.
    std::vector<WORD> list;
    // Numbers 2 to 26 make 25 favourites, and favourite 1 behind them is the one left at the end.
    for (WORD n = 2; n <= 26; ++n)
        list.push_back(n);
    list.push_back(1);
    store_list(list);
    // store_list has stored 1 and 2 as presets with flag 0. They are stored again as the user's
    // own, since favourite 2 is in the first row and a preset's row cannot be deleted.
    store(1, u"Reference", 1);
    store(2, u"Own 2", 1);
    set_current(FUNC_FAVORITE_POSITION, 0);
    open_tab();
    {
        ui::Script user;
        // The reference is used again after further windows have been queued, which relies on the
        // script keeping its windows in place.
        ui::ScriptWindow& manage = user.expect_dialog(kManageDialogTemplate);
        for (int i = 0; i < 25; ++i) {
            // Row 0 is right each time because the rows behind a deleted one move up. Each
            // deletion asks its own question, so 25 boxes are queued for 25 deletions.
            manage.choose_index(kFavoriteListBox, 0).click(kDeleteButton);
            user.expect_caption(kCaption).click(IDOK);
        }
        manage.click(kOk);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_THAT(user_index(), ElementsAre(1));
    EXPECT_EQ(favorites()->removed_count, 25);
    EXPECT_EQ(current(FUNC_FAVORITE_POSITION), 0) << "the removed selection falls back to favourite 1";
    EXPECT_THAT(combo_entries(), ElementsAre(u"Reference"));
}

}  // namespace
