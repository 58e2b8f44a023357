// A sheet of two framework pages on the tests' templates, shown by the property-sheet window
// and driven by the scripted user: the order in which the pages hear of it, the host's result,
// the copy a cancel restores, and a picture of each page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "driver_core/base/setting_access.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/tests/recording_handlers.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/ui_script.h"
#include "settings_items/item_types.h"

namespace {

using sheet_test::Recorder;
using sheet_test::record_item;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A check box whose click turns collate over in the page's settings and marks the sheet changed.
LONG_PTR toggle_collate(MsgContext* context, UINT message, WPARAM wparam, LPARAM, const CtrlInfo*, void*)
{
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return 0;
    void* devmode = nullptr;
    void* settings = nullptr;
    LONG collate = 0;
    // The number is read only once the settings have been obtained. If either step fails, the
    // handler leaves before it writes, and the sheet is not marked as changed.
    if (!MsgCtxGetSettings(context, &devmode, &settings) || !dm_ReadNumber(FUNC_DM_COLLATE, devmode, settings, &collate))
        return 1;
    dm_WriteNumber(FUNC_DM_COLLATE, devmode, settings, collate ? 0 : 1);
    // Comes after the write. A property sheet keeps its Apply button disabled until a page reports
    // a change, and the script's click on Apply needs it enabled.
    NotifySheetChanged(MsgCtxGetWindow(context));
    return 0;
}

const CtrlLink kCollate[] = {{FUNC_DM_COLLATE, LINK_PASS_ACTIVATE | LINK_PASS_REFRESH}};
// The first row belongs to no window. It is there so that record_item hears what the page sends to
// its controls, which fills the log that the test compares.
const CtrlInfo kLayoutCtrls[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1501, 1, kCollate, 7, toggle_collate, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlInfo kFinishingCtrls[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1601, 1, kCollate, 7, toggle_collate, nullptr, kNoControl, kNoControl, nullptr},
};
// A pair of zeros ends a help list, so this one is empty.
const int kNoPairs[] = {0, 0};
const CtrlTable kLayoutTable = {kLayoutCtrls, 2, kTabHelpId, kNoPairs, nullptr, 0};
const CtrlTable kFinishingTable = {kFinishingCtrls, 2, kTabHelpId, kNoPairs, nullptr, 0};
// The tab id 1 stands here twice, as the template argument and as a field, and once more in
// kLayout. Keep the three equal when a page is added or renumbered.
const PageInfo kLayoutInfo = {{sheet_test::kLayoutPage, FrameworkDialogProc<1, WINDOW_MAIN_PAGE>, 1, kNoControl, 0},
                              nullptr, 0};
const PageInfo kFinishingInfo = {
    {sheet_test::kFinishingPage, FrameworkDialogProc<2, WINDOW_MAIN_PAGE>, 2, kNoControl, 0}, nullptr, 0};
const WndInfo kLayout = {1, &kLayoutTable, &kLayoutInfo};
const WndInfo kFinishing = {2, &kFinishingTable, &kFinishingInfo};

class FrameworkSheet : public sheet_test::SheetFixture {
protected:
    // The order of the list is the order of the tabs: pick_tab(1) in the script counts from zero
    // and opens kFinishing. The sheet adds "Properties" to the caption, hence "Test Properties".
    INT_PTR show_sheet() { return SheetFixture::show_sheet({&kLayout, &kFinishing}, u"Test"); }
};

// Collate starts at 1. The first click makes it 0, Apply keeps that as the committed copy, the
// second click makes it 1, and Cancel goes back to 0, not to the 1 from the start.
TEST_F(FrameworkSheet, TabsApplyAChangeAndCancelRestoreTheAppliedCopy)
{
    const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    const std::string layout_png = (pictures / "framework_layout.png").string();
    const std::string finishing_png = (pictures / "framework_finishing.png").string();
    // Pictures of an earlier run would let the checks at the end pass without anything having been
    // drawn.
    std::filesystem::remove(layout_png);
    std::filesystem::remove(finishing_png);
    ASSERT_EQ(current(FUNC_DM_COLLATE), 1);
    Recorder::get().clear();
    LONG collate_after_second_click = -1;
    {
        // The whole script is laid down before show_sheet, which returns only after the sheet has
        // closed.
        ui::Script user;
        user.expect_caption(u"Test Properties")
            .png(layout_png)
            .pick_tab(1)
            .png(finishing_png)
            .click(1601)
            .click(kSheetApplyId)
            .click(1601)
            .run([&](HWND) {
                // Read while the sheet is still open, since Cancel overwrites the value. The -1 it
                // starts with would show that this step never ran.
                collate_after_second_click = current(FUNC_DM_COLLATE);
                return std::string();
            })
            .cancel();
        EXPECT_EQ(show_sheet(), 1) << "applied before it was cancelled";
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The order is compared exactly. The second page gets its init only when its tab is first
    // picked. Apply reaches both pages, although only the second changed, and Cancel gives each
    // page its restore before its reset.
    EXPECT_THAT(Recorder::get().log, ElementsAreArray({
                                         "1:-3 init", "1:-3 setactive",                       // the first tab
                                         "1:-3 killactive", "2:-3 init", "2:-3 setactive",    // the second
                                         "2:-3 killactive", "1:-3 apply", "2:-3 apply",      // Apply
                                         "2:-3 setactive",                                    // shown again
                                         "1:-3 restore", "1:-3 reset", "2:-3 restore", "2:-3 reset",  // Cancel
                                     }));
    EXPECT_EQ(collate_after_second_click, 1);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0) << "Cancel restored the copy of the Apply";
    // An assertion and not an expectation, because memcmp below must not be given a null pointer.
    // Comparing the whole block shows that the cancel restored all of the devmode, not just
    // collate.
    ASSERT_NE(record->committed.devmode, nullptr);
    EXPECT_EQ(std::memcmp(record->current.devmode, record->committed.devmode, kSheetDevmodeBytes), 0);
    EXPECT_EQ(sheet_test::set_result_calls(), 2) << "once for the apply, once for the cancel after it";
    EXPECT_TRUE(std::filesystem::exists(layout_png));
    EXPECT_TRUE(std::filesystem::exists(finishing_png));
    // A cheap sign that the two pictures show different pages, without comparing pixels.
    EXPECT_NE(std::filesystem::file_size(layout_png), std::filesystem::file_size(finishing_png));
}

}  // namespace
