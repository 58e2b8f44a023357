// Help: F1 and right-clicks told to a dialog, the child under a point, and the help viewers,
// which record what they are asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/help.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// These ids have to match the dialog resource in TEST_DIALOGS_FILE, because both help_proc and the
// script look the controls up by them.
constexpr int kHelpDialog = 121;
constexpr int kLabel = 1210, kEdit = 1211, kHidden = 1212, kOff = 1213;

// The dialog's control ids and help contexts, as a driver keeps them.
const DWORD kHelpPairs[] = {kEdit, 501, kLabel, 502, 0, 0};

// What the dialog's procedure was told: "help <id> <context> <x>,<y>" or "menu <window id>
// <child id under the point>".
std::vector<std::string> g_told;

// Checks here use EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
// returning INT_PTR cannot do.
INT_PTR help_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowWindow(GetDlgItem(dialog, kHidden), SW_HIDE);
        // This id comes back as dwContextId, so F1 on the edit is told as "help 1211 77". The 501
        // that kHelpPairs holds for the same control is a separate number that goes to WinHelpW.
        SetWindowContextHelpId(GetDlgItem(dialog, kEdit), 77);
        return TRUE;
    case WM_HELP: {
        const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
        EXPECT_EQ(info->cbSize, sizeof(HELPINFO));
        EXPECT_EQ(info->iContextType, HELPINFO_WINDOW);
        EXPECT_EQ(info->hItemHandle, GetDlgItem(dialog, info->iCtrlId));
        g_told.push_back("help " + std::to_string(info->iCtrlId) + " " + std::to_string(info->dwContextId) + " " +
                         std::to_string(info->MousePos.x) + "," + std::to_string(info->MousePos.y));
        // The table travels as a bare address with no length, so its 0, 0 pair is what ends it.
        WinHelpW(dialog, u"driver.hlp", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpPairs));
        return TRUE;
    }
    case WM_CONTEXTMENU: {
        HWND clicked = reinterpret_cast<HWND>(wparam);
        // The message packs screen coordinates as two signed 16-bit halves. The SHORT casts keep
        // the sign: 0xFFFF must become -1, not 65535, for a point left of or above the primary
        // screen.
        POINT at{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
        ScreenToClient(dialog, &at);
        // The lookup takes client coordinates, so the conversion has to come first. Disabled
        // children are not skipped, which is how kOff is found even though the dialog itself
        // received the click.
        HWND under = ChildWindowFromPointEx(dialog, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        // The dialog itself is written as 0 in both places. "menu 0 1213" therefore says that the
        // dialog got the click while control 1213 lay under the point.
        g_told.push_back("menu " + std::to_string(clicked == dialog ? 0 : GetDlgCtrlID(clicked)) + " " +
                         std::to_string(under == dialog ? 0 : GetDlgCtrlID(under)));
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

TEST(Help, F1AndRightClicksReachTheDialogWithWhatWasUnderTheMouse)
{
    // Loading as a data file gives access to the dialog templates without running code from the
    // module.
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    g_told.clear();
    // Recorded calls outlive a test, so they are emptied here for the count of one below to hold.
    ui::help_calls_take();
    POINT edit_centre{};
    {
        // DialogBoxParamW is not handed the script, so the script must exist before the call and
        // stay alive until its faults have been read.
        ui::Script user;
        user.expect_dialog(kHelpDialog)
            .run([&](HWND dialog) {
                // The edit exists only while the dialog runs, so its centre is worked out in a
                // step placed before press_f1 and kept in screen coordinates for the check after
                // the dialog has closed.
                HWND edit = GetDlgItem(dialog, kEdit);
                RECT r{};
                GetClientRect(edit, &r);
                edit_centre = POINT{r.right / 2, r.bottom / 2};
                ClientToScreen(edit, &edit_centre);
                return std::string();
            })
            .press_f1(kEdit)
            .right_click(IDOK)
            .right_click(kOff)    // disabled: the dialog gets the click
            .right_click(kLabel)  // a static: the same
            .right_click(kEdit)   // an edit keeps the click for its own menu
            .ok();
        EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(kHelpDialog), nullptr, help_proc, 0), IDOK);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // Four right-clicks leave three "menu" lines, since the one on kEdit stays with the edit.
    // "menu 1 1" is the OK button, both clicked and under the point.
    EXPECT_THAT(g_told, ElementsAre("help 1211 77 " + std::to_string(edit_centre.x) + "," +
                                        std::to_string(edit_centre.y),
                                    "menu 1 1", "menu 0 1213", "menu 0 1210"));
    const std::vector<ui::HelpCall> calls = ui::help_calls_take();
    // This is fatal on failure because the lines below index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "WinHelpW");
    EXPECT_EQ(calls[0].file, u"driver.hlp");
    EXPECT_EQ(calls[0].command, HELP_WM_HELP);
    EXPECT_THAT(calls[0].pairs, ElementsAre(Pair(kEdit, 501u), Pair(kLabel, 502u))) << "read up to its 0, 0";

    // A hidden control cannot be right-clicked.
    {
        ui::Script user;
        user.expect_dialog(kHelpDialog).right_click(kHidden).ok();
        DialogBoxParamW(module, MAKEINTRESOURCEW(kHelpDialog), nullptr, help_proc, 0);
        // Exactly one fault is expected: the impossible click is reported once, and the ok() after
        // it adds none.
        ASSERT_EQ(user.faults().size(), 1u);
        EXPECT_THAT(user.faults()[0], ::testing::HasSubstr("1212 is hidden"));
    }
    FreeLibrary(module);
}

LRESULT plain_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST(Help, TheChildUnderAPointSkipsWhatTheFlagsSay)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = u"HitParent";
    RegisterClassW(&wc);
    // A popup without border or caption has a client area equal to its window, so client points
    // run from 0, 0 to 199, 99.
    HWND parent = CreateWindowExW(0, u"HitParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    // Each child covers 20 by 20 pixels from x, 10. The one at x = 40 spans 40 to 59 across and 10
    // to 29 down, so the point 45, 15 is inside it. Leaving WS_VISIBLE out of the style makes a
    // child hidden.
    auto child = [&](DWORD style, DWORD ex_style, int x) {
        return CreateWindowExW(ex_style, WC_STATIC, u"", WS_CHILD | style, x, 10, 20, 20, parent, nullptr, nullptr,
                               nullptr);
    };
    HWND hidden = child(0, 0, 10);
    HWND disabled = child(WS_VISIBLE | WS_DISABLED, 0, 40);
    HWND transparent = child(WS_VISIBLE, WS_EX_TRANSPARENT, 70);
    HWND under_hidden = child(WS_VISIBLE, 0, 10);  // made later, beneath the hidden one
    struct Case {
        POINT at;
        UINT flags;
        HWND found;
    };
    // Two different misses are told apart: a point inside the parent with no eligible child
    // answers the parent, and a point outside it answers null. With CWP_SKIPDISABLED, 45, 15 falls
    // through to the parent because no other child lies there.
    const Case cases[] = {
        {{15, 15}, CWP_ALL, hidden},
        {{15, 15}, CWP_SKIPINVISIBLE, under_hidden},
        {{45, 15}, CWP_ALL, disabled},
        {{45, 15}, CWP_SKIPDISABLED, parent},
        {{75, 15}, CWP_SKIPINVISIBLE, transparent},
        {{75, 15}, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT, parent},
        {{150, 50}, CWP_ALL, parent},
        {{250, 50}, CWP_ALL, nullptr},  // outside the parent's client area
        {{-1, 5}, CWP_ALL, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChildWindowFromPointEx(parent, c.at, c.flags), c.found) << c.at.x << "," << c.at.y << " " << c.flags;
    // The form without flags skips nothing, as CWP_ALL does, so it finds the hidden child.
    EXPECT_EQ(ChildWindowFromPoint(parent, POINT{15, 15}), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(nullptr, POINT{1, 1}, CWP_ALL), nullptr);
    // The error must be read straight after the failing call, before another call can replace it.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The window goes first, taking its children with it, because a class cannot be unregistered
    // while a window of it exists.
    DestroyWindow(parent);
    UnregisterClassW(u"HitParent", nullptr);
}

TEST(Help, TheViewersRecordEachCallAndOpenNothing)
{
    ui::help_calls_take();
    DWORD_PTR cookie = 0;
    // For this command the data argument is the address that receives the cookie, and no viewer
    // window is answered.
    EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&cookie)), nullptr);
    EXPECT_NE(cookie, 0u);
    HWND viewer = HtmlHelpW(nullptr, u"driver.chm", HH_HELP_CONTEXT, 1234);
    ASSERT_NE(viewer, nullptr) << "a command that shows help answers the viewer's window";
    EXPECT_FALSE(IsWindowVisible(viewer));
    EXPECT_EQ(HtmlHelpW(nullptr, u"driver.chm", HH_HELP_CONTEXT, 1), viewer) << "one viewer";
    EXPECT_TRUE(WinHelpW(nullptr, u"driver.hlp", HELP_QUIT, 0));
    EXPECT_TRUE(WinHelpW(nullptr, u"driver.hlp", HELP_CONTEXTMENU, 0)) << "a null table has no pairs";

    const std::vector<ui::HelpCall> calls = ui::help_calls_take();
    // The indexes below follow the order of the calls: 0 is the initialization, 1 and 2 are the
    // two contexts, 3 is HELP_QUIT and 4 is the null table.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].command, HH_INITIALIZE);
    EXPECT_EQ(calls[1].function, "HtmlHelpW");
    EXPECT_EQ(calls[1].file, u"driver.chm");
    EXPECT_EQ(calls[1].data, 1234u);
    EXPECT_EQ(calls[3].function, "WinHelpW");
    EXPECT_EQ(calls[3].command, HELP_QUIT);
    EXPECT_THAT(calls[4].pairs, IsEmpty());
    EXPECT_THAT(ui::help_calls_take(), IsEmpty()) << "taken once";
}

TEST(Shell, ShellExecuteRecordsEachCallAndAnswersAsSet)
{
    ui::shell_calls_take();
    // ShellExecuteW reports its result as a number inside a handle type, hence the cast before
    // comparing.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"c:\\driver\\readme.htm", nullptr, nullptr, SW_SHOW)),
              kShellExecuteDone);
    ui::shell_execute_answer(SE_ERR_NOASSOC);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, u"x.pdf", u"-a", u"c:\\", SW_HIDE)), SE_ERR_NOASSOC);
    // The answer stays set until it is changed, and the first call above relies on this value
    // without setting it. Putting it back before the fatal check restores it even if that check
    // ends the test.
    ui::shell_execute_answer(kShellExecuteDone);
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, u"c:\\driver\\readme.htm");
    EXPECT_EQ(calls[0].show, SW_SHOW);
    // A null verb is recorded as an empty text.
    EXPECT_EQ(calls[1].verb, u"") << "the default verb";
    EXPECT_EQ(calls[1].parameters, u"-a");
    EXPECT_EQ(calls[1].directory, u"c:\\");
}

}  // namespace
