// The open and save file dialogs answered by the scripted user: what they were asked, what
// they fill in, the checks of their flags and their errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/file_io.h"
#include "platform/win32/message_box.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Drives the open and save dialogs with a scripted user and checks the filled-in record, the
// prompts their flags cause, the current directory and the error codes. SetUp points drive c: at a
// temporary directory holding one profile and prepares a record that each test then alters. The
// record points into the fixture's own buffers, so results are read from there. What a dialog was
// asked is recorded separately and taken after the call.
const char16_t kFilter[] = u"Profiles (*.icm)\0*.icm;*.icc\0All files (*.*)\0*.*\0";

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = win32::create_temporary_directory("ui_files");
        // Has to come before the paths below, which are resolved inside this directory.
        win32::set_state_directory(state);
        ASSERT_TRUE(CreateDirectoryW(u"c:\\colour", nullptr));
        std::ofstream(win32::native_path(u"c:\\colour\\office.icm")) << "profile";
        // A known start, different from the dialog's folder, so that a change of current directory
        // can be seen.
        SetCurrentDirectoryW(u"c:\\");
        ui::file_dialog_calls_take();
        ofn.lStructSize = sizeof ofn;
        // The filter is a run of name and pattern pairs, each string ended by a null, with an
        // empty string closing the list. The literal's own terminator supplies that last null.
        ofn.lpstrFilter = kFilter;
        // Counts from 1, so 2 is "All files".
        ofn.nFilterIndex = 2;
        // Read as the proposed name when the dialog opens and overwritten with the full path when
        // it is accepted.
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = 64;
        ofn.lpstrInitialDir = u"c:\\colour";
        ofn.lpstrTitle = u"Choose a profile";
        ofn.lpstrDefExt = u"icm";
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(state);
    }
    std::string state;
    OPENFILENAMEW ofn{};
    WCHAR file[MAX_PATH] = u"";
    WCHAR title[64] = u"";
};

TEST_F(FileDialogs, TheChosenNameIsMadeWholeAndFilledIn)
{
    {
        ui::Script user;
        // The combo box counts from 0 and nFilterIndex from 1, so choosing 0 comes back as 1.
        user.expect_caption(u"Choose a profile").type(kFileNameEditId, u"office").choose_index(kFileTypeComboId, 0).ok();
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        ASSERT_TRUE(GetOpenFileNameW(&ofn));
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(std::u16string(file), u"c:\\colour\\office.icm") << "in the starting folder, with the default extension";
    // "c:\colour\" has 10 characters, so the name starts at 10. "office." adds 7, so the extension
    // starts at 17.
    EXPECT_EQ(ofn.nFileOffset, 10);
    EXPECT_EQ(ofn.nFileExtension, 17);
    EXPECT_EQ(std::u16string(title), u"office.icm");
    EXPECT_EQ(ofn.nFilterIndex, 1u) << "the kind chosen";
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    WCHAR current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(std::u16string(current), u"c:\\colour") << "without OFN_NOCHANGEDIR the folder becomes current";

    const std::vector<ui::FileDialogCall> calls = ui::file_dialog_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].save);
    EXPECT_THAT(calls[0].filter, ElementsAre(Pair(u"Profiles (*.icm)", u"*.icm;*.icc"), Pair(u"All files (*.*)", u"*.*")));
    // The record keeps the index the dialog was opened with, although ofn now holds the user's
    // choice.
    EXPECT_EQ(calls[0].filter_index, 2u);
    EXPECT_EQ(calls[0].initial_dir, u"c:\\colour");
    EXPECT_EQ(calls[0].capacity, static_cast<DWORD>(MAX_PATH));
    EXPECT_EQ(calls[0].title, u"Choose a profile");
    EXPECT_EQ(calls[0].default_ext, u"icm");
    EXPECT_EQ(calls[0].flags, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
}

TEST_F(FileDialogs, TheFlagsChecksKeepTheDialogOpenUntilANameIsTaken)
{
    win32::message_box_take();
    std::u16string shown_name;
    {
        ui::Script user;
        // Three names are tried in one dialog: the first two each raise a box and leave it open,
        // the third exists and is taken.
        user.expect_caption(u"Choose a profile")
            .read(kFileNameEditId, &shown_name)
            .type(kFileNameEditId, u"missing.icm")
            .ok()
            .type(kFileNameEditId, u"c:\\nowhere\\a.icm")
            .ok()
            .type(kFileNameEditId, u"office.icm")
            .ok();
        // The boxes carry the dialog's caption. The dialog has already taken the first
        // expectation, so these two go to the boxes in order.
        user.expect_caption(u"Choose a profile").ok();  // "File not found."
        user.expect_caption(u"Choose a profile").ok();  // "Path does not exist."
        std::u16string given = u"c:\\colour\\given.icm";
        // No terminator is copied; the buffer was filled with zeros, so one follows the name.
        std::copy(given.begin(), given.end(), file);
        ofn.lpstrInitialDir = nullptr;
        // OFN_PATHMUSTEXIST is not given, yet the path is checked too, because OFN_FILEMUSTEXIST
        // includes that check.
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
        ASSERT_TRUE(GetOpenFileNameW(&ofn));
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(shown_name, u"given.icm") << "the given name's folder is where it starts";
    EXPECT_EQ(std::u16string(file), u"c:\\colour\\office.icm");
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find(u"File not found."), std::u16string::npos);
    EXPECT_NE(boxes[1].text.find(u"Path does not exist."), std::u16string::npos);
    WCHAR current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(std::u16string(current), u"c:\\") << "OFN_NOCHANGEDIR";

    // Saving over a file asks first; No keeps the dialog, Yes takes the name.
    {
        ui::Script user;
        // The first ok() meets No and returns to the dialog, the second asks again and meets Yes.
        user.expect_caption(u"Save As").type(kFileNameEditId, u"c:\\colour\\office.icm").ok().ok();
        user.expect_caption(u"Save As").click(IDNO);
        user.expect_caption(u"Save As").click(IDYES);
        // Without a title the dialog uses its own, "Save As", which the expectations above rely
        // on.
        ofn.lpstrTitle = nullptr;
        ofn.Flags = OFN_OVERWRITEPROMPT;
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    const std::vector<win32::MessageBoxRecord> asked = win32::message_box_take();
    ASSERT_EQ(asked.size(), 2u) << "asked twice";
    EXPECT_NE(asked[0].text.find(u"office.icm already exists."), std::u16string::npos);
}

TEST_F(FileDialogs, CancelAndErrorsAnswerFalse)
{
    {
        ui::Script user;
        user.expect_caption(u"Choose a profile").cancel();
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        // FALSE alone does not tell Cancel from a failure; the zero error code does.
        EXPECT_EQ(CommDlgExtendedError(), 0u) << "Cancel is no error";
    }
    {
        ui::Script user;
        user.expect_caption(u"Choose a profile").end_with_error(CDERR_MEMALLOCFAILURE);
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), CDERR_MEMALLOCFAILURE);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // A buffer too small for the name: the size it needs in its first character.
    {
        ui::Script user;
        // Flags is zero here, so a file that does not exist is accepted and the call gets as far
        // as the buffer check.
        user.expect_caption(u"Choose a profile").type(kFileNameEditId, u"a-rather-long-name.icm").ok();
        ofn.nMaxFile = 10;
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
        // The folder's 10 characters, the name's 22 and a terminator make 33.
        EXPECT_EQ(file[0], static_cast<WCHAR>(std::u16string(u"c:\\colour\\a-rather-long-name.icm").size() + 1));
    }
    ofn.lStructSize = 100;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    // The older, shorter size is accepted too, so the call gets past the size check and fails on
    // the hook.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.Flags = OFN_ENABLEHOOK;
    EXPECT_FALSE(GetOpenFileNameW(&ofn)) << "a hook flag without a hook";
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
    // The hook flag is still set, so this error also shows that the missing buffer is noticed
    // before the missing hook.
    ofn.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    // Cancel, the forced error and the small buffer each opened a dialog. The three calls after
    // them were refused beforehand.
    EXPECT_EQ(ui::file_dialog_calls_take().size(), 3u) << "only the dialogs shown are recorded";
}

}  // namespace
