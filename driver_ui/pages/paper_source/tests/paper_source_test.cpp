// The paper settings on the layout tab's third variant: the notes beside the paper source follow
// the bypass tray, the user-defined size opens the tab's size dialog at once, and the offer to
// switch the paper source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_core/model/setting_ids.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/paper_source/paper_source_handlers.h"
#include "driver_ui/sheet/msg_context.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::IsEmpty;

class PaperSource : public layout_test::LayoutFixture {
protected:
    // Our printer with the third variant; `free_size` also takes the rules off the user-defined
    // size, which our model refuses on every paper source.
    void open_third_variant(bool free_size = false)
    {
        use_model(free_size ? "third_free" : "third", [free_size](json& model) {
            add_flag(model, 47);
            if (free_size)
                model["records"]["14"][11]["rules7"] = json::array();
        });
        open_tab(&kTabMainVariant3);
    }
};

TEST_F(PaperSource, TheNotesBesideThePaperSourceFollowTheBypassTray)
{
    open_third_variant();
    const struct {
        LONG source;
        bool bypass;
    } cases[] = {{1, false}, {kBypassSource, true}, {kAutoSource, false}, {kBypassSource, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        change(kPaperSourceList, c.source);
        EXPECT_EQ(current(FUNC_PAPER_SOURCE), c.source);
        for (int id : kBypassNotes) {
            EXPECT_EQ(visible(id), c.bypass) << id;
            EXPECT_EQ(enabled(id), c.bypass) << id;
        }
        for (int id : kOtherSourceNotes) {
            EXPECT_EQ(visible(id), !c.bypass) << id;
            EXPECT_EQ(enabled(id), !c.bypass) << id;
        }
    }
}

TEST_F(PaperSource, TheUserDefinedSizeOpensTheTabsSizeDialogAndOtherSizesNothing)
{
    open_third_variant(true);
    {
        ui::Script user;  // nothing is expected
        change(kPaperSizeList, 8);
        run_posted();
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // A user-defined size that its paper's margins leave room for: the size dialog's OK takes it.
    set_current(FUNC_FREE_WIDTH, 2100);
    set_current(FUNC_FREE_LENGTH, 2970);
    {
        ui::Script user;
        user.expect_dialog(layout_test::kUserSizeTemplate).ok();
        change(kPaperSizeList, kUserDefinedPaper);
        run_posted();
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(current(FUNC_DM_PAPER_SIZE), kUserDefinedPaper);
    {
        ui::Script user;  // a refresh that leaves the size as it is opens nothing
        change(1615, 1);
        run_posted();
        EXPECT_THAT(user.faults(), IsEmpty());
    }
}

TEST_F(PaperSource, OnlyThePaperListAskedForTheUserDefinedSizeAsksForItsDialog)
{
    open_third_variant(true);
    set_current(FUNC_DM_PAPER_SIZE, kUserDefinedPaper);
    auto context = page_context(page, 1);
    const WORD changed[] = {FUNC_DM_PAPER_SIZE};
    ASSERT_EQ(AddChangedIds(context.get(), changed, 1), 1);
    EXPECT_EQ(RequestUserSizeDialog(context.get(), kPaperSourceList), 0) << "another list";
    EXPECT_EQ(RequestUserSizeDialog(context.get(), kPaperSizeList), 1);
    MSG posted{};
    ASSERT_TRUE(PeekMessageW(&posted, page, UIM_RECHECK, UIM_RECHECK, PM_REMOVE));
    EXPECT_EQ(posted.wParam, static_cast<WPARAM>(kPaperSizeList));

    set_current(FUNC_DM_PAPER_SIZE, 8);
    EXPECT_EQ(RequestUserSizeDialog(context.get(), kPaperSizeList), 0) << "another size";
    auto unchanged = page_context(page, 1);
    set_current(FUNC_DM_PAPER_SIZE, kUserDefinedPaper);
    EXPECT_EQ(RequestUserSizeDialog(unchanged.get(), kPaperSizeList), 0) << "the size was not changed";
    EXPECT_FALSE(PeekMessageW(&posted, page, UIM_RECHECK, UIM_RECHECK, PM_REMOVE));
}

TEST_F(PaperSource, TheOfferToSwitchTheSourceAsksOnlyWhenTheSourceIsAnother)
{
    set_current(FUNC_PAPER_SOURCE, kAutoSource);
    open_third_variant();
    const CtrlInfo* list = FindCtrlInfo(page, 1, kPaperSourceList);
    ASSERT_NE(list, nullptr);
    {
        ui::Script user;
        user.expect_caption(u"Printer Settings").click(IDYES);
        auto context = page_context(page, 1);
        EXPECT_EQ(OfferPaperSource(context.get(), list, FUNC_PAPER_SOURCE, kPaperSourceList, kBypassSource,
                                   kOfferBypassMessage),
                  1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(current(FUNC_PAPER_SOURCE), kBypassSource);
    WCHAR shown[64] = {};
    GetDlgItemTextW(page, kPaperSourceList, shown, 64);
    EXPECT_EQ(std::u16string(shown), u"Bypass Tray") << "the list shows the new source";
    {
        ui::Script user;  // already chosen: no question
        auto context = page_context(page, 1);
        EXPECT_EQ(OfferPaperSource(context.get(), list, FUNC_PAPER_SOURCE, kPaperSourceList, kBypassSource,
                                   kOfferBypassMessage),
                  1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    {
        ui::Script user;  // a source the setting does not offer
        auto context = page_context(page, 1);
        EXPECT_EQ(OfferPaperSource(context.get(), list, FUNC_PAPER_SOURCE, kPaperSourceList, 99, kOfferBypassMessage),
                  0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(current(FUNC_PAPER_SOURCE), kBypassSource);
}

}  // namespace
