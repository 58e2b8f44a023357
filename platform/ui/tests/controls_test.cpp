// The standard controls: what they hold, how typing and clicking change it, and what they
// tell their parent.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/draw_png.h"
#include "platform/ui/ui.h"
#include "platform/win32/state_dir.h"

namespace {

// WM_COMMAND notifications the parent received: (id, code).
std::vector<std::pair<int, int>> g_notes;

// Notes each WM_COMMAND and still passes every message on. The low word of wparam is the control's
// id and the high word the code, so a click on button 10 becomes (10, BN_CLICKED).
LRESULT parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND)
        g_notes.emplace_back(LOWORD(wparam), HIWORD(wparam));
    return DefWindowProcW(window, message, wparam, lparam);
}

// Text beyond 255 characters is cut, as the buffer also holds the closing zero. A window without
// text gives an empty string.
std::u16string text_of(HWND window)
{
    WCHAR buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_notes.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = u"NoteTaker";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, u"NoteTaker", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists. Child controls still alive are destroyed with their parent.
        DestroyWindow(parent);
        UnregisterClassW(u"NoteTaker", nullptr);
    }
    // For a child window the menu argument carries the id, widened to pointer size by way of
    // ULONG_PTR. Every control gets the same 80 by 20 rectangle at the origin, so controls alive
    // together overlap, which matters when the parent is drawn.
    HWND control(LPCWSTR kind, DWORD style, int id, LPCWSTR text = u"")
    {
        return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    }
    // Types as a keyboard does: each character goes through the queue.
    void type(HWND edit, const std::u16string& text)
    {
        for (char16_t c : text)
            PostMessageW(edit, WM_CHAR, c, 0);
        // Empties the whole queue, so every posted character has been handled when type() returns.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    HWND parent = nullptr;
};

TEST_F(Controls, ButtonsChangeStateByKindWhenClicked)
{
    struct Case {
        DWORD style;
        std::vector<UINT> after_clicks;  // BM_GETCHECK after each of three clicks
    };
    // An automatic check box alternates between 1 and 0, and a three-state one runs through 1, 2
    // and back to 0. An automatic radio button stays at 1, because clicking it again does not
    // clear it.
    const Case cases[] = {
        {BS_PUSHBUTTON, {0, 0, 0}},
        {BS_CHECKBOX, {0, 0, 0}},  // the program checks a plain check box itself
        {BS_AUTOCHECKBOX, {1, 0, 1}},
        {BS_AUTO3STATE, {1, 2, 0}},
        {BS_AUTORADIOBUTTON, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        HWND button = control(WC_BUTTON, c.style, 10);
        // Cleared after the button exists, so that nothing noted during its creation counts
        // towards the three clicks.
        g_notes.clear();
        for (UINT expected : c.after_clicks) {
            SendMessageW(button, BM_CLICK, 0, 0);
            EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected)) << "style " << c.style;
        }
        EXPECT_EQ(g_notes.size(), 3u) << "each click tells the parent";
        EXPECT_EQ(g_notes.front(), std::make_pair(10, static_cast<int>(BN_CLICKED)));
        EXPECT_EQ(GetFocus(), button) << "a click focuses the button";
        DestroyWindow(button);
    }

    HWND group = control(WC_BUTTON, BS_GROUPBOX, 11);
    HWND off = control(WC_BUTTON, BS_AUTOCHECKBOX | WS_DISABLED, 12);
    g_notes.clear();
    SendMessageW(group, BM_CLICK, 0, 0);
    SendMessageW(off, BM_CLICK, 0, 0);
    EXPECT_TRUE(g_notes.empty()) << "group boxes and disabled buttons do nothing";
    EXPECT_EQ(SendMessageW(off, BM_GETCHECK, 0, 0), 0);
    // WS_DISABLED stops clicks, not messages that set the state directly.
    SendMessageW(off, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageW(off, BM_GETCHECK, 0, 0), BST_CHECKED) << "two-state boxes have no third state";
    HWND fresh = control(WC_BUTTON, BS_AUTOCHECKBOX, 13);
    // EndDialog must fail on a window that is no dialog and leave its state alone, which is why
    // the check mark is tried right after it.
    EXPECT_FALSE(EndDialog(fresh, 1)) << "a button is no dialog";
    SendMessageW(fresh, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(fresh, BM_GETCHECK, 0, 0), BST_CHECKED) << "and stays a button";
}

TEST_F(Controls, AnAutomaticRadioButtonClearsOnlyItsGroup)
{
    // WS_GROUP opens a group that runs up to the next sibling with WS_GROUP, so a and b form one
    // group and c and d the other.
    HWND a = control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND b = control(WC_BUTTON, BS_AUTORADIOBUTTON, 2);
    HWND c = control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 3);
    HWND d = control(WC_BUTTON, BS_AUTORADIOBUTTON, 4);
    SendMessageW(a, BM_CLICK, 0, 0);
    SendMessageW(c, BM_CLICK, 0, 0);
    // Comes after the click on c, so there is a choice in the other group that this click could
    // wrongly clear.
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), 1) << "the next group keeps its choice";
    EXPECT_EQ(SendMessageW(d, BM_GETCHECK, 0, 0), 0);
    // Works on the ids 3 to 4: it clears 3, set by the earlier click, and checks 4.
    CheckRadioButton(parent, 3, 4, 4);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 4), 1u);
}

TEST_F(Controls, EditTypingKeepsToTheLimitAndTellsTheParent)
{
    HWND edit = control(WC_EDIT, ES_AUTOHSCROLL, 20);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), kEditDefaultLimit);
    SendMessageW(edit, EM_LIMITTEXT, 5, 0);
    SetFocus(edit);
    // Cleared after SetFocus, so that the focus notification is not among those counted.
    g_notes.clear();
    type(edit, u"abcdefg");
    EXPECT_EQ(text_of(edit), u"abcde");
    int changes = 0, full = 0;
    // Seven characters meet a limit of 5: a to e give one EN_CHANGE each, while f and g are
    // refused with one EN_MAXTEXT each.
    for (const auto& [id, code] : g_notes) {
        changes += code == EN_CHANGE;
        full += code == EN_MAXTEXT;
    }
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(full, 2);
    // Backspace arrives as WM_CHAR too and must work although the text is at its limit.
    type(edit, u"\b\b");
    EXPECT_EQ(text_of(edit), u"abc");

    // WM_SETTEXT ignores the limit, as it does on Windows, and tells the parent too.
    g_notes.clear();
    SetWindowTextW(edit, u"0123456789");
    EXPECT_EQ(text_of(edit), u"0123456789");
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes.back(), std::make_pair(20, static_cast<int>(EN_CHANGE)));

    HWND other = control(WC_BUTTON, 0, 21);
    g_notes.clear();
    SetFocus(other);
    ASSERT_FALSE(g_notes.empty());
    // The edit has held the focus since the typing, so its loss is told before anything the button
    // may send.
    EXPECT_EQ(g_notes.front(), std::make_pair(20, static_cast<int>(EN_KILLFOCUS)));
}

TEST_F(Controls, EditSelectionReplaceAndOneLevelOfUndo)
{
    HWND edit = control(WC_EDIT, 0, 30, u"Hello world");
    DWORD start = 0, end = 0;
    // An end of -1 stands for the end of the text. "Hello world" has 11 characters, so this
    // selects 6 to 11, the word "world".
    SendMessageW(edit, EM_SETSEL, 6, -1);
    // EM_GETSEL answers in two ways: through both pointers, and packed with the start in the low
    // word and the end in the high word.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
              MAKELONG(6, 11));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 11u);
    // TRUE asks for a replacement that can be undone; the selection is replaced and the caret ends
    // up behind the new text, where the next typing goes.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"there"));
    EXPECT_EQ(text_of(edit), u"Hello there");
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    type(edit, u"!!");
    EXPECT_EQ(text_of(edit), u"Hello there!!");
    // The typed run is one change: undo takes it back whole, and undo again restores it.
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(text_of(edit), u"Hello there");
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(text_of(edit), u"Hello there!!");
    SetWindowTextW(edit, u"fresh");
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0)) << "setting the text empties the undo";
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // 0 to -1 selects the whole text, so one typed character replaces all of it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    type(edit, u"x");
    EXPECT_EQ(text_of(edit), u"x") << "typing replaces the selection";
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(Controls, EditModesRefuseWhatTheyMust)
{
    HWND read_only = control(WC_EDIT, ES_READONLY, 40, u"fixed");
    type(read_only, u"zz");
    EXPECT_EQ(text_of(read_only), u"fixed");
    SendMessageW(read_only, EM_SETREADONLY, FALSE, 0);
    // An empty selection at 5 puts the caret behind the five letters of "fixed", so the next
    // character is appended.
    SendMessageW(read_only, EM_SETSEL, 5, 5);
    type(read_only, u"!");
    EXPECT_EQ(text_of(read_only), u"fixed!");

    HWND number = control(WC_EDIT, ES_NUMBER, 41);
    // Each character is judged by itself: the letter and the minus sign are dropped and the digits
    // around them stay.
    type(number, u"1a2-3");
    EXPECT_EQ(text_of(number), u"123");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(parent, 41, &ok, FALSE), 123u);
    EXPECT_TRUE(ok);
    // ES_NUMBER filters typing only, so text set by the program may carry a minus sign.
    SetDlgItemInt(parent, 41, static_cast<UINT>(-45), TRUE);
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(parent, 41, &ok, TRUE)), -45);
    // Digits followed by a letter do not convert. The flag has to be checked, since a returned 0
    // could also be a real zero.
    SetDlgItemTextW(parent, 41, u" 7x");
    GetDlgItemInt(parent, 41, &ok, FALSE);
    EXPECT_FALSE(ok);

    HWND password = control(WC_EDIT, ES_PASSWORD, 42);
    EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), u'*');
    type(password, u"secret");
    EXPECT_EQ(text_of(password), u"secret") << "the owner reads the real text";
    // A mask character of 0 ends the masking and also takes ES_PASSWORD out of the window's style.
    SendMessageW(password, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD, 0);

    HWND upper = control(WC_EDIT, ES_UPPERCASE, 43);
    type(upper, u"abC");
    EXPECT_EQ(text_of(upper), u"ABC");
}

TEST_F(Controls, StaticHoldsItsImageAndTellsClicksOnlyWhenAsked)
{
    HWND picture = control(WC_STATIC, SS_BITMAP | SS_NOTIFY, 50);
    // A made-up handle is enough, because this test only has it stored and given back.
    HANDLE image = reinterpret_cast<HANDLE>(0x1234);
    // The answer is the image held before, which is none for a new control.
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)), 0);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(image));
    HWND label = control(WC_STATIC, SS_LEFT, 51, u"Label");
    g_notes.clear();
    SendMessageW(picture, WM_LBUTTONUP, 0, 0);
    SendMessageW(label, WM_LBUTTONUP, 0, 0);
    // The label lacks SS_NOTIFY, so of the two clicks only the one on the picture reaches the
    // parent.
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes.front(), std::make_pair(50, static_cast<int>(STN_CLICKED)));
}

TEST_F(Controls, EditMarginsAreKeptAndMaskedTextIsDrawnAsItsMask)
{
    HWND edit = control(WC_EDIT, WS_BORDER, 60, u"summary");
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), 0);
    // wparam says which margins to set; lparam carries the left one in its low word and the right
    // one in its high word.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(3, 3));
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELONG(3, 3));
    // Only the left margin is named, so the 9 for the right side is ignored and its 3 stays.
    // EC_USEFONTINFO takes the left one from the font, which gives 0 here.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN, MAKELONG(EC_USEFONTINFO, 9));
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELONG(0, 3)) << "only the left one, as the font has it";

    // The picture of a masked secret is the picture of its mask.
    const std::string dir = win32::create_temporary_directory("ui_masks");
    ASSERT_FALSE(dir.empty());
    HWND secret = control(WC_EDIT, WS_BORDER | ES_PASSWORD, 61);
    // Eight characters are typed, as many as the plain edit below has # signs; another length
    // would give another picture.
    type(secret, u"pa55w0rd");
    SendMessageW(secret, EM_SETPASSWORDCHAR, u'#', 0);
    // Removed before drawing, because it covers the same rectangle as secret. For the same reason
    // secret goes before the plain edit is made.
    DestroyWindow(edit);
    ASSERT_TRUE(ui::draw_png(parent, dir + "/masked.png"));
    DestroyWindow(secret);
    // Place, size and border match those of the masked edit, so the two pictures can be compared
    // byte for byte.
    control(WC_EDIT, WS_BORDER, 61, u"########");
    ASSERT_TRUE(ui::draw_png(parent, dir + "/plain.png"));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Two unreadable files would compare equal as empty strings, so one of them is checked for
    // content first.
    EXPECT_FALSE(bytes(dir + "/masked.png").empty());
    EXPECT_EQ(bytes(dir + "/masked.png"), bytes(dir + "/plain.png"));
    win32::remove_directory_tree(dir);
}

TEST_F(Controls, TheNextTabStopSiblingIsFoundInCreationOrder)
{
    // A summary that must never keep the focus hands it to the next sibling that takes it.
    HWND summary = control(WC_EDIT, ES_READONLY, 3854);
    // Neither the label nor the group box has WS_TABSTOP, so the walk has to pass both of them to
    // reach box.
    control(WC_STATIC, 0, 3855, u"label");
    HWND group = control(WC_BUTTON, BS_GROUPBOX, 3856);
    HWND box = control(WC_BUTTON, WS_TABSTOP | BS_AUTOCHECKBOX, 3857);
    HWND next = nullptr;
    // Stops at the first sibling with WS_TABSTOP, or after the last sibling with next still null.
    for (HWND w = GetWindow(summary, GW_HWNDNEXT); w != nullptr && next == nullptr; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP)
            next = w;
    EXPECT_EQ(next, box);
    EXPECT_EQ(GetWindow(box, GW_HWNDPREV), group);
    EXPECT_EQ(GetWindow(box, GW_HWNDNEXT), nullptr);
    // The focus starts on the summary, so the following SetFocus really has to move it.
    SetFocus(summary);
    SetFocus(next);
    EXPECT_EQ(GetFocus(), box);
}

}  // namespace
