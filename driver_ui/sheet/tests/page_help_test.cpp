// Help for a page and its controls: PSN_HELP, F1 on a control and a right-click, from a ".hlp"
// or a ".chm" help file, and WinHelp closed with the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/help.h"

namespace {

constexpr int kKindsPage = 9004;
constexpr int kTab = 6;
constexpr DWORD kCollateHelp = 5001;
constexpr DWORD kNormalHelp = 5002;

// Control id and help context in turn, ended by a pair of zeros. Controls 1812 and 1813 are left
// out on purpose to have some without help.
const int kPairs[] = {1801, kCollateHelp, 1811, kNormalHelp, 0, 0};
// No record for 1801 or 1811: help for a control is found through the pairs alone and needs no
// entry in the control table.
const CtrlInfo kCtrls[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, nullptr, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, 1, kTabHelpId, kPairs, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

class PageHelp : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        if (!set_up_page(&kPage, kKindsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>))
            return;
        // Taking the calls also empties the list, so whatever was logged while the page was made
        // does not count in a test.
        ui::help_calls_take();
    }
    void use_help_file(const std::u16string& path)
    {
        // The added 1 copies the terminating zero too, without which the rest of a longer earlier
        // path would remain. The path has to fit into help_path.
        std::memcpy(state->help_path, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    }
    void press_f1(int id)
    {
        // F1 arrives with both the control's id and its window, and WinHelp is expected to be
        // called on that window.
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, id, GetDlgItem(page, id), 0, {0, 0}};
        SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }
    // A right-click in the middle of the control, as the window manager tells its dialog.
    void right_click(int id)
    {
        HWND control = GetDlgItem(page, id);
        RECT r{};
        GetWindowRect(control, &r);
        // WM_CONTEXTMENU carries screen coordinates, which is what GetWindowRect gives, so the
        // middle needs no conversion.
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), at);
    }
};

TEST_F(PageHelp, WinHelpForThePageAndItsControls)
{
    use_help_file(u"c:\\driver\\printer.hlp");
    notify(page, PSN_HELP);
    press_f1(1801);
    right_click(1811);
    right_click(1812);  // no help pair: nothing
    press_f1(1813);     // nor here
    // Five requests but three calls: the two controls without a pair must not open anything, not
    // even the page's own help.
    const auto calls = ui::help_calls_take();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "WinHelpW");
    EXPECT_EQ(calls[0].caller, page);
    EXPECT_EQ(calls[0].file, u"c:\\driver\\printer.hlp");
    EXPECT_EQ(calls[0].command, HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, kTabHelpId);
    // WinHelp is handed the whole table and picks the control's context itself, so both calls show
    // the same pairs whichever control was asked about.
    const std::vector<std::pair<DWORD, DWORD>> pairs = {{1801, kCollateHelp}, {1811, kNormalHelp}};
    EXPECT_EQ(calls[1].caller, GetDlgItem(page, 1801)) << "on the item's window";
    EXPECT_EQ(calls[1].command, HELP_WM_HELP);
    EXPECT_EQ(calls[1].pairs, pairs);
    EXPECT_EQ(calls[2].caller, GetDlgItem(page, 1811)) << "on the window the click came from";
    EXPECT_EQ(calls[2].command, HELP_CONTEXTMENU);
    EXPECT_EQ(calls[2].pairs, pairs);

    // The earlier calls have been taken, so the single entry left is the one made while the page
    // is destroyed.
    DestroyWindow(page);
    const auto quit = ui::help_calls_take();
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].command, HELP_QUIT);
}

TEST_F(PageHelp, HtmlHelpWithTheContextOfThePageOrTheControl)
{
    use_help_file(u"c:\\driver\\printer.chm");
    notify(page, PSN_HELP);
    press_f1(1811);
    right_click(1801);
    const auto calls = ui::help_calls_take();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.function, "HtmlHelpW");
        EXPECT_EQ(call.caller, nullptr) << "no owner";
        EXPECT_EQ(call.command, HH_HELP_CONTEXT);
    }
    EXPECT_EQ(calls[0].data, kTabHelpId);
    // HTML Help takes one context and no table, so the page looks the control up in the pairs
    // itself: 1811 gives 5002 and 1801 gives 5001.
    EXPECT_EQ(calls[1].data, kNormalHelp);
    EXPECT_EQ(calls[2].data, kCollateHelp);
    DestroyWindow(page);
    EXPECT_TRUE(ui::help_calls_take().empty()) << "HTML Help is not closed by the page";
}

TEST_F(PageHelp, OnlyTheTwoExtensionsAsWrittenGiveHelp)
{
    // The comparison minds case and looks at the end of the path: ".HLP" fails, and ".chm"
    // followed by ".txt" does not count. A path without an extension and an empty one are quiet as
    // well.
    for (const char16_t* path : {u"c:\\driver\\printer.HLP", u"c:\\driver\\printer.chm.txt", u"c:\\driver\\printer",
                                 u""}) {
        use_help_file(path);
        notify(page, PSN_HELP);
        press_f1(1801);
        right_click(1801);
        EXPECT_TRUE(ui::help_calls_take().empty()) << std::string(path, path + std::char_traits<char16_t>::length(path));
    }
    // A file that does give help is set again, so that silence below can only come from the tab
    // numbers: one is the mark for no table, and 42 belongs to no page here.
    use_help_file(u"c:\\driver\\printer.hlp");
    ShowHelp(page, WM_HELP, 0, 0, kNoCtrlTable);
    ShowHelp(page, WM_HELP, 0, 0, 42);
    EXPECT_TRUE(ui::help_calls_take().empty()) << "no table";
}

}  // namespace
