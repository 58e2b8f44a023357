// A stamped document printed through GDI with both driver modules: the user-interface module's
// page events draw a framed, turned text stamp and the header and footer lines on every page,
// and the pages the printer decodes show them where the stamp layout places them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "driver_core/rules/setting_ids.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/system_info.h"
#include "render/setting_ids.h"
#include "render/tests/document_road_fixture.h"
#include "settings_items/item_types.h"

namespace {

using namespace render_test;

constexpr WORD kStampName = 297, kStampText = 299, kStampColour = 301, kStampFrame = 302, kStampPosition = 303,
               kStampFont = 304, kStampRepeat = 1288, kItemFont = 357, kItemColour = 373;
constexpr WORD kPrintUser = 1296, kPrintDocument = 1298, kPrintPageNumber = 1299;
constexpr WORD kSelectorUser = 351, kSelectorDocument = 353, kSelectorPageNumber = 354;
constexpr WORD kDuplex = 16, kPagesPerSheet = 295;
constexpr WORD kRepeated = 0, kCentre = 0x202, kBottomLeft = 0x103, kBottomRight = 0x303;
constexpr LONG kDpi = 600, kStampPoints = 36, kItemPoints = 12;
constexpr double kPi = 3.1415926536;

struct Ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int top_x = 0, bottom_x = 0;  // where the topmost and the lowest inked rows start
    long count = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

bool red(const std::uint8_t* p) { return p[0] > 120 && p[1] < 90 && p[2] < 90; }
bool blue(const std::uint8_t* p) { return p[2] > 60 && p[0] < 60 && p[1] < 60; }

// The bounding box of the pixels of one colour within [x0, x1) x [y0, y1).
template <typename Colour>
Ink ink_of(const printer_sim::DecodedPage& page, Colour colour, int x0, int y0, int x1, int y1)
{
    Ink ink;
    for (int y = std::max(y0, 0); y < std::min(y1, page.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, page.width); ++x) {
            if (!colour(&page.pixels[(static_cast<std::size_t>(y) * page.width + x) * 3]))
                continue;
            if (y < ink.top)
                ink.top = y, ink.top_x = x;
            if (y >= ink.bottom) {
                if (y > ink.bottom)
                    ink.bottom_x = x;
                ink.bottom = y;
            }
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ++ink.count;
        }
    return ink;
}

LOGFONTW dejavu(LONG height, LONG weight, LONG escapement = 0)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfEscapement = escapement;
    const char16_t face[] = u"DejaVu Sans";
    std::memcpy(f.lfFaceName, face, sizeof face);
    return f;
}

class StampedDocument : public DocumentRoad {
protected:
    void TearDown() override
    {
        win32::set_user_name(u"");
        DocumentRoad::TearDown();
    }
    void set_stamp(const char16_t* text, LONG points, LONG escapement, WORD position)
    {
        set_text(kStampName, u"Confidential");
        set_text(kStampText, text);
        set_font(kStampFont, dejavu(points, FW_BOLD, escapement));
        set(kStampColour, RGB(0xC0, 0, 0));
        set(kStampRepeat, position == kRepeated ? 1 : 0);
        set(kStampPosition, position);
    }
    // `count` pages, each with a short black bar at its top: a page nothing is drawn on is never
    // set up, and its marks are not asked for.
    void marked_pages(int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_GT(StartPage(dc_), 0);
            ASSERT_TRUE(PatBlt(dc_, 0, 0, 400, 20, BLACKNESS));
            ASSERT_GT(EndPage(dc_), 0);
        }
    }
    void set_text(WORD id, const char16_t* text) { ASSERT_TRUE(dm_WriteText(id, devmode_.data(), nullptr, text)) << id; }
    void set_font(WORD id, const LOGFONTW& font)
    {
        ASSERT_EQ(dm_SetValueV(devmode_.data(), nullptr, id, VALUE_LOGFONT, sizeof font,
                               reinterpret_cast<ULONG_PTR>(&font)),
                  0)
            << id;
    }
    // The extent of a text as the page events measure it on the printer DC.
    SIZE measure(const std::u16string& text, LONG points, LONG weight)
    {
        LOGFONTW f = dejavu(-MulDiv(points, kDpi, 72), weight);
        HFONT font = CreateFontIndirectW(&f);
        HGDIOBJ old = SelectObject(dc_, font);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc_, text.c_str(), -1, &r, DT_CALCRECT | DT_NOCLIP);
        SelectObject(dc_, old);
        DeleteObject(font);
        return SIZE{r.right, r.bottom};
    }
};

TEST_F(StampedDocument, EveryPageShowsTheTurnedFramedStampAndTheHeaderLines)
{
    win32::set_user_name(u"Pat");
    // One-sided, so the printer decodes every page the right way up.
    set(kDuplex, DMDUP_SIMPLEX);
    set_stamp(u"CONFIDENTIAL", kStampPoints, 300, kCentre);
    set(kStampFrame, 1);
    set_font(kItemFont, dejavu(kItemPoints, FW_NORMAL));
    set(kItemColour, RGB(0, 0, 0x80));
    for (WORD id : {kPrintUser, kPrintDocument, kPrintPageNumber}) set(id, 1);
    set(kSelectorUser, kBottomLeft);
    set(kSelectorDocument, kBottomLeft);
    set(kSelectorPageNumber, kBottomRight);
    create();
    const int offset_x = GetDeviceCaps(dc_, PHYSICALOFFSETX), offset_y = GetDeviceCaps(dc_, PHYSICALOFFSETY);
    const int area_w = GetDeviceCaps(dc_, HORZRES), area_h = GetDeviceCaps(dc_, VERTRES);
    const SIZE stamp = measure(u"CONFIDENTIAL", kStampPoints, FW_BOLD);
    const SIZE line = measure(u"Pat : Quarterly report", kItemPoints, FW_NORMAL);
    const int job = start_doc(u"Quarterly report");
    ASSERT_GT(job, 0) << GetLastError();
    marked_pages(2);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    ASSERT_EQ(pages.size(), 2u) << "no page is added at the end for a stamp at a position";

    // The frame's box and its bounding box turned by 30 degrees, centred on the printable area.
    const double pen = std::floor(MulDiv(kStampPoints, kDpi, 72) * 0.07);
    const double bw = std::floor(stamp.cx * 1.2 + pen), bh = std::floor(stamp.cy * 1.2 + pen);
    const double a = 30 * kPi / 180;
    const double turned_w = bw * std::cos(a) + bh * std::sin(a), turned_h = bw * std::sin(a) + bh * std::cos(a);
    const int centre_x = offset_x + area_w / 2, centre_y = offset_y + area_h / 2;
    for (const printer_sim::DecodedPage& page : pages) {
        SCOPED_TRACE("page " + std::to_string(page.number));
        const Ink s = ink_of(page, red, 0, 0, page.width, page.height);
        ASSERT_GT(s.count, 10000) << "the stamp is drawn";
        EXPECT_NEAR((s.left + s.right) / 2.0, centre_x, 12);
        EXPECT_NEAR((s.top + s.bottom) / 2.0, centre_y, 12);
        EXPECT_NEAR(s.width(), turned_w, turned_w * 0.03);
        EXPECT_NEAR(s.height(), turned_h, turned_h * 0.03);
        // Turned anticlockwise: the box's top right corner is its highest point, its bottom
        // left corner its lowest.
        EXPECT_GT(s.top_x, centre_x + turned_w / 4) << s.top_x;
        EXPECT_LT(s.bottom_x, centre_x - turned_w / 4) << s.bottom_x;

        // The user's and the document's names share one line at the bottom left, the page
        // number stands at the bottom right, in the texts' colour.
        const int area_bottom = offset_y + area_h;
        const Ink left = ink_of(page, blue, 0, centre_y, centre_x, page.height);
        ASSERT_GT(left.count, 500) << "the bottom-left line is drawn";
        EXPECT_NEAR(left.left, offset_x, 15);
        EXPECT_LE(left.bottom, area_bottom);
        EXPECT_GT(left.bottom, area_bottom - line.cy);
        EXPECT_NEAR(left.width(), line.cx, line.cx * 0.05) << "\"Pat : Quarterly report\" on one line";
        const Ink right = ink_of(page, blue, centre_x, centre_y, page.width, page.height);
        ASSERT_GT(right.count, 100) << "the page number is drawn";
        EXPECT_NEAR(right.right, offset_x + area_w, 15);
        EXPECT_LE(right.bottom, area_bottom);
        EXPECT_LT(right.width(), line.cx / 3);
        EXPECT_EQ(ink_of(page, blue, 0, 0, page.width, centre_y).count, 0) << "nothing in the upper half";
    }
}

// A repeated stamp goes on each sheet side once it is full; the last side, half full, gets it
// on a page added at the document's end, so both sides the printer decodes are covered.
TEST_F(StampedDocument, ARepeatedStampCoversTheLastHalfFullSideToo)
{
    set(kDuplex, DMDUP_SIMPLEX);
    set(kPagesPerSheet, 2);
    set_stamp(u"COPY", 24, 0, kRepeated);
    create();
    const int job = start_doc(u"Three pages");
    ASSERT_GT(job, 0) << GetLastError();
    marked_pages(3);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    ASSERT_EQ(pages.size(), 2u) << "the added page is drawn on the last side, not on a side of its own";
    for (const printer_sim::DecodedPage& page : pages) {
        SCOPED_TRACE("side " + std::to_string(page.number));
        const Ink s = ink_of(page, red, 0, 0, page.width, page.height);
        ASSERT_GT(s.count, 10000);
        EXPECT_GT(s.width(), page.width * 8 / 10) << "tiles across the side";
        EXPECT_GT(s.height(), page.height * 8 / 10) << "tiles down the side";
    }
}

}  // namespace
