// The drawing helpers: bitmaps with magenta for their transparent colour, and controls
// fitted to their text in their own font.
#include <gmock/gmock.h>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/memory/memory.h"
#include "setting_utility/shell/ui_helpers.h"
#include "setting_utility/shell/utility_ids.h"
#include "utility_fixture.h"

namespace {

class Drawing : public UtilityMachine {};

// Draws the picture over a solid red target and reads single pixels back: red that survives marks
// a place the painter left alone.
TEST_F(Drawing, MagentaPixelsLeaveTheTargetAsItWas)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height makes the rows run top-down, and 32 bits per pixel keep the colours
    // exact for GetPixel.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 140, -30, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(target, nullptr);
    // Kept so that it can be selected back at the end: a bitmap still selected into a device
    // context cannot be deleted.
    HGDIOBJ before = SelectObject(dc, target);
    // A COLORREF holds red in its low byte, so this is pure red.
    HBRUSH red = CreateSolidBrush(0x0000FF);
    RECT all{0, 0, 140, 30};
    FillRect(dc, &all, red);
    CBitmapPainter painter;
    // The bar's right end: 12 magenta columns, then its grey ramp.
    ASSERT_TRUE(painter.DrawBMP(dc, utility::kBitmapBarRight, 10, 2, 0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), 0x0000FFu) << "left of the picture";
    EXPECT_EQ(GetPixel(dc, 15, 5), 0x0000FFu) << "under a magenta pixel";
    // Drawn at x = 10, the picture has its column 30 here, past the 12 magenta ones; its shade is
    // 0xD4 - 30 * 20 / 120 = 0xCF in each channel.
    const COLORREF grey = GetPixel(dc, 40, 5);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF) << "the picture's own grey";
    EXPECT_NE(grey, 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 40, 1), 0x0000FFu) << "above the picture";
    EXPECT_EQ(painter.Palette(), nullptr) << "no palette for a true-colour target";
    // Trimmed: 100 of the 120 columns.
    FillRect(dc, &all, red);
    ASSERT_TRUE(painter.DrawBMP(dc, utility::kBitmapBarRight, 0, 0, 0, 100, 0));
    EXPECT_EQ(GetPixel(dc, 30, 5), 0x0000FFu);
    EXPECT_FALSE(painter.DrawBMP(dc, 4242, 0, 0, 0, 0, 0)) << "no such bitmap";
    SelectObject(dc, before);
    DeleteObject(red);
    DeleteObject(target);
    DeleteDC(dc);
}

// Measures the text independently in the label's font and expects the 200 x 40 label to shrink to
// that extent, then to grow with a larger font.
TEST_F(Drawing, ControlsFitTheirTextAndGetFontsOfTheirOwn)
{
    HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    HWND label = CreateWindowExW(0, u"STATIC", u"Help", WS_CHILD, 10, 10, 200, 40, parent, nullptr, nullptr, nullptr);
    LOGFONTW face{};
    face.lfHeight = -11;
    HFONT font = CreateFontIndirectW(&face);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    CWnd control;
    control.Attach(label);
    CFontHelper helper;
    ASSERT_TRUE(helper.FitToText(&control, u"Help", 0, 0));
    HDC dc = GetDC(label);
    // A device context from GetDC does not start with the control's font, so it is selected before
    // measuring.
    SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"Help", 4, &extent);
    ReleaseDC(label, dc);
    RECT r{};
    GetWindowRect(label, &r);
    EXPECT_EQ(r.right - r.left, extent.cx);
    EXPECT_EQ(r.bottom - r.top, extent.cy);
    // The parent is a popup without a border at 0, 0, so the label's screen position equals its
    // position in the parent.
    EXPECT_EQ(r.left, 10) << "not moved";

    CFont* underlined = helper.SetControlFont(&control, TRUE, -15, FW_BOLD, TRUE);
    ASSERT_NE(underlined, nullptr);
    LOGFONTW made{};
    underlined->GetLogFont(&made);
    EXPECT_EQ(made.lfUnderline, TRUE);
    EXPECT_EQ(made.lfHeight, -15);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), underlined->m_hObject);
    GetWindowRect(label, &r);
    EXPECT_GT(r.bottom - r.top, extent.cy) << "fitted 4 pixels taller in the larger font";
    // The label goes back to its first font before the new one is deleted, since a window does not
    // own the font it was given.
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    delete underlined;

    // A CWnd with no window attached must be refused by both helpers.
    CWnd none;
    EXPECT_EQ(helper.SetControlFont(&none, FALSE, 10, 400, FALSE), nullptr);
    EXPECT_FALSE(helper.FitToText(&none, u"x", 0, 0));
    // Detached first, so that `control` no longer holds the label when the parent's destruction
    // takes it along.
    control.Detach();
    DestroyWindow(parent);
    DeleteObject(font);
}

}  // namespace
