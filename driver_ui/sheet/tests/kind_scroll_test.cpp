// The scroll bar and the slider: a setting's number as a position, moved by the user.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/scroll_controls.h"

namespace {

constexpr int kMovingPage = 9005;
constexpr int kTab = 7;

// Both links take part when the page is activated and when it is refreshed after a change, so a
// test sees a stored value on the control after activate() and again after a move.
constexpr WORD kBoth = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
const CtrlLink kSource[] = {{FUNC_DM_ORIENTATION, kBoth}};
const CtrlLink kColor[] = {{FUNC_COLOR_MODE, kBoth}};
// Not const, because a test flips the reversed field, which comes first. The 4 is the page step:
// SB_PAGEUP takes 0 to 4.
ScrollDesc kScroll = {0, 4};
SliderDesc kSlider = {2, 5, 0};

const CtrlInfo kCtrls[] = {
    {1851, 1, kSource, CTRL_KIND_SCROLL_BAR, nullptr, &kScroll, kNoControl, kNoControl, nullptr},
    {1852, 1, kColor, CTRL_KIND_SLIDER, nullptr, &kSlider, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, 2, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

class MovingKinds : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        // The descriptor is shared by the whole file and one test writes to it, so it is put back
        // before each page is made.
        kScroll = {0, 4};
        if (!set_up_page(&kPage, kMovingPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>))
            return;
        ASSERT_NE(bar(), nullptr);
        ASSERT_NE(slider(), nullptr);
        ASSERT_NE(FindCtrlState(page, &kCtrls[0]), nullptr);
        // The lists of both settings become ranges: -5 to 5, and 0 to 10.
        as_range(FUNC_DM_ORIENTATION, -5, 5);
        as_range(FUNC_COLOR_MODE, 0, 10);
    }
    // A range keeps its low end in items[0] and its high end in items[1], so the list needs at
    // least two items to be reused this way. A failed ASSERT leaves only this helper; SetUp goes
    // on.
    void as_range(WORD func_id, LONG low, LONG high)
    {
        OptionList* list = CtxFindOptionList(page_context(page, kTab).get(), func_id);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->count, 2);
        list->kind = LIST_RANGE2;
        // Going through ULONG keeps a negative bound to 32 bits: -5 is stored as 0xFFFFFFFB
        // without sign extension into a 64-bit ULONG_PTR.
        list->items[0].value = static_cast<ULONG_PTR>(static_cast<ULONG>(low));
        list->items[1].value = static_cast<ULONG_PTR>(static_cast<ULONG>(high));
    }
    // The position travels in the high word and matters for the thumb codes; the bar's window in
    // lParam tells the page which control moved.
    void scroll(WORD code, int position = 0)
    {
        SendMessageW(page, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar()));
    }
    HWND bar() { return GetDlgItem(page, 1851); }
    HWND slider() { return GetDlgItem(page, 1852); }
};

TEST_F(MovingKinds, AScrollBarOfANegativeRangeStartsAtZero)
{
    // A position is the value less the low end. The range -5 to 5 becomes 0 to 10, and the lowest
    // value sits at 0.
    set_current(FUNC_DM_ORIENTATION, -5);
    activate();
    int low = -1, high = -1;
    ASSERT_TRUE(GetScrollRange(bar(), SB_CTL, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 10);
    EXPECT_EQ(GetScrollPos(bar(), SB_CTL), 0) << "-5 at position 0";
    // The way back adds the low end: position 3 gives -5 + 3 = -2.
    scroll(SB_THUMBPOSITION, 3);
    EXPECT_EQ(current(FUNC_DM_ORIENTATION), -2);
    EXPECT_EQ(GetScrollPos(bar(), SB_CTL), 3) << "shown again after the refresh";
}

TEST_F(MovingKinds, EachScrollCodeMovesTheValueWithinTheRange)
{
    struct Case {
        LONG reversed;
        WORD code;
        LONG from, to;
    };
    // Unreversed, up raises the value and down lowers it, by 1 for a line and 4 for a page, and
    // top is the high end. Results are held in the range: 3 + 4 stops at 5, and a line down from
    // -5 stays there. Reversed swaps the directions and the two ends. SB_ENDSCROLL moves nothing.
    const Case cases[] = {
        {0, SB_LINEUP, 0, 1},    {0, SB_LINEDOWN, 0, -1},  {0, SB_PAGEUP, 0, 4},    {0, SB_PAGEDOWN, 0, -4},
        {0, SB_TOP, 0, 5},       {0, SB_BOTTOM, 0, -5},    {0, SB_PAGEUP, 3, 5},    {0, SB_LINEDOWN, -5, -5},
        {1, SB_LINEUP, 0, -1},   {1, SB_LINEDOWN, 0, 1},   {1, SB_PAGEDOWN, 0, 4},  {1, SB_TOP, 0, -5},
        {1, SB_BOTTOM, 0, 5},    {0, SB_ENDSCROLL, 2, 2},
    };
    for (const Case& c : cases) {
        kScroll.reversed = c.reversed;
        set_current(FUNC_DM_ORIENTATION, c.from);
        // Each case writes the stored setting directly, so the page is activated again to start
        // from that value and not from the previous case's result.
        activate();
        scroll(c.code);
        EXPECT_EQ(current(FUNC_DM_ORIENTATION), c.to) << c.reversed << " " << c.code << " from " << c.from;
    }
}

TEST_F(MovingKinds, ASliderAppliesWhereItWasMoved)
{
    set_current(FUNC_COLOR_MODE, 4);
    activate();
    EXPECT_EQ(SendMessageW(slider(), TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(slider(), TBM_GETRANGEMAX, 0, 0), 10);
    EXPECT_EQ(SendMessageW(slider(), TBM_GETPAGESIZE, 0, 0), 2);
    EXPECT_EQ(SendMessageW(slider(), TBM_GETPOS, 0, 0), 4);
    // A page move is applied by the end of the move that follows it.
    SendMessageW(slider(), TBM_SETPOS, TRUE, 6);
    auto ctx = page_context(page, kTab);
    // The handler is called directly to see its return value. TBM_SETPOS sends no notification, so
    // the setting is still 4 although the slider already stands at 6.
    EXPECT_EQ(SliderItemHandler(ctx.get(), WM_HSCROLL, MAKEWPARAM(TB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(slider()),
                                &kCtrls[1], &kSlider),
              1);
    EXPECT_EQ(current(FUNC_COLOR_MODE), 4);
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider()));
    EXPECT_EQ(current(FUNC_COLOR_MODE), 6);
    // Tracking the thumb is applied at once, with no end of move needed. The slider and the
    // message both carry 9, as they would in a real drag.
    SendMessageW(slider(), TBM_SETPOS, TRUE, 9);
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 9), reinterpret_cast<LPARAM>(slider()));
    EXPECT_EQ(current(FUNC_COLOR_MODE), 9);
}

}  // namespace
