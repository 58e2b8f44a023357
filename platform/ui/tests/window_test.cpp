// Windows of the substitute: the tree of parents and owners, the longs and subclassing,
// properties, texts, rectangles, destruction order and focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/win32/last_error.h"

namespace {

// Messages a test window saw, by name, in order.
std::vector<std::string> g_seen;

// The buffer is zeroed first, so a call that writes nothing yields an empty name. It holds 31
// characters and a terminator, and each char16_t is narrowed to a char, so test names must be
// short ASCII.
std::string name_of(HWND window)
{
    WCHAR text[32] = {};
    GetWindowTextW(window, text, 32);
    return std::string(text, text + std::char_traits<char16_t>::length(text));
}

// The name is read before the message goes on to DefWindowProcW, while the window still has its
// text, even in WM_NCDESTROY. g_seen therefore holds the order in which the windows were told.
LRESULT recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY: g_seen.push_back("destroy " + name_of(window)); break;
    case WM_NCDESTROY: g_seen.push_back("ncdestroy " + name_of(window)); break;
    case WM_SETFOCUS: g_seen.push_back("setfocus " + name_of(window)); break;
    case WM_KILLFOCUS: g_seen.push_back("killfocus " + name_of(window)); break;
    case WM_CREATE:
        // A creation parameter of 1 is the tests' signal to fail; it is compared but not
        // dereferenced. Returning -1 from WM_CREATE makes CreateWindowExW destroy the window and
        // answer null.
        if (reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams == reinterpret_cast<void*>(1))
            return -1;  // refuses to be made
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Registers the window class anew before each test and removes it afterwards. A class that still
// has windows cannot be unregistered, so a test must destroy its windows before it ends.
class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = recording_proc;
        // Room for two pointer-sized values, at offsets 0 and 8.
        wc.cbWndExtra = 16;
        wc.hInstance = instance;
        wc.lpszClassName = u"Recorder";
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    void TearDown() override { UnregisterClassW(u"Recorder", instance); }
    // The window starts at (10, 20) with a size of 200 by 100, numbers the rectangle test builds
    // on. For a child the menu argument carries the control id, hence the cast of `id` to HMENU;
    // `param` arrives in WM_CREATE as lpCreateParams.
    HWND make(LPCWSTR name, DWORD style, HWND parent, int id = 0, void* param = nullptr)
    {
        return CreateWindowExW(0, u"Recorder", name, style, 10, 20, 200, 100, parent,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), instance, param);
    }
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x7000);
};

TEST_F(Windows, ParentsOwnersAndInstances)
{
    HWND top = make(u"top", WS_POPUP, nullptr);
    HWND child = make(u"child", WS_CHILD, top, 5);
    HWND grandchild = make(u"grandchild", WS_CHILD, child, 6);
    HWND owned = make(u"owned", WS_POPUP | WS_CAPTION, grandchild);
    ASSERT_TRUE(top && child && grandchild && owned);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(top), nullptr);
    // A top-level window is owned by the top-level window above the one it was given.
    EXPECT_EQ(GetParent(owned), top);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(owned, GA_ROOTOWNER), top);
    EXPECT_TRUE(IsChild(top, grandchild));
    // Ownership is not parentage: `owned` belongs to `top` but is no descendant of it.
    EXPECT_FALSE(IsChild(top, owned));
    EXPECT_EQ(GetDlgCtrlID(child), 5);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(instance));
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));

    // Owned windows go first; a window gets WM_DESTROY before its children and
    // WM_NCDESTROY after them.
    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"destroy owned", "ncdestroy owned", "destroy top", "destroy child",
                                                "destroy grandchild", "ncdestroy grandchild", "ncdestroy child",
                                                "ncdestroy top"}));
    for (HWND h : {top, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(h));
    // The handle is dead by now. The error code tells this null from the null of a window that
    // simply has no parent.
    EXPECT_EQ(GetParent(child), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Windows, CreationFailures)
{
    // Cleared so that the code read below can only come from the failing call.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(make(u"orphan", WS_CHILD, nullptr), nullptr) << "a child needs a parent";
    g_seen.clear();
    EXPECT_EQ(make(u"refuses", WS_POPUP, nullptr, 0, reinterpret_cast<void*>(1)), nullptr);
    // The window already exists when WM_CREATE refuses, so it is torn down with both messages.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"destroy refuses", "ncdestroy refuses"}));

    WNDCLASSW again{};
    again.lpfnWndProc = recording_proc;
    again.hInstance = instance;
    again.lpszClassName = u"RECORDER";
    EXPECT_EQ(RegisterClassW(&again), 0) << "class names ignore case";
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

LRESULT g_previous_calls = 0;
// subclass_proc calls through this pointer, so it must hold the replaced procedure before any
// message but WM_USER arrives.
WNDPROC g_previous = nullptr;

// Answers 77 to WM_USER and passes the rest on to the procedure it replaced.
LRESULT subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // WM_USER is answered ahead of the counter, so g_previous_calls counts just the messages
    // passed on.
    if (message == WM_USER)
        return 77;
    ++g_previous_calls;
    return CallWindowProcW(g_previous, window, message, wparam, lparam);
}

TEST_F(Windows, LongsExtraBytesAndSubclassing)
{
    HWND top = make(u"top", WS_POPUP, nullptr);
    // Setting a long answers its former value, 0 in a fresh window.
    EXPECT_EQ(SetWindowLongPtrW(top, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 1234);
    // Eight bytes at offset 8 end exactly at the 16 extra bytes. Read as a LONG, the low half
    // 0x23456789 comes back; at offset 9 a pointer-sized read would end at byte 17, so it fails.
    EXPECT_EQ(SetWindowLongPtrW(top, 8, 0x123456789), 0);
    EXPECT_EQ(GetWindowLongPtrW(top, 8), 0x123456789);
    EXPECT_EQ(GetWindowLongW(top, 8), 0x23456789) << "a LONG reads four bytes";
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(top, 9), 0) << "past the class's 16 extra bytes";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(GetWindowLongW(top, GWLP_WNDPROC), 0) << "a procedure does not fit a LONG";
    EXPECT_EQ(GetWindowLongW(top, GWL_STYLE), static_cast<LONG>(WS_POPUP));

    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclass_proc)));
    EXPECT_EQ(g_previous, &recording_proc);
    EXPECT_EQ(SendMessageW(top, WM_USER, 0, 0), 77);
    EXPECT_TRUE(SetWindowTextW(top, u"renamed"));
    EXPECT_EQ(name_of(top), "renamed");
    // Setting the text and reading it back each send a message, WM_SETTEXT and WM_GETTEXT, so at
    // least two reached the replaced procedure.
    EXPECT_GE(g_previous_calls, 2);
    DestroyWindow(top);
}

TEST_F(Windows, PropertiesTextsAndRectangles)
{
    HWND top = make(u"top", WS_POPUP | WS_CAPTION, nullptr);
    HWND child = make(u"child", WS_CHILD | WS_VISIBLE, top, 3);
    int data = 0;
    EXPECT_TRUE(SetPropW(top, u"KVR_BITMAPTBL", &data));
    // Property names ignore case, as class names do.
    EXPECT_EQ(GetPropW(top, u"kvr_bitmaptbl"), &data);
    EXPECT_TRUE(SetPropW(top, MAKEINTATOM(0xC001), &top));
    EXPECT_EQ(GetPropW(top, MAKEINTATOM(0xC001)), &top);
    EXPECT_EQ(RemovePropW(top, u"KVR_BITMAPTBL"), &data);
    EXPECT_EQ(GetPropW(top, u"KVR_BITMAPTBL"), nullptr);

    WCHAR small[4];
    // Three letters and the terminator fill the buffer exactly.
    EXPECT_EQ(GetWindowTextW(top, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"top");
    EXPECT_EQ(GetWindowTextW(child, small, 3), 2) << "cut to the buffer and terminated";
    EXPECT_EQ(std::u16string(small), u"ch");
    EXPECT_EQ(GetWindowTextLengthW(child), 5);

    // A captioned window has a frame of 3 and a caption of 22 around its client area.
    RECT r{};
    ASSERT_TRUE(GetClientRect(top, &r));
    // Width 200 less 3 on each side is 194; height 100 less 25 above and 3 below is 72.
    EXPECT_EQ(r.right, 200 - 6);
    EXPECT_EQ(r.bottom, 100 - 25 - 3);
    ASSERT_TRUE(GetWindowRect(child, &r));
    // The child's position counts from the parent's client area: 10 + 3 + 10 = 23 across and 20 +
    // 25 + 20 = 65 down.
    EXPECT_EQ(r.left, 10 + 10 + 3);
    EXPECT_EQ(r.top, 20 + 20 + 25);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 23);
    // p still holds 23 but is now taken as a point in the child, whose client area starts 10 to
    // the right of its parent's, which gives 33.
    MapWindowPoints(child, top, &p, 1);
    EXPECT_EQ(p.x, 23 + 10);
    ASSERT_TRUE(MoveWindow(child, 1, 2, 30, 40, TRUE));
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);

    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    // ShowWindow answers whether the window was visible before, so false is no failure here.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE)) << "it was disabled";
    DestroyWindow(top);
}

TEST_F(Windows, FocusMovesWithItsMessagesAndLeavesADestroyedWindow)
{
    HWND top = make(u"top", WS_POPUP, nullptr);
    HWND a = make(u"a", WS_CHILD, top, 1);
    HWND b = make(u"b", WS_CHILD, top, 2);
    // Drops what creation recorded, so the list checked below starts with the first SetFocus.
    g_seen.clear();
    SetFocus(a);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(GetActiveWindow(), top);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
    // Focus leaves b before its WM_DESTROY, and no other window receives it.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"setfocus a", "killfocus a", "setfocus b", "killfocus b",
                                                "destroy b", "ncdestroy b"}));
    DestroyWindow(top);
}

TEST_F(Windows, EnumeratesDescendantsDepthFirst)
{
    HWND top = make(u"top", WS_POPUP, nullptr);
    HWND a = make(u"a", WS_CHILD, top);
    make(u"a1", WS_CHILD, a);
    make(u"b", WS_CHILD, top);
    std::vector<std::string> names;
    // A lambda without captures converts to the plain callback, so the list travels in the LPARAM.
    // Returning TRUE keeps the enumeration going.
    EnumChildWindows(
        top,
        [](HWND h, LPARAM list) {
            reinterpret_cast<std::vector<std::string>*>(list)->push_back(name_of(h));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "b"}));
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(name_of(GetWindow(a, GW_HWNDNEXT)), "b");
    DestroyWindow(top);
}

}  // namespace
