// The layout tab's paper dialog (53) and output dialog (54) as the scripted user opens them
// from the tab: the settings they change come back to the tab, the user-defined size opens its
// dialog at once, and their buttons open their own dialogs after the rules' check or without.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "driver_core/model/setting_ids.h"
#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/paper_source/paper_source_handlers.h"
#include "driver_ui/pages/pictures/option_pictures.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/wide_string.h"

namespace {

using ::testing::IsEmpty;
using layout_test::kOutputDialogTemplate;
using layout_test::kPaperDialogTemplate;
using layout_test::kUserSizeTemplate;
using layout_test::provided_picture;

// Both values match the Windows DMPAPER_A3 and DMPAPER_A4 constants, so they can be compared
// directly with what FUNC_DM_PAPER_SIZE holds.
constexpr LONG kPaperA3 = 8, kPaperA4 = 9;
// Control ids that the paper and the output dialog share for their closing buttons. They are not
// the Windows IDOK and IDCANCEL, so a script closes these dialogs by clicking the ids.
constexpr int kOkButton = 1092, kCancelButton = 1091;

class PaperDialogs : public layout_test::LayoutFixture {};

TEST_F(PaperDialogs, ThePaperChosenInThePaperDialogComesBackToTheTab)
{
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    open_tab();
    std::u16string caption;
    {
        // The script is filled in before the press, because pressing 3855 is what opens the dialog
        // it waits for. Its faults are read after the press, once the steps have had their chance
        // to run.
        ui::Script user;
        user.expect_dialog(kPaperDialogTemplate)
            .run([&caption](HWND dialog) {
                // The zeroed buffer leaves an empty caption if the window has no title; a title
                // longer than 63 characters would be cut to leave room for the terminator.
                WCHAR text[64] = {};
                GetWindowTextW(dialog, text, 64);
                caption = text;
                return std::string();
            })
            .choose(kPaperSizeList, u"A3")
            .click(kOkButton);
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(caption, u"Paper Size") << "the dialog's title is the setting's name";
    EXPECT_EQ(current(FUNC_DM_PAPER_SIZE), kPaperA3);
    // Searching backwards from position 0 can match only at the very start, so 0 means the summary
    // begins with "A3", and any other text gives npos.
    EXPECT_EQ(window_text(kSummaryText).rfind(u"A3", 0), 0u);
}

TEST_F(PaperDialogs, CancelInThePaperDialogKeepsThePaper)
{
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    open_tab();
    {
        ui::Script user;
        // A3 is picked before Cancel so that there is a change to throw away; cancelling an
        // untouched dialog would leave A4 in place whatever the button did.
        user.expect_dialog(kPaperDialogTemplate).choose(kPaperSizeList, u"A3").click(kCancelButton);
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(current(FUNC_DM_PAPER_SIZE), kPaperA4);
}

TEST_F(PaperDialogs, TheUserDefinedSizeChosenInThePaperDialogOpensTheSizeDialogAtOnce)
{
    // Our model refuses the free size on any paper source; without those rules it is chosen.
    use_model("free_size", [](json& model) { model["records"]["14"][11]["rules7"] = json::array(); });
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    // A user-defined size that its paper's margins leave room for: the size dialog's OK takes it.
    set_current(FUNC_FREE_WIDTH, 2100);
    set_current(FUNC_FREE_LENGTH, 2970);
    open_tab();
    ui::Script user;
    // One press leads through both dialogs: OK with "Custom Size" selected opens the size dialog
    // without a further click on the tab, so the second expectation has to be queued before the
    // press as well.
    user.expect_dialog(kPaperDialogTemplate).choose(kPaperSizeList, u"Custom Size").click(kOkButton);
    user.expect_dialog(kUserSizeTemplate).ok();
    press(3855);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(current(FUNC_DM_PAPER_SIZE), kUserDefinedPaper);
}

TEST_F(PaperDialogs, TheSizeButtonOpensItsDialogWithoutTheRulesAndTheOthersOnlyWithThem)
{
    std::filesystem::create_directories(SHEET_TEST_PICTURES_DIR);
    open_tab();
    // Without the printer the rules cannot answer: the buttons that ask them open nothing (the
    // bypass button still offers its source first).
    state->printer = nullptr;
    {
        ui::Script user;
        // Four buttons are tried in one visit, but only two windows are expected after it, in the
        // order of the buttons that raise them: the bypass question, then the size dialog. The
        // automatic source button and 1001 have no expectation, as they must open nothing.
        user.expect_dialog(kPaperDialogTemplate)
            .click(kBypassPaperButton)
            .click(kAutoSourceButton)
            .click(1001)
            .click(kUserSizeButton)
            .click(kCancelButton);
        user.expect_caption(u"Printer Settings").click(IDNO);
        user.expect_dialog(kUserSizeTemplate).cancel();
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The fixture's printer goes back into the state before the second visit, so the only
    // difference for button 1001 is that the rules can now answer, and dialog 509 opens.
    state->printer = printer;
    {
        ui::Script user;
        user.expect_dialog(kPaperDialogTemplate).click(1001).click(kCancelButton);
        user.expect_dialog(509).png(std::string(SHEET_TEST_PICTURES_DIR) + "/paper_type.png").cancel();
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty()) << "with the rules the paper type opens";
    }
}

// The three visits build on one another: No leaves the automatic source, so the second visit is
// asked again; Yes stores the bypass source, so the third is not asked. Dialog 3460 opens each
// time, whatever the answer.
TEST_F(PaperDialogs, TheBypassButtonOffersToSwitchThePaperSourceFirst)
{
    set_current(FUNC_PAPER_SOURCE, kAutoSource);
    open_tab();
    std::u16string question;
    {
        ui::Script user;
        user.expect_dialog(kPaperDialogTemplate).click(kBypassPaperButton).click(kOkButton);
        // The text is copied out before the click, since the message box and its control are gone
        // once it is answered.
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &question).click(IDNO);
        user.expect_dialog(3460).cancel();
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(question, u"The bypass tray's paper is used only when Paper Source is Bypass Tray.\n"
                        u"Switch to Bypass Tray now?");
    EXPECT_EQ(current(FUNC_PAPER_SOURCE), kAutoSource) << "No keeps the source";
    {
        ui::Script user;
        user.expect_dialog(kPaperDialogTemplate).click(kBypassPaperButton).click(kOkButton);
        user.expect_caption(u"Printer Settings").click(IDYES);
        user.expect_dialog(3460).ok();
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(current(FUNC_PAPER_SOURCE), kBypassSource);
    {
        ui::Script user;  // already the bypass tray: no question
        user.expect_dialog(kPaperDialogTemplate).click(kBypassPaperButton).click(kCancelButton);
        user.expect_dialog(3460).cancel();
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
}

TEST_F(PaperDialogs, TheTrayOptionsFollowTheModelsOptionLevel)
{
    std::filesystem::create_directories(SHEET_TEST_PICTURES_DIR);
    const struct {
        DWORD word0, word1;
        // Each row gives two flag words and the dialog they lead to. 0x8000000 is bit 27 of word
        // 0. Flag 38 lies in the second 32-bit word at bit 38 - 32 = 6, and as the shift binds
        // tighter than the OR, that word becomes 5 | 64 = 69.
        int opened;
    } cases[] = {{0, 5, 534}, {0x8000000, 5, 867}, {0x8000000, 5 | 1u << (38 - 32), 3670}};
    // The tab is opened once and the flags change underneath it, so the dialog must be chosen from
    // the flags as they stand at the time of the click, not from a copy taken when the tab opened.
    open_tab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        state->model_flags[0] = c.word0;
        state->model_flags[1] = c.word1;
        ui::Script user;
        user.expect_dialog(kPaperDialogTemplate).click(1004).click(kCancelButton);
        user.expect_dialog(c.opened)
            .png(std::string(SHEET_TEST_PICTURES_DIR) + "/tray_options_" + std::to_string(c.opened) + ".png")
            .cancel();
        press(3855);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
}

// ---- The output dialog --------------------------------------------------------------------------

TEST_F(PaperDialogs, TheOutputDialogsPicturesFollowTheirListsAndTheOrientation)
{
    set_current(FUNC_OPTION_FINISHER, 3);
    set_current(FUNC_DM_ORIENTATION, DMORIENT_PORTRAIT);
    open_tab(&kTabMainVariant2);
    std::vector<int> pictures;
    // Makes a script step that records which picture a control shows. The id is captured by value
    // because the parameter is gone by the time the step runs; the vector is captured by reference
    // so that both visits add to the same list.
    auto picture_of = [&pictures](int ctrl_id) {
        return [&pictures, ctrl_id](HWND dialog) {
            pictures.push_back(provided_picture(LoadOptionPicture, dialog, ctrl_id));
            return std::string();
        };
    };
    {
        ui::Script user;
        // Each picture is read right after its list changes and before OK, so it has to follow the
        // selection at once rather than wait for the setting to be stored.
        user.expect_dialog(kOutputDialogTemplate)
            .choose(1018, u"Top Pair")
            .run(picture_of(3850))
            .choose(1019, u"Top")
            .run(picture_of(3851))
            .choose(1020, u"Z-Fold")
            .run(picture_of(3772))
            .click(kOkButton);
        press(kOutputButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The second visit chooses nothing: its lists start from what the first OK stored, so only the
    // orientation can make the pictures differ.
    set_current(FUNC_DM_ORIENTATION, DMORIENT_LANDSCAPE);
    {
        ui::Script user;
        user.expect_dialog(kOutputDialogTemplate)
            .run(picture_of(3850))
            .run(picture_of(3851))
            .run(picture_of(3772))
            .click(kCancelButton);
        press(kOutputButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The order is staple, punch, fold for each visit. Turning the page moves the staple picture
    // from 5374 to 5375 and the punch picture from 5386 to 5387, while the fold stays at 5396.
    EXPECT_EQ(pictures, (std::vector<int>{5374, 5386, 5396, 5375, 5387, 5396}))
        << "portrait, then landscape; the fold's picture keeps its look";
    // Read after the second visit's Cancel, these values also show that cancelling left the stored
    // choices alone.
    EXPECT_EQ(current(FUNC_STAPLE), 6);
    EXPECT_EQ(current(FUNC_PUNCH), 2);
    EXPECT_EQ(current(FUNC_FOLD), 3);
}

TEST_F(PaperDialogs, TheOutputSummaryNamesCollationStaplePunchAndFold)
{
    set_current(FUNC_OPTION_FINISHER, 3);
    open_tab(&kTabMainVariant2);
    // The hole count shows only when there is a punch: the first row has 2 holes set and still
    // reads just "Collated". A fold starts a new line. The last column goes into both the fold
    // direction and the fold side, and the text names the one that suits the fold.
    const struct {
        LONG collate, staple, punch, holes, fold, fold_detail;
        const char16_t* summary;
    } cases[] = {
        {1, 0, 0, 2, 0, 0, u"Collated"},
        {0, 6, 0, 2, 0, 0, u"Not collated, Top Pair"},
        {1, 0, 2, 3, 0, 0, u"Collated, 3 holes Top"},
        {1, 1, 1, 4, 0, 0, u"Collated, Top Left, 4 holes Left"},
        {1, 0, 0, 2, 1, 1, u"Collated\r\nHalf Fold (Inside)"},
        {1, 0, 0, 2, 3, 1, u"Collated\r\nZ-Fold (Right First)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::wide_to_utf8(c.summary));
        // Every setting is written for every row, so nothing carries over from the row before;
        // activate() then has the open tab rewrite its summary.
        set_current(FUNC_DM_COLLATE, c.collate);
        set_current(FUNC_STAPLE, c.staple);
        set_current(FUNC_PUNCH, c.punch);
        set_current(FUNC_HOLE_COUNT, c.holes);
        set_current(FUNC_FOLD, c.fold);
        set_current(FUNC_FOLD_DIRECTION, c.fold_detail);
        set_current(FUNC_FOLD_SIDE, c.fold_detail);
        activate();
        EXPECT_EQ(window_text(kOutputSummaryText), c.summary);
    }
}

TEST_F(PaperDialogs, TheOutputSummaryIsWrittenOnlyWhenItFitsItsBudget)
{
    set_current(FUNC_OPTION_FINISHER, 3);
    set_current(FUNC_DM_COLLATE, 1);
    set_current(FUNC_STAPLE, 6);
    open_tab(&kTabMainVariant2);
    const std::u16string expected = u"Collated, Top Pair";
    // The budget counts bytes and includes the terminator: 18 characters plus one, at 2 bytes
    // each, make 38. The first call gets 37 and must refuse; the second gets 38 and must use it up
    // exactly.
    const int bytes = static_cast<int>((expected.size() + 1) * sizeof(WCHAR));
    auto context = page_context(page, 1);
    WCHAR out[kOutputSummaryBytes / sizeof(WCHAR)];
    // The filler makes a stray write visible. It also means that the comparison with the expected
    // text holds only if the terminator was written right after it.
    std::fill(std::begin(out), std::end(out), u'#');
    int remaining = bytes - 1;
    EXPECT_EQ(BuildOutputSummary(context.get(), out, &remaining), 0);
    EXPECT_EQ(remaining, bytes - 1);
    EXPECT_EQ(out[0], u'#') << "nothing is written past the budget";
    remaining = bytes;
    EXPECT_EQ(BuildOutputSummary(context.get(), out, &remaining), 1);
    EXPECT_EQ(std::u16string(out), expected);
    EXPECT_EQ(remaining, 0);
}

TEST_F(PaperDialogs, TheOutputSummaryNamesThePaperForFinishingAndMarksTheLongerOne)
{
    // A model whose finishing paper and its orientation are settings, with the mark of the
    // larger paper.
    use_model("finishing_paper", [](json& model) {
        // The paper, orientation and mark entries are copied first and given new ids, and the
        // originals stay as they are. Replacing waits for a second loop so that all copies are
        // complete, and the mark is appended only after that loop, since growing the array while
        // walking it would invalidate the iteration.
        json& settings = model["records"]["4"];
        json paper, orientation, mark;
        for (const json& setting : settings) {
            if (setting["id"] == FUNC_DM_PAPER_SIZE)
                paper = setting;
            if (setting["id"] == FUNC_DM_ORIENTATION)
                orientation = setting;
            if (setting["id"] == 331)
                mark = setting;
        }
        paper["id"] = FUNC_FINISHING_PAPER;
        orientation["id"] = FUNC_FINISHING_ORIENTATION;
        mark["id"] = FUNC_MARK_LARGER_PAPER;
        for (json& setting : settings) {
            if (setting["id"] == FUNC_FINISHING_PAPER)
                setting = paper;
            if (setting["id"] == FUNC_FINISHING_ORIENTATION)
                setting = orientation;
        }
        settings.push_back(mark);
    });
    set_current(FUNC_OPTION_FINISHER, 3);
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    set_current(FUNC_DM_ORIENTATION, DMORIENT_PORTRAIT);
    set_current(FUNC_FINISHING_PAPER, kPaperA3);
    set_current(FUNC_FINISHING_ORIENTATION, DMORIENT_LANDSCAPE);
    open_tab(&kTabMainVariant2);
    // The paper line needs a finishing choice: staple 9, staple 10 or punch 5 brings it, while the
    // last row has neither staple nor punch and reads only "Collated" although the mark is on. The
    // first row has the mark off, so A3 gets no "(larger)".
    const struct {
        LONG staple, punch, mark;
        const char16_t* summary;
    } cases[] = {
        {9, 0, 0, u"Collated, Saddle Stitch\r\nPaper for finishing: A4 Portrait, A3 Landscape"},
        {10, 0, 1, u"Collated, Fold Only\r\nPaper for finishing: A4 Portrait, A3 Landscape (larger)"},
        {0, 5, 1, u"Collated, 2 holes (Left)\r\nPaper for finishing: A4 Portrait, A3 Landscape (larger)"},
        {0, 0, 1, u"Collated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::wide_to_utf8(c.summary));
        set_current(FUNC_DM_COLLATE, 1);
        set_current(FUNC_STAPLE, c.staple);
        set_current(FUNC_PUNCH, c.punch);
        set_current(FUNC_HOLE_COUNT, 2);
        set_current(FUNC_MARK_LARGER_PAPER, c.mark);
        activate();
        EXPECT_EQ(window_text(kOutputSummaryText), c.summary);
    }
    // The larger paper is marked wherever it stands.
    set_current(FUNC_STAPLE, 9);
    // Only the two sizes trade places. The mark is still on from the last row and the orientations
    // are unchanged, so A3 is now the portrait paper and "(larger)" moves to the front with it.
    set_current(FUNC_DM_PAPER_SIZE, kPaperA3);
    set_current(FUNC_FINISHING_PAPER, kPaperA4);
    activate();
    EXPECT_EQ(window_text(kOutputSummaryText),
              u"Collated, Saddle Stitch\r\nPaper for finishing: A3 Portrait (larger), A4 Landscape");
}

}  // namespace
