// A four-page document printed through GDI on our printer as a 2 x 2 poster and as a booklet, its
// spool job sent by the spooler host through the language monitor to the simulated printer: the
// decoded sheets show each page's tiles, and the booklet's pages two to a side in folding order.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "driver_core/job_header/setting_ids.h"
#include "platform/gdi/draw/draw.h"
#include "render/setting_ids.h"
#include "render/tests/document_road_fixture.h"

namespace {

using namespace render_test;

constexpr LONG kLayoutPoster = 1, kLayoutBooklet = 2, kPoster2x2 = 514, kPaperA5 = 11;
// The colour of each page, as the printer decodes it (0xRRGGBB) and as GDI takes it.
constexpr std::array<std::uint32_t, 4> kColours = {0xFF0000, 0x00C000, 0x0000FF, 0xFFC000};

COLORREF ref(std::uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::uint32_t at(const printer_sim::DecodedPage& page, int x, int y)
{
    const std::uint8_t* p = &page.pixels[(static_cast<std::size_t>(y) * page.width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

bool close_to(std::uint32_t got, std::uint32_t want)
{
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 60)
            return false;
    return true;
}

// The page colour (index into kColours) most of the sampled pixels of the rectangle have, -1
// when none has a tenth of them; `black` counts the black samples.
int dominant(const printer_sim::DecodedPage& page, int left, int top, int right, int bottom, int* black = nullptr)
{
    std::array<int, 4> counts{};
    int samples = 0, dark = 0;
    for (int y = top; y < bottom; y += 8)
        for (int x = left; x < right; x += 8) {
            ++samples;
            const std::uint32_t c = at(page, x, y);
            if (close_to(c, 0))
                ++dark;
            for (std::size_t i = 0; i < kColours.size(); ++i)
                if (close_to(c, kColours[i]))
                    ++counts[i];
        }
    if (black)
        *black = dark;
    int best = -1;
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] * 10 >= samples && (best < 0 || counts[i] > counts[static_cast<std::size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

class DocumentImposition : public DocumentRoad {
protected:
    // Four pages: each filled with its colour, a black square in its top-left quarter.
    void four_pages()
    {
        const int width = GetDeviceCaps(dc_, HORZRES), height = GetDeviceCaps(dc_, VERTRES);
        for (int i = 0; i < 4; ++i) {
            ASSERT_GT(StartPage(dc_), 0) << GetLastError();
            HBRUSH colour = CreateSolidBrush(ref(kColours[static_cast<std::size_t>(i)]));
            HGDIOBJ pen = SelectObject(dc_, GetStockObject(NULL_PEN));
            HGDIOBJ brush = SelectObject(dc_, colour);
            Rectangle(dc_, width / 8, height / 8, 7 * width / 8, 7 * height / 8);
            SelectObject(dc_, GetStockObject(BLACK_BRUSH));
            Rectangle(dc_, width / 6, height / 6, width / 4, height / 4);
            SelectObject(dc_, brush);
            SelectObject(dc_, pen);
            DeleteObject(colour);
            ASSERT_GT(EndPage(dc_), 0) << GetLastError();
        }
    }
    std::vector<printer_sim::DecodedPage> print_four_pages()
    {
        create();
        const int job = start_doc(u"four pages");
        EXPECT_GT(job, 0) << GetLastError();
        four_pages();
        EXPECT_GT(EndDoc(dc_), 0) << GetLastError();
        std::vector<printer_sim::DecodedPage> pages;
        print_job(static_cast<DWORD>(job), &pages);
        return pages;
    }
};

TEST_F(DocumentImposition, APosterPrintsEachPageAsFourTilesInTurn)
{
    // Sixteen sheets: on A5 each has half of A4's pixels, and the checks need no more.
    set(FUNC_DM_PAPER_SIZE, kPaperA5);
    set(FUNC_SPECIAL_LAYOUT, kLayoutPoster);
    set(FUNC_POSTER_SIZE, kPoster2x2);
    set(FUNC_DM_DUPLEX, DMDUP_SIMPLEX);
    const std::vector<printer_sim::DecodedPage> sheets = print_four_pages();
    ASSERT_EQ(sheets.size(), 16u) << "four tiles a page";
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const printer_sim::DecodedPage& sheet = sheets[s];
        int black = 0;
        EXPECT_EQ(dominant(sheet, sheet.width / 4, sheet.height / 4, 3 * sheet.width / 4, 3 * sheet.height / 4),
                  static_cast<int>(s / 4))
            << "sheet " << s << " shows a quarter of page " << s / 4 + 1;
        dominant(sheet, 0, 0, sheet.width, sheet.height, &black);
        EXPECT_EQ(black > 0, s % 4 == 0) << "sheet " << s << ": only the first tile holds the top-left square";
    }
}

TEST_F(DocumentImposition, ABookletPrintsTwoPagesASideInFoldingOrder)
{
    set(FUNC_SPECIAL_LAYOUT, kLayoutBooklet);
    set(FUNC_BOOKLET_ALLOWED, 0);
    const std::vector<printer_sim::DecodedPage> sheets = print_four_pages();
    ASSERT_EQ(sheets.size(), 2u) << "one sheet, both sides";
    std::vector<std::pair<int, int>> halves;
    for (const printer_sim::DecodedPage& sheet : sheets) {
        const int middle = sheet.height / 2;
        halves.emplace_back(dominant(sheet, 0, middle / 4, sheet.width, 3 * middle / 4),
                            dominant(sheet, 0, middle + middle / 4, sheet.width, middle + 3 * middle / 4));
    }
    // The outer side holds the first page above the last; the inner side, turned over the short
    // edge, holds the third above the second, so that the second lies behind the first.
    EXPECT_EQ(halves[0], (std::pair{0, 3})) << halves[0].first << " " << halves[0].second;
    EXPECT_EQ(halves[1], (std::pair{2, 1})) << halves[1].first << " " << halves[1].second;
}

}  // namespace
