// A page of owner-drawn combos, a summary list and the copies with their up-down control in a
// property sheet, driven by the scripted user and drawn to PNG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::IsEmpty;

constexpr int kListsPage = 9008;
constexpr int kTab = 10;
constexpr WORD kBoth = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
const CtrlLink kOrientation[] = {{FUNC_DM_ORIENTATION, kBoth}};
// Two links on one control give the summary list its two entries, one for each setting.
const CtrlLink kOnOff[] = {{FUNC_DM_COLLATE, kBoth}, {FUNC_DM_ORIENTATION, kBoth}};
const CtrlLink kStampColour[] = {{FUNC_STAMP_COLOR_CHOICE, kBoth}};
const CtrlLink kCopies[] = {{FUNC_DM_COPIES, kBoth}};

ListDesc kAvailability = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
// Label and value go into the same entry with a tab between them, which the second test looks for.
ListDesc kSummary = {LIST_MODE_SUMMARY, LIST_ENTRY_LABEL | LIST_ENTRY_VALUE, 90, LIST_CHECK_BOXES, nullptr, nullptr,
                     nullptr};
ListDesc kSwatches = {LIST_MODE_OPTIONS, 0, 0, LIST_SWATCHES, nullptr, nullptr, nullptr};
EditDesc kCopiesEdit = {EDIT_NUMERIC, 4, nullptr, nullptr, 0x1C, nullptr};
// The edit's record points at this reference and not at the EditDesc itself, so a CTRL_KIND_EDIT
// descriptor is reached through one more pointer.
EditRef kCopiesRef = {&kCopiesEdit};

// The edit 2005 and the up-down 2006 share the copies link and so work on one setting: a step of
// the up-down appears in the edit's text. The up-down needs no descriptor.
const CtrlInfo kCtrls[] = {
    {2001, 1, kOrientation, CTRL_KIND_ICON_COMBO, nullptr, &kAvailability, kNoControl, kNoControl, nullptr},
    {2003, 2, kOnOff, CTRL_KIND_ICON_LIST, nullptr, &kSummary, kNoControl, kNoControl, nullptr},
    {2004, 1, kStampColour, CTRL_KIND_ICON_COMBO, nullptr, &kSwatches, kNoControl, kNoControl, nullptr},
    {2005, 1, kCopies, CTRL_KIND_EDIT, nullptr, &kCopiesRef, kNoControl, kNoControl, nullptr},
    {2006, 1, kCopies, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, nullptr, nullptr, 0};
const PageInfo kInfo = {{kListsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>, kTab, kNoControl, 0}, nullptr, 0};
const WndInfo kLists = {kTab, &kTable, &kInfo};

using ListSheet = sheet_test::SheetFixture;

TEST_F(ListSheet, TheUserTypesTooManyCopiesThenStepsThem)
{
    const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    const std::string picture = (pictures / "lists_copies.png").string();
    // A picture left by an earlier run would satisfy the checks at the end, so it is removed
    // first.
    std::filesystem::remove(picture);
    // The start value matters twice: it is the text that comes back after the refusal, and the
    // number the two steps count from.
    set_current(FUNC_DM_COPIES, 1);
    set_current(FUNC_DM_COLLATE, 1);
    std::u16string box_text, after_refusal, after_steps, colour_entry;
    std::vector<std::u16string> orientations, summary;
    // -2 is neither an index nor the -1 that a list gives for no selection, so a read that did not
    // happen can be told from an empty selection.
    int orientation_selected = -2, summary_selected = -2;
    {
        // The steps are laid down before show_sheet, which returns only once the sheet has been
        // closed. The script has to outlive that call, hence the block around both.
        ui::Script user;
        // The order carries the test: 1000 is typed, the click on 2009 takes the user out of the
        // edit, and only then is the text read to see what the refusal left. The up-down is
        // stepped after that, so it starts from the stored value and not from the refused one.
        user.expect_caption(u"Lists Properties")
            .read_entries(2001, &orientations, &orientation_selected)
            .read_entries(2003, &summary, &summary_selected)
            .choose_index(2004, 1)
            .read(2004, &colour_entry)
            .type(2005, u"1000")
            .click(2009)
            .read(2005, &after_refusal)
            .spin(2006, true)
            .spin(2006, true)
            .read(2005, &after_steps)
            .png(picture)
            .ok();
        // The message box opens while the sheet's script is still under way, between typing 1000
        // and reading the edit, so it has a script of its own, found by its caption.
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &box_text).ok();
        EXPECT_EQ(show_sheet({&kLists}, u"Lists"), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_GE(orientations.size(), 2u);
    EXPECT_GE(orientation_selected, 0);
    EXPECT_EQ(summary.size(), 2u);
    EXPECT_FALSE(colour_entry.empty());
    EXPECT_FALSE(box_text.empty()) << "the range message";
    EXPECT_EQ(after_refusal, u"1") << "the stored value again";
    // Two steps up from the restored 1: 1 + 1 + 1 = 3. The refused 1000 leaves no trace in the
    // count.
    EXPECT_EQ(after_steps, u"3");
    EXPECT_EQ(current(FUNC_DM_COPIES), 3);
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
}

}  // namespace

namespace {

TEST_F(ListSheet, TheUserChoosesFromTheOwnerDrawnListsAndSeesThemDrawn)
{
    const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    const std::string picture = (pictures / "lists_page.png").string();
    std::filesystem::remove(picture);
    set_current(FUNC_DM_COLLATE, 1);
    std::vector<std::u16string> orientations, summary, colours;
    int orientation_selected = -2, summary_selected = -2, colour_selected = -2;
    {
        ui::Script user;
        // The colours are read after the choice, so the selected index shows whether the combo
        // kept it. Combo 2001 is opened and closed again before the picture is taken, so the page
        // is drawn after its list has been down.
        user.expect_caption(u"Lists Properties")
            .read_entries(2001, &orientations, &orientation_selected)
            .read_entries(2003, &summary, &summary_selected)
            .choose_index(2004, 1)
            .read_entries(2004, &colours, &colour_selected)
            .drop_down(2001)
            .close_up(2001)
            .png(picture)
            .ok();
        EXPECT_EQ(show_sheet({&kLists}, u"Lists"), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_GE(orientations.size(), 2u);
    EXPECT_GE(orientation_selected, 0);
    // Fatal, because the next check indexes the first entry.
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_NE(summary[0].find(u'\t'), std::u16string::npos);
    EXPECT_EQ(colour_selected, 1);
    // Fatal, because file_size throws when the file does not exist.
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
}

}  // namespace
