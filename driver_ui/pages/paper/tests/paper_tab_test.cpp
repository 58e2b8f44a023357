// The paper tab of our printer: the zoom edit beside the output paper, the length page's icons
// and its amount controls, and the layout-options dialog's booklet controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_core/model/setting_ids.h"
#include "driver_ui/pages/paper/tests/paper_fixture.h"

namespace {

using paper_test::kPaperA3;
using paper_test::kPaperA4;
// Setting ids. With kManualZoom at 0 the page works kZoom out from the document's paper and
// kOutputPaper.
constexpr WORD kManualZoom = 1281, kZoom = 263, kOutputPaper = 262;
// A value of kOutputPaper that stands beside the paper numbers, not a setting id; the 267 in the
// last test is an id.
constexpr LONG kSameAsDocument = 267;

class PaperTab : public paper_test::PaperFixture {
protected:
    void open_tab_page() { open(paper_test::kPaperTabTemplate, PaperTabProc, 2); }
};

TEST_F(PaperTab, WithoutManualZoomTheEditShowsTheFitOfTheDocumentOntoTheOutputPaper)
{
    struct Case {
        LONG output;
        const char16_t* zoom;
    };
    // A4's printable area onto A3's; the document's own paper is the whole size.
    for (const Case& c : {Case{kPaperA3, u"143"}, Case{kSameAsDocument, u"100"}, Case{kPaperA4, u"100"}}) {
        // The paper sizes alone would give 297 / 210, about 141 percent. The expected 143 comes
        // from the printable areas, so it depends on the model's margins too.
        set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
        set_current(kManualZoom, 0);
        set_current(kOutputPaper, c.output);
        open_tab_page();
        EXPECT_EQ(text_of(kZoomEdit), c.zoom) << c.output;
        // Opening the page must also write the fitted zoom into the setting, not just show it in
        // the edit.
        EXPECT_EQ(current(kZoom), std::stol(win32::wide_to_utf8(c.zoom))) << c.output;
        DestroyWindow(page);
    }
}

TEST_F(PaperTab, TheOutputPaperChosenOnTheTabChangesTheZoomShown)
{
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    set_current(kManualZoom, 0);
    set_current(kOutputPaper, kSameAsDocument);
    open_tab_page();
    EXPECT_EQ(text_of(kZoomEdit), u"100");
    // The zoom follows through the refresh that change_on_page runs after applying the value; the
    // page is not opened again.
    change_on_page(1008, kPaperA3);
    EXPECT_EQ(text_of(kZoomEdit), u"143");
}

TEST_F(PaperTab, TurningManualZoomOnStartsAtTheWholeSizeWithTheEditFocused)
{
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    set_current(kManualZoom, 0);
    // An output paper of another size makes the fit 143, so the jump to 100 shows that manual zoom
    // does not start from the fitted value.
    set_current(kOutputPaper, kPaperA3);
    open_tab_page();
    ASSERT_EQ(text_of(kZoomEdit), u"143");
    EXPECT_EQ(SendDlgItemMessageW(page, kManualZoomCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    change_on_page(kManualZoomCheck, 1);
    EXPECT_EQ(SendDlgItemMessageW(page, kManualZoomCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(current(kZoom), 100);
    EXPECT_EQ(text_of(kZoomEdit), u"100");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, kZoomEdit));
    // A refresh for another setting keeps the zoom the user typed.
    set_current(kZoom, 120);
    // Manual zoom is still on here. A refresh that started over would bring back 100, and one that
    // fitted again would give 143.
    change_on_page(1355, 2);
    EXPECT_EQ(current(kZoom), 120);
}

TEST_F(PaperTab, TheLengthIconsFollowTheCorrectionAndTheBindingEdge)
{
    struct Case {
        int ctrl_id;
        LONG correction, edge, options;
        int answer, icon;
    };
    // Each row is control, correction, edge, options, answer and icon. Answer 1 leaves the icon at
    // -1: correction 3 with an options value of 3, correction 5 even with 9, a negative
    // correction, and control 1647, which has no icon here.
    const Case cases[] = {
        {1645, 2, 3, 5, 0, 1004}, {1646, 2, 3, 5, 0, 895}, {1645, 0, 0, 5, 0, 893}, {1646, 0, 0, 5, 0, 891},
        {1645, 1, 2, 5, 0, 1001}, {1646, 1, 2, 5, 0, 897}, {1645, 4, 1, 5, 0, 887}, {1646, 4, 1, 5, 0, 886},
        {1645, 3, 0, 3, 1, -1},   {1645, 5, 0, 9, 1, -1},   {1645, -1, 0, 5, 1, -1}, {1647, 0, 0, 5, 1, -1},
    };
    for (const Case& c : cases) {
        int icon = -1;
        EXPECT_EQ(LengthIconFor(c.ctrl_id, c.correction, c.edge, c.options, &icon), c.answer)
            << c.ctrl_id << " v=" << c.correction << " k=" << c.edge;
        EXPECT_EQ(icon, c.icon) << c.ctrl_id << " v=" << c.correction << " k=" << c.edge;
    }
}

TEST_F(PaperTab, TheLengthAmountsAreShownOnlyForACustomAmount)
{
    // The 0 comes again after the 1, so that anything left over from the shown state would be
    // noticed.
    for (LONG amount : {0, 1, 0}) {
        set_current(459, amount);
        open(paper_test::kLengthTemplate, LengthPageProc, paper_test::kLengthTab);
        for (int id : kLengthAmountCtrls) {
            // The list may name controls this template does not have; those are passed over.
            if (GetDlgItem(page, id) == nullptr)
                continue;
            EXPECT_EQ(shown(id), amount == 1) << id << " amount " << amount;
            EXPECT_EQ(enabled(id), amount == 1) << id << " amount " << amount;
        }
        DestroyWindow(page);
    }
}

TEST_F(PaperTab, TheLayoutIconOfThePositionPageIsShownOnlyForALayoutOfSeveralPages)
{
    // Each value but 0 counts as a layout of several pages, hence both 1 and 2.
    for (LONG layout : {1, 0, 2}) {
        set_current(267, layout);
        open(2590, OffsetPageProc, 14);
        EXPECT_EQ(shown(1205), layout != 0) << layout;
        EXPECT_EQ(enabled(1205), layout != 0) << layout;
        DestroyWindow(page);
    }
}

}  // namespace
