// The common dialogs answered by the scripted user: the path and its offsets as the caller
// reads them, the default extension, what each call asked, Cancel and failures with their
// extended errors, a dialog shown again, and the colour dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Calls the open, save and colour dialogs while a ui::Script supplies prepared answers, then
// checks the caller's structure, CommDlgExtendedError and the recorded calls. FileRequest builds a
// complete request whose pointers lead into its own buffers, and some tests spoil one part of it.
// The call record and the list of unexpected windows outlive a test, so the fixture empties both
// first. Answers are used up in the order they were queued, and one that is left over or of the
// wrong kind turns up in faults().
HWND const kOwner = reinterpret_cast<HWND>(0x4242);
// The embedded zeros separate labels from patterns, and the literal's own closing zero completes
// the double zero that ends the list. nFilterIndex counts the pairs from 1, so 2 means "All
// files".
constexpr WCHAR kFilter[] = u"Bitmap files (*.bmp)\0*.bmp\0All files\0*.*\0";

// A file request as a stamp dialog makes one.
struct FileRequest {
    // Goes in as the proposed name and is overwritten with the full path when the dialog succeeds.
    WCHAR file[260] = u"logo.bmp";
    WCHAR title[64] = {};
    OPENFILENAMEW ofn{};
    // ofn points into file and title of this same object, so a copied request would still write to
    // the buffers of the original. capacity is only what nMaxFile claims: file has room for 260
    // characters whatever is passed, so a larger value would permit writes past its end.
    FileRequest(DWORD capacity = 260)
    {
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = kOwner;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = capacity;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = 64;
        ofn.lpstrInitialDir = u"c:\\stamps";
        ofn.lpstrTitle = u"Bitmap Stamp";
        ofn.lpstrDefExt = u"bmp";
        // OFN_READONLY goes in set, which lets the open test see it cleared on return.
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_READONLY;
    }
};

class CommonDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::common_dialog_calls_take();
        ui::unexpected_windows_take();
    }
};

TEST_F(CommonDialogs, AnOpenedFileComesBackWithItsOffsetsAndWhatWasAskedIsRecorded)
{
    ui::Script user;
    // The answer has no extension and picks filter 2 where the request says 1, so both the added
    // extension and the changed index can be seen.
    user.answer_file(u"c:\\stamps\\Company logo", 2);
    FileRequest r;
    ASSERT_TRUE(GetOpenFileNameW(&r.ofn));
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const std::u16string path = r.file;
    EXPECT_EQ(path, u"c:\\stamps\\Company logo.bmp") << "the default extension is added";
    // Both offsets count characters from the start of the path. The directory with its last
    // backslash is 10 long, so the name starts at 10; "Company logo." adds 13, so the extension
    // starts at 23, behind the dot.
    EXPECT_EQ(path.substr(r.ofn.nFileOffset), u"Company logo.bmp");
    EXPECT_EQ(path.substr(r.ofn.nFileExtension), u"bmp");
    EXPECT_EQ(std::u16string(r.title), u"Company logo.bmp");
    EXPECT_EQ(r.ofn.nFilterIndex, 2u);
    EXPECT_EQ(r.ofn.Flags & (OFN_READONLY | OFN_EXTENSIONDIFFERENT), 0u);

    const std::vector<ui::CommonDialogCall> calls = ui::common_dialog_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    const ui::CommonDialogCall& c = calls[0];
    EXPECT_EQ(c.kind, ui::CommonDialogKind::open_file);
    // kOwner is a made-up handle, so only its value is compared; no window stands behind it.
    EXPECT_EQ(c.owner, kOwner);
    EXPECT_THAT(c.filter, ElementsAre(u"Bitmap files (*.bmp)", u"*.bmp", u"All files", u"*.*"));
    // The record shows the request as it was before the answer: filter 1 and logo.bmp, although r
    // now holds filter 2 and the new path.
    EXPECT_EQ(c.filter_index, 1u);
    EXPECT_EQ(c.initial_dir, u"c:\\stamps");
    EXPECT_EQ(c.file, u"logo.bmp");
    EXPECT_EQ(c.capacity, 260u);
    EXPECT_EQ(c.title, u"Bitmap Stamp");
    EXPECT_EQ(c.default_ext, u"bmp");
    EXPECT_EQ(c.flags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_READONLY);
    EXPECT_TRUE(c.answer);
}

TEST_F(CommonDialogs, ASaveDialogShownAgainTakesTheNextAnswer)
{
    ui::Script user;
    // The first name contains a character that Windows forbids in file names, yet it comes back as
    // given. Judging it is left to the caller, whose second call takes the second answer.
    user.answer_file(u"c:\\export\\bad|name.txt").answer_file(u"c:\\export\\favourites.txt");
    FileRequest first, second;
    ASSERT_TRUE(GetSaveFileNameW(&first.ofn));
    EXPECT_EQ(std::u16string(first.file), u"c:\\export\\bad|name.txt");
    EXPECT_TRUE(first.ofn.Flags & OFN_EXTENSIONDIFFERENT) << "txt is not the default bmp";
    ASSERT_TRUE(GetSaveFileNameW(&second.ofn));
    EXPECT_EQ(std::u16string(second.file), u"c:\\export\\favourites.txt");
    EXPECT_THAT(user.faults(), IsEmpty());
    const std::vector<ui::CommonDialogCall> calls = ui::common_dialog_calls_take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, ui::CommonDialogKind::save_file);
}

TEST_F(CommonDialogs, CancelFailuresAndBadRequestsAnswerFalseWithTheirCodes)
{
    // answer queues at most one step and change spoils at most one field, so the expected error
    // has a single cause.
    struct Case {
        const char* what;
        std::function<void(ui::Script&)> answer;
        std::function<void(FileRequest&)> change;
        DWORD error;
    };
    const Case cases[] = {
        {"cancel", [](ui::Script& s) { s.cancel_common_dialog(); }, [](FileRequest&) {}, 0},
        {"failure", [](ui::Script& s) { s.fail_common_dialog(FNERR_INVALIDFILENAME); }, [](FileRequest&) {},
         FNERR_INVALIDFILENAME},
        {"bad size", [](ui::Script&) {}, [](FileRequest& r) { r.ofn.lStructSize = 88; }, CDERR_STRUCTSIZE},
        {"no buffer", [](ui::Script&) {}, [](FileRequest& r) { r.ofn.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
        {"hook without procedure", [](ui::Script&) {}, [](FileRequest& r) { r.ofn.Flags |= OFN_ENABLEHOOK; },
         CDERR_NOHOOK},
    };
    for (const Case& c : cases) {
        ui::Script user;
        c.answer(user);
        FileRequest r;
        c.change(r);
        EXPECT_FALSE(GetOpenFileNameW(&r.ofn)) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
        EXPECT_EQ(std::u16string(r.file), u"logo.bmp") << c.what << ": the caller's name stays";
        // The bad requests queue no answer, so a dialog that asked for one before it checked the
        // structure would add a fault here.
        EXPECT_THAT(user.faults(), IsEmpty()) << c.what;
    }
}

TEST_F(CommonDialogs, APathLongerThanTheBufferSaysTheRoomItNeeds)
{
    ui::Script user;
    user.answer_file(u"c:\\stamps\\a.bmp");  // 15 characters and the zero
    // The buffer claims 12 characters, four fewer than the path needs.
    FileRequest r(12);
    EXPECT_FALSE(GetOpenFileNameW(&r.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The needed size comes back as a number in the first character, so after this failure the
    // buffer holds no readable name.
    EXPECT_EQ(r.file[0], 16);
    // Index 12 is the first character beyond the claimed room. It was zero before the call, since
    // logo.bmp fills only the first 8.
    EXPECT_EQ(r.file[12], 0) << "nothing past the buffer";
}

TEST_F(CommonDialogs, UnansweredAndMisansweredDialogsAreFaults)
{
    {
        ui::Script user;
        // The first file dialog uses up the colour answer and gives a fault for its kind. The
        // second then finds nothing queued, which is the other fault.
        user.answer_colour(0x00FF00);
        FileRequest r;
        EXPECT_FALSE(GetOpenFileNameW(&r.ofn));
        EXPECT_FALSE(GetOpenFileNameW(&r.ofn));
        const std::vector<std::string> faults = user.faults();
        ASSERT_EQ(faults.size(), 2u);
        EXPECT_THAT(faults[0], HasSubstr("another kind"));
        EXPECT_THAT(faults[1], HasSubstr("unexpected common dialog: open file \"Bitmap Stamp\""));
    }
    {
        ui::Script user;
        user.answer_file(u"c:\\never.bmp");
        // faults() also reports answers still waiting, so it has to be called after the last
        // dialog of a script.
        EXPECT_THAT(user.faults(), ElementsAre(HasSubstr("never asked for")));
    }
    // Both scripted users are gone by now, so the complaint has no script to go to and lands in
    // the list of unexpected windows.
    FileRequest r;
    EXPECT_FALSE(GetSaveFileNameW(&r.ofn)) << "no scripted user";
    EXPECT_THAT(ui::unexpected_windows_take(), ElementsAre(HasSubstr("save file")));
}

TEST_F(CommonDialogs, TheColourDialogRecordsItsColoursAndAnswersTheChosenOne)
{
    ui::Script user;
    // Two answers serve three calls: the third is refused for its missing custom colours before it
    // would need one.
    user.answer_colour(0x00336699).cancel_common_dialog();
    COLORREF custom[kCustomColours];
    for (int i = 0; i < kCustomColours; ++i)
        custom[i] = static_cast<COLORREF>(0x010101 * i);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = kOwner;
    cc.rgbResult = 0x000000FF;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, 0x00336699u);
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(cc.rgbResult, 0x00336699u) << "Cancel keeps the colour";
    cc.lpCustColors = nullptr;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    EXPECT_THAT(user.faults(), IsEmpty());

    const std::vector<ui::CommonDialogCall> calls = ui::common_dialog_calls_take();
    // The refused request is recorded as well, so all three calls count.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, ui::CommonDialogKind::colour);
    EXPECT_EQ(calls[0].owner, kOwner);
    EXPECT_EQ(calls[0].flags, CC_RGBINIT | CC_FULLOPEN);
    // The record keeps the red that was asked for; 0x00336699 was stored in cc only afterwards.
    EXPECT_EQ(calls[0].colour, 0x000000FFu);
    ASSERT_EQ(calls[0].custom_colours.size(), 16u);
    EXPECT_EQ(calls[0].custom_colours[15], 0x0F0F0Fu);
}

}  // namespace
