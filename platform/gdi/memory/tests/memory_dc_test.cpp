// Memory DCs: their bitmaps, what drawing leaves in the pixels, icons drawn and read back, DIB
// rows, icons of resources and the system colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/memory/memory.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/last_error.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = 0, kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

// A memory DC over a white 32-bit bitmap; every object a test makes is gone at its end.
class MemoryDc : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = gdi::live_objects();
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        ASSERT_NE(bitmap, nullptr);
        original = SelectObject(dc, bitmap);
        ASSERT_NE(original, nullptr);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override
    {
        SelectObject(dc, original);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(gdi::live_objects(), baseline) << "every object made here is gone again";
    }
    // One row of pixels as characters: '.' white, '#' black, 'r' red, 'b' blue, 'g' green, '?' other.
    std::string row(int y, int from = 0, int to = kWidth)
    {
        std::string out;
        for (int x = from; x < to; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            out += c == kWhite ? '.' : c == kBlack ? '#' : c == kRed ? 'r' : c == kBlue ? 'b' : c == kGreen ? 'g' : '?';
        }
        return out;
    }
    static constexpr int kWidth = 12;
    static constexpr int kHeight = 8;
    std::size_t baseline = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;
};

TEST_F(MemoryDc, BitmapsAreSelectedIntoOneDcAtATimeAndKeptWhileSelected)
{
    // A new memory DC holds the stock monochrome bitmap: what is made compatible with it is monochrome.
    HDC fresh = CreateCompatibleDC(dc);
    EXPECT_EQ(GetObjectType(fresh), OBJ_MEMDC);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(GetCurrentObject(fresh, OBJ_BITMAP), sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    HBITMAP mono = CreateCompatibleBitmap(fresh, 20, 3);
    ASSERT_EQ(GetObjectW(mono, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidthBytes, 4) << "monochrome rows are padded to 16 bits";
    HBITMAP colour = CreateCompatibleBitmap(dc, 20, 3);
    ASSERT_EQ(GetObjectW(colour, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 32);

    EXPECT_EQ(SelectObject(fresh, bitmap), nullptr) << "the bitmap is selected into the fixture's DC";
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap is not deleted";
    HGDIOBJ stock = SelectObject(fresh, mono);
    EXPECT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(fresh, colour), mono);
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_EQ(SelectObject(fresh, stock), colour);
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_TRUE(DeleteDC(fresh));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
}

TEST_F(MemoryDc, FillRectPaintsTheRectangleWithoutItsRightAndBottomEdges)
{
    HBRUSH red = CreateSolidBrush(kRed);
    RECT box{2, 1, 5, 3};
    EXPECT_TRUE(FillRect(dc, &box, red));
    EXPECT_EQ(row(0), "............");
    EXPECT_EQ(row(1), "..rrr.......");
    EXPECT_EQ(row(2), "..rrr.......");
    EXPECT_EQ(row(3), "............");
    // A system colour plus one is a brush of that colour.
    RECT highlight{6, 5, 8, 6};
    EXPECT_TRUE(FillRect(dc, &highlight, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOWTEXT + 1))));
    EXPECT_EQ(row(5), "......##....");
    // Under a clip only its inside changes; the viewport origin moves what is drawn.
    HRGN clip = CreateRectRgn(0, 6, 4, 8);
    SelectClipRgn(dc, clip);
    SetViewportOrgEx(dc, 1, 0, nullptr);
    RECT wide{0, 6, 10, 8};
    FillRect(dc, &wide, red);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(row(6), ".rrr........");
    EXPECT_TRUE(DeleteObject(clip));
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(MemoryDc, RectanglesAndLinesCoverThePixelsGdiDraws)
{
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old_pen = SelectObject(dc, blue);
    HGDIOBJ old_brush = SelectObject(dc, red);
    EXPECT_TRUE(Rectangle(dc, 1, 1, 6, 5));
    EXPECT_EQ(row(0, 0, 7), ".......");
    EXPECT_EQ(row(1, 0, 7), ".bbbbb.");
    EXPECT_EQ(row(2, 0, 7), ".brrrb.");
    EXPECT_EQ(row(4, 0, 7), ".bbbbb.");
    EXPECT_EQ(row(5, 0, 7), ".......");
    // Without a pen the inside reaches one pixel less to the right and below.
    SelectObject(dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(dc, 7, 1, 11, 4));
    EXPECT_EQ(row(1, 6, 12), ".rrr..");
    EXPECT_EQ(row(2, 6, 12), ".rrr..");
    EXPECT_EQ(row(3, 6, 12), "......");
    // A line leaves out its last pixel.
    SelectObject(dc, blue);
    MoveToEx(dc, 1, 7, nullptr);
    EXPECT_TRUE(LineTo(dc, 5, 7));
    EXPECT_EQ(row(7, 0, 7), ".bbbb..");
    // The raster operation combines the pen with what is there: XOR over red and white.
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 0, 2, nullptr);
    LineTo(dc, 4, 2);
    EXPECT_EQ(GetPixel(dc, 0, 2), kWhite ^ kBlue);
    EXPECT_EQ(GetPixel(dc, 2, 2), kRed ^ kBlue);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(MemoryDc, HatchesPaintTheirLinesAndTheBackgroundOnlyWhenOpaque)
{
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, kBlue);
    SetBkColor(dc, kRed);
    RECT top{0, 0, 10, 1}, bottom{0, 1, 10, 2};
    FillRect(dc, &top, hatch);
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &bottom, hatch);
    EXPECT_EQ(row(0, 0, 10), "brrrrrrrbr");
    EXPECT_EQ(row(1, 0, 10), "b.......b.");
    EXPECT_TRUE(DeleteObject(hatch));
}

TEST_F(MemoryDc, TextLiesInItsCellInTheTextColourOverAnOpaqueBackground)
{
    HDC big_dc = CreateCompatibleDC(dc);
    HBITMAP big = CreateBitmap(80, 40, 1, 32, nullptr);
    HGDIOBJ old_bitmap = SelectObject(big_dc, big);
    LOGFONTW lf{};
    lf.lfHeight = -11;
    std::memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof u"DejaVu Sans");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old_font = SelectObject(big_dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(big_dc, &tm));
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(big_dc, u"Hi", 2, &extent));
    EXPECT_EQ(extent.cy, tm.tmHeight);

    SetTextColor(big_dc, kBlue);
    SetBkColor(big_dc, kRed);
    ASSERT_TRUE(TextOutW(big_dc, 10, 5, u"Hi", 2));
    // Inside the cell every pixel is text or background; outside nothing changed.
    int text = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const COLORREF c = GetPixel(big_dc, x, y);
            const bool inside = x >= 10 && x < 10 + extent.cx && y >= 5 && y < 5 + tm.tmHeight;
            if (inside) {
                EXPECT_TRUE(c == kBlue || c == kRed) << x << "," << y;
                text += c == kBlue;
            } else {
                EXPECT_EQ(c, kBlack) << x << "," << y;
            }
        }
    EXPECT_GT(text, 10) << "the glyphs are drawn";

    // Transparent and right-aligned: the text ends at x and leaves the background alone.
    SetBkMode(big_dc, TRANSPARENT);
    SetTextAlign(big_dc, TA_RIGHT | TA_TOP);
    ASSERT_TRUE(TextOutW(big_dc, 79, 18, u"Hi", 2));
    int right_text = 0;
    for (int y = 18; y < 18 + tm.tmHeight; ++y)
        for (int x = 0; x < 80; ++x) {
            const COLORREF c = GetPixel(big_dc, x, y);
            EXPECT_TRUE(c == kBlack || (c == kBlue && x >= 79 - extent.cx && x < 79)) << x << "," << y;
            right_text += c == kBlue;
        }
    EXPECT_EQ(right_text, text) << "the same text, the same glyph pixels";

    SelectObject(big_dc, old_font);
    SelectObject(big_dc, old_bitmap);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(big));
    EXPECT_TRUE(DeleteDC(big_dc));
}

// A 2 x 2 icon: the left column opaque (red above, blue below), the right column transparent
// with a black image (leaves the screen) above and a green one (inverts it) below.
HICON small_icon()
{
    const BYTE mask_bits[] = {0x40, 0, 0x40, 0};  // rows padded to 16 bits; a set bit is transparent
    HBITMAP mask = CreateBitmap(2, 2, 1, 1, mask_bits);
    const BYTE colour_bits[] = {0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 128, 0, 0};
    HBITMAP colour = CreateBitmap(2, 2, 1, 32, colour_bits);
    ICONINFO info{TRUE, 1, 1, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

TEST_F(MemoryDc, IconsDrawTheirMaskAndImageAndStretch)
{
    HICON icon = small_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(DrawIconEx(dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(row(1, 0, 4), ".r..");
    EXPECT_EQ(GetPixel(dc, 1, 2), kBlue);
    EXPECT_EQ(GetPixel(dc, 2, 2), kWhite ^ kGreen) << "a transparent pixel's image is XORed";
    // Twice the size: each pixel becomes four.
    EXPECT_TRUE(DrawIconEx(dc, 5, 0, icon, 4, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(row(0, 4, 10), ".rr...");
    EXPECT_EQ(row(3, 4, 10), ".bb??.");
    // The mask alone blackens the opaque pixels; with a brush the box is filled first.
    EXPECT_TRUE(DrawIconEx(dc, 0, 6, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(row(6, 0, 3), "#..");
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_TRUE(DrawIconEx(dc, 9, 6, icon, 0, 0, 0, red, DI_NORMAL));
    EXPECT_EQ(row(6, 8, 12), ".rr.");
    EXPECT_TRUE(DeleteObject(red));

    // Its parts read back: the mask monochrome, the image in 32 bits.
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BYTE mask_bits[4] = {};
    EXPECT_EQ(GetBitmapBits(parts.hbmMask, sizeof mask_bits, mask_bits), 4);
    EXPECT_EQ(mask_bits[0], 0x40);
    EXPECT_EQ(mask_bits[2], 0x40);
    BYTE colour_bits[16] = {};
    EXPECT_EQ(GetBitmapBits(parts.hbmColor, sizeof colour_bits, colour_bits), 16);
    EXPECT_EQ(colour_bits[2], 255) << "red, in blue-green-red order";
    EXPECT_EQ(colour_bits[8], 255) << "blue";
    EXPECT_TRUE(DeleteObject(parts.hbmMask));
    EXPECT_TRUE(DeleteObject(parts.hbmColor));
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(MemoryDc, DibRowsComeBottomUpOrTopDownAndGoBackIn)
{
    // A red row above a blue one in a 2 x 2 bitmap.
    RECT top{0, 0, 2, 1}, bottom{0, 1, 2, 2};
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    HBITMAP small = CreateCompatibleBitmap(dc, 2, 2);
    HDC other = CreateCompatibleDC(dc);
    HGDIOBJ stock = SelectObject(other, small);
    FillRect(other, &top, red);
    FillRect(other, &bottom, blue);
    SelectObject(other, stock);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    EXPECT_EQ(GetDIBits(dc, small, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biWidth, 2);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 16u);

    BYTE rows[16] = {};
    EXPECT_EQ(GetDIBits(dc, small, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[0], 255) << "bottom-up: the first row is the blue one";
    EXPECT_EQ(rows[10], 255) << "then the red one";
    info.bmiHeader.biHeight = -2;
    EXPECT_EQ(GetDIBits(dc, small, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[2], 255) << "top-down: red first";
    EXPECT_EQ(GetDIBits(dc, small, 1, 1, rows, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(rows[0], 255) << "row 1 of a top-down DIB is the blue one";

    // Written back the other way up, the picture turns over.
    info.bmiHeader.biHeight = 2;
    BYTE turned[16] = {};
    GetDIBits(dc, small, 0, 2, turned, &info, DIB_RGB_COLORS);
    info.bmiHeader.biHeight = -2;
    EXPECT_EQ(SetDIBits(dc, small, 0, 2, turned, &info, DIB_RGB_COLORS), 2);
    gdi::ImageView view;
    ASSERT_TRUE(gdi::view_bitmap(small, &view));
    EXPECT_EQ(view.pixels, (std::vector<COLORREF>{kBlue, kBlue, kRed, kRed}));

    // A wrong size or depth copies nothing.
    info.bmiHeader.biWidth = 3;
    EXPECT_EQ(GetDIBits(dc, small, 0, 2, rows, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    EXPECT_TRUE(DeleteObject(small));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
}

TEST_F(MemoryDc, PixelsOutsideTheBitmapOrOfOtherDcsAreInvalid)
{
    EXPECT_EQ(SetPixel(dc, 3, 3, kRed), kRed);
    EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
    EXPECT_EQ(GetPixel(dc, kWidth, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, -1, 0, kRed), CLR_INVALID);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetLayout(screen), 0u);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetLayout(dc), 0u);
    EXPECT_EQ(SetLayout(dc, LAYOUT_RTL), 0u);
    EXPECT_EQ(GetLayout(dc), LAYOUT_RTL);
    EXPECT_EQ(GetLayout(nullptr), GDI_ERROR);
}

// An icon resource of 2 x 2 pixels, 32 bits: a header of twice the height, the image's rows
// bottom-up, then the mask's.
std::vector<BYTE> icon_resource()
{
    BITMAPINFOHEADER h{sizeof h, 2, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    const BYTE image[] = {255, 0, 0, 0, 0, 0, 0, 0,    // lower row: blue, black
                          0, 0, 255, 0, 0, 255, 0, 0};  // upper row: red, green
    const BYTE mask[] = {0x40, 0, 0, 0, 0x00, 0, 0, 0};  // lower row: right transparent
    out.insert(out.end(), std::begin(image), std::end(image));
    out.insert(out.end(), std::begin(mask), std::end(mask));
    return out;
}

TEST_F(MemoryDc, IconResourcesDecodeCheckedAndStretched)
{
    const std::vector<BYTE> resource = icon_resource();
    HICON icon = CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), TRUE, 0x30000, 0, 0,
                                          LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    gdi::ImageView view;
    ASSERT_TRUE(gdi::view_icon(icon, &view));
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.pixels, (std::vector<COLORREF>{kRed, RGB(0, 255, 0), kBlue, kBlack}));
    EXPECT_EQ(view.mask, (std::vector<BYTE>{0, 0, 0, 1}));
    EXPECT_TRUE(DestroyIcon(icon));

    icon = CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), TRUE, 0x30000, 0, 0,
                                    LR_DEFAULTSIZE);
    ASSERT_TRUE(gdi::view_icon(icon, &view));
    EXPECT_EQ(view.width, kIconSize);
    EXPECT_EQ(view.mask.back(), 1) << "stretched, the corner stays transparent";
    EXPECT_TRUE(DestroyIcon(icon));

    // Short blocks, odd heights and unknown depths are refused.
    std::vector<BYTE> odd = resource;
    odd[8] = 3;  // biHeight
    std::vector<BYTE> depth = resource;
    depth[14] = 7;  // biBitCount
    for (const std::vector<BYTE>* bad : {&odd, &depth}) {
        EXPECT_EQ(CreateIconFromResourceEx(bad->data(), static_cast<DWORD>(bad->size()), TRUE, 0x30000, 0, 0, 0),
                  nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    EXPECT_EQ(CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size() - 1), TRUE, 0x30000, 0, 0,
                                       0),
              nullptr);
}

TEST_F(MemoryDc, SystemColoursComeFromAFixedTableWithStockBrushes)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), kBlack);
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetSysColor(25), 0u) << "no colour has index 25";
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_TRUE(DeleteObject(face)) << "a stock brush answers that it was deleted";
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectW(face, sizeof lb, &lb), static_cast<int>(sizeof lb)) << "and stays";
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetSysColorBrush(25), nullptr);
}

TEST_F(MemoryDc, BlitsCombineSourceBrushAndDestinationByTheirRasterOperation)
{
    // A source of 4 x 1: red, blue, black, white.
    HDC source = CreateCompatibleDC(dc);
    const DWORD pixels[4] = {0x00FF0000, 0x000000FF, 0, 0x00FFFFFF};
    HBITMAP picture = CreateBitmap(4, 1, 1, 32, pixels);
    HGDIOBJ old = SelectObject(source, picture);
    struct Case {
        DWORD rop;
        const char* row;  // over white, then over the row "rbrb"
        const char* over_colours;
    };
    const Case cases[] = {
        {SRCCOPY, "rb#.", "rb#."},
        {SRCAND, "rb#.", "rb#b"},     // black AND anything is black; white AND a colour the colour
        {SRCPAINT, "....", "rbr."},   // white OR anything is white
        {SRCINVERT, "??.#", "##r?"},  // a colour XOR itself is black
        {DSTINVERT, "####", "????"},
        {NOTSRCCOPY, "??.#", "??.#"},
    };
    for (const Case& c : cases) {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(BitBlt(dc, 1, 1, 4, 1, source, 0, 0, c.rop)) << c.rop;
        EXPECT_EQ(row(1, 1, 5), std::string(c.row)) << std::hex << c.rop;
        SetPixel(dc, 1, 2, kRed), SetPixel(dc, 2, 2, kBlue), SetPixel(dc, 3, 2, kRed), SetPixel(dc, 4, 2, kBlue);
        ASSERT_TRUE(BitBlt(dc, 1, 2, 4, 1, source, 0, 0, c.rop));
        EXPECT_EQ(row(2, 1, 5), std::string(c.over_colours)) << std::hex << c.rop;
    }
    EXPECT_EQ(GetPixel(dc, 0, 1), kWhite) << "nothing outside the destination";

    // Stretched: each source pixel twice; cut where the source ends.
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 1, source, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(row(0, 0, 8), "rrbb##..");
    ASSERT_TRUE(BitBlt(dc, 0, 1, 6, 1, source, 2, 0, SRCCOPY));
    EXPECT_EQ(row(1, 0, 6), "#.....") << "a source past its bitmap is cut";

    // A monochrome source takes the destination's text and background colours.
    const BYTE mono[2] = {0xA0, 0};  // white, black, white, black
    HBITMAP bits = CreateBitmap(4, 1, 1, 1, mono);
    SelectObject(source, bits);
    SetTextColor(dc, kRed);
    SetBkColor(dc, kBlue);
    ASSERT_TRUE(BitBlt(dc, 0, 3, 4, 1, source, 0, 0, SRCCOPY));
    EXPECT_EQ(row(3, 0, 4), "brbr");
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    SelectObject(source, old);
    DeleteObject(bits);
    DeleteObject(picture);
    DeleteDC(source);
}

TEST_F(MemoryDc, PatternBrushesTileTheirPictureFromTheBrushOrigin)
{
    // A 2 x 1 picture, red then blue; a 1-bit one takes the DC's text and background colours.
    const DWORD pixels[2] = {0x00FF0000, 0x000000FF};
    HBITMAP picture = CreateBitmap(2, 1, 1, 32, pixels);
    HBRUSH brush = CreatePatternBrush(picture);
    ASSERT_NE(brush, nullptr);
    RECT strip{1, 0, 6, 2};
    ASSERT_TRUE(FillRect(dc, &strip, brush));
    EXPECT_EQ(row(0, 0, 7), ".brbrb.") << "tiled from the origin, not from the rectangle";
    EXPECT_EQ(row(1, 0, 7), ".brbrb.");

    const BYTE mono[2] = {0x80, 0};  // a 1 bit, then a 0 bit
    HBITMAP bits = CreateBitmap(2, 1, 1, 1, mono);
    HBRUSH mono_brush = CreatePatternBrush(bits);
    SetTextColor(dc, kGreen);
    SetBkColor(dc, kRed);
    RECT line{0, 3, 4, 4};
    ASSERT_TRUE(FillRect(dc, &line, mono_brush));
    EXPECT_EQ(row(3, 0, 4), "rgrg");
    DeleteObject(mono_brush);
    DeleteObject(bits);
    DeleteObject(brush);
    DeleteObject(picture);
}

TEST_F(MemoryDc, RightToLeftBlitsLandMirroredUnlessTheOrientationIsKept)
{
    HDC source = CreateCompatibleDC(dc);
    const DWORD pixels[3] = {0x00FF0000, 0x000000FF, 0};  // red, blue, black
    HBITMAP picture = CreateBitmap(3, 1, 1, 32, pixels);
    HGDIOBJ old = SelectObject(source, picture);
    struct Case {
        DWORD layout;
        const char* row;
    };
    const Case cases[] = {
        {0, ".rb#........"},
        {LAYOUT_RTL, "........#br."},
        {LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED, "........rb#."},
    };
    for (const Case& c : cases) {
        SetLayout(dc, 0);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetLayout(dc, c.layout);
        ASSERT_TRUE(BitBlt(dc, 1, 0, 3, 1, source, 0, 0, SRCCOPY));
        SetLayout(dc, 0);
        EXPECT_EQ(row(0), std::string(c.row)) << c.layout;
    }
    SelectObject(source, old);
    DeleteObject(picture);
    DeleteDC(source);
}

TEST_F(MemoryDc, PaletteIndexesDrawTheEntriesOfTheSelectedPalette)
{
    // Three entries: red, blue, green; a pen and the text take entries by their index.
    struct {
        WORD version, count;
        PALETTEENTRY entries[3];
    } log = {0x300, 3, {{255, 0, 0, PC_NOCOLLAPSE}, {0, 0, 255, PC_NOCOLLAPSE}, {0, 128, 0, PC_NOCOLLAPSE}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&log));
    ASSERT_NE(palette, nullptr);
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 3u);
    const LOGPEN spec{PS_SOLID, POINT{1, 0}, PALETTEINDEX(1)};
    HPEN pen = CreatePenIndirect(&spec);
    ASSERT_NE(pen, nullptr);
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(2));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    EXPECT_TRUE(Rectangle(dc, 1, 1, 6, 5));
    EXPECT_EQ(row(1, 0, 7), ".bbbbb.");
    EXPECT_EQ(row(2, 0, 7), ".bgggb.");
    // An index past the palette's end draws its first entry; a palette RGB draws its colour.
    SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH past = CreateSolidBrush(PALETTEINDEX(9));
    HBRUSH rgb = CreateSolidBrush(PALETTERGB(0, 0, 255));
    RECT left{7, 6, 9, 7}, right{9, 6, 11, 7};
    FillRect(dc, &left, past);
    FillRect(dc, &right, rgb);
    EXPECT_EQ(row(6, 6, 12), ".rrbb.");
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    SelectPalette(dc, previous, FALSE);
    for (HGDIOBJ made : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(past),
                         static_cast<HGDIOBJ>(rgb), static_cast<HGDIOBJ>(palette)})
        EXPECT_TRUE(DeleteObject(made));
    EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
}

TEST_F(MemoryDc, DevicePicturesStretchIntoTheBitmapUnderTheClipAndTheirRasterOperation)
{
    // A bottom-up 24-bit picture of 2 x 2: the lower row red, blue; the upper row green, black.
    struct {
        BITMAPINFOHEADER header;
    } info{{40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
    const BYTE bits[16] = {0, 0, 255, 255, 0, 0, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0};
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    // Stretched twice as wide: the upper row first, as it shows.
    EXPECT_EQ(StretchDIBits(dc, 1, 1, 4, 2, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(row(1, 0, 6), ".gg##.");
    EXPECT_EQ(row(2, 0, 6), ".rrbb.");
    // The source rectangle counts rows from the picture's bottom: row 0 is the red and blue one.
    EXPECT_EQ(StretchDIBits(dc, 7, 1, 2, 1, 0, 0, 2, 1, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(row(1, 6, 10), ".rb.");
    // A clip region keeps the picture out of its outside; SRCAND keeps what is darker.
    HRGN clip = CreateRectRgn(0, 4, 3, 8);
    SelectClipRgn(dc, clip);
    EXPECT_EQ(StretchDIBits(dc, 0, 4, 6, 1, 0, 0, 2, 1, bits, bmi, DIB_RGB_COLORS, SRCAND), 1);
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(row(4, 0, 6), "rrr...");
    DeleteObject(clip);
    // PatBlt fills with the brush through its operation.
    EXPECT_TRUE(PatBlt(dc, 0, 6, 3, 1, BLACKNESS));
    EXPECT_EQ(row(6, 0, 4), "###.");
    // A source outside the picture is refused.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 1, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 0);
}

}  // namespace
