// The margin editor of the paper tab's nested sheet on our printer: what its edits show with and
// without kept margins, typed and stepped margins checked against their range and the paper,
// its icons, and its apply into the user's or the printer's margin store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver_core/model/setting_ids.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/common/margin_sides.h"
#include "driver_ui/pages/paper/tests/paper_fixture.h"
#include "platform/ui/scroll_controls.h"

namespace {

using paper_test::kPaperA4;
// In side order: the first test pairs these ids with MarginEntry::side, where 0 is left, 1 top, 2
// right and 3 bottom. The margin stores use another order: top, bottom, right, left.
constexpr int kLeftEdit = 1666, kTopEdit = 1676, kRightEdit = 1681, kBottomEdit = 1686;
constexpr int kLeftSpin = 1667, kTopSpin = 1677;
constexpr int kMarginsCheck = 1658;
constexpr LONG kLandscape = 2;

// The tests put the settings in place first and open the page after, as opening it builds what the
// edits show. From then on state->margin_edit holds the margins being edited; a successful apply
// or a cancel leaves it null, a failed apply keeps it.
class MarginPage : public paper_test::PaperFixture {
protected:
    void SetUp() override
    {
        PaperFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the next line would run on a sheet that was not fully set up.
        if (HasFatalFailure())
            return;
        // The width sums in the tests below rest on A4's 210 mm.
        set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    }
    // The model's smallest margins of a paper for the orientation, in side order.
    MarginEntry model_minimum(WORD paper, int orientation)
    {
        // The table is allocated by BuildMinMarginTable and belongs to the caller, hence the free
        // below. A paper missing from it leaves found zeroed, which the last expectation reports.
        DWORD count = 0;
        MarginEntry* entries = nullptr;
        MarginEntry found{};
        EXPECT_EQ(BuildMinMarginTable(state->model, orientation, &count, &entries), 1);
        for (DWORD i = 0; i < count; ++i)
            if (entries[i].paper == paper)
                found = entries[i];
        std::free(entries);
        EXPECT_EQ(found.paper, paper) << "the model has the paper";
        return found;
    }
    std::u16string shown(LONG tenths) const
    {
        // Takes tenths of a millimetre and keeps one decimal: 100 gives "10.0" and 5 gives "0.5".
        // The value must not be negative, since the remainder is added to the character '0'.
        std::u16string text = win32::utf8_to_wide(std::to_string(tenths / 10));
        return text + u"." + static_cast<char16_t>(u'0' + tenths % 10);
    }
    // Taking the records also empties them, so each call sees just the boxes since the call
    // before. The last test relies on this when it expects one box from the failed apply and none
    // from the next.
    std::vector<win32::MessageBoxRecord> boxes() { return win32::message_box_take(); }
};

TEST_F(MarginPage, WithoutKeptMarginsTheEditsShowThePapersSmallestOrNothingAndAreReadOnly)
{
    struct Case {
        LONG edge_to_edge;
        bool zeros;
    };
    // With kept margins off, edge-to-edge decides the text: off shows the model's minimum for the
    // paper in portrait, on shows 0.0 for each side.
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        set_current(FUNC_CUSTOM_MARGINS, 0);
        set_current(FUNC_EDGE_TO_EDGE, c.edge_to_edge);
        open_margin_page();
        const MarginEntry minimum = model_minimum(kPaperA4, 1);
        const int edits[4] = {kLeftEdit, kTopEdit, kRightEdit, kBottomEdit};
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(text_of(edits[side]), shown(c.zeros ? 0 : minimum.side[side])) << side << " " << c.edge_to_edge;
            // Read-only is the edit's ES_READONLY style and independent of being enabled. The
            // edits stay enabled here and only refuse typing, while the up-down is really
            // disabled.
            EXPECT_TRUE(enabled(edits[side]));
            EXPECT_TRUE(read_only(edits[side])) << side;
        }
        EXPECT_FALSE(enabled(kLeftSpin));
        // Opening a page overwrites the page member, so each pass has to destroy its own window
        // while the handle is still known.
        DestroyWindow(page);
    }
}

TEST_F(MarginPage, TurningKeptMarginsOnShowsThemAndEnablesTheUpDowns)
{
    set_current(FUNC_CUSTOM_MARGINS, 0);
    // Edge-to-edge makes the edits start at 0.0, so the change to the default margins can be seen
    // in the text.
    set_current(FUNC_EDGE_TO_EDGE, 1);
    open_margin_page();
    EXPECT_EQ(text_of(kLeftEdit), u"0.0");
    EXPECT_EQ(SendDlgItemMessageW(page, kMarginsCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    change_on_page(kMarginsCheck, 1);
    EXPECT_EQ(SendDlgItemMessageW(page, kMarginsCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Nothing stored yet: every paper has the store's default margins.
    for (int edit : {kLeftEdit, kTopEdit, kRightEdit, kBottomEdit}) {
        EXPECT_EQ(text_of(edit), shown(kDefaultMargin)) << edit;
        EXPECT_FALSE(read_only(edit)) << edit;
    }
    EXPECT_TRUE(enabled(kLeftSpin));
    EXPECT_TRUE(enabled(kTopSpin));
}

// The limits are kept in millimetres but told in the unit of the sheet, so the same upper limit
// reads differently in the two cases.
TEST_F(MarginPage, AMarginOutsideItsRangeIsRefusedWithBothLimitsInTheSheetsUnit)
{
    struct Case {
        int unit;
        const char16_t* typed;
        const char16_t* message;
    };
    // Unit 0 is millimetres with one decimal, unit 1 inches with two. The upper limit of 50.0 mm
    // is 50 / 25.4 = 1.9685 inches, shown as 1.97; the typed 1.98 inches are 50.29 mm and so just
    // outside.
    const Case cases[] = {
        {0, u"50.1", u"Left Margin must be between 0.0 and 50.0."},
        {1, u"1.98", u"Left Margin must be between 0.00 and 1.97."},
    };
    for (const Case& c : cases) {
        set_current(FUNC_CUSTOM_MARGINS, 1);
        state->locale_measure = c.unit;  // each activation starts from the user's measure
        open_margin_page();
        const std::u16string before = text_of(kLeftEdit);
        type_and_leave(kLeftEdit, c.typed);
        const auto shown_boxes = boxes();
        // Fatal, because the next line reads the first record and there must be one.
        ASSERT_EQ(shown_boxes.size(), 1u) << win32::wide_to_utf8(c.typed);
        EXPECT_EQ(shown_boxes[0].text, c.message);
        EXPECT_EQ(text_of(kLeftEdit), before) << "the kept margin is shown again";
        EXPECT_EQ(GetFocus(), GetDlgItem(page, kLeftEdit));
        // Setting 1825 follows the left margin in 0.1 mm. A refused value must not reach it; the
        // next test shows it at 100 after an accepted 10.0.
        EXPECT_EQ(current(1825), kDefaultMargin);
        DestroyWindow(page);
    }
}

// The typed 10.0 is inside the range of a single margin in both cases, so what decides is the sum
// with the opposite side: 100 + 50 = 150 fits in 2100 tenths, 100 + 2010 = 2110 does not.
TEST_F(MarginPage, ATypedMarginIsKeptOnlyWhenThePaperTakesIt)
{
    struct Case {
        const char* what;
        LONG right;  // the right margin kept before (0.1 mm)
        bool refused;
    };
    // A4 is 210 mm wide: a left margin of 10 mm fits beside a right one of 5 mm, not of 201 mm.
    const Case cases[] = {{"fits", 50, false}, {"too wide together", 2010, true}};
    for (const Case& c : cases) {
        set_current(FUNC_CUSTOM_MARGINS, 1);
        open_margin_page();
        MarginEditState* edit_state = state->margin_edit;
        ASSERT_NE(edit_state, nullptr);
        DWORD index = 0;
        {
            // The context is needed for the lookup only; the braces end it before the edit's
            // messages are sent. The index stays good for the rest of the pass.
            auto context = page_context(page, tab);
            ASSERT_EQ(FindMarginEntry(context.get(), edit_state->edited, edit_state->edited_count, &index), 1);
        }
        // Written straight into the page's table, past the checks that typing into the right edit
        // would meet. Side 2 is the right margin.
        edit_state->edited[index].side[2] = c.right;
        type_and_leave(kLeftEdit, u"10.0");
        const auto shown_boxes = boxes();
        if (c.refused) {
            ASSERT_EQ(shown_boxes.size(), 1u) << c.what;
            EXPECT_EQ(shown_boxes[0].text, u"The margin could not be set. Check the other margins of the paper.");
            EXPECT_EQ(text_of(kLeftEdit), shown(kDefaultMargin)) << c.what;
            EXPECT_EQ(GetFocus(), GetDlgItem(page, kLeftEdit));
        } else {
            EXPECT_TRUE(shown_boxes.empty()) << c.what;
        }
        // The table being edited and the sheet's setting must agree: both go to 100 for an
        // accepted 10.0, and both stay at the default after a refusal.
        EXPECT_EQ(edit_state->edited[index].side[0], c.refused ? kDefaultMargin : 100) << c.what;
        EXPECT_EQ(current(1825), c.refused ? kDefaultMargin : 100) << c.what;
        DestroyWindow(page);
    }
}

// A held up-down button sends many scroll messages for one click. The page has to warn at the
// first refusal, stay quiet until the scroll ends, and be ready to warn again at the next click.
TEST_F(MarginPage, ARefusedStepWarnsOncePerClickAndPutsTheUpDownBack)
{
    set_current(FUNC_CUSTOM_MARGINS, 1);
    open_margin_page();
    MarginEditState* edit_state = state->margin_edit;
    ASSERT_NE(edit_state, nullptr);
    DWORD index = 0;
    {
        auto context = page_context(page, tab);
        ASSERT_EQ(FindMarginEntry(context.get(), edit_state->edited, edit_state->edited_count, &index), 1);
    }
    // A right margin that leaves the left one no room to grow on A4's 210 mm.
    edit_state->edited[index].side[2] = 2100 - kDefaultMargin - 1;
    // The table was changed without the page knowing, so the page is activated again before the
    // up-down's position is read.
    activate();
    // UDM_GETPOS gives the position in the low word and an error flag in the high one, hence the
    // LOWORD and the 0xFFFF masks below.
    const LRESULT before = SendMessageW(GetDlgItem(page, kLeftSpin), UDM_GETPOS, 0, 0);
    for (int click = 0; click < 2; ++click) {
        // Moves the control itself, as a real click would before its parent hears of it. Both
        // clicks start from the same position because the page has put the up-down back after the
        // first.
        SendMessageW(GetDlgItem(page, kLeftSpin), UDM_SETPOS, 0, LOWORD(before) + 1);
        // Two position messages without an end between them stand for a button held down; together
        // they may raise one box only.
        for (int held = 0; held < 2; ++held)
            SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, LOWORD(before) + 1),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, kLeftSpin)));
        // SB_ENDSCROLL closes the click. Without it the second pass would still count as the same
        // click and bring no box.
        SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(GetDlgItem(page, kLeftSpin)));
        const auto shown_boxes = boxes();
        ASSERT_EQ(shown_boxes.size(), 1u) << "click " << click;
        EXPECT_EQ(shown_boxes[0].text, u"The margin could not be set. Check the other margins of the paper.");
        EXPECT_EQ(edit_state->edited[index].side[0], kDefaultMargin) << "the margin stays";
        EXPECT_EQ(SendMessageW(GetDlgItem(page, kLeftSpin), UDM_GETPOS, 0, 0) & 0xFFFF, before & 0xFFFF);
    }
}

TEST_F(MarginPage, TheIconsFollowTheOrientation)
{
    struct Case {
        int ctrl_id;
        LONG orientation;
        LONG options;
        int answer;
        int icon;
    };
    // Answer 0 comes with an icon; answer 1 means there is none, and the icon variable keeps its
    // -1. The last three rows are such refusals: an orientation of 3, an options value of 3
    // instead of 2, and control 1665.
    const Case cases[] = {
        {1661, 1, 2, 0, 876}, {1661, 2, 2, 0, 900}, {1662, 1, 2, 0, 882}, {1662, 2, 2, 0, 881},
        {1663, 1, 2, 0, 884}, {1663, 2, 2, 0, 883}, {1664, 1, 2, 0, 880}, {1664, 2, 2, 0, 879},
        {1661, 3, 2, 1, -1},  {1661, 1, 3, 1, -1},  {1665, 1, 2, 1, -1},
    };
    for (const Case& c : cases) {
        int icon = -1;
        EXPECT_EQ(MarginIconFor(c.ctrl_id, c.orientation, c.options, &icon), c.answer) << c.ctrl_id;
        EXPECT_EQ(icon, c.icon) << c.ctrl_id << " orientation " << c.orientation;
    }
}

// Restore defaults, then the nested sheet's OK: the store of the sheet's host is reset first,
// then, with kept margins switched on again, every paper goes in with the default margins.
TEST_F(MarginPage, RestoreDefaultsResetsTheStoreOfTheSheetsHostAtTheApply)
{
    struct Case {
        DWORD kind_flags;  // a printing-preferences sheet under no known title is host class 0
        bool per_user;
        bool margins_on_again;
    };
    // The four cases cross the two stores with kept margins left off or switched on again. Kind
    // flags 0 lead to the user's store, 0x10 to the printer's array.
    const Case cases[] = {{0, true, false}, {0x10, false, false}, {0, true, true}, {0x10, false, true}};
    // 3.0 mm on each side marks what was stored before the reset. With four equal sides the order
    // of the store plays no part.
    const LONG old_rect[4] = {30, 30, 30, 30};
    for (const Case& c : cases) {
        const std::string what = std::string(c.per_user ? "user's" : "printer's") + (c.margins_on_again ? " on" : "");
        state->kind_flags = c.kind_flags;
        set_current(FUNC_CUSTOM_MARGINS, 1);
        // Starts as the opposite of the store the apply will choose, so a written choice can be
        // told from one left alone: a user's case begins at 0 and ends at 1 only when margins are
        // stored.
        set_current(kMarginsPerUser, c.per_user ? 0 : 1);
        // Legal's margins kept in both stores from before.
        ASSERT_EQ(mrg_WriteUserMargin(state->printer, state->model, margin_base(), 5, old_rect, 1), 1);
        // The loaded array is freed by its caller; saving it does not release it.
        MarginArray* array = mrg_LoadMarginArray(state->printer);
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(mrg_PutMargin(array, 5, old_rect, 1), 1);
        ASSERT_EQ(mrg_SaveMarginArray(state->printer, array), 1);
        mrg_FreeMarginArray(array);

        open_margin_page();
        press(kMarginDefaultsButton);
        ASSERT_NE(state->margin_edit, nullptr);
        EXPECT_EQ(state->margin_edit->reset_requested, 1u) << what;
        if (c.margins_on_again)
            change_on_page(kMarginsCheck, 1);
        EXPECT_EQ(notify(page, PSN_APPLY), 0) << what;
        EXPECT_TRUE(boxes().empty()) << what;

        LONG user[4] = {}, printer_wide[4] = {};
        // Loaded afresh after the apply, as the array used for the preparation is already freed.
        array = mrg_LoadMarginArray(state->printer);
        ASSERT_NE(array, nullptr);
        // The store answers 1 when it has margins for the paper. Other codes mean it has none to
        // give, so the checks below compare with 1 and not with a particular code.
        const int user_legal = user_margin(5, user);
        const int array_legal = mrg_GetMargin(array, 5, printer_wide);
        if (c.margins_on_again) {
            // Every paper of the list is stored again, with the defaults, in the chosen store.
            EXPECT_EQ(c.per_user ? user_legal : array_legal, 1) << what;
            EXPECT_EQ(c.per_user ? user[0] : printer_wide[0], kDefaultMargin) << what;
            EXPECT_EQ(current(kMarginsPerUser), c.per_user ? 1 : 0) << what;
        } else {
            EXPECT_NE(c.per_user ? user_legal : array_legal, 1) << what << ": the store was reset";
            EXPECT_EQ(current(kMarginsPerUser), c.per_user ? 0 : 1) << what << ": nothing stored, the choice kept";
        }
        // The other store is left as it was.
        EXPECT_EQ(c.per_user ? array_legal : user_legal, 1) << what;
        EXPECT_EQ(c.per_user ? printer_wide[0] : user[0], 30) << what;
        mrg_FreeMarginArray(array);
        DestroyWindow(page);
        // One call for each store. The one this case left alone still holds Legal's 3.0 mm, which
        // would otherwise be carried into the next case.
        ASSERT_EQ(mrg_ResetMargins(state->printer, state->model, 1, margin_base()), 1);
        ASSERT_EQ(mrg_ResetMargins(state->printer, state->model, 0, margin_base()), 1);
    }
}

TEST_F(MarginPage, CancelDiscardsTheStateAndStoresNothing)
{
    set_current(FUNC_CUSTOM_MARGINS, 1);
    open_margin_page();
    type_and_leave(kLeftEdit, u"12.0");
    // The typed margin lives in this state until the apply, so dropping the state at PSN_RESET is
    // enough to undo it.
    ASSERT_NE(state->margin_edit, nullptr);
    notify(page, PSN_RESET);
    EXPECT_EQ(state->margin_edit, nullptr);
    LONG stored[4] = {};
    EXPECT_NE(user_margin(kPaperA4, stored), 1);
}

}  // namespace

namespace {

// A printer's array that cannot be stored: the user is told, and the sheet stays on the page.
TEST_F(MarginPage, AStoreThatFailsAtTheApplyIsToldAndRefusesTheApply)
{
    state->kind_flags = 0x10;  // the printer's array
    set_current(FUNC_CUSTOM_MARGINS, 1);
    open_margin_page();
    type_and_leave(kLeftEdit, u"10.0");
    ASSERT_TRUE(boxes().empty());
    // A handle that may use the printer but not change its data.
    PRINTER_DEFAULTSW use_only{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE limited = nullptr;
    ASSERT_TRUE(OpenPrinterW(state->printer_name, &limited, &use_only));
    // The apply takes its printer handle from the state, so swapping it there makes just this one
    // store attempt fail.
    HANDLE full = state->printer;
    state->printer = limited;
    notify(page, PSN_APPLY);
    // Put back before the first assertion that could leave the test, so that the closed handle
    // never stays in the state for the later calls and the teardown.
    state->printer = full;
    ClosePrinter(limited);
    const auto shown_boxes = boxes();
    ASSERT_EQ(shown_boxes.size(), 1u);
    EXPECT_EQ(shown_boxes[0].text, u"The margin could not be set. Check the other margins of the paper.");
    // A page answers PSN_APPLY through DWLP_MSGRESULT; PSNRET_INVALID keeps the property sheet
    // open and returns the user to this page.
    EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), PSNRET_INVALID);
    ASSERT_NE(state->margin_edit, nullptr) << "the page keeps its margins for another try";
    EXPECT_EQ(current(kMarginsPerUser), 0) << "the choice of store is not written";
    MarginArray* array = mrg_LoadMarginArray(state->printer);
    ASSERT_NE(array, nullptr);
    LONG stored[4] = {};
    EXPECT_NE(mrg_GetMargin(array, kPaperA4, stored), 1);
    mrg_FreeMarginArray(array);
    // With the right to change the printer, the same apply goes through.
    EXPECT_EQ(notify(page, PSN_APPLY), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(state->margin_edit, nullptr);
}

}  // namespace
