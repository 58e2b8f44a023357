// List boxes and combo boxes: their entries, sorted or not, with texts or item data; what the
// user's clicks, picks and keys tell the parent; owner drawing and pictures; the scripted user.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/list_state.h"
#include "platform/ui/tests/png_pixels.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the parent heard: "<id> <code>" for WM_COMMAND, "measure <item>", "key <vk> <caret>",
// "compare <a> <b>", "draw <item> <state>".
std::vector<std::string> g_heard;
// What parent_proc answers to WM_VKEYTOITEM: -2 means the key is dealt with, -1 asks for the
// list's own handling, and 0 or more names the entry to apply the key from.
LRESULT g_key_answer = -1;
// Written into itemHeight on WM_MEASUREITEM. A fixed-height list asks while it is being created,
// so a test must set this before calling make().
UINT g_measured_height = 15;

// Plays the owner for the controls under test. It runs inside the call that provokes a message, so
// g_heard is complete and in order as soon as that call returns.
LRESULT parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND:
        // The code's meaning depends on the kind of control. For a list box 1 is a selection
        // change, 2 a double click, 4 focus gained and 5 focus lost. For a combo box 3 is focus
        // gained, 4 focus lost, 5 edit change, 6 edit update, 7 drop down, 8 close up, 9 selection
        // accepted and 10 selection cancelled, while 1 and 2 mean the same as in a list box.
        g_heard.push_back(std::to_string(LOWORD(wparam)) + " " + std::to_string(HIWORD(wparam)));
        return 0;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
        // itemID is unsigned. The cast turns the all-ones id of a combo box's field into -1,
        // giving "measure -1".
        g_heard.push_back("measure " + std::to_string(static_cast<int>(m->itemID)));
        m->itemHeight = g_measured_height;
        return TRUE;
    }
    case WM_VKEYTOITEM:
        // The low word is the key and the high word is the caret's entry before the key takes
        // effect.
        g_heard.push_back("key " + std::to_string(LOWORD(wparam)) + " " + std::to_string(HIWORD(wparam)));
        return g_key_answer;
    case WM_COMPAREITEM: {
        const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lparam);
        // Item data is an unsigned pointer-sized number, so it is compared rather than subtracted;
        // a difference could wrap or lose its sign when narrowed. Nothing is added to g_heard
        // here, so expected sequences hold no line for a comparison.
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    case WM_DRAWITEM: {
        // The entry's item data is its colour.
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        g_heard.push_back("draw " + std::to_string(static_cast<int>(d->itemID)) + " " + std::to_string(d->itemState));
        // An id of -1 means there is no entry, as when an empty list draws its focus, so there is
        // no item data to take a colour from.
        if (d->itemID != static_cast<UINT>(-1)) {
            HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(d->itemData));
            FillRect(d->hDC, &d->rcItem, brush);
            DeleteObject(brush);
        }
        return TRUE;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

class Lists : public ::testing::Test {
protected:
    // The globals are reset for each test, because a test may leave its own key answer or height
    // behind. The parent is a borderless popup, so positions inside it can be used directly as
    // pixels of its picture.
    void SetUp() override
    {
        g_heard.clear();
        g_key_answer = -1;
        g_measured_height = 15;
        WNDCLASSW wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = u"ListParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, u"ListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        dir = win32::create_temporary_directory("ui_lists");
    }
    void TearDown() override
    {
        // Destroying the parent also destroys the lists a test left in it, and it must happen
        // before the class can be unregistered.
        DestroyWindow(parent);
        UnregisterClassW(u"ListParent", nullptr);
        win32::remove_directory_tree(dir);
    }
    // For a child window the menu argument carries the control id. With the default of 5, the
    // parent's notifications read "5 <code>".
    HWND make(LPCWSTR kind, DWORD style, int height = 60, int id = 5)
    {
        return CreateWindowExW(0, kind, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, height, parent,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    }
    static void add(HWND list, UINT message, std::initializer_list<const char16_t*> texts)
    {
        // The zero wparam suits the add messages, which ignore it. With an insert message it would
        // be a position, and the texts would end up in reverse order.
        for (const char16_t* t : texts) SendMessageW(list, message, 0, reinterpret_cast<LPARAM>(t));
    }
    static std::u16string text(HWND list, UINT message, int at)
    {
        // LB_GETTEXT is given no buffer size, so a text must fit 64 units together with its
        // terminator.
        WCHAR buffer[64] = {};
        SendMessageW(list, message, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    static LRESULT find(HWND list, UINT message, int after, const char16_t* t)
    {
        // The search starts at the entry following this one; -1 starts it at the first entry.
        return SendMessageW(list, message, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(t));
    }
    // The coordinates are relative to the control, not the parent. The pair of messages makes a
    // single click; tests send WM_LBUTTONDBLCLK themselves.
    static void click(HWND control, int x, int y)
    {
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    HWND parent = nullptr;
    std::string dir;
};

TEST_F(Lists, EntriesAreKeptInOrderOrSortedAndFoundByTheirTexts)
{
    HWND plain = make(WC_LISTBOX, 0);
    HWND sorted = make(WC_LISTBOX, LBS_SORT);
    add(plain, LB_ADDSTRING, {u"beta", u"Alpha", u"gamma"});
    // The sorted order becomes Alpha, alpha, beta, gamma: the second spelling compares equal to
    // the first and goes after it.
    add(sorted, LB_ADDSTRING, {u"beta", u"Alpha", u"gamma", u"alpha"});
    EXPECT_EQ(text(plain, LB_GETTEXT, 1), u"Alpha");
    EXPECT_EQ(text(sorted, LB_GETTEXT, 0), u"Alpha") << "case is ignored; equal texts keep their order";
    EXPECT_EQ(text(sorted, LB_GETTEXT, 1), u"alpha");
    EXPECT_EQ(text(sorted, LB_GETTEXT, 3), u"gamma");
    EXPECT_EQ(SendMessageW(sorted, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zeta")), 0)
        << "an insert goes where it is told, sorted or not";
    EXPECT_EQ(SendMessageW(plain, LB_GETTEXTLEN, 2, 0), 5);
    // Three entries have indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(SendMessageW(plain, LB_GETTEXTLEN, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(plain, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), LB_ERR);

    struct Find {
        UINT message;
        int after;
        const char16_t* text;
        LRESULT found;
    };
    // Both kinds of search ignore case, but "gam" finds nothing as an exact text although it
    // begins "gamma". After entry 2, the last, the search goes on at 0 and finds "beta".
    const Find finds[] = {
        {LB_FINDSTRING, -1, u"AL", 1},          // a beginning, any case
        {LB_FINDSTRING, 1, u"", 2},             // after the entry given
        {LB_FINDSTRING, 2, u"be", 0},           // round past the end
        {LB_FINDSTRINGEXACT, -1, u"GAMMA", 2},  // whole texts
        {LB_FINDSTRINGEXACT, -1, u"gam", LB_ERR},
        {LB_FINDSTRING, -1, u"delta", LB_ERR},
    };
    for (const Find& f : finds) EXPECT_EQ(find(plain, f.message, f.after, f.text), f.found) << std::u16string(f.text).size();

    // Selection by the program tells the parent nothing; -1 clears it and answers an error.
    SendMessageW(plain, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessageW(plain, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(plain, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageW(plain, LB_GETCURSEL, 0, 0), LB_ERR);
    // This finds by a beginning and selects in one message: "g" reaches "gamma" at 2.
    EXPECT_EQ(find(plain, LB_SELECTSTRING, -1, u"g"), 2);
    EXPECT_EQ(SendMessageW(plain, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(plain, LB_DELETESTRING, 0, 0), 2) << "the entries left";
    // "gamma" stood at 2, and deleting "beta" before it moves it to 1, still selected.
    EXPECT_EQ(SendMessageW(plain, LB_GETCURSEL, 0, 0), 1) << "the selection moves with its entry";
    SendMessageW(plain, LB_SETITEMDATA, 1, 77);
    EXPECT_EQ(SendMessageW(plain, LB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessageW(plain, LB_GETITEMDATA, 5, 0), LB_ERR);
    EXPECT_THAT(g_heard, IsEmpty());
    SendMessageW(plain, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(plain, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(plain, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(Lists, AListBoxTellsTheUsersChoicesAndLetsItsParentTakeKeys)
{
    // Without a border the whole height belongs to entries, so 4 * 13 pixels show exactly four of
    // the six.
    HWND list = make(WC_LISTBOX, LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, 4 * 13);  // four entries show
    add(list, LB_ADDSTRING, {u"a", u"b", u"c", u"d", u"e", u"f"});
    // A y of 18 falls in the second entry, which covers 13 to 25.
    click(list, 5, 13 + 5);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    click(list, 5, 13 + 5);
    // The second click on the same entry reports nothing, as neither the focus nor the selection
    // changes. The double click then adds only "5 2".
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 18));
    EXPECT_THAT(g_heard, ElementsAre("5 4", "5 1", "5 2")) << "focus, one change, the double click";

    struct Case {
        LRESULT answer;  // the parent's to WM_VKEYTOITEM
        WPARAM key;
        std::vector<std::string> heard;
        LRESULT selected;
    };
    // The rows build on each other and must stay in order, since each starts from the selection
    // the previous one left. In the third, the caret is at 2 but the parent names 0, so Down goes
    // from 0 to 1. Page Down moves from 0 to 3, the last of the four entries shown.
    const Case cases[] = {
        {-2, VK_DOWN, {"key 40 1"}, 1},                 // the parent did it all
        {-1, VK_DOWN, {"key 40 1", "5 1"}, 2},          // the list's own handling
        {0, VK_DOWN, {"key 40 2", "5 1"}, 1},           // from the entry the parent names
        {-1, VK_END, {"key 35 1", "5 1"}, 5},
        {-1, VK_HOME, {"key 36 5", "5 1"}, 0},
        {-1, VK_NEXT, {"key 34 0", "5 1"}, 3},
        {-1, VK_UP, {"key 38 3", "5 1"}, 2},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        g_key_answer = c.answer;
        SendMessageW(list, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(g_heard, c.heard) << c.key;
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.selected) << c.key;
    }
    SendMessageW(list, LB_SETCURSEL, 5, 0);
    // With four rows showing, entry 5 is brought in as the last row, so the top is 5 - 4 + 1 = 2.
    // Entry 3 then starts one row down at 13, and y = 30 is in the third row, which is entry 4.
    // The zero high word says that the point is inside the list.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 2) << "the selection is shown";
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 30)), MAKELONG(4, 0));
}

// The leftmost column of a picture's row band [top, bottom) between x0 and x1 that holds a dark
// pixel, or -1.
int first_ink(const std::string& png, int x0, int x1, int top, int bottom)
{
    // Loading yields a surface object even on failure, so its status is what must be checked. An
    // unreadable picture answers -1, the same as one without ink, which is why callers first
    // assert that the drawing succeeded.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int found = -1;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        // Cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        // Columns are the outer loop, so the first hit is the leftmost one whatever its row. Both
        // conditions test found in order to stop there.
        for (int x = x0; x < x1 && found < 0; ++x)
            for (int y = top; y < bottom && found < 0; ++y) {
                // Rows are stride bytes apart, which may be more than the width times four. The
                // first three bytes of a pixel are its colours, and the fourth is left out of the
                // test.
                const unsigned char* p = data + y * stride + x * 4;
                // All three colours must be dark, so pale smoothed edges and pure colours such as
                // red do not count as ink.
                if (p[0] < 96 && p[1] < 96 && p[2] < 96)
                    found = x;
            }
    }
    cairo_surface_destroy(s);
    return found;
}

TEST_F(Lists, TabStopsPlaceTheColumnsOfAnEntryAndTheTopIndexChoosesTheFirstShown)
{
    // Stops at 20 and 40 dialog units: 30 and 60 pixels from the entries' text start, which is
    // 2 pixels inside the list's border at 10, 10.
    const int stops[] = {20, 40};
    // The list's position, its border and the inset of the text add up to 13.
    const int text_left = 10 + 1 + 2;
    struct Case {
        const char* what;
        DWORD style;
        bool set_stops;
        int first, second;  // where the second and the third column start, from text_left
    };
    // One horizontal dialog unit is a quarter of the average character width, 6 pixels here, so 20
    // units are 20 * 6 / 4 = 30 pixels and the default 32 units are 48.
    const Case cases[] = {
        {"two stops", LBS_USETABSTOPS, true, 30, 60},
        {"the default stop every 32 units", LBS_USETABSTOPS, false, 48, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND list = make(WC_LISTBOX, c.style | WS_BORDER, 3 * 13);
        if (c.set_stops)
            EXPECT_TRUE(SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
        // One tab takes the W to the second column and two take it to the third, so each row tests
        // one stop.
        add(list, LB_ADDSTRING, {u"\tW", u"\t\tW"});
        const std::string png = dir + "/stops.png";
        ASSERT_TRUE(ui::draw_png(parent, png));
        for (int row = 0; row < 2; ++row) {
            const int column = row == 0 ? c.first : c.second;
            // Inside the border, the first row covers 11 to 23 and the second 24 to 36.
            const int top = 10 + 1 + row * 13, bottom = top + 13;
            // No ink may appear before the column, with one pixel of slack for the glyph's edge.
            // For the column at 30 that leaves pixels 13 to 41 blank.
            EXPECT_EQ(first_ink(png, text_left, text_left + column - 1, top, bottom), -1) << "row " << row;
            const int ink = first_ink(png, text_left + column - 1, text_left + column + 12, top, bottom);
            // This also fails when there is no ink in the column at all, because first_ink then
            // answers -1.
            EXPECT_GE(ink, text_left + column - 1) << "row " << row;
        }
        // The next list is made at the same place in the same parent, so this one must not remain
        // in its picture.
        DestroyWindow(list);
    }

    // A first column longer than the first stop: the next column goes to the first stop past it.
    {
        HWND list = make(WC_LISTBOX, LBS_USETABSTOPS | WS_BORDER, 13);
        EXPECT_TRUE(SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
        add(list, LB_ADDSTRING, {u"WWWW\tW"});
        const std::string png = dir + "/past.png";
        ASSERT_TRUE(ui::draw_png(parent, png));
        // The first column's last inked pixel, then the second column's first.
        int end = -1;
        // Probing one pixel column at a time leaves end at the last dark one. The walk stops 4
        // pixels short of the second stop at 60, so the second column's W is not taken for part of
        // the first.
        for (int x = text_left; x < text_left + 56; ++x)
            if (first_ink(png, x, x + 1, 11, 24) == x)
                end = x;
        ASSERT_GT(end, text_left + 30) << "the first column passes the first stop";
        ASSERT_LT(end, text_left + 53) << "and ends well before the second";
        // The search starts past the end of the first text. Ink is due at the second stop, 60
        // pixels in, again with one pixel of slack; a missing W gives -1 and fails too.
        EXPECT_GE(first_ink(png, end + 3, text_left + 80, 11, 24), text_left + 59);
        DestroyWindow(list);
    }

    // The top index: kept within the entries, and the entry it names drawn first.
    HWND list = make(WC_LISTBOX, WS_BORDER, 2 * 13);
    add(list, LB_ADDSTRING, {u"", u"", u"", u"W"});
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    // Four entries have indexes 0 to 3, so 4 is refused and the top stays where it was.
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 3, 0), 0);
    // Two rows fit, yet the last entry is accepted as the top; it is not pulled back to 2 to fill
    // the second row.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 3);
    const std::string png = dir + "/top.png";
    ASSERT_TRUE(ui::draw_png(parent, png));
    EXPECT_GE(first_ink(png, text_left, text_left + 12, 11, 11 + 13), text_left) << "the fourth entry on top";
}

TEST_F(Lists, AScrollingListWhoseEntriesDoNotFitShowsItsBar)
{
    struct Case {
        const char* what;
        DWORD style;
        int entries;
        bool bar;
    };
    const Case cases[] = {
        {"entries that fit", WS_VSCROLL, 2, false},
        {"more entries than fit", WS_VSCROLL, 4, true},
        {"more entries, no scroll style", 0, 4, false},
    };
    // The list is 120 x 28 at 10, 10, room for two entries inside its border: its bar's arrows
    // would lie in the right 17 pixels.
    const int bar_left = 10 + 120 - 1 - 17, bar_right = 10 + 120 - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows of 13 and one border pixel above and below make the 28 pixels.
        HWND list = make(WC_LISTBOX, c.style | WS_BORDER, 2 * 13 + 2);
        for (int n = 0; n < c.entries; ++n)
            add(list, LB_ADDSTRING, {u"W"});
        const std::string png = dir + "/bar.png";
        ASSERT_TRUE(ui::draw_png(parent, png));
        // The dark arrows are what gives the bar away. The columns searched, 112 to 128, are far
        // right of the W each entry draws near 13, so the text cannot be mistaken for a bar.
        EXPECT_EQ(first_ink(png, bar_left, bar_right, 11, 37) >= 0, c.bar);
        DestroyWindow(list);
    }
}

TEST_F(Lists, OwnerDrawnListsAskForHeightsComparisonsAndDrawing)
{
    g_measured_height = 15;
    HWND fixed = make(WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 40, 6);
    EXPECT_THAT(g_heard, ElementsAre("measure 0")) << "once, when made";
    EXPECT_EQ(SendMessageW(fixed, LB_GETITEMHEIGHT, 0, 0), 15);

    // Without strings, an entry is its item data, and a sorted list asks its owner the order.
    g_heard.clear();
    // Leaving out LBS_HASSTRINGS makes the lparam of an add the entry's value itself rather than a
    // pointer to a text.
    HWND data = make(WC_LISTBOX, LBS_OWNERDRAWVARIABLE | LBS_SORT, 60, 7);
    for (ULONG_PTR colour : {ULONG_PTR{RGB(0, 0, 255)}, ULONG_PTR{RGB(255, 0, 0)}, ULONG_PTR{RGB(0, 255, 0)}})
        SendMessageW(data, LB_ADDSTRING, 0, static_cast<LPARAM>(colour));
    // RGB keeps red in the low byte, so by value red is 255, green 65280 and blue 16711680. Blue
    // goes in at 0, red before it at 0 and green between them at 1, and each is measured at the
    // position where it lands.
    EXPECT_THAT(g_heard, ElementsAre("measure 0", "measure 0", "measure 1")) << "each entry as it is added";
    EXPECT_EQ(SendMessageW(data, LB_GETITEMDATA, 0, 0), static_cast<LRESULT>(RGB(255, 0, 0))) << "smallest first";
    ULONG_PTR got = 0;
    // Without strings LB_GETTEXT copies the item data and answers its size in bytes, so the buffer
    // must hold a ULONG_PTR.
    EXPECT_EQ(SendMessageW(data, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(&got)), static_cast<LRESULT>(sizeof got));
    EXPECT_EQ(got, ULONG_PTR{RGB(0, 0, 255)});
    // The search also works on item data here: green is the second smallest and is found at 1.
    EXPECT_EQ(SendMessageW(data, LB_FINDSTRING, static_cast<WPARAM>(-1), static_cast<LPARAM>(RGB(0, 255, 0))), 1);

    SendMessageW(data, LB_SETCURSEL, 1, 0);
    // Focus goes to the other, empty list so that its mark does not mix with the coloured entries.
    // State 16 is the focus bit and state 1 the selected bit. The record is cleared afterwards to
    // leave just the drawing.
    SetFocus(fixed);
    g_heard.clear();
    const std::string png = dir + "/owner.png";
    ASSERT_TRUE(ui::draw_png(parent, png));
    EXPECT_THAT(g_heard, ElementsAre("draw -1 16", "draw 0 0", "draw 1 1", "draw 2 0"))
        << "the empty focused list's focus, then the shown entries, the selected one selected";
    // The entries lie 15 pixels each inside the list's border at 10, 10.
    EXPECT_EQ(ui_test::png_pixel(png, 50, 10 + 1 + 7), 0xFF0000);
    // Expected pixels are written with red in the high byte, the reverse of a COLORREF. Adding 7
    // to an entry's top lands near the middle of its 15 pixels.
    EXPECT_EQ(ui_test::png_pixel(png, 50, 10 + 1 + 15 + 7), 0x00FF00);
    EXPECT_EQ(ui_test::png_pixel(png, 50, 10 + 1 + 30 + 7), 0x0000FF);
}

TEST_F(Lists, AComboBoxPicksFromItsDroppedListAndTellsEachStep)
{
    // As usual for a combo box, the height asked for includes the dropped list, so the window
    // itself comes out smaller.
    HWND combo = make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 120);
    RECT r{};
    GetWindowRect(combo, &r);
    EXPECT_EQ(r.bottom - r.top, static_cast<LONG>(kListItemHeight) + 8) << "the window keeps its field's height";
    add(combo, CB_ADDSTRING, {u"Letter", u"A4", u"Legal"});
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    WCHAR shown[16] = {};
    GetWindowTextW(combo, shown, 16);
    EXPECT_EQ(std::u16string(shown), u"A4") << "a closed list's text is its selection";
    EXPECT_EQ(SendMessageW(combo, CB_LIMITTEXT, 5, 0), CB_ERR) << "there is no edit to limit";
    // The match ignores case: "legal" selects "Legal" at 2. This is the selection that the table
    // below starts from.
    EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"legal")), TRUE);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "a text selects its entry";
    EXPECT_THAT(g_heard, IsEmpty());

    const std::string drop = "5 7", change = "5 1", ok = "5 9", cancel = "5 10", closed = "5 8";
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> heard;
        LRESULT selected;
    };
    // The rows run in order on one combo box, and each begins with the state left by the one
    // before. The first leaves the list dropped for the pick in the second, and it alone reports
    // "5 3", because the combo box keeps the focus from then on. A later row's letter "l" goes
    // from entry 2 round to "Letter" at 0.
    const Case cases[] = {
        {"a click on the field drops the list", [&] { click(combo, 110, 10); }, {"5 3", drop}, 2},
        {"a pick", [&] { SendMessageW(combo, ui_internal::kComboPickMessage, 0, 0); }, {change, ok, closed}, 0},
        {"two clicks close it unchosen", [&] { click(combo, 110, 10); click(combo, 110, 10); },
         {drop, cancel, closed, change},
         0},
        {"a pick of the selected entry",
         [&] {
             // Picking the entry already selected still reports a change and an acceptance, though
             // the index stays at 0.
             click(combo, 110, 10);
             SendMessageW(combo, ui_internal::kComboPickMessage, 0, 0);
         },
         {drop, change, ok, closed},
         0},
        {"the program's own close", [&] {
             // Closing by message reports a cancel and a close but no change, unlike the two
             // clicks above, which end with one.
             SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
             SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
         },
         {drop, cancel, closed},
         0},
        {"a key on the closed list", [&] { SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0); }, {change, ok}, 1},
        {"the last entry's key", [&] { SendMessageW(combo, WM_KEYDOWN, VK_END, 0); }, {change, ok}, 2},
        {"at the end nothing changes", [&] { SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0); }, {}, 2},
        {"F4 and keys on the dropped list, then Esc",
         [&] {
             // Home moves the selection from 2 to 0 while the list is dropped and reports it. Esc
             // puts back the 2 from before the drop, which brings the second change after the
             // close.
             SendMessageW(combo, WM_KEYDOWN, VK_F4, 0);
             SendMessageW(combo, WM_KEYDOWN, VK_HOME, 0);
             SendMessageW(combo, WM_KEYDOWN, VK_ESCAPE, 0);
         },
         {drop, change, cancel, closed, change},
         2},
        {"a letter", [&] { SendMessageW(combo, WM_CHAR, u'l', 0); }, {change, ok}, 0},
        {"a double click on an entry of the dropped list",
         [&] {
             // The pick message carries the entry in its wparam and marks a double click in its
             // lparam. The double click is reported last, once the list has closed.
             click(combo, 110, 10);
             SendMessageW(combo, ui_internal::kComboPickMessage, 1, 1);
         },
         {drop, change, ok, closed, "5 2"},
         1},
        {"a double click where the list is closed", [&] { SendMessageW(combo, ui_internal::kComboPickMessage, 2, 1); }, {}, 1},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        c.act();
        EXPECT_EQ(g_heard, c.heard) << c.what;
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selected) << c.what;
        // The first row is expected to leave the list dropped and the others to leave it closed.
        // Comparing addresses works because c refers to the array's own element.
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), &c == &cases[0]) << c.what;
    }
}

TEST_F(Lists, AComboBoxWithAnEditTellsItsTypingAndLimits)
{
    HWND combo = make(WC_COMBOBOX, CBS_DROPDOWN, 100);
    // The edit is a child of the combo box, found under its own fixed id.
    HWND edit = GetDlgItem(combo, kComboEditId);
    ASSERT_NE(edit, nullptr);
    add(combo, CB_ADDSTRING, {u"1", u"10", u"100"});
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    WCHAR shown[16] = {};
    GetWindowTextW(edit, shown, 16);
    EXPECT_EQ(std::u16string(shown), u"100");
    SendMessageW(combo, CB_LIMITTEXT, 4, 0);
    g_heard.clear();
    SetFocus(combo);
    EXPECT_EQ(GetFocus(), edit) << "the focus goes to the edit";
    // Selecting the whole text makes the first 9 replace "100". Otherwise the three characters
    // already there would leave room for just one more under the limit of 4.
    SendMessageW(combo, EM_SETSEL, 0, -1);
    for (char16_t c : std::u16string(u"99999")) SendMessageW(combo, WM_CHAR, c, 0);
    GetWindowTextW(combo, shown, 16);
    EXPECT_EQ(std::u16string(shown), u"9999") << "held at the limit";
    // Moving the focus away produces the final "5 4".
    SetFocus(parent);
    // CBN_SETFOCUS, then each typed character's update and change, then CBN_KILLFOCUS.
    std::vector<std::string> expected{"5 3"};
    // Five characters are typed but four pairs are expected: the fifth is refused at the limit and
    // reports nothing.
    for (int i = 0; i < 4; ++i) {
        expected.push_back("5 6");
        expected.push_back("5 5");
    }
    expected.push_back("5 4");
    EXPECT_EQ(g_heard, expected);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "typing leaves the selection";
}

TEST_F(Lists, OwnerDrawnComboBoxesMeasureTheirFieldAndDrawItAndTheirDroppedList)
{
    g_measured_height = 15;
    HWND combo = make(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 100);
    EXPECT_THAT(g_heard, ElementsAre("measure -1", "measure 0")) << "the field, then the entries";
    RECT r{};
    GetWindowRect(combo, &r);
    // The field is as high as the parent's answer plus the same 8 pixels that a plain combo box
    // adds.
    EXPECT_EQ(r.bottom - r.top, 15 + 8);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"swatch"));
        // The list is unsorted, so the i-th text added is at index i. The texts are alike, and the
        // colour that parent_proc paints comes from the item data.
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(colours[i]));
    }
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    // This limits the dropped list to two of its three entries, which the last pixel check depends
    // on.
    SendMessageW(combo, CB_SETMINVISIBLE, 2, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // Cleared after the drop, so its own notification is not counted among the drawing messages.
    g_heard.clear();
    const std::string png = dir + "/combo.png";
    ASSERT_TRUE(ui::draw_png(parent, png));
    // The field is drawn with the selected entry's id, and this state bit is what tells it from
    // the same entry in the dropped list.
    const std::string field = "draw 1 " + std::to_string(ODS_COMBOBOXEDIT);
    EXPECT_THAT(g_heard, ElementsAre(field, "draw 0 0", "draw 1 1")) << "two entries show dropped";
    // The field is 23 pixels high from 10, so 21 is its middle row.
    EXPECT_EQ(ui_test::png_pixel(png, 40, 10 + 11), 0x00FF00) << "the field shows the selection";
    // The dropped list under the field at 10 + 23, inside its border.
    EXPECT_EQ(ui_test::png_pixel(png, 40, 10 + 23 + 1 + 7), 0xFF0000);
    // The sum is the field's end at 33, one border pixel, the first entry's 15 and 7 more to the
    // middle of the second: 56.
    EXPECT_EQ(ui_test::png_pixel(png, 40, 10 + 23 + 1 + 15 + 7), 0x00FF00);
    // Two entries and the border end the dropped list at 65, so this point at 71 is below it.
    EXPECT_NE(ui_test::png_pixel(png, 40, 10 + 23 + 1 + 30 + 7), 0x0000FF) << "the third is not shown";
}

// A dialog's lists chosen by the scripted user.
struct Chosen {
    // The same "<id> <code>" texts as in g_heard, but held by the test and reached through the
    // dialog's user data.
    std::vector<std::string> heard;
};

// The state is null until WM_INITDIALOG stores it, so code that uses it must allow for messages
// arriving earlier.
INT_PTR lists_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* state = reinterpret_cast<Chosen*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        for (const char16_t* t : {u"Portrait", u"Landscape"})
            SendDlgItemMessageW(dialog, 1230, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        for (const char16_t* t : {u"Plain\tA4", u"Glossy\tLetter", u"Thick\tA5"})
            SendDlgItemMessageW(dialog, 1231, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            // A code of 0 is a plain button click, so it is left out and the record holds just
            // what the lists report.
            EndDialog(dialog, IDOK);
        } else if (HIWORD(wparam) != 0 && state != nullptr) {
            state->heard.push_back(std::to_string(LOWORD(wparam)) + " " + std::to_string(HIWORD(wparam)));
            // The entries change when the list drops, as the pages refill theirs.
            if (LOWORD(wparam) == 1230 && HIWORD(wparam) == CBN_DROPDOWN)
                SendDlgItemMessageW(dialog, 1230, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Seascape"));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

TEST(ListsInADialog, TheScriptedUserChoosesDropsDoubleClicksAndReads)
{
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const std::string dir = win32::create_temporary_directory("ui_lists_dialog");
    const std::string dropped = dir + "/dropped.png";
    Chosen state;
    std::vector<std::u16string> entries, papers;
    // -2 is neither an index nor the -1 that stands for no selection, so a value the script failed
    // to write would show.
    int orientation = -2, paper = -2;
    {
        ui::Script user;
        // The script must drop the list before it looks for "Seascape", because lists_proc adds
        // that entry in answer to the drop. For 1231, "Glossy" is enough to choose
        // "Glossy\tLetter" at 1; Down then moves to 2 and the double click to 0.
        user.expect_dialog(123)
            .choose(1230, u"Seascape")
            .drop_down(1230)
            .png(dropped)
            .close_up(1230)
            .choose(1231, u"Glossy")
            .press(1231, VK_DOWN)
            .double_click(1231, 0)
            .read_entries(1230, &entries, &orientation)
            .read_entries(1231, &papers, &paper)
            .ok();
        EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(123), nullptr, lists_proc, reinterpret_cast<LPARAM>(&state)),
                  IDOK);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The list drops twice, once within choose and once for drop_down, and each drop appends
    // another "Seascape".
    EXPECT_THAT(entries, ElementsAre(u"Portrait", u"Landscape", u"Seascape", u"Seascape"));
    EXPECT_EQ(orientation, 2) << "the entry added when it dropped";
    EXPECT_THAT(papers, ElementsAre(u"Plain\tA4", u"Glossy\tLetter", u"Thick\tA5"));
    EXPECT_EQ(paper, 0);
    // Closing without a pick still ends in a change, as with the two clicks in the combo box test.
    // The focus leaves the combo box, "1230 4", before the list box reports gaining it, "1231 4";
    // the two controls number their focus codes differently.
    EXPECT_THAT(state.heard, ElementsAre("1230 3", "1230 7", "1230 1", "1230 9", "1230 8",  // chosen
                                         "1230 7", "1230 10", "1230 8", "1230 1",            // dropped, closed
                                         "1230 4", "1231 4", "1231 1",                       // the list box
                                         "1231 1", "1231 1", "1231 2",                       // key, double click
                                         "1231 5"));                                         // the dialog ends
    FreeLibrary(module);
    win32::remove_directory_tree(dir);
}

}  // namespace
