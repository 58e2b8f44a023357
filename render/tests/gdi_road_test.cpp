// The whole print road from an application: a test application draws two pages through GDI on
// a printer DC of our printer, the rendering module turns them into the engine's job, the
// spooler host sends it through the language monitor to the simulated printer, and the pages it
// decodes are compared with a cairo picture drawn from the same coordinates.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/printer/printing.h"
#include "render/setting_ids.h"
#include "render/tests/road_fixture.h"

namespace {

using namespace render_test;

class GdiRoad : public RoadDocument {
protected:
    void SetUp() override
    {
        RoadDocument::SetUp();
        if (HasFatalFailure())
            return;
        end_document();  // the application's document is the one printed
        // Automatic colour composes recorded sheet sides, which this module does not yet do.
        set(FUNC_COLOR_MODE, 2);
        devmode_.assign(pdev_->settings_image, pdev_->settings_image + kDevmodeBufferSize);
        devmode_.resize(kDcDevmodeBytes, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode_.data());
        dm->dmDriverExtra = static_cast<WORD>(kDcDevmodeBytes - dm->dmSize);
        DcDevmodeTrailer trailer{};
        trailer.trailerSize = sizeof trailer;
        std::memcpy(devmode_.data() + kDevmodeBufferSize, &trailer, sizeof trailer);
    }
    HDC create_dc() { return CreateDCW(u"WINSPOOL", kQueue, nullptr, reinterpret_cast<DEVMODEW*>(devmode_.data())); }

    std::vector<BYTE> devmode_;
};


// The printable area's corner on the paper, in dots.
constexpr int kOffset = 99;
constexpr int kPaperWidth = 4961, kPaperHeight = 7016;

// Colours as COLORREF and as the page's 0x00RRGGBB.
struct Colour {
    BYTE r, g, b;
    COLORREF ref() const { return RGB(r, g, b); }
    void use(cairo_t* cr) const { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }
};
constexpr Colour kRed{255, 0, 0}, kBlue{0, 0, 200}, kGreen{0, 160, 0}, kMagenta{200, 0, 200}, kOrange{255, 140, 0},
    kBlack{0, 0, 0}, kPurple{100, 30, 160}, kCyan{0, 200, 200}, kDarkGreen{0, 90, 40}, kGray{200, 200, 200},
    kYellow{250, 230, 0};

// The hatched rectangle (left alone by the reference: the engine's hatch cell is its own) and
// the pictures of page 2 (compared by their signal-to-noise ratio: the engine codes the bands
// of pictures as JPEG).
constexpr RECT kHatched{2600, 1000, 3400, 1600};
constexpr RECT kPhoto{200, 200, 1224, 712};
constexpr RECT kIndexed{1600, 200, 1800, 400};

// A picture of the paper in the page's pixel form, drawn from the same coordinates with cairo.
class Reference {
public:
    Reference()
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPaperWidth, kPaperHeight)), cr_(cairo_create(surface_))
    {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_translate(cr_, kOffset, kOffset);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    }
    ~Reference()
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_t* cr() const { return cr_; }
    std::uint32_t at(int x, int y) const
    {
        cairo_surface_flush(surface_);
        const auto* row = cairo_image_surface_get_data(surface_) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v & 0xFFFFFF;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

bool in(const RECT& r, int x, int y)
{
    return x >= r.left + kOffset && x < r.right + kOffset && y >= r.top + kOffset && y < r.bottom + kOffset;
}

int channel_gap(std::uint32_t a, std::uint32_t b)
{
    int gap = 0;
    for (int shift : {16, 8, 0})
        gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

// The share of pixels outside `skip` off by more than 8 levels.
double share_off(const printer_sim::DecodedPage& page, const Reference& want, const std::vector<RECT>& skip)
{
    long long off = 0, total = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            bool skipped = false;
            for (const RECT& r : skip)
                skipped = skipped || in(r, x, y);
            if (skipped)
                continue;
            ++total;
            if (channel_gap(pixel(page, x, y), want.at(x, y)) > 8)
                ++off;
        }
    return total ? static_cast<double>(off) / static_cast<double>(total) : 1;
}

double psnr(const printer_sim::DecodedPage& page, const Reference& want, const RECT& r)
{
    double sum = 0;
    long long n = 0;
    for (int y = r.top + kOffset; y < r.bottom + kOffset; ++y)
        for (int x = r.left + kOffset; x < r.right + kOffset; ++x) {
            const std::uint32_t a = pixel(page, x, y), b = want.at(x, y);
            for (int shift : {16, 8, 0}) {
                const double d = static_cast<double>((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
                sum += d * d;
                ++n;
            }
        }
    const double mse = sum / static_cast<double>(n);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// GDI objects selected for one drawing and put back after it.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ pen, HGDIOBJ brush) : dc_(dc), pen_(pen), brush_(brush)
    {
        old_pen_ = SelectObject(dc, pen);
        old_brush_ = SelectObject(dc, brush);
    }
    ~Selected()
    {
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
    }

private:
    HDC dc_;
    HGDIOBJ pen_, brush_, old_pen_, old_brush_;
};

HGDIOBJ no_pen() { return GetStockObject(NULL_PEN); }
HGDIOBJ no_brush() { return GetStockObject(NULL_BRUSH); }

// A five-pointed star around (cx, cy) whose figure crosses itself.
std::vector<POINT> star(int cx, int cy, int r)
{
    std::vector<POINT> points;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        points.push_back(POINT{cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))});
    }
    return points;
}

// The shapes of page 1, through GDI and into the reference.
void draw_shapes(HDC dc, cairo_t* cr)
{
    auto box = [&](const RECT& r) { cairo_rectangle(cr, r.left, r.top, r.right - 1 - r.left, r.bottom - 1 - r.top); };
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kRed.ref()));
        Rectangle(dc, 200, 200, 1200, 800);
        kRed.use(cr);
        box({200, 200, 1200, 800});
        cairo_fill(cr);
    }
    {
        Selected s(dc, CreatePen(PS_SOLID, 20, kBlue.ref()), no_brush());
        Rectangle(dc, 1400, 200, 2400, 800);
        kBlue.use(cr);
        cairo_set_line_width(cr, 20);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        box({1400, 200, 2400, 800});
        cairo_stroke(cr);
    }
    auto oval = [&](const RECT& r) {
        const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, (r.right - 1 - r.left) / 2.0, (r.bottom - 1 - r.top) / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kGreen.ref()));
        Ellipse(dc, 200, 1000, 1200, 1600);
        kGreen.use(cr);
        oval({200, 1000, 1200, 1600});
        cairo_fill(cr);
    }
    {
        Selected s(dc, CreatePen(PS_SOLID, 10, kMagenta.ref()), no_brush());
        Ellipse(dc, 1400, 1000, 2400, 1600);
        kMagenta.use(cr);
        cairo_set_line_width(cr, 10);
        oval({1400, 1000, 2400, 1600});
        cairo_stroke(cr);
    }
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kOrange.ref()));
        SetPolyFillMode(dc, WINDING);
        const std::vector<POINT> points = star(3400, 600, 400);
        Polygon(dc, points.data(), static_cast<int>(points.size()));
        kOrange.use(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (const POINT& p : points)
            cairo_line_to(cr, p.x, p.y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    {
        const LOGBRUSH ink{BS_SOLID, kBlack.ref(), 0};
        const DWORD dashes[2] = {60, 30};
        Selected s(dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 10, &ink, 2, dashes), no_brush());
        MoveToEx(dc, 200, 1800, nullptr);
        LineTo(dc, 2400, 1800);
        kBlack.use(cr);
        const double lengths[2] = {60, 30};
        cairo_set_dash(cr, lengths, 2, 0);
        cairo_set_line_width(cr, 10);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr, 200, 1800);
        cairo_line_to(cr, 2400, 1800);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    {
        Selected s(dc, CreatePen(PS_SOLID, 40, kPurple.ref()), no_brush());
        MoveToEx(dc, 200, 2000, nullptr);
        LineTo(dc, 2400, 2400);
        kPurple.use(cr);
        cairo_set_line_width(cr, 40);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 200, 2000);
        cairo_line_to(cr, 2400, 2400);
        cairo_stroke(cr);
    }
    {
        Selected s(dc, no_pen(), CreateHatchBrush(HS_CROSS, kBlue.ref()));
        Rectangle(dc, kHatched.left, kHatched.top, kHatched.right, kHatched.bottom);
    }
    {
        // A rectangle clip, then a clip of two rectangles.
        SaveDC(dc);
        IntersectClipRect(dc, 200, 2600, 1000, 3000);
        {
            Selected s(dc, no_pen(), CreateSolidBrush(kCyan.ref()));
            Rectangle(dc, 0, 2500, 1500, 3500);
        }
        RestoreDC(dc, -1);
        kCyan.use(cr);
        cairo_rectangle(cr, 200, 2600, 800, 400);
        cairo_fill(cr);

        HRGN a = CreateRectRgn(1400, 2600, 2000, 3200), b = CreateRectRgn(1800, 3000, 2600, 3600);
        CombineRgn(a, a, b, RGN_OR);
        SaveDC(dc);
        SelectClipRgn(dc, a);
        {
            Selected s(dc, no_pen(), CreateSolidBrush(kDarkGreen.ref()));
            Ellipse(dc, 1300, 2500, 2700, 3700);
        }
        RestoreDC(dc, -1);
        DeleteObject(a);
        DeleteObject(b);
        cairo_save(cr);
        cairo_rectangle(cr, 1400, 2600, 600, 600);
        cairo_rectangle(cr, 1800, 3000, 800, 600);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
        kDarkGreen.use(cr);
        oval({1300, 2500, 2700, 3700});
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// A DIB's header and colour table.
struct Dib {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

Dib dib_header(LONG width, LONG height, WORD bits, const std::vector<Colour>& table = {})
{
    Dib d{};
    d.header.biSize = sizeof d.header;
    d.header.biWidth = width;
    d.header.biHeight = height;
    d.header.biPlanes = 1;
    d.header.biBitCount = bits;
    d.header.biCompression = BI_RGB;
    d.header.biClrUsed = static_cast<DWORD>(table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        d.colours[i] = RGBQUAD{table[i].b, table[i].g, table[i].r, 0};
    return d;
}

// The pictures of page 2, through GDI and into the reference.
void draw_pictures(HDC dc, cairo_t* cr)
{
    // A 24-bit photo-like picture of 256 x 128, bottom-up, stretched four times.
    constexpr int kW = 256, kH = 128, kScale = 4;
    const int stride = (kW * 3 + 3) / 4 * 4;
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * kH);
    cairo_surface_t* photo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const BYTE r = static_cast<BYTE>(x), g = static_cast<BYTE>(y * 2), b = static_cast<BYTE>(128 + 100 * std::sin(x / 20.0 + y / 15.0));
            BYTE* p = &rows[static_cast<std::size_t>(kH - 1 - y) * stride + 3 * x];
            p[0] = b;
            p[1] = g;
            p[2] = r;
            const std::uint32_t v = std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
            std::memcpy(cairo_image_surface_get_data(photo) + y * cairo_image_surface_get_stride(photo) + 4 * x, &v, 4);
        }
    cairo_surface_mark_dirty(photo);
    const Dib photo_info = dib_header(kW, kH, 24);
    StretchDIBits(dc, kPhoto.left, kPhoto.top, kW * kScale, kH * kScale, 0, 0, kW, kH, rows.data(),
                  reinterpret_cast<const BITMAPINFO*>(&photo_info), DIB_RGB_COLORS, SRCCOPY);
    cairo_save(cr);
    cairo_translate(cr, kPhoto.left, kPhoto.top);
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_surface(cr, photo, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(photo);

    // An 8-bit image of four colours in squares, from a DIB section in a memory DC.
    const std::vector<Colour> four{kRed, kGreen, kBlue, kYellow};
    const Dib indexed = dib_header(200, -200, 8, four);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&indexed), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            static_cast<BYTE*>(bits)[y * 200 + x] = static_cast<BYTE>((x / 50 + y / 50) % 4);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(dc, kIndexed.left, kIndexed.top, 200, 200, memory, 0, 0, SRCCOPY);
    for (int y = 0; y < 200; y += 50)
        for (int x = 0; x < 200; x += 50) {
            four[(x / 50 + y / 50) % 4].use(cr);
            cairo_rectangle(cr, kIndexed.left + x, kIndexed.top + y, 50, 50);
            cairo_fill(cr);
        }
    SelectObject(memory, old);
    DeleteObject(section);

    // A 1-bit logo drawn with 0xB8: the brush where the logo is black, the page elsewhere, half
    // of it over a gray bar.
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kGray.ref()));
        Rectangle(dc, 200, 1000, 500, 1200);
        kGray.use(cr);
        cairo_rectangle(cr, 200, 1000, 299, 199);
        cairo_fill(cr);
    }
    const std::vector<Colour> mono{kBlack, Colour{255, 255, 255}};
    const Dib logo_info = dib_header(256, -128, 1, mono);
    HBITMAP logo = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&logo_info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(logo, nullptr);
    auto* logo_rows = static_cast<BYTE*>(bits);
    kRed.use(cr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool ink = ((x / 32) + (y / 32)) % 2 == 0;
            if (!ink)
                logo_rows[y * 32 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            else
                cairo_rectangle(cr, 300 + x, 1050 + y, 1, 1);
        }
    cairo_fill(cr);
    SelectObject(memory, logo);
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kRed.ref()));
        BitBlt(dc, 300, 1050, 256, 128, memory, 0, 0, 0x00B8074A);
    }
    SelectObject(memory, old);
    DeleteObject(logo);
    DeleteDC(memory);

    // An inversion over a yellow bar and the white page beside it.
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kYellow.ref()));
        Rectangle(dc, 1600, 1000, 1900, 1300);
        kYellow.use(cr);
        cairo_rectangle(cr, 1600, 1000, 299, 299);
        cairo_fill(cr);
    }
    PatBlt(dc, 1700, 1100, 500, 300, DSTINVERT);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 1700, 1100, 500, 300);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

TEST_F(GdiRoad, TwoPagesOfShapesAndPicturesMatchTheirReference)
{
    HDC dc = create_dc();
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW info{sizeof(DOCINFOW), u"shapes and pictures", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0) << GetLastError();
    Reference shapes, pictures;
    ASSERT_GT(StartPage(dc), 0);
    draw_shapes(dc, shapes.cr());
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    draw_pictures(dc, pictures.cr());
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    job_ = static_cast<DWORD>(job);

    std::vector<printer_sim::DecodedPage> pages;
    print_job(&pages);
    ASSERT_EQ(pages.size(), 2u);
    for (const printer_sim::DecodedPage& page : pages) {
        ASSERT_EQ(page.colour, printer_sim::PageColour::rgb);
        ASSERT_EQ(page.width, kPaperWidth);
        ASSERT_EQ(page.height, kPaperHeight);
    }
    EXPECT_EQ(pixel(pages[0], 700 + kOffset, 500 + kOffset), 0xFF0000u) << "red shows red";
    // The star's middle is filled only under the winding rule.
    EXPECT_EQ(pixel(pages[0], 3400 + kOffset, 600 + kOffset), 0xFF8C00u);
    EXPECT_LE(share_off(pages[0], shapes, {kHatched}), 0.005);
    EXPECT_LE(share_off(pages[1], pictures, {kPhoto, kIndexed}), 0.005);
    EXPECT_GE(psnr(pages[1], pictures, kPhoto), 35.0);
    EXPECT_GE(psnr(pages[1], pictures, kIndexed), 35.0);
    // The hatch: lines of its colour over the page's white.
    int hatch = 0, white = 0;
    for (int y = kHatched.top; y < kHatched.bottom - 1; ++y)
        for (int x = kHatched.left; x < kHatched.right - 1; ++x) {
            const std::uint32_t p = pixel(pages[0], x + kOffset, y + kOffset);
            hatch += p == 0x0000C8u;
            white += p == 0xFFFFFFu;
        }
    const int area = (kHatched.right - 1 - kHatched.left) * (kHatched.bottom - 1 - kHatched.top);
    EXPECT_GT(hatch, area / 20);
    EXPECT_GT(white, area / 2);
    EXPECT_EQ(hatch + white, area);
}

}  // namespace
