// A framework page of a job's settings in a property sheet, driven by the scripted user: a
// collate check box and a job-type radio group with their labels, and the rule that collates
// sample jobs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/help.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::IsEmpty;

constexpr int kJobPage = 9006;
constexpr WORD kBoth = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
const CtrlLink kCollate[] = {{FUNC_DM_COLLATE, kBoth}};
const CtrlLink kJobType[] = {{FUNC_JOB_TYPE, kBoth}};
const int kJobButtons[] = {1911, 1912, 1913};
RadioDesc kJobGroup = {3, kJobButtons};

// The seventh field names the label of a control: 1902 for the check box and 1915 for the radio
// group. Only the first button of the group carries it, since the three share one label.
const CtrlInfo kCtrls[] = {
    {1901, 1, kCollate, CTRL_KIND_CHECK, nullptr, nullptr, 1902, kNoControl, nullptr},
    {1911, 1, kJobType, CTRL_KIND_RADIO, nullptr, &kJobGroup, 1915, kNoControl, nullptr},
    {1912, 1, kJobType, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, nullptr},
    {1913, 1, kJobType, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, nullptr},
};
// Pairs of control id and help id, closed by a pair of zeros. 1901 and 1912, the two controls the
// script asks help for, are the ones listed.
const int kHelpPairs[] = {1901, 7001, 1912, 7002, 0, 0};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, kHelpPairs, nullptr, 0};
const PageInfo kInfo = {{kJobPage, FrameworkDialogProc<1, WINDOW_MAIN_PAGE>, 1, kNoControl, 0}, nullptr, 0};
const WndInfo kJob = {1, &kTable, &kInfo};

using JobSheet = sheet_test::SheetFixture;

// Collate goes from 1 to 0 by the user's click and back to 1 when job type 2 is picked. Unticking
// it first is what gives the rule something to change and to report.
TEST_F(JobSheet, ASampleJobIsCollatedAgainAfterTheUserUntickedIt)
{
    const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    const std::string before = (pictures / "job_before.png").string();
    const std::string after = (pictures / "job_after.png").string();
    std::filesystem::remove(before);
    std::filesystem::remove(after);
    // The buttons stand for the stored values 1 to 3, so with 0 none of them is ticked, which the
    // check of 1911 confirms later.
    ASSERT_EQ(current(FUNC_JOB_TYPE), 0) << "a normal job, which has no button here";
    ASSERT_EQ(current(FUNC_DM_COLLATE), 1);
    static const char16_t kHelp[] = u"c:\\driver\\printer.hlp";
    // Set before the sheet opens, because the script presses F1 while it is up. The size copied
    // includes the closing zero.
    std::memcpy(state->help_path, kHelp, sizeof kHelp);
    ui::help_calls_take();

    std::u16string collate_label, job_label, box_text;
    // 99 is no button state, so a read that the script skipped fails its check instead of passing
    // as unticked.
    UINT collate_before = 99, collate_unticked = 99, collate_after = 99, secure = 99, normal = 99;
    {
        ui::Script user;
        // The click on 1912 opens the rule's message box in the middle of this chain. It is
        // answered by the separate script entry below, and only then does the second read of 1901
        // see collate ticked again.
        user.expect_caption(u"Job Properties")
            .read(1902, &collate_label)
            .read(1915, &job_label)
            .read_check(1901, &collate_before)
            .read_check(1911, &normal)
            .png(before)
            .click(1901)
            .read_check(1901, &collate_unticked)
            .click(1912)
            .read_check(1901, &collate_after)
            .read_check(1912, &secure)
            .png(after)
            .press_f1(1912)
            .right_click(1901)
            .ok();
        // The rule's note, answered as the box appears.
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &box_text).ok();
        EXPECT_EQ(show_sheet({&kJob}, u"Job"), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(collate_label, u"Collate");
    EXPECT_EQ(job_label, u"Job Type:");
    EXPECT_EQ(collate_before, BST_CHECKED);
    EXPECT_EQ(normal, BST_UNCHECKED);
    EXPECT_EQ(collate_unticked, BST_UNCHECKED);
    EXPECT_EQ(box_text, u"These settings were changed as well:\nCollate: On\n") << "the note of the sample jobs' rule";
    EXPECT_EQ(collate_after, BST_CHECKED) << "collated again";
    EXPECT_EQ(secure, BST_CHECKED);
    // 1912 is the second button, option 1, which is stored as 2.
    EXPECT_EQ(current(FUNC_JOB_TYPE), 2);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1);
    // F1 on a job type's button and a right-click on collate asked for their help.
    const auto help = ui::help_calls_take();
    // Stops the test before the list is indexed if a call is missing. The two pairs expected below
    // are those of kHelpPairs without the closing zeros.
    ASSERT_GE(help.size(), 2u);
    EXPECT_EQ(help[0].command, HELP_WM_HELP);
    EXPECT_EQ(help[0].pairs.size(), 2u);
    EXPECT_EQ(help[1].command, HELP_CONTEXTMENU);
    EXPECT_TRUE(std::filesystem::exists(before));
    EXPECT_TRUE(std::filesystem::exists(after));
}

}  // namespace
