// The scroll bar, the trackbar and the up-down control: their ranges and positions, what the
// user's clicks, keys and drags tell the parent, and the scripted user driving them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/draw_png.h"
#include "platform/ui/scroll_controls.h"
#include "platform/ui/scroll_state.h"
#include "platform/ui/tests/png_pixels.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One message the parent got: WM_HSCROLL, WM_VSCROLL or UDN_DELTAPOS, its code and position.
struct Note {
    // `parent_proc` writes "h", "v" or "delta" here; `levels_proc` writes the sending control's id
    // as text, such as "1200".
    std::string what;
    // The low word of a scroll message. In a "delta" note it holds the step asked for instead, 1
    // or -1.
    int code;
    // In a "delta" note this is the position before the step. In a scroll note it is the signed
    // high word.
    int position;
    bool operator==(const Note&) const = default;
};
// Lets GoogleTest print a note readably when a comparison fails. It must stay in the namespace of
// `Note`, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << n.what << "(" << n.code << ", " << n.position << ")";
}

// Global because a window procedure gets no pointer to the running test. Tests clear it before
// each action they check, so that it holds that action's messages alone.
std::vector<Note> g_notes;
// The window handle from the latest WM_HSCROLL or WM_VSCROLL. WM_NOTIFY does not change it.
HWND g_control_told = nullptr;
// What the parent answers to UDN_DELTAPOS: 0 lets the step happen, anything else refuses it.
LRESULT g_delta_answer = 0;

LRESULT parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        // HIWORD gives an unsigned word, so the cast to SHORT brings negative positions back: -3
        // travels as 65533 and is recorded as -3. Without it the trackbar's drag below zero would
        // not compare equal.
        g_notes.push_back({message == WM_HSCROLL ? "h" : "v", LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam))});
        g_control_told = reinterpret_cast<HWND>(lparam);
        return 0;
    }
    if (message == WM_NOTIFY) {
        // Every WM_NOTIFY structure begins with an NMHDR, so `hdr.code` can be read through this
        // pointer whatever the notification is. `iDelta` and `iPos` exist only in NMUPDOWN and are
        // read after the code has matched.
        const auto* note = reinterpret_cast<const NMUPDOWN*>(lparam);
        if (note->hdr.code == UDN_DELTAPOS) {
            g_notes.push_back({"delta", note->iDelta, note->iPos});
            return g_delta_answer;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Gives each test a fresh visible parent whose procedure records what the controls say, and
// helpers that make child controls and send them input. The messages are sent rather than posted,
// so the notes are complete when `click` or `key` returns.
class ScrollControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals outlive a single test, so the notes and the answer are put back before any
        // control exists.
        g_notes.clear();
        g_delta_answer = 0;
        WNDCLASSW wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = u"ScrollParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, u"ScrollParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists. Destroying the parent destroys its child controls too, which is why the tests
        // never destroy them.
        DestroyWindow(parent);
        UnregisterClassW(u"ScrollParent", nullptr);
    }
    // The tests choose their click points from the width and height given here. For a child window
    // the menu argument carries the control id, widened through ULONG_PTR to the size of a
    // pointer.
    HWND control(LPCWSTR kind, DWORD style, int width = 120, int height = 20, int id = 7)
    {
        return CreateWindowExW(0, kind, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    }
    // `x` and `y` are client coordinates of the control, not of the parent.
    static void click(HWND control, int x, int y)
    {
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    static void key(HWND control, WPARAM vk)
    {
        SendMessageW(control, WM_KEYDOWN, vk, 0);
        SendMessageW(control, WM_KEYUP, vk, 0);
    }
    HWND parent = nullptr;
};

TEST_F(ScrollControls, AScrollBarKeepsItsPositionInsideItsRange)
{
    HWND bar = control(WC_SCROLLBAR, SBS_HORZ);
    // Starting from 9 shows that the call really wrote the zeros.
    int low = 9, high = 9;
    ASSERT_TRUE(GetScrollRange(bar, SB_CTL, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0) << "a new bar's range is empty";

    ASSERT_TRUE(SetScrollRange(bar, SB_CTL, -5, 5, FALSE));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 3, TRUE), 0) << "the position before";
    // The return value is the old position, 3, even though the new one is cut from 40 to 5.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 40, TRUE), 3);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5) << "held at the end";
    // The position was 5, below the new minimum, so it rises to 10.
    SetScrollRange(bar, SB_CTL, 10, 20, FALSE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10) << "a new range moves the position into it";

    // A page takes room at the end: the last position is the maximum less the page, plus one.
    SCROLLINFO info{sizeof info, SIF_PAGE | SIF_POS, 0, 0, 4, 20, 0};
    // The mask names only the page and the position, so the zeros given for `nMin` and `nMax` are
    // ignored and the range stays 10 to 20. The asked position of 20 is cut to 20 - 4 + 1 = 17.
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
    EXPECT_EQ(got.nMin, 10);
    EXPECT_EQ(got.nMax, 20);
    EXPECT_EQ(got.nPage, 4u);
    EXPECT_EQ(got.nPos, 17);

    // Only the control itself is a bar here, and its range must run upwards.
    EXPECT_FALSE(SetScrollRange(bar, SB_HORZ, 0, 5, FALSE));
    // Each error code is read straight after the call that failed, before another call can replace
    // it.
    EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
    EXPECT_FALSE(SetScrollRange(parent, SB_CTL, 0, 5, FALSE)) << "a window that is no scroll bar";
    EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
    EXPECT_FALSE(SetScrollRange(bar, SB_CTL, 5, 0, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetScrollRange(nullptr, SB_CTL, &low, &high));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// Runs clicks, keys and a drag against one bar and checks two things after each: the exact
// messages the parent got, and that the bar's own position did not change. `parent_proc` never
// calls SetScrollPos, so any movement would be the control's own doing.
TEST_F(ScrollControls, AScrollBarTellsWhatTheUserDidAndLeavesMovingToItsParent)
{
    // 120 x 20: arrows of 20 pixels at the ends, the thumb at the start of the track.
    HWND bar = control(WC_SCROLLBAR, SBS_HORZ);
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    // Halfway along the range leaves track on both sides of the thumb, so the clicks at x = 25 and
    // x = 95 can ask for a page in either direction.
    SetScrollPos(bar, SB_CTL, 5, FALSE);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<Note> told;
    };
    // Only the two thumb codes carry a position; the others carry 0. The left and up codes share
    // their values, as do right and down, so the vertical keys work on a horizontal bar. A key the
    // bar does not use sends nothing, not even SB_ENDSCROLL. The drag message takes the wanted
    // position in `wparam`.
    const Case cases[] = {
        {"left arrow", [&] { click(bar, 5, 10); }, {{"h", SB_LINELEFT, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"right arrow", [&] { click(bar, 115, 10); }, {{"h", SB_LINERIGHT, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"before the thumb", [&] { click(bar, 25, 10); }, {{"h", SB_PAGELEFT, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"after the thumb", [&] { click(bar, 95, 10); }, {{"h", SB_PAGERIGHT, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"Home", [&] { key(bar, VK_HOME); }, {{"h", SB_LEFT, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"End", [&] { key(bar, VK_END); }, {{"h", SB_RIGHT, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"page down", [&] { key(bar, VK_NEXT); }, {{"h", SB_PAGEDOWN, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"up arrow key", [&] { key(bar, VK_UP); }, {{"h", SB_LINEUP, 0}, {"h", SB_ENDSCROLL, 0}}},
        {"a letter", [&] { key(bar, 'A'); }, {}},
        {"drag",
         [&] { SendMessageW(bar, ui_internal::kDragMessage, 8, 0); },
         {{"h", SB_THUMBTRACK, 8}, {"h", SB_THUMBPOSITION, 8}, {"h", SB_ENDSCROLL, 0}}},
    };
    for (const Case& c : cases) {
        g_notes.clear();
        c.act();
        EXPECT_EQ(g_notes, c.told) << c.what;
        // This holds after the drag to 8 as well: the bar reports 8 but stays at 5.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5) << c.what << ": the parent moves the thumb";
    }
    EXPECT_EQ(g_control_told, bar);

    // The style decides the message: an upright bar sends WM_VSCROLL. A click at y = 115 of 120
    // lands in the arrow at the bottom end.
    HWND upright = control(WC_SCROLLBAR, SBS_VERT, 20, 120, 8);
    g_notes.clear();
    click(upright, 10, 115);
    EXPECT_THAT(g_notes, ElementsAre(Note{"v", SB_LINEDOWN, 0}, Note{"v", SB_ENDSCROLL, 0}));
}

// Unlike the scroll bar, the trackbar changes its own position and then tells the parent, so each
// case checks the notes and the resulting position.
TEST_F(ScrollControls, ATrackbarMovesItsOwnThumbAndEndsEachMove)
{
    HWND slider = control(TRACKBAR_CLASSW, TBS_AUTOTICKS, 120, 30);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100) << "a new trackbar runs 0 .. 100";
    // The minimum goes in the low word and the maximum in the high word. The cast to WORD keeps
    // -10 from spilling into the maximum.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-10), 10));
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), -10) << "the ends are signed words";
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 10);
    // The new page size of 4 is what the later cases count on: page down goes from 0 to 4, and a
    // click after the thumb from -10 to -6.
    EXPECT_EQ(SendMessageW(slider, TBM_SETPAGESIZE, 0, 4), 20) << "the page size before";
    SendMessageW(slider, TBM_SETTICFREQ, 5, 0);
    EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 5) << "-10, -5, 0, 5 and 10";
    SendMessageW(slider, TBM_SETPOS, TRUE, 99);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 10) << "held at the end";
    // The first case below starts from this position.
    SendMessageW(slider, TBM_SETPOS, TRUE, 0);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<Note> told;
        // Where the thumb stands after this case, counted from where the case before left it.
        LRESULT position;
    };
    // The order matters, since each case starts where the last ended: 0, 1, 0, 4, 10, 10, -10, -6,
    // -6, 10, -3. A key at the end of the range still sends its messages although nothing moves,
    // while a click on the thumb sends none. A drag to 50 is reported as 10, already held inside
    // the range.
    const Case cases[] = {
        {"right arrow", [&] { key(slider, VK_RIGHT); }, {{"h", TB_LINEDOWN, 0}, {"h", TB_ENDTRACK, 0}}, 1},
        {"up arrow", [&] { key(slider, VK_UP); }, {{"h", TB_LINEUP, 0}, {"h", TB_ENDTRACK, 0}}, 0},
        {"page down", [&] { key(slider, VK_NEXT); }, {{"h", TB_PAGEDOWN, 0}, {"h", TB_ENDTRACK, 0}}, 4},
        {"End", [&] { key(slider, VK_END); }, {{"h", TB_BOTTOM, 0}, {"h", TB_ENDTRACK, 0}}, 10},
        {"right arrow at the end", [&] { key(slider, VK_RIGHT); }, {{"h", TB_LINEDOWN, 0}, {"h", TB_ENDTRACK, 0}}, 10},
        {"Home", [&] { key(slider, VK_HOME); }, {{"h", TB_TOP, 0}, {"h", TB_ENDTRACK, 0}}, -10},
        {"click after the thumb", [&] { click(slider, 100, 15); }, {{"h", TB_PAGEDOWN, 0}, {"h", TB_ENDTRACK, 0}}, -6},
        {"click on the thumb", [&] { click(slider, ui_internal::trackbar_thumb_centre(slider), 15); }, {}, -6},
        {"drag past the end",
         [&] { SendMessageW(slider, ui_internal::kDragMessage, 50, 0); },
         {{"h", TB_THUMBTRACK, 10}, {"h", TB_THUMBPOSITION, 10}, {"h", TB_ENDTRACK, 0}},
         10},
        {"drag below zero",
         [&] { SendMessageW(slider, ui_internal::kDragMessage, static_cast<WPARAM>(-3), 0); },
         {{"h", TB_THUMBTRACK, -3}, {"h", TB_THUMBPOSITION, -3}, {"h", TB_ENDTRACK, 0}},
         -3},
    };
    for (const Case& c : cases) {
        g_notes.clear();
        c.act();
        EXPECT_EQ(g_notes, c.told) << c.what;
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), c.position) << c.what;
    }
    EXPECT_EQ(GetFocus(), slider) << "a click takes the focus";

    HWND upright = control(TRACKBAR_CLASSW, TBS_VERT, 30, 120, 8);
    g_notes.clear();
    key(upright, VK_DOWN);
    EXPECT_THAT(g_notes, ElementsAre(Note{"v", TB_LINEDOWN, 0}, Note{"v", TB_ENDTRACK, 0}));
}

TEST_F(ScrollControls, AnUpDownControlCountsWithinItsRangeAndShowsItInItsBuddy)
{
    HWND edit = control(WC_EDIT, WS_BORDER, 60, 20, 1);
    HWND spin = control(UPDOWN_CLASSW, UDS_SETBUDDYINT, 16, 20, 2);
    // The low word is the upper limit and the high word the lower one, so this reads as upper 0
    // and lower 100.
    EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100)) << "a new control counts from 100 to 0";
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    // The upper limit in the low word, the lower one in the high word.
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(9999, 1));
    int lower = 0, upper = 0;
    SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 9999);

    // The returned old position, 0, lies outside 1 to 9999: setting the range did not move it,
    // whereas a scroll bar's position is pulled in at once.
    EXPECT_EQ(SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(1200, 0)), 0) << "a range leaves the position be";
    WCHAR shown[32] = {};
    GetWindowTextW(edit, shown, 32);
    EXPECT_EQ(std::u16string(shown), u"1,200") << "thousands are separated";
    SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(0, 0));
    // Only the low word is the position; the high word reports an error.
    EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 1) << "held inside the range";

    // With UDS_SETBUDDYINT the buddy's text is the position.
    SetWindowTextW(edit, u"2,500");
    // The control reads the text back, separator included. Comparing the whole value also checks
    // that the high word is 0, meaning no error.
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS, 0, 0), MAKELONG(2500, 0));
    SetWindowTextW(edit, u"12a");
    EXPECT_NE(HIWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 0) << "a text that is no number is an error";
    BOOL failed = FALSE;
    // The unreadable text leaves the last good position, 2500, as the answer, and the failure is
    // reported through the pointer.
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 2500);
    EXPECT_TRUE(failed);

    HWND plain = control(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 16, 20, 3);
    // Both up-down controls now have the same edit as buddy, so the text read below is what
    // `plain` wrote last. Its style leaves out the separator that `spin` put into "1,200".
    SendMessageW(plain, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(plain, UDM_SETRANGE32, 0, 5000);
    SendMessageW(plain, UDM_SETPOS32, 0, 4000);
    GetWindowTextW(edit, shown, 32);
    EXPECT_EQ(std::u16string(shown), u"4000");
}

// A step has a fixed order: UDN_DELTAPOS with the old position, then SB_THUMBPOSITION with the new
// one if the parent allowed it, then SB_ENDSCROLL.
TEST_F(ScrollControls, AnUpDownStepAsksTheParentThenMovesAndTells)
{
    HWND spin = control(UPDOWN_CLASSW, 0, 16, 20);
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(3, 0));
    SendMessageW(spin, UDM_SETPOS, 0, 2);
    struct Case {
        const char* what;
        bool up;
        LRESULT answer;  // the parent's to UDN_DELTAPOS
        std::vector<Note> told;
        int position;
    };
    // The cases build on each other, from 2 to 3, 3, 3 and 2. At the upper limit the parent is
    // still asked and still told position 3. A refusal drops SB_THUMBPOSITION, but SB_ENDSCROLL
    // comes all the same.
    const Case cases[] = {
        {"up", true, 0, {{"delta", 1, 2}, {"v", SB_THUMBPOSITION, 3}, {"v", SB_ENDSCROLL, 3}}, 3},
        {"up at the upper limit", true, 0, {{"delta", 1, 3}, {"v", SB_THUMBPOSITION, 3}, {"v", SB_ENDSCROLL, 3}}, 3},
        {"down, refused", false, 1, {{"delta", -1, 3}, {"v", SB_ENDSCROLL, 3}}, 3},
        {"down", false, 0, {{"delta", -1, 3}, {"v", SB_THUMBPOSITION, 2}, {"v", SB_ENDSCROLL, 2}}, 2},
    };
    for (const Case& c : cases) {
        g_notes.clear();
        // Must be set before the click, because the parent is asked while the click is being
        // handled.
        g_delta_answer = c.answer;
        // The control is 20 pixels high: y = 2 is in the upper button and y = 18 in the lower one.
        click(spin, 8, c.up ? 2 : 18);
        EXPECT_EQ(g_notes, c.told) << c.what;
        EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), c.position) << c.what;
    }
    EXPECT_EQ(g_control_told, spin);

    // Going round: past the upper limit to the lower one.
    HWND round = control(UPDOWN_CLASSW, UDS_WRAP | UDS_HORZ, 20, 16, 9);
    // The 32-bit message takes the lower limit first, in `wparam`, the reverse of the packed
    // UDM_SETRANGE.
    SendMessageW(round, UDM_SETRANGE32, 1, 3);
    SendMessageW(round, UDM_SETPOS32, 0, 3);
    g_notes.clear();
    g_delta_answer = 0;
    click(round, 15, 8);
    // The parent is asked about a step of 1 from 3, and the wrap to 1 shows only in the messages
    // after it. UDS_HORZ makes them WM_HSCROLL, and x = 15 of 20 is the button that counts up.
    EXPECT_THAT(g_notes, ElementsAre(Note{"delta", 1, 3}, Note{"h", SB_THUMBPOSITION, 1}, Note{"h", SB_ENDSCROLL, 1}));
}

TEST_F(ScrollControls, AnAutomaticBuddyIsTheWindowBeforeAndGivesUpItsRoom)
{
    // Must be created before the up-down control, which takes the window just before it as its
    // buddy.
    HWND edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 20, 30, 80, 20, parent, nullptr, nullptr,
                                nullptr);
    // Created with no size at all: its place and height come from the edit.
    HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT, 0, 0,
                                0, 0, parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), edit);
    RECT e{}, s{};
    GetWindowRect(edit, &e);
    GetWindowRect(spin, &s);
    // The edit began as 80 pixels wide and lost `kUpDownWidth` of them. The control fills that
    // strip, so together they cover the original width.
    EXPECT_EQ(s.right, e.right + kUpDownWidth) << "at the right of the narrowed edit";
    EXPECT_EQ(e.right - e.left, 80 - kUpDownWidth);
    EXPECT_EQ(s.top, e.top);
    EXPECT_EQ(s.bottom - s.top, 20);
}

// What the Levels dialog's procedure saw; it moves its scroll bar as told.
struct Levels {
    std::vector<Note> notes;
    // These and `edit` are filled in when OK is pressed, not while the controls move.
    int bar = 0, slider = 0;
    std::u16string edit;
};

// The `Levels` object arrives as the `lparam` of WM_INITDIALOG and is kept in DWLP_USER. `state`
// is read before the switch, so it does not hold that object yet during WM_INITDIALOG; the later
// cases depend on the pointer stored there.
INT_PTR levels_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* state = reinterpret_cast<Levels*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        SetScrollRange(GetDlgItem(dialog, 1200), SB_CTL, 0, 10, FALSE);
        SendDlgItemMessageW(dialog, 1201, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
        SendDlgItemMessageW(dialog, 1201, TBM_SETTICFREQ, 5, 0);
        SendDlgItemMessageW(dialog, 1203, UDM_SETRANGE, 0, MAKELPARAM(99, 1));
        // The three spins of the script start here: 5 goes to 6, 5 and then 4.
        SendDlgItemMessageW(dialog, 1203, UDM_SETPOS, 0, 5);
        return TRUE;
    case WM_HSCROLL: {
        HWND from = reinterpret_cast<HWND>(lparam);
        // Two controls send WM_HSCROLL here, so the id is recorded in place of the direction.
        state->notes.push_back({std::to_string(GetDlgCtrlID(from)), LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam))});
        // The id has to be checked as well as the code, because the trackbar's TB_LINEDOWN and
        // TB_THUMBPOSITION have the same values as SB_LINERIGHT and SB_THUMBPOSITION.
        if (GetDlgCtrlID(from) == 1200 && LOWORD(wparam) == SB_LINERIGHT)
            SetScrollPos(from, SB_CTL, GetScrollPos(from, SB_CTL) + 1, TRUE);
        // SB_THUMBTRACK is recorded but moves nothing; the bar moves when the drag ends.
        if (GetDlgCtrlID(from) == 1200 && LOWORD(wparam) == SB_THUMBPOSITION)
            SetScrollPos(from, SB_CTL, static_cast<SHORT>(HIWORD(wparam)), TRUE);
        return TRUE;
    }
    case WM_VSCROLL:
        // The up-down control is the one expected to send this, so its id is written out. Its
        // UDN_DELTAPOS falls to the default case, whose FALSE lets every step through.
        state->notes.push_back({"1203", LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam))});
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            // The controls are read before EndDialog, since they are gone once DialogBoxParamW
            // returns.
            state->bar = GetScrollPos(GetDlgItem(dialog, 1200), SB_CTL);
            state->slider = static_cast<int>(SendDlgItemMessageW(dialog, 1201, TBM_GETPOS, 0, 0));
            WCHAR text[16] = {};
            GetDlgItemTextW(dialog, 1202, text, 16);
            state->edit = text;
            EndDialog(dialog, IDOK);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

TEST(ScrollControlsInADialog, TheScriptedUserScrollsSlidesAndSpins)
{
    // Loaded as data, the module supplies its dialog resources and none of its code runs.
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const std::string dir = win32::create_temporary_directory("ui_levels");
    const std::string picture = dir + "/levels.png";
    Levels state;
    POINT slider_at{};  // the trackbar's corner in the picture
    {
        // The steps are laid down first and played while DialogBoxParamW runs its modal loop. The
        // last one presses OK, which ends that loop.
        ui::Script user;
        user.expect_dialog(120)
            .click_at(1200, 175, 7)  // the right arrow of 180 x 16 pixels
            .drag(1200, 7)
            .press(1201, VK_RIGHT)
            .drag(1201, 15)
            .spin(1203, true)
            .spin(1203, false)
            .spin(1203, false)
            .run([&](HWND dialog) {
                // Taken while the dialog still exists. The offset is from the corner of the
                // dialog's window, which is also the corner the picture is measured from below.
                RECT d{}, t{};
                GetWindowRect(dialog, &d);
                GetWindowRect(GetDlgItem(dialog, 1201), &t);
                slider_at = POINT{t.left - d.left, t.top - d.top};
                return std::string();
            })
            .png(picture)
            .ok();
        EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(120), nullptr, levels_proc, reinterpret_cast<LPARAM>(&state)),
                  IDOK);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The notes follow the script step by step. No "delta" appears, because `levels_proc` does not
    // record WM_NOTIFY.
    EXPECT_THAT(state.notes,
                ElementsAre(Note{"1200", SB_LINERIGHT, 0}, Note{"1200", SB_ENDSCROLL, 0}, Note{"1200", SB_THUMBTRACK, 7},
                            Note{"1200", SB_THUMBPOSITION, 7}, Note{"1200", SB_ENDSCROLL, 0},
                            Note{"1201", TB_LINEDOWN, 0}, Note{"1201", TB_ENDTRACK, 0}, Note{"1201", TB_THUMBTRACK, 15},
                            Note{"1201", TB_THUMBPOSITION, 15}, Note{"1201", TB_ENDTRACK, 0},
                            Note{"1203", SB_THUMBPOSITION, 6}, Note{"1203", SB_ENDSCROLL, 6},
                            Note{"1203", SB_THUMBPOSITION, 5}, Note{"1203", SB_ENDSCROLL, 5},
                            Note{"1203", SB_THUMBPOSITION, 4}, Note{"1203", SB_ENDSCROLL, 4}));
    // The arrow click moved the bar from 0 to 1, and the drag then put it at 7.
    EXPECT_EQ(state.bar, 7);
    EXPECT_EQ(state.slider, 15);
    EXPECT_EQ(state.edit, u"4") << "the up-down control shows its position in its buddy";

    // The picture: the trackbar's thumb at 15 of 0 .. 20, three quarters along a channel from 8
    // to 172 pixels of the 180-pixel control, 12 pixels down.
    const int thumb_x = slider_at.x + 8 + 15 * (180 - 16) / 20;
    // The offset inside the control is 8 + 15 * 164 / 20 = 131 pixels.
    EXPECT_EQ(ui_test::png_pixel(picture, thumb_x, slider_at.y + 12), 0x0078D7) << "the thumb is drawn there";
    // Thirty pixels to the left must differ, or a channel filled with the thumb's colour would
    // pass too.
    EXPECT_NE(ui_test::png_pixel(picture, thumb_x - 30, slider_at.y + 12), 0x0078D7);
    // Done last: the dialog came from this module, and the picture checked above lies in the
    // directory removed next.
    FreeLibrary(module);
    win32::remove_directory_tree(dir);
}

}  // namespace

namespace {

// A multi-line edit's own vertical bar: shown and hidden with ShowScrollBar, its range the edit's
// lines and its page the lines that fit, which tells a text that fits from one that does not.
TEST_F(ScrollControls, AMultiLineEditsBarCountsItsLinesAgainstThoseThatFit)
{
    // Made without WS_VSCROLL, so the first read of the range has to fail.
    HWND edit = control(WC_EDIT, ES_MULTILINE | ES_READONLY | WS_BORDER, 120, 60);
    int low = -1, high = -1;
    EXPECT_FALSE(GetScrollRange(edit, SB_VERT, &low, &high)) << "no bar before it is shown";
    EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
    ASSERT_TRUE(ShowScrollBar(edit, SB_VERT, TRUE));
    EXPECT_NE(GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL, 0);

    struct Case {
        const char16_t* text;
        // True when all the lines are visible at once, so there is nothing to scroll.
        bool fits;
    } cases[] = {
        {u"One short line.", true},
        {u"First\r\nSecond", true},
        {u"This advice runs on and on, word after word, far beyond what three lines of a narrow box "
         u"can hold, so that the reader has to scroll to see the end of it.",
         false},
        {u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", false},
    };
    // One edit serves all the cases, so the range must shrink as well as grow with the text.
    for (const Case& c : cases) {
        SetWindowTextW(edit, c.text);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // Asks for the range and the page but not the position, which this test does not check.
        info.fMask = SIF_RANGE | SIF_PAGE;
        ASSERT_TRUE(GetScrollRange(edit, SB_VERT, &low, &high));
        ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
        EXPECT_EQ(low, 0);
        EXPECT_EQ(info.nMax, high);
        EXPECT_GT(info.nPage, 0u);
        // The range counts from 0, so its maximum is one less than the number of lines, and the
        // text fits when that is below the page. Two lines give a maximum of 1; eight give 7, more
        // than this box can show.
        EXPECT_EQ(high < static_cast<int>(info.nPage), c.fits) << ::testing::PrintToString(std::u16string(c.text));
        // Wrapped lines count too, which is how the long advice overflows without a single line
        // break.
        EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), high + 1);
    }
    ASSERT_TRUE(ShowScrollBar(edit, SB_VERT, FALSE));
    EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL, 0);
    // With the bar hidden the range cannot be read, though the edit still holds its eight lines.
    EXPECT_FALSE(GetScrollRange(edit, SB_VERT, &low, &high));

    // A single-line edit has no bar of its own; a scroll bar control is shown and hidden itself.
    HWND line = control(WC_EDIT, WS_BORDER);
    // The result is not looked at; what counts is that there is still no range to read afterwards.
    ShowScrollBar(line, SB_VERT, TRUE);
    EXPECT_FALSE(GetScrollRange(line, SB_VERT, &low, &high));
    HWND bar = control(WC_SCROLLBAR, SBS_VERT, 17, 80);
    // With SB_CTL the call hides the control's own window instead of a bar along its edge.
    ASSERT_TRUE(ShowScrollBar(bar, SB_CTL, FALSE));
    EXPECT_FALSE(IsWindowVisible(bar));
    // 7 names none of the bars, so the call fails.
    EXPECT_FALSE(ShowScrollBar(edit, 7, TRUE));
}

}  // namespace
