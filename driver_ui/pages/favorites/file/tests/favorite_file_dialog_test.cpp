// The management dialog's import and export buttons as the scripted user drives them from the
// layout tab: through the save and open dialogs, with the boxes of a refused file, of a file
// that could not be written, of a name already taken and of adjusted settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_core/base/runtime_messages.h"
#include "driver_ui/pages/favorites/file/tests/favorite_file_fixture.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using favorites_test::kCancel;
using favorites_test::kCaption;
using favorites_test::kOk;
using namespace favorite_file_test;

// Each test stores favourites, opens the layout tab, queues the user's steps in a ui::Script and
// then presses the manage button, which plays them. The steps for each dialog or box are queued
// before that press, because the boxes open while it runs. Faults are read while the script is
// still alive; the list, the store and the file are checked afterwards. The stored index and the
// favourites behind it are the state that the tests and the dialog share.
constexpr LONG kSecureJob = 2;
// A favourite outside the list that the tests' files are written from.
constexpr int kSpareNumber = 20;
// Used both to match the file dialog in the script and to check the title it was opened with.
constexpr char16_t kExportCaption[] = u"Export Favorite";
constexpr char16_t kImportCaption[] = u"Import Favorite";

class FavoriteFileDialog : public FavoriteFile {
protected:
    // The presets as favourites 1 and 2 and the user's own after them, each with its number in
    // its name.
    template <typename Edit>
    void store_own(const std::vector<WORD>& own, Edit edit)
    {
        // The two presets always lead the list, so the first own favourite is row 2, counted from
        // 0.
        std::vector<WORD> list{1, 2};
        for (WORD number : own) {
            const std::u16string name = u"Own " + decimal_text(number);
            // The edit is given the number too, so that a test can change one favourite and leave
            // the others as stored.
            store(number, name.c_str(), 1, [&](BYTE* image, BYTE* block) { edit(number, image, block); },
                  (u"About " + name).c_str());
            list.push_back(number);
        }
        // The index is written once, after all the favourites it names are stored.
        write_index(list);
    }
    void store_own(const std::vector<WORD>& own)
    {
        store_own(own, [](WORD, BYTE*, BYTE*) {});
    }
    std::vector<std::u16string> combo_names() { return combo_entries(); }
};

// Follows one favourite through the whole round trip: out to a file, deleted from the list and
// read back in. Its settings, name and comment must all survive, while its place in the list
// changes.
TEST_F(FavoriteFileDialog, AUserExportsAFavouriteDeletesItAndImportsItBackAsTheLastRow)
{
    store_own({3, 4}, [](WORD number, BYTE* image, BYTE* block) {
        if (number == 3)
            dm_WriteNumber(FUNC_COPIES, image, block, 5);
    });
    // Taken before the dialog opens, as the favourite is deleted there and the comparison at the
    // end needs its old settings.
    const std::vector<BYTE> exported = stored_settings(3);
    open_tab();
    std::u16string default_name, question;
    std::vector<std::u16string> rows;
    int selected = -1;
    {
        ui::Script user;
        // Index 2 is "Own 3", behind the two presets. The rows are read after the import but
        // before OK, so they show the dialog's own list.
        user.expect_dialog(kManageDialogTemplate)
            .choose_index(kFavoriteListBox, 2)
            .click(kExportButton)
            .click(kDeleteButton)
            .click(kImportButton)
            .read_entries(kFavoriteListBox, &rows, &selected)
            .click(kOk);
        // The three expectations follow the order in which the clicks open them: the save dialog,
        // the question about deleting, then the open dialog.
        user.expect_caption(kExportCaption).read(kFileNameEditId, &default_name).type(kFileNameEditId, path(u"own.fav")).ok();
        user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &question).click(IDOK);
        user.expect_caption(kImportCaption).type(kFileNameEditId, path(u"own.fav")).ok();
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(default_name, u"Own 3");
    EXPECT_EQ(question, u"Delete Favorite?");
    // The file is still there with its name after the favourite itself was deleted.
    EXPECT_EQ(value(u"Header", u"Sel Name", u"own.fav"), u"Own 3");
    EXPECT_THAT(rows, ElementsAre(u"Eco Printing", u"Presentation", u"Own 4", u"Own 3"));
    EXPECT_EQ(selected, 3) << "the new row is shown";
    // The deleted favourite's number is free again; the new one has the exported settings.
    EXPECT_THAT(user_index(), ElementsAre(1, 2, 4, 3));
    std::u16string comment;
    EXPECT_EQ(stored_name(3, nullptr, &comment), u"Own 3");
    EXPECT_EQ(comment, u"About Own 3");
    EXPECT_EQ(stored_settings(3), exported);
    // The layout tab's own list has to pick up the new favourite once the dialog is closed with
    // OK.
    EXPECT_EQ(combo_names().back(), u"Own 3");

    const auto calls = ui::file_dialog_calls_take();
    // An ASSERT, because the checks below index both calls: 0 is the export and 1 the import.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].save);
    EXPECT_EQ(calls[0].file, u"Own 3");
    EXPECT_EQ(calls[0].title, kExportCaption);
    EXPECT_EQ(calls[0].default_ext, u"fav");
    EXPECT_EQ(calls[0].filter.size(), 1u);
    EXPECT_NE(calls[0].flags & OFN_OVERWRITEPROMPT, 0u);
    // Both start in the driver's data folder, which the export made.
    WCHAR folder[261] = {};
    ASSERT_TRUE(GetSpecialFolderPath(2, folder, 261));
    EXPECT_EQ(calls[0].initial_dir, folder);
    EXPECT_EQ(calls[1].initial_dir, folder);
    EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(calls[1].save);
    EXPECT_EQ(calls[1].file, u"") << "the import starts without a name";
    EXPECT_EQ(calls[1].title, kImportCaption);
    EXPECT_NE(calls[1].flags & OFN_FILEMUSTEXIST, 0u);
    // Neither path reached the document's settings.
    EXPECT_EQ(dm_TextOf(FUNC_ONE_TIME_PATH, record->current.devmode, record->current.settings), u"");
}

// Adds one forbidden section to a file that is otherwise valid. The reader refuses the whole file
// for it, rather than passing over the section, before anything is stored.
TEST_F(FavoriteFileDialog, AFileThatCarriesAPathTheDeviceNameOrAJobCodeIsRefusedAndTheListStays)
{
    for (WORD func_id : {FUNC_ONE_TIME_PATH, FUNC_DOCUMENT_PATH, WORD{1}, FUNC_JOB_CODE}) {
        SCOPED_TRACE(func_id);
        store_own({3});
        write_valid_file(u"crafted.fav", kSpareNumber);
        const std::u16string section = section_of(func_id);
        // The text is in good form, so that the refusal does not hang on it: "c:\target" is 9
        // characters, 11 with its break, and a Size of 12 gives room for 14.
        put(section.c_str(), u"Size", u"12", u"crafted.fav");
        put(section.c_str(), u"String1", u"c:\\target", u"crafted.fav");
        put(section.c_str(), u"Num", u"1", u"crafted.fav");
        // Put back after the file is made, so that the spare number the file was written from is
        // not a row.
        write_index({1, 2, 3});
        open_tab();
        std::u16string message;
        std::vector<std::u16string> rows;
        int selected = -1;
        {
            ui::Script user;
            user.expect_dialog(kManageDialogTemplate)
                .click(kImportButton)
                .read_entries(kFavoriteListBox, &rows, &selected)
                .click(kCancel);
            // After the box about the refused file the open dialog comes up again, so the script
            // has to cancel a second one before the management dialog goes on.
            user.expect_caption(kImportCaption).type(kFileNameEditId, path(u"crafted.fav")).ok();
            user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
            user.expect_caption(kImportCaption).cancel();
            press(kManageFavoritesButton);
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        EXPECT_EQ(message, u"The file cannot be used:\n" + path(u"crafted.fav") +
                               u"\nIt may not be a favorites file of this printer, or its name or folder may be too "
                               u"long.");
        EXPECT_THAT(rows, ElementsAre(u"Eco Printing", u"Presentation", u"Own 3"));
        EXPECT_THAT(user_index(), ElementsAre(1, 2, 3));
        // 4 is the first free number, the one an accepted file would have been stored under.
        EXPECT_EQ(stored_name(4), u"<none>") << "nothing stored";
        // Closed in each pass, so that the next id starts from a newly opened tab.
        close_tab();
    }
}

TEST_F(FavoriteFileDialog, AnExportThatCannotBeWrittenSaysSo)
{
    store_own({3});
    // The chosen name is a folder's: the file cannot be made.
    std::filesystem::create_directories(native(u"folder.fav"));
    // Neither DeleteFileW nor CreateFileW with these arguments works on a folder, so the export
    // fails at its first step, before any setting is written.
    open_tab();
    std::u16string message;
    {
        ui::Script user;
        user.expect_dialog(kManageDialogTemplate).choose_index(kFavoriteListBox, 2).click(kExportButton).click(kCancel);
        user.expect_caption(kExportCaption).type(kFileNameEditId, path(u"folder.fav")).ok();
        user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message, u"The favourites file could not be written: " + path(u"folder.fav"));
    // The clean-up after the failed export must leave the folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(native(u"folder.fav")));
}

// A name already taken does not make the file invalid: the favourite is imported, and the user is
// sent to the name box to change it before OK.
TEST_F(FavoriteFileDialog, AnImportedNameThatARowHasIsToBeRenamed)
{
    store_own({3});
    write_valid_file(u"taken.fav", kSpareNumber);
    // Only the name is changed, to one that is valid but belongs to row 2, so the reader accepts
    // the file and the clash is left to the dialog.
    put(u"Header", u"Sel Name", u"Own 3", u"taken.fav");
    write_index({1, 2, 3});
    open_tab();
    std::u16string message, name;
    int focus = 0, selected = -1;
    std::vector<std::u16string> rows;
    {
        ui::Script user;
        user.expect_dialog(kManageDialogTemplate)
            .click(kImportButton)
            .run([&](HWND) {
                // The focus has to be read while the dialog is open, between the message and the
                // next step.
                focus = GetDlgCtrlID(GetFocus());
                return std::string();
            })
            .read(kRowNameEdit, &name)
            .type(kRowNameEdit, u"Own 3 at home")
            .read_entries(kFavoriteListBox, &rows, &selected)
            .click(kOk);
        user.expect_caption(kImportCaption).type(kFileNameEditId, path(u"taken.fav")).ok();
        user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(IDOK);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message, u"Favorite \"Own 3\" is already in use. Choose another name.");
    EXPECT_EQ(focus, kRowNameEdit);
    EXPECT_EQ(name, u"Own 3") << "the new row is shown";
    EXPECT_EQ(selected, 3);
    EXPECT_THAT(user_index(), ElementsAre(1, 2, 3, 4));
    // The name typed after the message is the one stored, and the older favourite keeps its own.
    EXPECT_EQ(stored_name(4), u"Own 3 at home");
    EXPECT_EQ(stored_name(3), u"Own 3");
}

// The question decides only which settings are kept. The favourite is imported with either answer,
// so both cases expect number 4 in the index.
TEST_F(FavoriteFileDialog, AnImportTheRulesAdjustAsksWhetherToKeepTheAdjustedSettings)
{
    struct Case {
        const char* what;
        int answer;
        LONG job_mode;
    } const cases[] = {
        {"OK keeps the adjusted settings", IDOK, 0},
        {"Cancel keeps the file's", IDCANCEL, kSecureJob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A secure job, which the rules turn normal while the sheet has no user name for it.
        ASSERT_TRUE(dm_WriteText(FUNC_SECURE_USER, record->current.devmode, record->current.settings, u""));
        // Each pass sets the list back to 1, 2 and 3, so that the import lands on number 4 again.
        store_own({3}, [](WORD, BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_JOB_MODE, image, block, kSecureJob); });
        ASSERT_EQ(export_favorite(3, u"Secure", u"", u"secure.fav"), FAVFILE_DONE);
        open_tab();
        std::u16string message;
        {
            ui::Script user;
            user.expect_dialog(kManageDialogTemplate).click(kImportButton).click(kOk);
            user.expect_caption(kImportCaption).type(kFileNameEditId, path(u"secure.fav")).ok();
            user.expect_caption(kCaption).read(ui::kMessageBoxTextId, &message).click(c.answer);
            press(kManageFavoritesButton);
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        // Only the start of the message is checked: searching backwards from position 0 can match
        // nowhere else.
        EXPECT_EQ(message.rfind(u"The imported Favorite \"Secure\" holds settings", 0), 0u) << win32::wide_to_utf8(message);
        EXPECT_THAT(user_index(), ElementsAre(1, 2, 3, 4));
        // OK stores the adjusted job mode 0, Cancel the 2 that the file carries.
        EXPECT_EQ(stored_number(4, FUNC_JOB_MODE), c.job_mode);
        close_tab();
    }
}

TEST_F(FavoriteFileDialog, AnImportThatFillsTheListTurnsTheImportButtonOffAndCancelKeepsIt)
{
    std::vector<WORD> own;
    // Numbers 3 up to one below the capacity, which with the two presets leaves exactly one free
    // place.
    for (int n = 3; n < favorites_test::kOurCapacity; ++n)
        own.push_back(static_cast<WORD>(n));
    store_own(own);
    // The file is written from the one number the list leaves out. The index is then written again
    // without it, so the import finds that number free.
    write_valid_file(u"last.fav", favorites_test::kOurCapacity);
    std::vector<WORD> list{1, 2};
    list.insert(list.end(), own.begin(), own.end());
    write_index(list);
    open_tab();
    // Both start as the opposite of what is expected, so a step that never ran would fail the
    // test.
    bool before = false, after = true;
    {
        ui::Script user;
        user.expect_dialog(kManageDialogTemplate)
            .run([&](HWND dialog) {
                before = IsWindowEnabled(GetDlgItem(dialog, kImportButton)) != FALSE;
                return std::string();
            })
            .click(kImportButton)
            .run([&](HWND dialog) {
                after = IsWindowEnabled(GetDlgItem(dialog, kImportButton)) != FALSE;
                return std::string();
            })
            .click(kCancel);
        user.expect_caption(kImportCaption).type(kFileNameEditId, path(u"last.fav")).ok();
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_TRUE(before);
    EXPECT_FALSE(after) << "as many rows as the list holds";
    // The dialog was left with Cancel, yet the import stays in the stored index.
    EXPECT_EQ(user_index().size(), static_cast<std::size_t>(favorites_test::kOurCapacity));
    // The import took the last free number, the highest the list can hold.
    EXPECT_EQ(user_index().back(), favorites_test::kOurCapacity);
    EXPECT_EQ(FavoriteEntryCount(favorites()), favorites_test::kOurCapacity);
    EXPECT_EQ(stored_name(favorites_test::kOurCapacity), u"Seven copies");
}

}  // namespace
