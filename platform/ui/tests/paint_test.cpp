// Painting: invalid windows and the queue's WM_PAINT, BeginPaint's DC over a picture, pictures
// and icons of static controls and buttons, owner drawing, module pictures and cursors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/images.h"
#include "platform/ui/tests/png_pixels.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shared log of the window procedures below, in the order they ran. Tests clear it between steps,
// so each comparison covers one step only.
std::vector<std::string> g_seen;  // what the painting windows were sent

// Paints its client area red, and its background blue when asked to erase it.
LRESULT red_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    // The DC to erase with comes in wparam. Returning 1 says the background is done, so BeginPaint
    // then reports fErase as false.
    case WM_ERASEBKGND: {
        g_seen.push_back("erase");
        RECT r{};
        GetClientRect(window, &r);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(reinterpret_cast<HDC>(wparam), &r, blue);
        DeleteObject(blue);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        // BeginPaint sends the erase message itself, so "erase" is logged before the paint entry.
        // The suffix " erase" would appear only if the erasing had been left undone; an erased
        // window of 8 by 8 logs "paint 8x8".
        g_seen.push_back("paint " + std::to_string(ps.rcPaint.right) + "x" + std::to_string(ps.rcPaint.bottom) +
                         (ps.fErase ? " erase" : ""));
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Covers columns and rows 2 to 5. For a window at 10,10, the parent's point 13,13 is
        // therefore red, while 11,11 keeps the erased blue.
        RECT inner{2, 2, 6, 6};  // the rest stays as erased
        FillRect(dc, &inner, red);
        DeleteObject(red);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT quiet_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Without BeginPaint or a validating call the update region stays, which is the case the test
    // of endless repainting needs.
    if (message == WM_PAINT) {
        g_seen.push_back("ignored");
        return 0;  // neither paints nor validates
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Gives each painting test a white top window with a caption, a log that starts empty and a
// directory for its pictures. Tests add children, then either run the queue and compare g_seen or
// draw a PNG and look at single pixels through pixel().
class Painting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        register_class(u"Red", red_proc, nullptr);
        register_class(u"Quiet", quiet_proc, nullptr);
        // The system colour's index plus one names its brush.
        register_class(u"White", DefWindowProcW, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)));
        top = CreateWindowExW(0, u"White", u"Pictures", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 200, 120, nullptr,
                              nullptr, nullptr, nullptr);
        dir = win32::create_temporary_directory("ui_paint");
    }
    void TearDown() override
    {
        // The windows go first, children along with top, because a class can't be unregistered
        // while a window of it exists.
        DestroyWindow(top);
        for (LPCWSTR name : {u"Red", u"Quiet", u"White"})
            UnregisterClassW(name, nullptr);
        win32::remove_directory_tree(dir);
    }
    static void register_class(LPCWSTR name, WNDPROC proc, HBRUSH background)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        wc.hbrBackground = background;
        RegisterClassW(&wc);
    }
    HWND child(LPCWSTR kind, DWORD style, int x, int y, int w, int h, int id = 0)
    {
        // For a child window the menu argument carries the control's id, hence the cast from int.
        return CreateWindowExW(0, kind, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, top,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    }
    static void run_queue()
    {
        MSG msg;
        // WM_PAINT is made for as long as an invalid window is due one, so this loop ends only if
        // each such window validates itself or is not asked again.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // The picture's pixel at a point of the top window's client area.
    long pixel(const std::string& png, int x, int y) const
    {
        // The picture starts at the window's outer corner, caption included, so a client point
        // goes to screen coordinates and then has the window's corner subtracted.
        POINT at{x, y};
        ClientToScreen(top, &at);
        RECT r{};
        GetWindowRect(top, &r);
        return ui_test::png_pixel(png, at.x - r.left, at.y - r.top);
    }
    HWND top = nullptr;
    std::string dir;
};

TEST_F(Painting, AnInvalidWindowIsPaintedOnceWhenNothingIsPosted)
{
    HWND red = child(u"Red", 0, 10, 10, 8, 8);
    run_queue();
    EXPECT_THAT(g_seen, IsEmpty()) << "a new window is not painted without a picture";

    PostMessageW(red, WM_USER, 0, 0);
    // A null rectangle marks the whole client area and FALSE asks for no erasing, so the paint
    // below logs no "erase" before it.
    InvalidateRect(red, nullptr, FALSE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(red, &update, FALSE));
    EXPECT_EQ(update.right, 8);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER) << "posted messages come first";
    // Only looks at the WM_PAINT, leaving the window invalid so that run_queue can dispatch it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, red);
    run_queue();
    EXPECT_THAT(g_seen, ElementsAre("paint 8x8"));
    // Painting has validated the window: no update region remains, and the rectangle comes back
    // empty.
    EXPECT_FALSE(GetUpdateRect(red, &update, FALSE));
    EXPECT_EQ(update.right, 0);

    // Erasing first when asked; a hidden window waits until it is shown.
    g_seen.clear();
    ShowWindow(red, SW_HIDE);
    // The hidden window keeps both its invalid area and the wish to erase, which is why showing it
    // brings "erase" as well as the paint.
    InvalidateRect(red, nullptr, TRUE);
    run_queue();
    EXPECT_THAT(g_seen, IsEmpty());
    ShowWindow(red, SW_SHOW);
    run_queue();
    EXPECT_THAT(g_seen, ElementsAre("erase", "paint 8x8"));

    // UpdateWindow paints at once, and only an invalid window.
    g_seen.clear();
    // The window is valid at this point, so this call must log nothing; the single entry expected
    // below comes from the second call.
    UpdateWindow(red);
    InvalidateRect(red, nullptr, FALSE);
    UpdateWindow(red);
    EXPECT_THAT(g_seen, ElementsAre("paint 8x8"));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));

    // A window that never validates is asked once, not for ever.
    HWND quiet = child(u"Quiet", 0, 30, 10, 8, 8);
    g_seen.clear();
    // The handler logs "ignored" each time it is asked, so a second WM_PAINT would show as a
    // second entry, and unlimited ones would keep run_queue from returning.
    InvalidateRect(quiet, nullptr, TRUE);
    run_queue();
    EXPECT_THAT(g_seen, ElementsAre("ignored"));

    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(nullptr, &ps), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A made-up handle that names no window must be refused.
    EXPECT_FALSE(InvalidateRect(reinterpret_cast<HWND>(0x1234), nullptr, TRUE));
}

TEST_F(Painting, RedrawWindowInvalidatesAndPaintsAtOnceWhenAsked)
{
    HWND red = child(u"Red", 0, 10, 10, 8, 8);
    run_queue();
    // Invalidated without erasing and painted before the call returns.
    ASSERT_TRUE(RedrawWindow(red, nullptr, nullptr, RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE));
    // The log is read before any queue runs, so the entry can only come from inside RedrawWindow.
    // RDW_NOERASE keeps "erase" out of it.
    EXPECT_THAT(g_seen, ElementsAre("paint 8x8"));
    MSG msg{};
    // Painting at once also used up the update region, so no WM_PAINT is left for the queue.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // Without RDW_UPDATENOW it waits for the queue, erased when asked.
    g_seen.clear();
    RedrawWindow(red, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    EXPECT_THAT(g_seen, IsEmpty());
    run_queue();
    EXPECT_THAT(g_seen, ElementsAre("erase", "paint 8x8"));
    // Validated, nothing is painted.
    g_seen.clear();
    InvalidateRect(red, nullptr, FALSE);
    // Validation empties the region that InvalidateRect had just set, so RDW_UPDATENOW finds
    // nothing to paint.
    RedrawWindow(red, nullptr, nullptr, RDW_VALIDATE | RDW_UPDATENOW);
    run_queue();
    EXPECT_THAT(g_seen, IsEmpty());
    EXPECT_FALSE(RedrawWindow(reinterpret_cast<HWND>(0x1234), nullptr, nullptr, RDW_INVALIDATE));
}

TEST_F(Painting, AWindowWhoseDrawingIsOffIsNotPaintedUntilItIsOn)
{
    HWND red = child(u"Red", 0, 10, 10, 8, 8);
    // From here until drawing is switched on again, neither the queue nor a picture may reach the
    // window's procedure.
    SendMessageW(red, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(red, nullptr, TRUE);
    run_queue();
    EXPECT_THAT(g_seen, IsEmpty());
    const std::string off = dir + "/redraw_off.png";
    ASSERT_TRUE(ui::draw_png(top, off));
    // Point 13,13 is 3,3 inside the child, where it would paint red; the white is the top window's
    // brush.
    EXPECT_EQ(pixel(off, 13, 13), 0xFFFFFF) << "what lies beneath shows";
    EXPECT_THAT(g_seen, IsEmpty());

    // No new invalidation follows, so the paint expected next must come from the one made while
    // drawing was off, its erase request included.
    SendMessageW(red, WM_SETREDRAW, TRUE, 0);
    run_queue();
    EXPECT_THAT(g_seen, ElementsAre("erase", "paint 8x8")) << "the invalid part waited";
    const std::string on = dir + "/redraw_on.png";
    ASSERT_TRUE(ui::draw_png(top, on));
    EXPECT_EQ(pixel(on, 13, 13), 0xFF0000);
}

TEST_F(Painting, APictureShowsWhatEachWindowPaintsOverWhatIsBeneathIt)
{
    HWND red = child(u"Red", 0, 10, 10, 8, 8);
    register_class(u"Marked", DefWindowProcW, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_HIGHLIGHT + 1)));
    child(u"Marked", 0, 40, 10, 8, 8);
    // Half outside its parent: the picture cuts it at the parent's edge.
    HWND inner = CreateWindowExW(0, u"Red", u"", WS_CHILD | WS_VISIBLE, 4, 4, 8, 8, red, nullptr, nullptr, nullptr);
    const std::string png = dir + "/windows.png";
    ASSERT_TRUE(ui::draw_png(top, png));
    // Top-level brush first, then the children: the points below tell apart what each layer left
    // in the picture.
    EXPECT_EQ(pixel(png, 1, 1), 0xFFFFFF) << "the top window's class brush";
    EXPECT_EQ(pixel(png, 11, 11), 0x0000FF) << "erased blue";
    EXPECT_EQ(pixel(png, 13, 13), 0xFF0000) << "painted red";
    // A COLORREF has red in its lowest byte, while png_pixel gives red the highest, so the
    // channels are swapped before comparing. RGB(0, 0, 255) is 0xFF0000 as a COLORREF but 0x0000FF
    // as a pixel.
    const COLORREF marked = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(pixel(png, 44, 14), static_cast<long>(GetRValue(marked) << 16 | GetGValue(marked) << 8 | GetBValue(marked)))
        << "a child's class brush";
    // Point 15,15 is 5,5 in the parent, inside its red square, and 1,1 in the inner window, inside
    // its blue border. Blue therefore proves that the inner window was painted later.
    EXPECT_EQ(pixel(png, 10 + 4 + 1, 10 + 4 + 1), 0x0000FF) << "the inner window is painted after its parent";
    // Point 20,20 is 6,6 in the inner window, but the parent covers only 10 to 17, so the top
    // window's white must remain.
    EXPECT_EQ(pixel(png, 10 + 4 + 6, 10 + 4 + 6), 0xFFFFFF) << "and cut at its parent's edge";
    // Two full rounds, the parent's and then the inner window's; the Marked child has no logging
    // procedure and adds nothing.
    EXPECT_THAT(g_seen, ElementsAre("erase", "paint 8x8", "erase", "paint 8x8"));
    EXPECT_FALSE(GetUpdateRect(inner, nullptr, FALSE)) << "a picture leaves the windows valid";
    UnregisterClassW(u"Marked", nullptr);
}

// A subclass that paints green and then hands the message on: the static control under it
// finds itself valid and draws nothing over the green.
WNDPROC g_static_proc = nullptr;
LRESULT green_first(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint validates the window here, before the message goes on to the control's own
        // procedure, which then gets an empty area to paint.
        HDC dc = BeginPaint(window, &ps);
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dc, &ps.rcPaint, green);
        DeleteObject(green);
        EndPaint(window, &ps);
    }
    return CallWindowProcW(g_static_proc, window, message, wparam, lparam);
}

TEST_F(Painting, ASubclassPaintsBeforeTheControlItReplaces)
{
    // SS_BLACKRECT fills the control with a solid colour, so one pixel is enough to tell its own
    // drawing from the subclass's green.
    HWND label = CreateWindowExW(0, WC_STATIC, u"text", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 10, 10, 20, 10, top,
                                 nullptr, nullptr, nullptr);
    const std::string before = dir + "/before.png", after = dir + "/after.png";
    ASSERT_TRUE(ui::draw_png(top, before));
    EXPECT_EQ(pixel(before, 15, 15), 0x000000) << "the control's own look";
    // SetWindowLongPtrW returns the procedure it replaces; green_first needs it to pass messages
    // on.
    g_static_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(green_first)));
    ASSERT_TRUE(ui::draw_png(top, after));
    EXPECT_EQ(pixel(after, 15, 15), 0x00FF00);
}

// Draws the owner-drawn button's text in its rectangle, in red when it is pushed.
std::vector<DRAWITEMSTRUCT> g_drawn;
LRESULT owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        // Keeps a copy because the structure behind lparam belongs to the sender and lasts only
        // for this message. The copied hDC is not for use afterwards.
        g_drawn.push_back(*item);
        HBRUSH brush = CreateSolidBrush((item->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 128));
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(Painting, OwnerDrawnControlsAreDrawnByTheirParentIntoThePicture)
{
    register_class(u"Owner", owner_proc, nullptr);
    // A popup without a caption or border: client and picture coordinates agree, so the pixels
    // below are read without conversion.
    HWND owner = CreateWindowExW(0, u"Owner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr,
                                 nullptr);
    HWND button = CreateWindowExW(0, WC_BUTTON, u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 30, 20, owner,
                                  reinterpret_cast<HMENU>(55), nullptr, nullptr);
    HWND note = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | WS_DISABLED, 50, 10, 30,
                                20, owner, reinterpret_cast<HMENU>(56), nullptr, nullptr);
    // Drops draw requests made while the windows were being created, so the count below belongs to
    // the picture alone.
    g_drawn.clear();
    const std::string png = dir + "/owner.png";
    ASSERT_TRUE(ui::draw_png(owner, png));
    // One request for each control, the button created first before the static.
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_EQ(g_drawn[0].CtlType, ODT_BUTTON);
    EXPECT_EQ(g_drawn[0].CtlID, 55u);
    EXPECT_EQ(g_drawn[0].itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(g_drawn[0].hwndItem, button);
    // The item rectangle is relative to the control itself: 30 by 20, without the control's offset
    // of 10,10.
    EXPECT_EQ(g_drawn[0].rcItem.right, 30);
    EXPECT_EQ(g_drawn[0].rcItem.bottom, 20);
    EXPECT_EQ(g_drawn[1].CtlType, ODT_STATIC);
    EXPECT_EQ(g_drawn[1].hwndItem, note);
    EXPECT_TRUE(g_drawn[1].itemState & ODS_DISABLED);
    // Point 20,20 lies in the button and 60,20 in the static. Both are drawn RGB(0, 0, 128), as
    // neither is selected.
    EXPECT_EQ(ui_test::png_pixel(png, 20, 20), 0x000080);
    EXPECT_EQ(ui_test::png_pixel(png, 60, 20), 0x000080);

    // No button-up follows, so the pressed state lasts until the second picture. The click also
    // gives the button the focus, hence ODS_FOCUS.
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);  // held down: drawn selected
    g_drawn.clear();
    ASSERT_TRUE(ui::draw_png(owner, png));
    EXPECT_TRUE(g_drawn[0].itemState & ODS_SELECTED);
    EXPECT_TRUE(g_drawn[0].itemState & ODS_FOCUS);
    EXPECT_EQ(ui_test::png_pixel(png, 20, 20), 0xFF0000);
    DestroyWindow(owner);
    UnregisterClassW(u"Owner", nullptr);
}

// An icon of 32 x 32: its left half transparent (black under a set mask), its right half the
// colour.
HICON half_icon(COLORREF colour)
{
    // A 32-bit pixel is laid out as 0x00RRGGBB, the reverse of a COLORREF, so RGB(0, 160, 0)
    // becomes 0x0000A000.
    std::vector<DWORD> pixels(32 * 32, (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    // One bit for each pixel: a row of 32 takes 4 bytes, so 32 rows take 128. A clear bit means
    // the icon's own colour is drawn.
    std::vector<BYTE> mask(32 * 4, 0);
    for (int y = 0; y < 32; ++y) {
        // The first two bytes of a row are its 16 left columns. The set mask needs black colour
        // pixels beside it, as any other value would be combined with the screen.
        mask[y * 4] = mask[y * 4 + 1] = 0xFF;  // columns 0 to 15: the screen shows through
        for (int x = 0; x < 16; ++x)
            pixels[y * 32 + x] = 0;
    }
    HBITMAP image = CreateBitmap(32, 32, 1, 32, pixels.data());
    HBITMAP bits = CreateBitmap(32, 32, 1, 1, mask.data());
    // TRUE makes it an icon rather than a cursor.
    ICONINFO info{TRUE, 16, 16, bits, image};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted here; the icon itself is the
    // caller's to destroy.
    DeleteObject(image);
    DeleteObject(bits);
    return icon;
}

INT_PTR ok_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    // Ends the dialog when OK is pressed, which lets DialogBoxParamW return. Returning true for
    // WM_INITDIALOG keeps the default focus. The other dialog procedures hand on to this one the
    // messages they don't answer.
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK)
        EndDialog(dialog, IDOK);
    return message == WM_INITDIALOG || message == WM_COMMAND;
}

TEST(PicturesInADialog, StaticControlsShowTheirPicturesAndTakeTheirSizes)
{
    // Opened as data: its resources can be loaded, but none of its code runs.
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(300));
    ASSERT_NE(bitmap, nullptr);
    BITMAP b{};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof b, &b));
    EXPECT_EQ(b.bmWidth, 2);
    EXPECT_EQ(b.bmHeight, 2);
    // An id the module doesn't have gives null and an error, not some other picture.
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(301)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    HICON icon = half_icon(RGB(0, 160, 0));

    const std::string dir = win32::create_temporary_directory("ui_pictures");
    const std::string png = dir + "/pictures.png";
    // Filled in while the dialog is open and compared after it has closed, when its controls can
    // no longer be asked.
    struct Shown {
        RECT icon, bitmap, centred;
        POINT origin;  // of the client area in the picture
    } shown{};
    {
        // The steps must be set up before DialogBoxParamW, since that call returns only when the
        // dialog has ended.
        ui::Script user;
        user.expect_dialog(122)
            .run([&](HWND dialog) {
                SendDlgItemMessageW(dialog, 1220, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
                SendDlgItemMessageW(dialog, 1221, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
                SendDlgItemMessageW(dialog, 1222, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
                // Sizes are read after the pictures are set, because a static control may resize
                // itself to fit its picture.
                GetClientRect(GetDlgItem(dialog, 1220), &shown.icon);
                GetClientRect(GetDlgItem(dialog, 1221), &shown.bitmap);
                GetClientRect(GetDlgItem(dialog, 1222), &shown.centred);
                shown.origin = ui_test::client_in_picture(dialog);
                return std::string();
            })
            .png(png)
            .ok();
        DialogBoxParamW(module, MAKEINTRESOURCEW(122), nullptr, ok_proc, 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(shown.icon.right, 32) << "an icon control takes its icon's size";
    EXPECT_EQ(shown.bitmap.right, 2);
    EXPECT_EQ(shown.bitmap.bottom, 2);
    EXPECT_EQ(shown.centred.right, 30) << "a centred picture leaves the control as it was";

    // Dialog units: x 8, 40, 60 and y 8 are 12, 60, 90 and 13 pixels.
    const auto at = [&](int x, int y) { return ui_test::png_pixel(png, shown.origin.x + x, shown.origin.y + y); };
    // The icon is at 12,13 and its colour starts at column 16: column 20 is in the coloured half,
    // column 5 in the transparent one.
    EXPECT_EQ(at(12 + 20, 13 + 5), 0x00A000) << "the icon's right half";
    EXPECT_EQ(at(12 + 5, 13 + 5), 0xF0F0F0) << "its left half shows the dialog";
    EXPECT_EQ(at(60, 13), 0xFF0000) << "the bitmap's upper left pixel";
    EXPECT_EQ(at(61, 14), 0x00FF00) << "and its lower right";
    // The 2 by 2 bitmap sits in the middle of the control: with a width of 30 the margin is (30 -
    // 2) / 2 = 14, so mx is 90 + 14 = 104.
    const int mx = 90 + (shown.centred.right - 2) / 2, my = 13 + (shown.centred.bottom - 2) / 2;
    EXPECT_EQ(at(mx + 1, my), 0xFFFFFF) << "centred: its upper right pixel, at the middle";
    EXPECT_EQ(at(mx + 1, my + 1), 0x00FF00);
    // Two pixels in from the control's corner lies the margin, outside the bitmap, so this is the
    // fill and not a picture pixel.
    EXPECT_EQ(at(90 + 2, 13 + 2), 0xFF0000) << "on the colour of its upper left pixel";
    // The controls only borrowed the icon and bitmap, so these are released after the dialog is
    // gone.
    DestroyIcon(icon);
    DeleteObject(bitmap);
    FreeLibrary(module);
    win32::remove_directory_tree(dir);
}

TEST(ModulePictures, SystemIconsAreSharedAndCursorsAreKeptPerThread)
{
    HICON warning = LoadIconW(nullptr, IDI_WARNING);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_WARNING), warning) << "one shared icon";
    EXPECT_NE(LoadIconW(nullptr, IDI_ERROR), warning);
    // The handle is shared, so the test checks that destroying it doesn't spoil the next load.
    DestroyIcon(warning);
    HICON again = LoadIconW(nullptr, IDI_WARNING);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(again, &info)) << "a destroyed shared icon is made again";
    // GetIconInfo makes new bitmaps for its caller, who has to delete them; the icon stays as it
    // was.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(7)), nullptr);

    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand);
    // Puts a known cursor in place first, because the next call is checked for returning the one
    // it replaced.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
}

// Sets the hand over control 1 and leaves the rest to the default.
LRESULT hand_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // wparam is the window under the mouse, not the one receiving the message. A child's default
    // handling asks its parent first, so the parent sees the message with the child's handle in
    // it.
    if (message == WM_SETCURSOR && GetDlgCtrlID(reinterpret_cast<HWND>(wparam)) == 1) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(Painting, TheMouseSetsTheCursorOfTheWindowUnderIt)
{
    register_class(u"Hand", hand_proc, nullptr);
    HWND owner = CreateWindowExW(0, u"Hand", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr,
                                 nullptr);
    HWND link = CreateWindowExW(0, WC_STATIC, u"link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 10, 30, 20, owner,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND text = CreateWindowExW(0, WC_STATIC, u"text", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 50, 10, 30, 20, owner,
                                reinterpret_cast<HMENU>(2), nullptr, nullptr);
    // Starts with no cursor, so whatever GetCursor returns below was set by the message.
    SetCursor(nullptr);
    SendMessageW(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << "the parent's word comes first";
    // hand_proc answers for id 1 only; for this control, id 2, the parent declines and the class
    // cursor is used.
    SendMessageW(text, WM_SETCURSOR, reinterpret_cast<WPARAM>(text), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW)) << "else the class cursor, the arrow by default";
    EXPECT_EQ(SendMessageW(text, WM_NCHITTEST, 0, 0), HTCLIENT);
    // The new style leaves out SS_NOTIFY, so mouse hits pass through to the window beneath.
    SetWindowLongW(text, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(SendMessageW(text, WM_NCHITTEST, 0, 0), HTTRANSPARENT) << "a static that does not notify";
    DestroyWindow(owner);
    UnregisterClassW(u"Hand", nullptr);
}

}  // namespace

namespace {

// The owner of dialog 125: each item's DC font and text height, and a fill running 40 pixels
// past the item's right edge and 10 below it.
struct FontsSeen {
    std::vector<HGDIOBJ> fonts;
    std::vector<LONG> heights;
};
// fonts_proc adds one font and one height for each item drawn, so equal indices in the two lists
// belong to the same item. The test that reads them empties them first.
FontsSeen g_fonts_seen;

INT_PTR fonts_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        // Must be read while the message is handled: the item's DC has its font selected only for
        // the drawing.
        g_fonts_seen.fonts.push_back(GetCurrentObject(item->hDC, OBJ_FONT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(item->hDC, &metrics);
        g_fonts_seen.heights.push_back(metrics.tmHeight);
        // Deliberately too large: only a DC clipped to the item keeps this red off the combo box's
        // arrow and the space around the controls.
        RECT beyond = item->rcItem;
        beyond.right += 40;
        beyond.bottom += 10;
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(item->hDC, &beyond, red);
        DeleteObject(red);
        return TRUE;
    }
    return ok_proc(dialog, message, wparam, lparam);
}

// Where a control lies in its dialog's client area.
RECT place_in(HWND dialog, HWND control)
{
    // A RECT has the layout of two POINTs, so MapWindowPoints converts both corners at once; the
    // null source window stands for the screen.
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The dark pixels of a rectangle of the picture (client coordinates of the dialog).
int dark_pixels(const std::string& png, POINT origin, RECT r)
{
    // Cairo returns an error surface rather than null when the file can't be read. The count is
    // then 0, so a test expecting 0 should also check for dark pixels elsewhere in the same
    // picture.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int n = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        // Both loops stop at the picture's edge on the right and below; the left and top of the
        // rectangle must already lie inside it.
        for (LONG y = origin.y + r.top; y < origin.y + r.bottom && y < height; ++y)
            for (LONG x = origin.x + r.left; x < origin.x + r.right && x < width; ++x) {
                // Rows are stride bytes apart, which may be more than width times 4, so the row
                // offset can't be worked out from the width.
                const unsigned char* p = data + y * stride + x * 4;  // blue, green, red
                // All three channels must be below half, so black text counts, while pure red or a
                // light grey face does not.
                if (p[0] < 0x80 && p[1] < 0x80 && p[2] < 0x80)
                    ++n;
            }
    }
    cairo_surface_destroy(s);
    return n;
}

}  // namespace

TEST(FontsInADialog, ControlsDrawInTheFontTheirDialogOrWmSetFontGaveAndOwnersDrawInsideTheirItems)
{
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    LOGFONTW big{};
    // A negative height asks for the character height, 24 pixels, without the cell's extra
    // leading.
    big.lfHeight = -24;
    big.lfWeight = FW_BOLD;
    // The size of the literal includes its terminating zero.
    std::memcpy(big.lfFaceName, u"Arial", sizeof u"Arial");
    HFONT title = CreateFontIndirectW(&big);
    const std::string dir = win32::create_temporary_directory("ui_fonts");
    const std::string png = dir + "/fonts.png";
    HGDIOBJ dialog_font = nullptr;
    POINT origin{};
    LOGFONTW lined{};
    lined.lfHeight = -11;
    lined.lfUnderline = TRUE;
    std::memcpy(lined.lfFaceName, u"MS Shell Dlg", sizeof u"MS Shell Dlg");
    HFONT underlined = CreateFontIndirectW(&lined);
    RECT combo{}, list{}, plain{}, given{}, underlined_at{};
    g_fonts_seen = {};
    {
        ui::Script user;
        user.expect_dialog(125)
            .run([&](HWND dialog) {
                // Taken from the open dialog, to be compared later with the font found in the
                // combo box's DC.
                dialog_font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
                HWND c = GetDlgItem(dialog, 1250), l = GetDlgItem(dialog, 1251);
                SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
                // Selecting the entry gives the closed combo box an item in its field, which makes
                // the first of the three draw requests counted below.
                SendMessageW(c, CB_SETCURSEL, 0, 0);
                SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
                SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A5"));
                // FALSE asks for no immediate redraw; the new font shows when the picture is
                // drawn.
                SendMessageW(l, WM_SETFONT, reinterpret_cast<WPARAM>(title), FALSE);
                SendDlgItemMessageW(dialog, 1253, WM_SETFONT, reinterpret_cast<WPARAM>(title), FALSE);
                combo = place_in(dialog, c);
                list = place_in(dialog, l);
                plain = place_in(dialog, GetDlgItem(dialog, 1252));
                given = place_in(dialog, GetDlgItem(dialog, 1253));
                SendDlgItemMessageW(dialog, 1257, WM_SETFONT, reinterpret_cast<WPARAM>(underlined), FALSE);
                underlined_at = place_in(dialog, GetDlgItem(dialog, 1257));
                origin = ui_test::client_in_picture(dialog);
                return std::string();
            })
            .png(png)
            .ok();
        DialogBoxParamW(module, MAKEINTRESOURCEW(125), nullptr, fonts_proc, 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    ASSERT_NE(dialog_font, nullptr) << "a dialog has the font of its template";
    ASSERT_EQ(g_fonts_seen.fonts.size(), 3u) << "the combo box's field and the list's two entries";
    EXPECT_EQ(g_fonts_seen.fonts[0], dialog_font) << "the combo box was given its dialog's font";
    // The whole cell height. It agrees with the dialog units in the picture test, where 8 vertical
    // units come to 13 pixels.
    EXPECT_EQ(g_fonts_seen.heights[0], 13) << "8 points of the shell's dialog face, not the system font";
    EXPECT_EQ(g_fonts_seen.fonts[1], title) << "the list box draws in the font it was given";
    EXPECT_EQ(g_fonts_seen.fonts[2], title);

    const auto at = [&](LONG x, LONG y) { return ui_test::png_pixel(png, origin.x + x, origin.y + y); };
    EXPECT_EQ(at(combo.left + 6, combo.top + 6), 0xFF0000) << "the field is the owner's";
    // The owner's fill runs 40 pixels past the field, so it would cover this point, 4 pixels from
    // the control's edge, if the DC were not clipped.
    EXPECT_NE(at(combo.right - 4, combo.top + 4), 0xFF0000) << "its arrow stays, whatever the owner draws";
    // 3 pixels below the control is within the 10 that the fill overshoots, and 10 beside the list
    // is within the 40, so both points would be red without clipping.
    EXPECT_NE(at(combo.left + 6, combo.bottom + 3), 0xFF0000) << "nothing falls below the field";
    EXPECT_NE(at(list.right + 10, list.top + 6), 0xFF0000) << "nor beside the list";

    const int thin = dark_pixels(png, origin, plain), bold = dark_pixels(png, origin, given);
    // Without this check, a label that was not drawn at all would make the comparison with three
    // times its count meaningless.
    EXPECT_GT(thin, 0);
    EXPECT_GT(bold, 3 * thin) << "the label given a 24-pixel bold font is drawn in it";
    // The widest row of dark pixels: an underline runs under the whole text.
    const auto widest_row = [&](RECT r) {
        // Counts one strip at a time, each a single pixel high, and keeps the largest count.
        int widest = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            widest = std::max(widest, dark_pixels(png, origin, RECT{r.left, y, r.right, y + 1}));
        return widest;
    };
    // A row through ordinary letters crosses strokes and gaps, while an underline has no gaps, so
    // its row holds far more dark pixels.
    EXPECT_GT(widest_row(underlined_at), 2 * widest_row(plain)) << "the label given an underlined font";
    // WM_SETFONT doesn't hand over ownership, so the fonts are deleted here, once the dialog that
    // used them has closed.
    DeleteObject(underlined);
    DeleteObject(title);
    FreeLibrary(module);
    win32::remove_directory_tree(dir);
}

// A dialog that answers WM_CTLCOLORDLG with the brush its parameter names.
INT_PTR face_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // lparam is the last argument of DialogBoxParamW, here the brush. It is stored in the dialog
    // itself, so the procedure needs no global.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    // For the colour messages a dialog procedure returns the brush directly as its result, without
    // going through DWLP_MSGRESULT.
    if (message == WM_CTLCOLORDLG)
        return GetWindowLongPtrW(dialog, DWLP_USER);
    return ok_proc(dialog, message, wparam, lparam);
}

TEST(FacesOfDialogs, ADialogShowsTheFaceItsColourMessageGives)
{
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const std::string dir = win32::create_temporary_directory("ui_face");
    const std::string png = dir + "/face.png";
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    POINT origin{};
    {
        ui::Script user;
        user.expect_dialog(125)
            .run([&](HWND dialog) {
                origin = ui_test::client_in_picture(dialog);
                return std::string();
            })
            .png(png)
            .ok();
        DialogBoxParamW(module, MAKEINTRESOURCEW(125), nullptr, face_proc, reinterpret_cast<LPARAM>(red));
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The brush has to outlive the dialog, which borrows it for each erase. The pixel check
    // afterwards needs only the PNG.
    DeleteObject(red);
    EXPECT_EQ(ui_test::png_pixel(png, origin.x + 2, origin.y + 2), 0xFF0000) << "the face, where no control lies";
    FreeLibrary(module);
    win32::remove_directory_tree(dir);
}

// A left, centred or right static text breaks its lines between words, as a label of two lines
// or a long version text needs; one that asks not to wrap keeps its line and is cut.
TEST(FontsInADialog, StaticTextsBreakBetweenWordsUnlessTheyAskNotToOrEndInAnEllipsis)
{
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const std::string dir = win32::create_temporary_directory("ui_wrap");
    const std::string png = dir + "/wrap.png";
    POINT origin{};
    RECT wrapping{}, kept{}, dotted{};
    {
        ui::Script user;
        user.expect_dialog(125)
            .run([&](HWND dialog) {
                wrapping = place_in(dialog, GetDlgItem(dialog, 1254));
                kept = place_in(dialog, GetDlgItem(dialog, 1255));
                dotted = place_in(dialog, GetDlgItem(dialog, 1256));
                origin = ui_test::client_in_picture(dialog);
                return std::string();
            })
            .png(png)
            .ok();
        // Dialog 125 has owner-drawn controls, so fonts_proc is used again; what it records is not
        // looked at in this test.
        DialogBoxParamW(module, MAKEINTRESOURCEW(125), nullptr, fonts_proc, 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // Starts one row below the middle, so a single line at the top stays out of it. From 10 to 36
    // it begins at 46 / 2 + 1 = 24.
    const auto lower_half = [](RECT r) { return RECT{r.left, (r.top + r.bottom) / 2 + 1, r.right, r.bottom}; };
    EXPECT_GT(dark_pixels(png, origin, lower_half(wrapping)), 0) << "the words that do not fit go to a second line";
    EXPECT_EQ(dark_pixels(png, origin, lower_half(kept)), 0);
    // Makes the zero above meaningful: the text is in the picture, just not in its lower half.
    EXPECT_GT(dark_pixels(png, origin, kept), 0) << "its one line is drawn";
    // With an end ellipsis: one line too, its end given up for three dots.
    EXPECT_EQ(dark_pixels(png, origin, lower_half(dotted)), 0);
    EXPECT_GT(dark_pixels(png, origin, dotted), 0);
    // Both labels keep to one line, so fewer dark pixels mean that letters were given up for the
    // dots.
    EXPECT_LT(dark_pixels(png, origin, dotted), dark_pixels(png, origin, kept)) << "dots in place of letters";
    FreeLibrary(module);
    win32::remove_directory_tree(dir);
}

