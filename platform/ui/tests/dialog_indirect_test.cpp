// Dialogs from templates in memory, dialogs of a class of their own, the thread's message
// filter that modal loops call, and the tracking size a window asks for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/thread.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs dialogs whose templates are built in memory and checks what their procedure, the thread's
// message filter and the window sizes show. A test builds bytes from sample(), queues a user's
// steps in a Script, then makes the dialog. The modal call returns after the dialog has ended, so
// the steps must be queued first. seen_proc writes into a Seen whose address arrives as the init
// parameter, and the test reads it afterwards. The filter test shares its list and its hook handle
// with filter() through globals.
constexpr int kField = 1001;

// An empty class_name gives the ordinary dialog class, #32770. OK is the default button, so Enter
// in the edit reaches seen_proc as IDOK.
ui::DialogTemplate sample(const std::u16string& class_name = u"")
{
    ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 160;
    t.cy = 80;
    t.caption = u"Copy in memory";
    t.class_name = class_name;
    t.controls.push_back({WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 100, 12, kField, u"EDIT", u""});
    t.controls.push_back({WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 5, 40, 50, 14, IDOK, u"BUTTON", u"OK"});
    return t;
}

// What the dialog procedure saw: the class of its window and the keys that reached the edit.
struct Seen {
    std::u16string window_class;
    std::u16string typed;
    // Copied whole over the system's record when answer_limits is set, so fields a test leaves
    // alone go out as zero.
    MINMAXINFO limits{};
    bool answer_limits = false;
};

INT_PTR seen_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_INITDIALOG has stored the pointer.
    auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        seen = reinterpret_cast<Seen*>(lparam);
        WCHAR name[64] = {};
        GetClassNameW(dialog, name, 64);
        seen->window_class = name;
        return TRUE;
    }
    case WM_GETMINMAXINFO:
        // A size question can arrive while the window is being made, before WM_INITDIALOG, hence
        // the null check.
        if (seen == nullptr || !seen->answer_limits)
            return FALSE;
        *reinterpret_cast<MINMAXINFO*>(lparam) = seen->limits;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            WCHAR text[64] = {};
            // The text is read while the edit still exists. The result 5 differs from IDOK,
            // IDCANCEL and the -1 of a failed start, so it proves this branch ran.
            GetDlgItemTextW(dialog, kField, text, 64);
            seen->typed = text;
            EndDialog(dialog, 5);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

class IndirectDialogs : public ::testing::Test {
protected:
    void SetUp() override { ui::unexpected_windows_take(); }
    // Blocks until the dialog ends, so bytes and seen need to live just as long as the call. Gives
    // 5 after OK and -1 when no dialog could be made.
    INT_PTR run(const std::vector<BYTE>& bytes, Seen& seen)
    {
        return DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, seen_proc,
                                       reinterpret_cast<LPARAM>(&seen));
    }
};

TEST_F(IndirectDialogs, ATemplateInMemoryRunsModallyAndMeasuresItself)
{
    const std::vector<BYTE> bytes = ui::dialog_template_build(sample());
    // The measure gets no length. It has to find the end from the counts inside the block, and
    // must land exactly where the builder stopped.
    EXPECT_EQ(ui::dialog_template_measure(bytes.data()), bytes.size());
    Seen seen;
    ui::Script user;
    user.expect_caption(u"Copy in memory").type(kField, u"abc").ok();
    EXPECT_EQ(run(bytes, seen), 5);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(seen.typed, u"abc");
    EXPECT_EQ(seen.window_class, u"#32770");
}

TEST_F(IndirectDialogs, ANamedClassMakesTheWindowAndAMissingOneFails)
{
    // The program's class is a copy of the dialog class under its own name.
    WNDCLASSEXW copy{};
    // cbSize has to be set before the query. The copy also brings the dialog class's procedure and
    // extra window bytes, where Windows keeps the DWLP_ slots that seen_proc uses.
    copy.cbSize = sizeof copy;
    ASSERT_TRUE(GetClassInfoExW(nullptr, WC_DIALOG, &copy));
    copy.lpszClassName = u"IndirectTestWndClass";
    RegisterClassExW(&copy);
    const std::vector<BYTE> bytes = ui::dialog_template_build(sample(u"IndirectTestWndClass"));
    EXPECT_EQ(ui::dialog_template_measure(bytes.data()), bytes.size()) << "the class text is counted";
    Seen seen;
    {
        ui::Script user;
        user.expect_caption(u"Copy in memory").ok();
        EXPECT_EQ(run(bytes, seen), 5);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(seen.window_class, u"IndirectTestWndClass");

    const std::vector<BYTE> unknown = ui::dialog_template_build(sample(u"NoSuchWndClass"));
    Seen none;
    EXPECT_EQ(run(unknown, none), -1);
    // The three letters are followed by 29 zero bytes, so the block is longer than a header and is
    // refused for its content, not its length.
    const BYTE junk[32] = {'X', 'Y', 'Z'};
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(junk), nullptr, seen_proc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

// The filter of the test: keeps the keys it saw and takes the letter 'x'.
std::vector<std::string>* g_filtered = nullptr;
HHOOK g_hook = nullptr;

// Called with each message the modal loop is about to handle. Only WM_CHAR is recorded, so the
// expected list does not depend on other traffic. A nonzero return takes the message away from the
// dialog; the rest goes on to the next hook.
LRESULT filter(int code, WPARAM wparam, LPARAM lparam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lparam);
    if (msg->message == WM_CHAR) {
        g_filtered->push_back(std::to_string(code) + ":" + static_cast<char>(msg->wParam));
        if (msg->wParam == 'x')
            return 1;
    }
    return CallNextHookEx(g_hook, code, wparam, lparam);
}

TEST_F(IndirectDialogs, TheThreadsFilterSeesEveryMessageOfAModalLoopAndMayTakeIt)
{
    std::vector<std::string> filtered;
    g_filtered = &filtered;
    // The procedure lies in this program and the thread is its own, so no module handle is needed.
    g_hook = SetWindowsHookExW(WH_MSGFILTER, filter, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    const std::vector<BYTE> bytes = ui::dialog_template_build(sample());
    Seen seen;
    {
        ui::Script user;
        user.expect_caption(u"Copy in memory").type(kField, u"axb").ok();
        EXPECT_EQ(run(bytes, seen), 5);
    }
    EXPECT_EQ(seen.typed, u"ab") << "the filter took the x";
    // The 0 before each key is the code the loop passes, MSGF_DIALOGBOX. The x is listed although
    // the edit never got it.
    EXPECT_THAT(filtered, ElementsAre("0:a", "0:x", "0:b"));
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    // The first call used up the handle, so a second removal fails.
    EXPECT_FALSE(UnhookWindowsHookEx(g_hook));

    // Without a filter the keys reach the edit as before.
    filtered.clear();
    Seen plain;
    {
        ui::Script user;
        user.expect_caption(u"Copy in memory").type(kField, u"axb").ok();
        run(bytes, plain);
    }
    EXPECT_EQ(plain.typed, u"axb");
    EXPECT_THAT(filtered, IsEmpty());
    EXPECT_EQ(SetWindowsHookExW(3, filter, nullptr, 0), nullptr) << "only the message filter";
}

TEST_F(IndirectDialogs, ASizingWindowKeepsTheTrackingSizeItAsksFor)
{
    const std::vector<BYTE> bytes = ui::dialog_template_build(sample());
    Seen seen;
    seen.answer_limits = true;
    seen.limits.ptMinTrackSize = {300, 200};
    // Both widths are 300, so the width is fixed while the height may run from 200 to 400.
    seen.limits.ptMaxTrackSize = {300, 400};
    // Modeless, so it needs no Script and no loop. The window keeps the address of seen and must
    // be destroyed before seen goes out of scope.
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                             seen_proc, reinterpret_cast<LPARAM>(&seen));
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int cx, cy, want_cx, want_cy;
    };
    // 100 by 100 is raised to the minimum, 500 by 500 is cut to 300 by 400, and 300 by 250 already
    // fits and stays.
    const Case cases[] = {{100, 100, 300, 200}, {500, 500, 300, 400}, {300, 250, 300, 250}};
    for (const Case& c : cases) {
        SetWindowPos(dialog, nullptr, 0, 0, c.cx, c.cy, SWP_NOZORDER | SWP_NOMOVE);
        RECT r{};
        GetWindowRect(dialog, &r);
        EXPECT_EQ(r.right - r.left, c.want_cx) << c.cx;
        EXPECT_EQ(r.bottom - r.top, c.want_cy) << c.cy;
    }
    // A child control is never limited.
    HWND field = GetDlgItem(dialog, kField);
    SetWindowPos(field, nullptr, 0, 0, 7, 3, SWP_NOZORDER | SWP_NOMOVE);
    RECT f{};
    GetWindowRect(field, &f);
    EXPECT_EQ(f.right - f.left, 7);
    DestroyWindow(dialog);
}

TEST(CommonControls, InitialisationChecksItsRecord)
{
    InitCommonControls();
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&init));
    // 4 is less than the record's real size, which is how a wrong structure is recognised.
    init.dwSize = 4;
    EXPECT_FALSE(InitCommonControlsEx(&init));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
