// Text an application prints through GDI on our printer: TextOutW and ExtTextOutW reach the
// rendering module as glyph records, the engine fills their outlines, and the page the printer
// decodes shows each glyph where cairo draws the same face at the same places, in the text's
// colour, over the opaque background, with its underline.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi_fonts.h"
#include "render/setting_ids.h"
#include "render/tests/document_road_fixture.h"

namespace {

using namespace render_test;

// The printable area's corner on the A4 paper at 600 dpi, in dots.
constexpr int kOffset = 99;
constexpr LONG kEm = 200;

std::uint32_t page_pixel(const printer_sim::DecodedPage& page, int x, int y)
{
    const std::uint8_t* p = &page.pixels[(static_cast<std::size_t>(y) * page.width + x) * 3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

bool reddish(std::uint32_t p)
{
    return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) < 100;
}

// The ink of a text drawn by cairo with the same face, size and glyph places: one flag a pixel
// of `box` (printable-area coordinates).
std::vector<bool> reference_ink(const std::u16string& text, const std::vector<LONG>& places, LONG baseline,
                                const RECT& box)
{
    const int w = box.right - box.left, h = box.bottom - box.top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kEm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char utf8[2] = {static_cast<char>(text[i]), 0};
        cairo_move_to(cr, places[i] - box.left, baseline - box.top);
        cairo_show_text(cr, utf8);
    }
    cairo_surface_flush(surface);
    std::vector<bool> ink(static_cast<std::size_t>(w) * h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ink[static_cast<std::size_t>(y) * w + x] = data[y * stride + x] > 127;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ink;
}

class PrintedText : public DocumentRoad {
protected:
    HFONT font(bool underline = false)
    {
        LOGFONTW lf{};
        lf.lfHeight = -kEm;
        lf.lfWeight = FW_NORMAL;
        lf.lfUnderline = underline ? 1 : 0;
        const std::u16string face = u"DejaVu Sans";
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        return CreateFontIndirectW(&lf);
    }
    // Where each glyph of `text` starts when drawn from `x`: GDI's whole-pixel advances.
    std::vector<LONG> places(const std::u16string& text, LONG x)
    {
        std::vector<LONG> out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            SIZE size{};
            EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(i), &size));
            out.push_back(x + size.cx);
        }
        return out;
    }
};

TEST_F(PrintedText, GlyphsLandWhereTheirFaceDrawsThem)
{
    create();
    const int job = start_doc(u"Printed text");
    ASSERT_GT(job, 0) << GetLastError();
    ASSERT_GT(StartPage(dc_), 0);
    HFONT plain = font(), underlined = font(true);
    HGDIOBJ old = SelectObject(dc_, plain);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &metrics));
    SetTextColor(dc_, RGB(220, 0, 0));
    SetBkMode(dc_, TRANSPARENT);
    const std::u16string text = u"Hxlo";
    const LONG x = 400, y = 300;
    ASSERT_TRUE(TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size())));
    const std::vector<LONG> at = places(text, x);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &extent));

    // Below it, on a blue box, underlined.
    SelectObject(dc_, underlined);
    SetBkColor(dc_, RGB(0, 0, 255));
    const RECT box{400, 800, 1400, 1100};
    ASSERT_TRUE(ExtTextOutW(dc_, 450, 820, ETO_OPAQUE, &box, u"ll", 2, nullptr));
    SelectObject(dc_, old);
    DeleteObject(plain);
    DeleteObject(underlined);
    ASSERT_GT(EndPage(dc_), 0);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();

    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    ASSERT_EQ(pages.size(), 1u);
    const printer_sim::DecodedPage& page = pages[0];

    // The first text: its ink against cairo's over the text's cell and a margin round it.
    const RECT cell{x - 50, y - 50, x + extent.cx + 50, y + extent.cy + 50};
    const std::vector<bool> want = reference_ink(text, at, y + metrics.tmAscent, cell);
    long both = 0, either = 0, wanted = 0;
    for (int row = cell.top; row < cell.bottom; ++row)
        for (int col = cell.left; col < cell.right; ++col) {
            const bool got = reddish(page_pixel(page, col + kOffset, row + kOffset));
            const bool expected = want[static_cast<std::size_t>(row - cell.top) * (cell.right - cell.left) +
                                       (col - cell.left)];
            both += got && expected;
            either += got || expected;
            wanted += expected;
        }
    ASSERT_GT(wanted, 1000) << "the reference has ink";
    EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.9)
        << both << " of " << either << " pixels inked by both";
    // Nothing red beyond the cell, above the second text.
    long stray = 0;
    for (int row = 0; row < 750; row += 2)
        for (int col = 0; col < 3000; col += 2)
            if ((row < cell.top || row >= cell.bottom || col < cell.left || col >= cell.right) &&
                reddish(page_pixel(page, col + kOffset, row + kOffset)))
                ++stray;
    EXPECT_EQ(stray, 0);

    // The opaque box is blue where no glyph is, the glyphs and the underline red.
    EXPECT_EQ(page_pixel(page, 1300 + kOffset, 850 + kOffset), 0x0000FFu);
    EXPECT_EQ(page_pixel(page, 420 + kOffset, 1080 + kOffset), 0x0000FFu);
    long red_in_box = 0;
    for (int row = 820; row < 1100; ++row)
        for (int col = 450; col < 700; ++col) red_in_box += reddish(page_pixel(page, col + kOffset, row + kOffset));
    EXPECT_GT(red_in_box, 2000) << "two l's";
    int underline_rows = 0;
    for (int row = 820 + metrics.tmAscent; row < 820 + metrics.tmAscent + 40; ++row) {
        bool whole = true;
        for (int col = 455; col < 545; ++col) whole = whole && reddish(page_pixel(page, col + kOffset, row + kOffset));
        underline_rows += whole;
    }
    EXPECT_GT(underline_rows, 0) << "a red bar runs under the text";
}

}  // namespace
