// Pages an application fills edge to edge with a solid brush, printed through GDI, the
// rendering module, the engine, the spooler host and the language monitor: every band of
// them reaches the simulated printer whole, and the printable area shows one colour.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi_fonts.h"
#include "render/setting_ids.h"
#include "render/tests/document_road_fixture.h"

namespace {

using namespace render_test;

// Each test describes its pages as a list of fills, and print_fills prints the list as one job
// with a page per entry. It hands back the decoded pages and the printable area in page pixels.
// The tests check the page count before they pair page i with entry i. A page is judged against
// its own middle pixel and by its strongest component, so small shifts in colour do not fail a
// test. Settings have to be in place before print_fills, because it creates the DC.
constexpr WORD kColourModeAutomatic = 0, kColourModeGray = 1;

// `what` labels failures. `paint` may ignore the brush it is handed, as the pen and text marks do;
// `colour` then only states what the page should show.
struct Fill {
    const char* what;
    COLORREF colour;
    std::function<void(HDC, const RECT&, HBRUSH)> paint;
};

// The brush stays selected on return, so the caller has to select another before deleting it.
void pat_blt(HDC dc, const RECT& area, HBRUSH brush)
{
    SelectObject(dc, brush);
    PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, PATCOPY);
}

void fill_rect(HDC dc, const RECT& area, HBRUSH brush) { FillRect(dc, &area, brush); }

void rectangle(HDC dc, const RECT& area, HBRUSH brush)
{
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen the fill stops a dot short of right and bottom.
    Rectangle(dc, area.left, area.top, area.right + 1, area.bottom + 1);
}

// The strongest component of a decoded pixel: 0 red, 1 green, 2 blue; -1 for gray.
int strongest(const std::uint8_t* p)
{
    // Neighbouring components less than 24 apart count as equal: (128, 128, 128) gives -1, while
    // (0, 160, 0) differs by 160 and goes on to the comparison below. White paper is gray by this
    // measure.
    if (std::abs(p[0] - p[1]) < 24 && std::abs(p[1] - p[2]) < 24)
        return -1;
    // Ties go to the earlier component, so (200, 200, 0) counts as red.
    return p[0] >= p[1] && p[0] >= p[2] ? 0 : p[1] >= p[2] ? 1 : 2;
}

int strongest(COLORREF c)
{
    const std::uint8_t p[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    return strongest(p);
}

class SolidFillRoad : public DocumentRoad {
protected:
    // One job of a page for each fill, over the printable area; the printer's pages.
    void print_fills(const std::vector<Fill>& fills, std::vector<printer_sim::DecodedPage>* pages, RECT* paper_area)
    {
        create();
        const RECT area{0, 0, GetDeviceCaps(dc_, HORZRES), GetDeviceCaps(dc_, VERTRES)};
        // GDI draws from the printable area's corner, but a decoded page starts at the paper's
        // corner. With an offset of 100, drawing columns 0 to 4000 become page columns 100 to
        // 4100.
        const LONG left = GetDeviceCaps(dc_, PHYSICALOFFSETX), top = GetDeviceCaps(dc_, PHYSICALOFFSETY);
        *paper_area = RECT{left, top, left + area.right, top + area.bottom};
        const int job = start_doc(u"Solid pages");
        // A fatal assertion leaves only this function. The callers' vector is then still empty,
        // and their own page count assertion ends the test.
        ASSERT_GT(job, 0) << GetLastError();
        for (const Fill& fill : fills) {
            ASSERT_GT(StartPage(dc_), 0) << GetLastError();
            HBRUSH brush = CreateSolidBrush(fill.colour);
            fill.paint(dc_, area, brush);
            ASSERT_GT(EndPage(dc_), 0) << GetLastError();
            // A brush must not be deleted while it is selected into a DC, so a stock brush takes
            // its place first.
            SelectObject(dc_, GetStockObject(WHITE_BRUSH));
            DeleteObject(brush);
        }
        ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
        print_job(static_cast<DWORD>(job), pages);
    }
    // Every pixel of the printable area is the one at its middle, whose strongest component
    // is the fill's; a dot inside the edges is let differ (the area is rounded to dots).
    static void expect_filled(const printer_sim::DecodedPage& page, const RECT& area, const Fill& fill)
    {
        SCOPED_TRACE(fill.what);
        const int components = page.colour == printer_sim::PageColour::rgb ? 3 : 1;
        // Gives the first component of a pixel; y is widened before the multiplication so that a
        // large page cannot overflow int.
        auto at = [&](int x, int y) {
            return &page.pixels[(static_cast<std::size_t>(y) * page.width + x) * components];
        };
        const std::uint8_t* middle = at((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        if (components == 3) {
            EXPECT_EQ(strongest(middle), strongest(fill.colour))
                << int(middle[0]) << "," << int(middle[1]) << "," << int(middle[2]);
        } else {
            // A one-component page has only a level to compare. The fill's red stands for all
            // three components, which holds only for a gray fill.
            EXPECT_NEAR(middle[0], GetRValue(fill.colour), 40);
        }
        int wrong = 0;
        for (int y = area.top + 1; y < area.bottom - 1; ++y)
            for (int x = area.left + 1; x < area.right - 1; ++x)
                if (std::memcmp(at(x, y), middle, components) != 0 && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") differs from the middle";
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(SolidFillRoad, ColourPagesFilledEdgeToEdgeReachThePrinterWhole)
{
    const std::vector<Fill> fills = {
        {"red by PatBlt", RGB(255, 0, 0), pat_blt},
        {"green by FillRect", RGB(0, 160, 0), fill_rect},
        {"blue by Rectangle", RGB(0, 0, 200), rectangle},
        {"gray by PatBlt", RGB(128, 128, 128), pat_blt},
    };
    std::vector<printer_sim::DecodedPage> pages;
    RECT area{};
    print_fills(fills, &pages, &area);
    ASSERT_EQ(pages.size(), fills.size());
    for (std::size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(pages[i].colour, printer_sim::PageColour::rgb);
        expect_filled(pages[i], area, fills[i]);
    }
}

TEST_F(SolidFillRoad, GrayPagesFilledEdgeToEdgeReachThePrinterWhole)
{
    set(FUNC_COLOR_MODE, kColourModeGray);
    const std::vector<Fill> fills = {
        {"mid gray by FillRect", RGB(128, 128, 128), fill_rect},
        {"red by PatBlt", RGB(255, 0, 0), pat_blt},
    };
    std::vector<printer_sim::DecodedPage> pages;
    RECT area{};
    print_fills(fills, &pages, &area);
    ASSERT_EQ(pages.size(), fills.size());
    for (const printer_sim::DecodedPage& page : pages) {
        // The page may arrive with one component or three; both are accepted here as long as the
        // pixels themselves are gray.
        const int components = page.colour == printer_sim::PageColour::rgb ? 3 : 1;
        const std::uint8_t* middle =
            &page.pixels[(static_cast<std::size_t>(page.height / 2) * page.width + page.width / 2) * components];
        // White paper would be 255, so a level below 250 shows that the fill arrived. The exact
        // level is left open because the red fill has to become some gray.
        EXPECT_LT(middle[0], 250) << "page " << page.number << " is filled";
        if (components == 3) {
            EXPECT_EQ(strongest(middle), -1) << "page " << page.number << " is gray";
        }
        int wrong = 0;
        for (int y = area.top + 1; y < area.bottom - 1; ++y)
            for (int x = area.left + 1; x < area.right - 1; ++x)
                if (std::memcmp(&page.pixels[(static_cast<std::size_t>(y) * page.width + x) * components], middle,
                                components) != 0 &&
                    ++wrong <= 3)
                    ADD_FAILURE() << "page " << page.number << ": (" << x << ", " << y << ") differs";
        EXPECT_EQ(wrong, 0) << "page " << page.number;
    }
}

// Under automatic colour a page is colour when anything drawn on it is not gray: a fill, a pen
// or text alone makes it a colour page; a page of gray marks prints gray.
TEST_F(SolidFillRoad, UnderAutomaticColourFillsPensAndTextInColourMakeAColourPage)
{
    set(FUNC_COLOR_MODE, kColourModeAutomatic);
    const COLORREF red = RGB(255, 0, 0);
    const std::vector<Fill> marks = {
        {"red by FillRect", red, fill_rect},
        {"red by a pen", red,
         [](HDC dc, const RECT& area, HBRUSH) {
             HPEN pen = CreatePen(PS_SOLID, 120, RGB(255, 0, 0));
             // The old pen is kept so that it can be selected again before the new one is deleted.
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, area.left + 300, area.bottom / 2, nullptr);
             LineTo(dc, area.right - 300, area.bottom / 2);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"red text", red,
         [](HDC dc, const RECT& area, HBRUSH) {
             LOGFONTW face{};
             // A negative height asks for the character height rather than the height of the cell.
             face.lfHeight = -400;
             face.lfWeight = FW_BOLD;
             std::u16string name = u"DejaVu Sans";
             // The copy brings no terminator; the zeroed structure supplies it after the 11
             // characters.
             std::copy(name.begin(), name.end(), face.lfFaceName);
             HFONT font = CreateFontIndirectW(&face);
             HGDIOBJ old = SelectObject(dc, font);
             SetTextColor(dc, RGB(255, 0, 0));
             // Without a background box, the glyphs are the only marks on the page.
             SetBkMode(dc, TRANSPARENT);
             TextOutW(dc, area.left + 300, area.bottom / 2, u"RED", 3);
             SelectObject(dc, old);
             DeleteObject(font);
         }},
        {"gray by FillRect", RGB(128, 128, 128), fill_rect},
    };
    std::vector<printer_sim::DecodedPage> pages;
    RECT area{};
    print_fills(marks, &pages, &area);
    ASSERT_EQ(pages.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(marks[i].what);
        const printer_sim::DecodedPage& page = pages[i];
        EXPECT_FALSE(blank(page));
        // The expected page kind comes from the mark's colour: red gives 0 and so a colour page,
        // (128, 128, 128) gives -1 and a gray one.
        const bool gray = strongest(marks[i].colour) == -1;
        EXPECT_EQ(page.colour, gray ? printer_sim::PageColour::gray : printer_sim::PageColour::rgb);
        // The scan below steps by three bytes, which fits only pages with three components.
        if (page.colour != printer_sim::PageColour::rgb)
            continue;
        std::size_t red_dots = 0, coloured_dots = 0;
        for (std::size_t at = 0; at + 2 < page.pixels.size(); at += 3) {
            const int s = strongest(&page.pixels[at]);
            red_dots += s == 0;
            coloured_dots += s != -1;
        }
        EXPECT_GT(red_dots, 0u);
        // Each red dot is also a coloured dot, so equal counts mean that none is green or blue.
        // The check before it rules out a match of zero with zero.
        EXPECT_EQ(red_dots, coloured_dots) << "every coloured dot is red";
    }
}

}  // namespace
