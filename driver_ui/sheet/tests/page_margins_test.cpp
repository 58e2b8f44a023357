// A page's margin check: the edited margin or paper size against the page's settings and the
// printer's margin store.
#include <gtest/gtest.h>

#include "driver_ui/common/display_units.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/sheet/page_margins.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"

namespace {

constexpr WORD kFirstSlot = 262;  // custom paper slot 0
const CtrlInfo kCtrls[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, nullptr, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, 1, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {1, &kTable, nullptr};

class PageMargins : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        if (!set_up_page(&kPage, sheet_test::kLayoutPage, FrameworkDialogProc<1, WINDOW_MAIN_PAGE>))
            return;
        set_current(FUNC_SLOT_WIDTH_FIRST, 2100);
        set_current(FUNC_SLOT_LENGTH_FIRST, 2970);
        set_current(FUNC_DM_ORIENTATION, 1);
    }
};

TEST_F(PageMargins, AMarginOrASizeMustLeaveRoomOnThePaper)
{
    auto ctx = page_context(page, 1);
    const LONG quad[4] = {46, 46, 46, 46};
    EXPECT_EQ(SetPaperMargin(ctx.get(), quad, kFirstSlot, 0, 2053, MARGIN_EDIT), 1);
    EXPECT_EQ(SetPaperMargin(ctx.get(), quad, kFirstSlot, 0, 2054, MARGIN_EDIT), -1) << "46 + 2054 is the width";
    EXPECT_EQ(SetPaperMargin(ctx.get(), quad, kFirstSlot, QUAD_ALL_SIDES, 1100, MARGIN_EDIT), -1);
    EXPECT_EQ(quad[0], 46) << "the caller's quad is not changed";
    // In landscape side 0 lies across the paper's length.
    set_current(FUNC_DM_ORIENTATION, 2);
    EXPECT_EQ(SetPaperMargin(ctx.get(), quad, kFirstSlot, 0, 2054, MARGIN_EDIT), 1);
    // A new width against the stored margins, the default 4.6 mm on each side.
    EXPECT_EQ(SetPaperMargin(ctx.get(), nullptr, kFirstSlot, AXIS_WIDTH, 92, SIZE_EDIT), -1);
    EXPECT_EQ(SetPaperMargin(ctx.get(), nullptr, kFirstSlot, AXIS_WIDTH, 93, SIZE_EDIT), 1);
    EXPECT_EQ(SetPaperMargin(ctx.get(), quad, 999, 0, 10, MARGIN_EDIT), 0) << "no such paper";
    EXPECT_EQ(SetPaperMargin(nullptr, quad, kFirstSlot, 0, 10, MARGIN_EDIT), 0);
}

}  // namespace
