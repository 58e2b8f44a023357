// A stamped document printed through GDI with both driver modules: the user-interface module's
// page events draw a framed, turned text stamp or a picture stamp and the header and footer lines
// on every page, blank pages included, and the pages the printer decodes show them where the
// stamp layout places them, on back sides of a duplex job turned as the sheet is fed.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_ui/common/testing/bmp_writer.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/system_info.h"
#include "render/setting_ids.h"
#include "render/testing/road_preferences.h"
#include "render/tests/document_road_fixture.h"
#include "settings_items/item_types.h"

namespace {

using namespace render_test;

constexpr WORD kStampName = 297, kStampText = 299, kStampColour = 301, kStampFrame = 302, kStampPosition = 303,
               kStampFont = 304, kStampRepeat = 1288, kItemFont = 357, kItemColour = 373;
constexpr WORD kPrintUser = 1296, kPrintDocument = 1298, kPrintPageNumber = 1299;
constexpr WORD kSelectorUser = 351, kSelectorDocument = 353, kSelectorPageNumber = 354;
constexpr WORD kStampOverlay = 1287, kStampScale = 1856, kStampPicture = FUNC_STAMP_BITMAP_FILE;
constexpr WORD kDuplex = 16, kPagesPerSheet = 295;
constexpr WORD kRepeated = 0, kTopLeft = 0x101, kCentre = 0x202, kRightMiddle = 0x302, kBottomLeft = 0x103,
               kBottomRight = 0x303;
constexpr LONG kDpi = 600, kStampPoints = 36, kItemPoints = 12;
constexpr double kPi = 3.1415926536;
// The document's own drawing on each page: a black bar at the top left.
constexpr int kBarWidth = 400, kBarHeight = 20;
// The picture stamp: four quadrants, white and red above, green and yellow below, at 96 dpi.
constexpr LONG kPictureWidth = 96, kPictureHeight = 64, kPicturePerMetre = 3780;

struct Ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int top_x = 0, bottom_x = 0;  // where the topmost and the lowest inked rows start
    long count = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

bool red(const std::uint8_t* p) { return p[0] > 120 && p[1] < 90 && p[2] < 90; }
bool blue(const std::uint8_t* p) { return p[2] > 60 && p[0] < 60 && p[1] < 60; }
bool green(const std::uint8_t* p) { return p[1] > 110 && p[0] < 90 && p[2] < 90; }
bool yellow(const std::uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 90; }
bool black(const std::uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; }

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

// The picture stamp's file: rows bottom up, pixels blue, green, red.
std::string quadrant_picture()
{
    bmp_testing::BmpSpec spec;
    spec.width = kPictureWidth;
    spec.height = kPictureHeight;
    spec.x_pels_per_metre = spec.y_pels_per_metre = kPicturePerMetre;
    const DWORD stride = bmp_testing::bmp_stride(kPictureWidth, 24);
    spec.pixels.assign(static_cast<std::size_t>(stride) * kPictureHeight, 0);
    for (LONG row = 0; row < kPictureHeight; ++row)
        for (LONG x = 0; x < kPictureWidth; ++x) {
            const bool upper = row >= kPictureHeight / 2, left = x < kPictureWidth / 2;
            const COLORREF c = upper ? (left ? RGB(255, 255, 255) : RGB(255, 0, 0))
                                     : (left ? RGB(0, 160, 0) : RGB(255, 255, 0));
            BYTE* pixel = &spec.pixels[static_cast<std::size_t>(row) * stride + x * 3];
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
        }
    return bmp_testing::bmp_file_bytes(spec);
}

// A side of the picture on the page, as its header and the scale in tenths of a percent size it.
int drawn_side(LONG pixels, LONG scale)
{
    return static_cast<int>(1.0 / kPicturePerMetre * pixels * scale * kDpi / 25.4);
}

// Where the runs of one colour start along a row (or a column) of a page.
template <typename Colour>
std::vector<int> run_starts(const printer_sim::DecodedPage& page, Colour colour, int fixed, bool along_row)
{
    std::vector<int> starts;
    bool inside = false;
    const int length = along_row ? page.width : page.height;
    for (int i = 0; i < length; ++i) {
        const int x = along_row ? i : fixed, y = along_row ? fixed : i;
        const bool in = colour(&page.pixels[(static_cast<std::size_t>(y) * page.width + x) * 3]);
        if (in && !inside)
            starts.push_back(i);
        inside = in;
    }
    return starts;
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
    // The quadrant picture as the stamp, its text empty, as the printing preferences keep it for
    // an application: the picture's path and scale belong to the DEVMODE's extension, which
    // travels in the driver's own document-property file that the DEVMODE names.
    void set_picture_stamp(WORD position, LONG scale, bool transparent)
    {
        const std::string folder = state_ + "/drives/c/pics";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(bmp_testing::write_file(folder + "/seal.bmp", quadrant_picture()));
        ASSERT_TRUE(render_testing::road_keep_preferences(kRoadQueue, &devmode_, [&](BYTE* image) {
            return dm_WriteText(kStampPicture, image, nullptr, u"c:\\pics\\seal.bmp") &&
                   dm_WriteNumber(kStampScale, image, nullptr, scale);
        }));
        set_text(kStampName, u"Bitmap");
        set_text(kStampText, u"");
        set(kStampOverlay, transparent ? 1 : 0);
        set(kStampRepeat, position == kRepeated ? 1 : 0);
        set(kStampPosition, position);
    }
    // The user's and the document's names at the bottom left, the page number at the bottom right.
    void set_footer_lines()
    {
        set_font(kItemFont, dejavu(kItemPoints, FW_NORMAL));
        set(kItemColour, RGB(0, 0, 0x80));
        for (WORD id : {kPrintUser, kPrintDocument, kPrintPageNumber}) set(id, 1);
        set(kSelectorUser, kBottomLeft);
        set(kSelectorDocument, kBottomLeft);
        set(kSelectorPageNumber, kBottomRight);
    }
    // `count` pages, each with the short black bar at its top.
    void marked_pages(int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_GT(StartPage(dc_), 0);
            ASSERT_TRUE(PatBlt(dc_, 0, 0, kBarWidth, kBarHeight, BLACKNESS));
            ASSERT_GT(EndPage(dc_), 0);
        }
    }
    // A document on a DC of the current settings, a page with the bar for each true of `drawn`
    // and a page nothing is drawn on for each false, sent to the printer; the pages it decoded.
    std::vector<printer_sim::DecodedPage> print(const std::vector<bool>& drawn, const char16_t* name = u"Report")
    {
        if (dc_)
            DeleteDC(dc_);
        dc_ = nullptr;
        create();
        const int job = start_doc(name);
        EXPECT_GT(job, 0) << GetLastError();
        for (bool bar : drawn) {
            EXPECT_GT(StartPage(dc_), 0);
            if (bar) {
                EXPECT_TRUE(PatBlt(dc_, 0, 0, kBarWidth, kBarHeight, BLACKNESS));
            }
            EXPECT_GT(EndPage(dc_), 0);
        }
        EXPECT_GT(EndDoc(dc_), 0) << GetLastError();
        const std::size_t before = printer_sim::pages_decoded(sim_);
        EXPECT_EQ(send_job(static_cast<DWORD>(job)), 0) << file_bytes(state_ + "/host.out");
        EXPECT_TRUE(printer_sim::wait_streams(sim_, ++streams_, 60000));
        for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
            ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
        std::vector<printer_sim::DecodedPage> all = printer_sim::pages(sim_);
        return std::vector<printer_sim::DecodedPage>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    // The printable area on the page: its offset and size in device pixels.
    RECT printable()
    {
        if (!dc_)
            create();
        const int x = GetDeviceCaps(dc_, PHYSICALOFFSETX), y = GetDeviceCaps(dc_, PHYSICALOFFSETY);
        return RECT{x, y, x + GetDeviceCaps(dc_, HORZRES), y + GetDeviceCaps(dc_, VERTRES)};
    }

    // The area a stamp at a position is laid out in: from the printable area's top left, the
    // printable size less the page's margins in its cell, which on one page a side are the
    // paper's own margins around the printable area.
    RECT stamp_area()
    {
        const RECT area = printable();
        const int across = GetDeviceCaps(dc_, PHYSICALWIDTH) - (area.right - area.left);
        const int down = GetDeviceCaps(dc_, PHYSICALHEIGHT) - (area.bottom - area.top);
        return RECT{area.left, area.top, area.right - across, area.bottom - down};
    }

    int streams_ = 0;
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
    set_footer_lines();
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

    // The frame's box and its bounding box turned by 30 degrees, centred on the stamp's area.
    const RECT stamp_in = stamp_area();
    const double pen = std::floor(MulDiv(kStampPoints, kDpi, 72) * 0.07);
    const double bw = std::floor(stamp.cx * 1.2 + pen), bh = std::floor(stamp.cy * 1.2 + pen);
    const double a = 30 * kPi / 180;
    const double turned_w = bw * std::cos(a) + bh * std::sin(a), turned_h = bw * std::sin(a) + bh * std::cos(a);
    const int centre_x = offset_x + area_w / 2, centre_y = offset_y + area_h / 2;
    const double stamp_x = (stamp_in.left + stamp_in.right) / 2.0, stamp_y = (stamp_in.top + stamp_in.bottom) / 2.0;
    for (const printer_sim::DecodedPage& page : pages) {
        SCOPED_TRACE("page " + std::to_string(page.number));
        const Ink s = ink_of(page, red, 0, 0, page.width, page.height);
        ASSERT_GT(s.count, 10000) << "the stamp is drawn";
        EXPECT_NEAR((s.left + s.right) / 2.0, stamp_x, 12);
        EXPECT_NEAR((s.top + s.bottom) / 2.0, stamp_y, 12);
        EXPECT_NEAR(s.width(), turned_w, turned_w * 0.03);
        EXPECT_NEAR(s.height(), turned_h, turned_h * 0.03);
        // Turned anticlockwise: the box's top right corner is its highest point, its bottom
        // left corner its lowest.
        EXPECT_GT(s.top_x, stamp_x + turned_w / 4) << s.top_x;
        EXPECT_LT(s.bottom_x, stamp_x - turned_w / 4) << s.bottom_x;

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

// A picture stamp at a position prints at the size its header states, scaled, at the
// layout's place in the printable area, on both pages beside the footer lines; opaque it
// covers the document's bar beneath it, combined with the page the bar shows through.
TEST_F(StampedDocument, APictureStampLandsAtItsPlacementOnEveryPage)
{
    const struct Row {
        WORD position;
        bool transparent;
        bool bar_shows;  // through the picture's white quadrant, or beside the picture
    } rows[] = {
        {kRightMiddle, false, true},
        {kTopLeft, false, false},
        {kTopLeft, true, true},
    };
    win32::set_user_name(u"Pat");
    set(kDuplex, DMDUP_SIMPLEX);
    set_footer_lines();
    constexpr LONG kScale = 1500;
    const int w = drawn_side(kPictureWidth, kScale), h = drawn_side(kPictureHeight, kScale);
    const RECT area = printable(), stamp_in = stamp_area();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "position 0x" << std::hex << row.position << std::dec
                                          << (row.transparent ? ", combined with the page" : ", opaque"));
        set_picture_stamp(row.position, kScale, row.transparent);
        const std::vector<printer_sim::DecodedPage> pages = print({true, true});
        ASSERT_EQ(pages.size(), 2u);
        const int area_w = stamp_in.right - stamp_in.left, area_h = stamp_in.bottom - stamp_in.top;
        const int x = stamp_in.left + (row.position == kRightMiddle ? area_w - w : 0);
        const int y = stamp_in.top + (row.position == kRightMiddle ? static_cast<int>((area_h - h) * 0.5) : 0);
        for (const printer_sim::DecodedPage& page : pages) {
            SCOPED_TRACE("page " + std::to_string(page.number));
            // Each quadrant where the picture's layout puts it, the right way up.
            const struct Quadrant {
                bool (*colour)(const std::uint8_t*);
                int left, top, right, bottom;
                const char* name;
            } quadrants[] = {
                {red, x + w / 2, y, x + w - 1, y + h / 2 - 1, "red, top right"},
                {green, x, y + h / 2, x + w / 2 - 1, y + h - 1, "green, bottom left"},
                {yellow, x + w / 2, y + h / 2, x + w - 1, y + h - 1, "yellow, bottom right"},
            };
            for (const Quadrant& q : quadrants) {
                SCOPED_TRACE(q.name);
                const Ink ink = ink_of(page, q.colour, 0, 0, page.width, page.height);
                ASSERT_GT(ink.count, static_cast<long>(w / 2) * (h / 2) * 9 / 10);
                EXPECT_NEAR(ink.left, q.left, 3);
                EXPECT_NEAR(ink.top, q.top, 3);
                EXPECT_NEAR(ink.right, q.right, 3);
                EXPECT_NEAR(ink.bottom, q.bottom, 3);
            }
            const Ink bar = ink_of(page, black, area.left, area.top, area.left + kBarWidth, area.top + kBarHeight);
            if (row.bar_shows)
                EXPECT_GT(bar.count, kBarWidth * kBarHeight * 9 / 10);
            else
                EXPECT_EQ(bar.count, 0) << "covered by the white quadrant";
            EXPECT_GT(ink_of(page, blue, 0, area.bottom - 200, page.width / 2, page.height).count, 500)
                << "the names' line";
            EXPECT_GT(ink_of(page, blue, page.width / 2, area.bottom - 200, page.width, page.height).count, 100)
                << "the page number";
        }
    }
}

// A repeated picture is laid out from the side's top left in tiles of its own size, each moved
// there by its mark origin.
TEST_F(StampedDocument, ARepeatedPictureTilesThePageAtItsOwnSize)
{
    set(kDuplex, DMDUP_SIMPLEX);
    set_footer_lines();
    set_picture_stamp(kRepeated, 1000, false);
    const int w = drawn_side(kPictureWidth, 1000), h = drawn_side(kPictureHeight, 1000);
    const std::vector<printer_sim::DecodedPage> pages = print({true});
    ASSERT_EQ(pages.size(), 1u);
    const printer_sim::DecodedPage& page = pages[0];
    const Ink reds = ink_of(page, red, 0, 0, page.width, page.height);
    ASSERT_GT(reds.count, 10000);
    EXPECT_GT(reds.width(), page.width * 8 / 10) << "tiles across the page";
    EXPECT_GT(reds.height(), page.height * 8 / 10) << "tiles down the page";
    // Along a row through the first tiles' red quadrants, and down a column through a middle
    // tile's, clear of the footer lines.
    const std::vector<int> across = run_starts(page, red, reds.top + 10, true);
    ASSERT_GE(across.size(), 3u);
    for (std::size_t i = 1; i < across.size(); ++i)
        EXPECT_NEAR(across[i] - across[i - 1], w, 2) << "tile " << i;
    const std::vector<int> down = run_starts(page, red, across[across.size() / 2] + 10, false);
    ASSERT_GE(down.size(), 3u);
    for (std::size_t i = 1; i < down.size(); ++i)
        EXPECT_NEAR(down[i] - down[i - 1], h, 2) << "tile row " << i;
}

// A page the document draws nothing on still prints unless blank pages are skipped, and it
// carries the stamp and its page number as the others do; on a shared sheet side its marks lie
// in its own slot, not on the page before.
TEST_F(StampedDocument, ABlankPageCarriesItsMarksInItsOwnPlace)
{
    set(kDuplex, DMDUP_SIMPLEX);
    set_stamp(u"DRAFT", kStampPoints, 0, kCentre);
    set_footer_lines();
    {
        SCOPED_TRACE("one page a side, the second blank");
        const std::vector<printer_sim::DecodedPage> pages = print({true, false, true});
        ASSERT_EQ(pages.size(), 3u);
        for (const printer_sim::DecodedPage& page : pages) {
            SCOPED_TRACE("page " + std::to_string(page.number));
            EXPECT_GT(ink_of(page, red, 0, 0, page.width, page.height).count, 5000) << "the stamp";
            EXPECT_GT(ink_of(page, blue, page.width / 2, page.height / 2, page.width, page.height).count, 100)
                << "the page number";
            EXPECT_EQ(ink_of(page, black, 0, 0, page.width, page.height / 4).count > 0, page.number != 2)
                << "the document's bar";
        }
    }
    {
        SCOPED_TRACE("blank pages skipped");
        set(FUNC_SKIP_BLANK_PAGES, 1);
        const std::vector<printer_sim::DecodedPage> pages = print({true, false, true});
        ASSERT_EQ(pages.size(), 2u);
        for (const printer_sim::DecodedPage& page : pages)
            EXPECT_GT(ink_of(page, red, 0, 0, page.width, page.height).count, 5000) << "page " << page.number;
        set(FUNC_SKIP_BLANK_PAGES, 0);
    }
    {
        SCOPED_TRACE("two pages a side, the second blank");
        set(kPagesPerSheet, 2);
        const std::vector<printer_sim::DecodedPage> pages = print({true, false});
        ASSERT_EQ(pages.size(), 1u);
        const printer_sim::DecodedPage& side = pages[0];
        EXPECT_GT(ink_of(side, red, 0, 0, side.width, side.height / 2).count, 2000) << "the first page's stamp";
        EXPECT_GT(ink_of(side, red, 0, side.height / 2, side.width, side.height).count, 2000)
            << "the second page's stamp";
    }
}

// The printer's pages are the sheets as fed. The paper turns over between its sides so that a
// long-edge back side comes through head last: its page, marks and content alike, arrives
// turned half round; a short-edge back side arrives upright. Paper that comes turned from its
// tray swaps the two.
TEST_F(StampedDocument, BackSidesTurnAsTheSheetIsFed)
{
    const struct Row {
        short duplex;
        LONG feed_turned;
        printer_sim::PageSides sides;
        bool back_turned;
    } rows[] = {
        {DMDUP_VERTICAL, 0, printer_sim::PageSides::duplex_vertical_binding, true},
        {DMDUP_HORIZONTAL, 0, printer_sim::PageSides::duplex_horizontal_binding, false},
        {DMDUP_VERTICAL, 1, printer_sim::PageSides::duplex_vertical_binding, false},
    };
    win32::set_user_name(u"Pat");
    set_stamp(u"CONFIDENTIAL", 24, 0, kCentre);
    set_footer_lines();
    const RECT area = printable(), stamp_in = stamp_area();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "duplex " << row.duplex << ", paper turned " << row.feed_turned);
        set(kDuplex, row.duplex);
        set(FUNC_PAPER_FEED_TURNED, row.feed_turned);
        const std::vector<printer_sim::DecodedPage> pages = print({true, true});
        ASSERT_EQ(pages.size(), 2u);
        for (const printer_sim::DecodedPage& page : pages) {
            const bool turned = page.number == 2 && row.back_turned;
            SCOPED_TRACE(::testing::Message() << "page " << page.number << (turned ? ", turned" : ", upright"));
            EXPECT_EQ(page.sides, row.sides);
            EXPECT_EQ(page.back_side, page.number == 2);
            // Where the page's own corners lie on the sheet: the bar's at the top left, the names'
            // line at the bottom left, the page number at the bottom right.
            auto at = [&](int x, int y) { return turned ? POINT{page.width - 1 - x, page.height - 1 - y} : POINT{x, y}; };
            auto ink_in = [&](bool (*colour)(const std::uint8_t*), int x0, int y0, int x1, int y1) {
                const POINT a = at(x0, y0), b = at(x1 - 1, y1 - 1);
                return ink_of(page, colour, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                              std::max(a.y, b.y) + 1);
            };
            const Ink bar = ink_in(black, area.left - 4, area.top - 4, area.left + kBarWidth + 4,
                                   area.top + kBarHeight + 4);
            EXPECT_GT(bar.count, kBarWidth * kBarHeight * 9 / 10) << "the bar at the page's top left";
            const int mid_x = (area.left + area.right) / 2, mid_y = (area.top + area.bottom) / 2;
            EXPECT_GT(ink_in(blue, area.left, mid_y, mid_x, area.bottom).count, 500) << "the names' line";
            EXPECT_GT(ink_in(blue, mid_x, mid_y, area.right, area.bottom).count, 100) << "the page number";
            EXPECT_EQ(ink_in(blue, area.left, area.top, area.right, mid_y).count, 0) << "nothing in the upper half";
            const Ink stamp = ink_of(page, red, 0, 0, page.width, page.height);
            ASSERT_GT(stamp.count, 3000);
            const POINT centre = at((stamp_in.left + stamp_in.right) / 2, (stamp_in.top + stamp_in.bottom) / 2);
            EXPECT_NEAR((stamp.left + stamp.right) / 2.0, centre.x, 12);
            EXPECT_NEAR((stamp.top + stamp.bottom) / 2.0, centre.y, 12);
        }
    }
}

}  // namespace
