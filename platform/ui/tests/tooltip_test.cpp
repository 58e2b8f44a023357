// Tooltips: their tools, the tip shown while the mouse rests on a tool, its lines and size, and
// the scripted user hovering and reading the tip in a picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/draw_kit.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/tests/png_pixels.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives a tooltip control through its messages: tools are described with tool(), added to the
// tip, and brought up by moving the mouse over them. The owner window notes each TTN_SHOW and
// TTN_POP here in order of arrival, so a test can check what came and went as well as what shown()
// reports now. The splitting of tips into lines is tested on its own, without windows. The last
// test puts the control in a modal dialog, where a script hovers and a saved picture is checked.
std::vector<std::string> g_told;  // "show <id>", "pop <id>"

// The notification's lParam points to an NMHDR whose idFrom is the tool's uId, so tool 7000 gives
// "show 7000" and later "pop 7000".
LRESULT owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NOTIFY) {
        const auto* note = reinterpret_cast<const NMHDR*>(lparam);
        if (note->code == TTN_SHOW || note->code == TTN_POP)
            g_told.push_back((note->code == TTN_SHOW ? "show " : "pop ") + std::to_string(note->idFrom));
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The text is pointed to, not copied, and the cast is there only because the field is not const.
// To read a tool, callers pass null and then set lpszText to a buffer of their own. TTF_SUBCLASS,
// the default, makes the tip follow the mouse without relayed messages.
TOOLINFOW tool(HWND window, UINT_PTR id, RECT rect, const char16_t* text, UINT flags = TTF_SUBCLASS)
{
    TOOLINFOW t{};
    t.cbSize = sizeof t;
    t.uFlags = flags;
    t.hwnd = window;
    t.uId = id;
    t.rect = rect;
    t.lpszText = const_cast<LPWSTR>(text);
    return t;
}

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_told.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = u"TipOwner";
        RegisterClassW(&wc);
        owner = CreateWindowExW(0, u"TipOwner", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
        // The owner window owns the tip, so destroying the owner in TearDown destroys the tip too.
        tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, owner, nullptr, nullptr,
                              nullptr);
        ASSERT_NE(tip, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        UnregisterClassW(u"TipOwner", nullptr);
    }
    // Takes a client point of the window. The cursor is set first, in screen coordinates, so that
    // it already stands there when the tooltips hear of the move.
    void move(HWND over, int x, int y)
    {
        POINT screen{x, y};
        ClientToScreen(over, &screen);
        SetCursorPos(screen.x, screen.y);
        ui_internal::tooltips_mouse_moved(over, POINT{x, y});
    }
    // The message answers zero when no tip is up, and "-" then stands for that, which keeps it
    // apart from any tool text used here.
    std::u16string shown()
    {
        // The message is given no length, so the buffer must have room for the longest text the
        // control copies.
        WCHAR text[kToolTipTextCopied] = {};
        TOOLINFOW info = tool(nullptr, 0, {}, nullptr);
        info.lpszText = text;
        return SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)) ? std::u16string(text)
                                                                                          : std::u16string(u"-");
    }
    HWND owner = nullptr;
    HWND tip = nullptr;
};

TEST_F(Tooltips, ToolsAreAddedMovedRetitledAndRemoved)
{
    TOOLINFOW a = tool(owner, 1, {10, 10, 42, 42}, u"Tray 1: A4");
    TOOLINFOW b = tool(owner, 2, {50, 10, 82, 42}, u"Tray 2");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&a)));
    // A structure that ends before lParam is accepted, while the size of 40 below is too short and
    // refused, so the count stays at two.
    b.cbSize = kToolInfoSmallestSize;  // without lParam
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&b)));
    TOOLINFOW small = tool(owner, 3, {}, u"x");
    small.cbSize = 40;
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&small)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

    // A tool keeps its own copy of the text.
    std::u16string changing = u"Tray 3";
    TOOLINFOW c = tool(owner, 3, {90, 10, 122, 42}, changing.data());
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&c));
    // Turns the caller's string into "Tray 9" after the tool was added; the tool must still answer
    // "Tray 3".
    changing[5] = u'9';
    WCHAR text[kToolTipTextCopied] = {};
    // A tool is found by its window and uId together; the other fields are filled in by the
    // answer.
    TOOLINFOW got = tool(owner, 3, {}, nullptr);
    got.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(std::u16string(text), u"Tray 3");
    EXPECT_EQ(got.rect.left, 90);

    // The empty rectangle takes the tool away from the mouse; its right edge, 122 before, is
    // checked as 0 further down.
    TOOLINFOW moved = tool(owner, 3, {0, 0, 0, 0}, nullptr);
    SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&moved));
    TOOLINFOW retitled = tool(owner, 3, {}, u"Tray 3: Letter, plain paper");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&retitled));
    TOOLINFOW read = tool(owner, 3, {}, nullptr);
    read.lpszText = text;
    // The 8 counts the terminating null, so seven characters come back.
    SendMessageW(tip, TTM_GETTEXTW, 8, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(text), u"Tray 3:") << "at most the characters asked for, with the end";
    // The index starts at zero, so 2 is the third tool and 3 is past the end. The answer refills
    // the same text buffer, cut short just before, so the full title shows that the read above did
    // not shorten the tool's own text.
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 2, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.rect.right, 0) << "moved";
    EXPECT_EQ(std::u16string(text), u"Tray 3: Letter, plain paper");
    EXPECT_FALSE(SendMessageW(tip, TTM_ENUMTOOLSW, 3, reinterpret_cast<LPARAM>(&got)));

    // The point 60, 20 lies in the second tool's rectangle, 50 to 82 across and 10 to 42 down.
    TTHITTESTINFOW hit{owner, {60, 20}, {}};
    hit.ti.cbSize = sizeof hit.ti;
    hit.ti.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, 2u);
    // The shorter structure serves for deleting too. Afterwards no tool covers the point, and
    // three tools less one leaves two.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&b));
    EXPECT_FALSE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

    // A string of a module, by its number.
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // The pointer carries a string number instead of an address, so hinst must name the module
    // before the tool is added. The module stays loaded until the text has been read.
    TOOLINFOW named = tool(owner, 4, {}, MAKEINTRESOURCEW(1));
    named.hinst = module;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&named));
    read = tool(owner, 4, {}, nullptr);
    read.lpszText = text;
    SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(text), u"strings live beside dialogs");
    FreeLibrary(module);
}

TEST_F(Tooltips, TheTipOfTheToolUnderTheMouseShowsUntilItLeaves)
{
    TOOLINFOW a = tool(owner, 7000, {10, 10, 42, 42}, u"Orientation: Portrait");
    // No point lies inside an empty rectangle, so the move to 0, 0 below leaves this tool silent.
    TOOLINFOW none = tool(owner, 7001, {0, 0, 0, 0}, u"never");  // an empty rectangle
    TOOLINFOW relayed = tool(owner, 7002, {50, 10, 82, 42}, u"relayed", 0);
    for (TOOLINFOW* t : {&a, &none, &relayed}) SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(t));
    move(owner, 5, 5);
    EXPECT_EQ(shown(), u"-");
    move(owner, 20, 20);
    EXPECT_EQ(shown(), u"Orientation: Portrait");
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT r{};
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, 100 + 20) << "at the cursor";
    EXPECT_GT(r.top, 100 + 20) << "below it";
    move(owner, 0, 0);
    EXPECT_EQ(shown(), u"-") << "the mouse left the tool";
    EXPECT_FALSE(IsWindowVisible(tip));
    move(owner, 60, 20);
    EXPECT_EQ(shown(), u"-") << "a tool without TTF_SUBCLASS waits for relayed mouse";
    // The relayed message holds the client point in lParam, here inside the third tool's
    // rectangle.
    MSG msg{owner, WM_MOUSEMOVE, 0, MAKELPARAM(60, 20), 0, {0, 0}, 0};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    EXPECT_EQ(shown(), u"relayed");
    SendMessageW(tip, TTM_POP, 0, 0);
    EXPECT_EQ(shown(), u"-");
    // The next move goes to the spot where the first tool showed before, so only the deactivation
    // can keep it silent.
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    move(owner, 20, 20);
    EXPECT_EQ(shown(), u"-") << "an inactive tooltip shows nothing";
    // Four entries prove that the empty tool, the move without relay and the inactive tip sent
    // nothing.
    EXPECT_THAT(g_told, ElementsAre("show 7000", "pop 7000", "show 7002", "pop 7002"));
}

TEST(TipLines, TipsBreakAtTheirLinesAndWidthOnlyWithAMaximumWidth)
{
    using ui_internal::tip_lines;
    // A width of -1 means no maximum, and the line break then stays inside the single line. The
    // last argument decides the ampersand: true drops it, false keeps it, as the next check shows.
    EXPECT_THAT(tip_lines(u"Paper:\r\nA4 &plain", -1, true), ElementsAre(u"Paper:\r\nA4 plain"))
        << "one line without a maximum width";
    EXPECT_THAT(tip_lines(u"Paper:\r\nA4 &plain", 256, false), ElementsAre(u"Paper:", u"A4 &plain"));
    const std::vector<std::u16string> wrapped = tip_lines(u"one two three four five six seven eight", 80, true);
    ASSERT_GT(wrapped.size(), 2u);
    // Each line has to fit in 80 - 8 = 72 pixels. Narrowing the text character by character is
    // right only because it is plain ASCII.
    for (const std::u16string& line : wrapped) EXPECT_LE(ui_internal::text_width(std::string(line.begin(), line.end())), 80 - 8);
    // A word wider than the limit is neither cut nor dropped but gets a line to itself.
    EXPECT_THAT(tip_lines(u"unbreakablewordthatislong", 20, true), ElementsAre(u"unbreakablewordthatislong"));
    const SIZE two = ui_internal::tip_size({u"a", u"b"});
    const SIZE one = ui_internal::tip_size({u"a"});
    // The difference cancels whatever height both tips share and leaves the height of one line.
    EXPECT_EQ(two.cy - one.cy, 15);
}

// A dialog whose picture placeholder (a static that lets the mouse through) has six tools over
// it in two columns, as the layout summary places them.
INT_PTR tips_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
        // Without a maximum width the break in "Pages per sheet: 2\r\nBorder: On" would not start
        // a new line.
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 256);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(tip));
        RECT area{};
        GetWindowRect(GetDlgItem(dialog, 1240), &area);
        // GetWindowRect gives screen coordinates, but a tool's rectangle is in client coordinates
        // of its window; the rectangle is converted as two points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
        const char16_t* texts[] = {u"Orientation: Portrait", u"Collate: On", u"Pages per sheet: 2\r\nBorder: On",
                                   u"Staple: Off", u"Booklet: Off", u"Poster: Off"};
        for (int j = 0; j < 6; ++j) {
            // Four tools fill a column from the top: tool 2 lands at column 0, row 2, and tool 4
            // at column 1, row 0. Columns are 34 pixels apart and tools 32 wide, which leaves a
            // gap of 2.
            const LONG left = area.left + (j / 4) * 34 + 2, top = area.top + (j % 4) * 32;
            TOOLINFOW t = tool(dialog, static_cast<UINT_PTR>(7000 + j), RECT{left, top, left + 32, top + 32}, texts[j]);
            SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&t));
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK)
            EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

TEST(TooltipsInADialog, TheScriptedUserHoversAndReadsTheTipInThePicture)
{
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const std::string dir = win32::create_temporary_directory("ui_tips");
    const std::string png = dir + "/tip.png";
    std::u16string first, third, fifth, outside;
    // Filled by the first step, because the dialog no longer exists when the picture is examined.
    POINT client{};  // the client area's corner in the picture
    // Dialog units 10, 10 are 15, 16 pixels: the tools start 2 pixels right of that.
    {
        // The steps write into strings and a point declared outside this block, so these outlive
        // the script.
        ui::Script user;
        // The hover points are 22, 21 for the first tool, 22, 85 for the third, 56, 21 for the
        // fifth, and 150, 5 beside them all. The picture has to be saved between the third and
        // fifth hover, while the third tip is still up.
        user.expect_dialog(124)
            .run([&](HWND dialog) {
                client = ui_test::client_in_picture(dialog);
                return std::string();
            })
            .hover(15 + 2 + 5, 16 + 5)
            .read_tip(&first)
            .hover(15 + 2 + 5, 16 + 2 * 32 + 5)
            .read_tip(&third)
            .png(png)
            .hover(15 + 34 + 2 + 5, 16 + 5)
            .read_tip(&fifth)
            .hover(150, 5)
            .read_tip(&outside)
            .ok();
        EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(124), nullptr, tips_proc, 0), IDOK);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(first, u"Orientation: Portrait");
    EXPECT_EQ(third, u"Pages per sheet: 2\r\nBorder: On");
    EXPECT_EQ(fifth, u"Booklet: Off") << "the second column";
    EXPECT_EQ(outside, u"");
    // The tip lies below the cursor in the picture, on its own colour.
    const long under = ui_test::png_pixel(png, client.x + 15 + 2 + 5 + 2, client.y + 16 + 2 * 32 + 5 + 21 + 2);
    EXPECT_EQ(under, 0xFFFFE1) << "the tip's colour";
    FreeLibrary(module);
    win32::remove_directory_tree(dir);
}

}  // namespace
