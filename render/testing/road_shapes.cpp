// The shapes and pictures of the road document: fills, outlines, dashes and wide lines, a
// star under the winding rule, a hatch, a rectangle clip and a clip of two rectangles; pictures
// of 24, 8 and 1 bits, a ROP with the brush, an inversion, and a photo in strips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/testing/photo_image.h"
#include "render/testing/road_parts.h"

namespace render_testing {

namespace {

// The hatched rectangle of the shapes and the pictures' rectangles.
constexpr RECT kHatched{2600, 1000, 3400, 1600};
// 256 x 128 source pixels at four times their size: 200 + 256 * 4 = 1224 and 200 + 128 * 4 = 712.
// Change it together with kW, kH and kScale in draw_pictures.
constexpr RECT kPhoto{200, 200, 1224, 712};
constexpr RECT kIndexed{1600, 200, 1800, 400};

// A five-pointed star around (cx, cy) whose figure crosses itself.
std::vector<POINT> star(int cx, int cy, int r)
{
    // Each step turns by 144 degrees, two fifths of the circle, so the edges join every second tip
    // and cross. The first tip is straight up, as y grows downwards: star(3400, 600, 400) starts
    // at (3400, 200) and goes on to (3635, 924).
    std::vector<POINT> points;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        points.push_back(POINT{cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))});
    }
    return points;
}

}  // namespace

// The shapes, through GDI and into the reference.
void draw_shapes(HDC dc, cairo_t* cr, Calls& calls, RECT* hatched)
{
    *hatched = kHatched;
    // GDI leaves out the right and bottom edges, and without a pen the fill ends one pixel earlier
    // still, so both the filled and the outlined rectangle run to right - 1 and bottom - 1. {200,
    // 200, 1200, 800} becomes 999 x 599.
    auto box = [&](const RECT& r) { cairo_rectangle(cr, r.left, r.top, r.right - 1 - r.left, r.bottom - 1 - r.top); };
    {
        // The inner scope ends the selection before the next shape: Selected puts the old objects
        // back first and then deletes its own, as a GDI object must not be deleted while selected.
        // Deleting the stock pen does nothing.
        Selected s(dc, no_pen(), CreateSolidBrush(kRed.ref()));
        calls.check(Rectangle(dc, 200, 200, 1200, 800) != 0, "Rectangle");
        kRed.use(cr);
        box({200, 200, 1200, 800});
        cairo_fill(cr);
    }
    {
        Selected s(dc, CreatePen(PS_SOLID, 20, kBlue.ref()), no_brush());
        calls.check(Rectangle(dc, 1400, 200, 2400, 800) != 0, "Rectangle");
        kBlue.use(cr);
        cairo_set_line_width(cr, 20);
        // A PS_SOLID pen from CreatePen has round joins, while cairo's default is a mitre. The pen
        // is centred on the path, so the left side covers 1390 to 1410.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        box({1400, 200, 2400, 800});
        cairo_stroke(cr);
    }
    // Adds a unit circle stretched to the box. The scale is undone before the caller strokes,
    // otherwise the line width would be stretched too. {1400, 1000, 2400, 1600} gives the centre
    // (1899.5, 1299.5) and the radii 499.5 and 299.5.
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
        calls.check(Ellipse(dc, 200, 1000, 1200, 1600) != 0, "Ellipse");
        kGreen.use(cr);
        oval({200, 1000, 1200, 1600});
        cairo_fill(cr);
    }
    {
        Selected s(dc, CreatePen(PS_SOLID, 10, kMagenta.ref()), no_brush());
        calls.check(Ellipse(dc, 1400, 1000, 2400, 1600) != 0, "Ellipse");
        kMagenta.use(cr);
        cairo_set_line_width(cr, 10);
        oval({1400, 1000, 2400, 1600});
        cairo_stroke(cr);
    }
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kOrange.ref()));
        // The star's middle is wound twice: WINDING fills it, where the DC's default ALTERNATE
        // would leave a hole. The mode stays set on the DC afterwards.
        SetPolyFillMode(dc, WINDING);
        const std::vector<POINT> points = star(3400, 600, 400);
        calls.check(Polygon(dc, points.data(), static_cast<int>(points.size())) != 0, "Polygon");
        kOrange.use(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // The loop adds the first point once more; that segment has no length and changes nothing
        // in the fill.
        cairo_move_to(cr, points[0].x, points[0].y);
        for (const POINT& p : points)
            cairo_line_to(cr, p.x, p.y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    {
        const LOGBRUSH ink{BS_SOLID, kBlack.ref(), 0};
        const DWORD dashes[2] = {60, 30};
        // A geometric pen takes its dash lengths in logical units. The period is 90, so the 2200
        // long line holds 24 whole periods (2160) and ends with a dash cut to 40. Flat caps keep
        // the gaps at their full 30.
        Selected s(dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 10, &ink, 2, dashes), no_brush());
        MoveToEx(dc, 200, 1800, nullptr);
        calls.check(LineTo(dc, 2400, 1800) != 0, "LineTo");
        kBlack.use(cr);
        const double lengths[2] = {60, 30};
        cairo_set_dash(cr, lengths, 2, 0);
        cairo_set_line_width(cr, 10);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr, 200, 1800);
        cairo_line_to(cr, 2400, 1800);
        cairo_stroke(cr);
        // The dash pattern stays in the context, so it is cleared here or the wide line below
        // would be dashed as well.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    {
        Selected s(dc, CreatePen(PS_SOLID, 40, kPurple.ref()), no_brush());
        MoveToEx(dc, 200, 2000, nullptr);
        calls.check(LineTo(dc, 2400, 2400) != 0, "LineTo");
        kPurple.use(cr);
        cairo_set_line_width(cr, 40);
        // CreatePen's solid pens end in round caps, which reach half the width, 20 pixels, past
        // both end points; the butt cap left from the dashed line would cut them off.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 200, 2000);
        cairo_line_to(cr, 2400, 2400);
        cairo_stroke(cr);
    }
    {
        Selected s(dc, no_pen(), CreateHatchBrush(HS_CROSS, kBlue.ref()));
        calls.check(Rectangle(dc, kHatched.left, kHatched.top, kHatched.right, kHatched.bottom) != 0, "Rectangle");
    }
    {
        // A rectangle clip, then a clip of two rectangles.
        SaveDC(dc);
        // The rectangle drawn under this clip is larger on all sides, so what remains is the clip
        // itself: 800 x 400 from (200, 2600). The reference fills just that, without the one pixel
        // taken off elsewhere, since it is the clip that sets the edges.
        IntersectClipRect(dc, 200, 2600, 1000, 3000);
        {
            Selected s(dc, no_pen(), CreateSolidBrush(kCyan.ref()));
            calls.check(Rectangle(dc, 0, 2500, 1500, 3500) != 0, "Rectangle");
        }
        // Takes back the clip saved above; without it the next clip and the later drawing would
        // still be limited by this one.
        RestoreDC(dc, -1);
        kCyan.use(cr);
        cairo_rectangle(cr, 200, 2600, 800, 400);
        cairo_fill(cr);

        HRGN a = CreateRectRgn(1400, 2600, 2000, 3200), b = CreateRectRgn(1800, 3000, 2600, 3600);
        // The regions share the square from (1800, 3000) to (2000, 3200); RGN_OR keeps it once.
        // The result replaces `a`, and `b` stays a region of its own to delete.
        CombineRgn(a, a, b, RGN_OR);
        SaveDC(dc);
        SelectClipRgn(dc, a);
        {
            Selected s(dc, no_pen(), CreateSolidBrush(kDarkGreen.ref()));
            calls.check(Ellipse(dc, 1300, 2500, 2700, 3700) != 0, "Ellipse");
        }
        RestoreDC(dc, -1);
        // SelectClipRgn works on a copy of the region, so both handles remain ours to delete.
        DeleteObject(a);
        DeleteObject(b);
        cairo_save(cr);
        cairo_rectangle(cr, 1400, 2600, 600, 600);
        cairo_rectangle(cr, 1800, 3000, 800, 600);
        // Both rectangles run in the same direction, so winding keeps their shared square inside
        // the clip; the even-odd rule would cut it out.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
        kDarkGreen.use(cr);
        oval({1300, 2500, 2700, 3700});
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

namespace {

// A DIB's header and colour table.
struct Dib {
    // The colours must follow the header directly, because the whole struct is passed to GDI as a
    // BITMAPINFO.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// A positive height means rows stored bottom-up, a negative one top-down. The table may hold at
// most 256 colours, the room in Dib; 24-bit pictures pass none, which leaves biClrUsed at 0.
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

}  // namespace

// The pictures, through GDI and into the reference.
void draw_pictures(HDC dc, cairo_t* cr, Calls& calls, std::vector<RECT>* pictures)
{
    *pictures = {kPhoto, kIndexed};
    // A 24-bit photo-like picture of 256 x 128, bottom-up, stretched four times.
    constexpr int kW = 256, kH = 128, kScale = 4;
    // DIB rows are padded to a multiple of four bytes. Here 768 already is one, so (768 + 3) / 4 *
    // 4 stays 768.
    const int stride = (kW * 3 + 3) / 4 * 4;
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * kH);
    cairo_surface_t* photo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // All three stay within a byte: x ends at 255, y * 2 at 254, and the blue wave runs
            // between 28 and 228.
            const BYTE r = static_cast<BYTE>(x), g = static_cast<BYTE>(y * 2), b = static_cast<BYTE>(128 + 100 * std::sin(x / 20.0 + y / 15.0));
            // The DIB is bottom-up, so picture row 0 goes to the last row of the buffer, 127,
            // while the cairo copy below keeps y as it is.
            BYTE* p = &rows[static_cast<std::size_t>(kH - 1 - y) * stride + 3 * x];
            p[0] = b;
            p[1] = g;
            p[2] = r;
            const std::uint32_t v = std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
            std::memcpy(cairo_image_surface_get_data(photo) + y * cairo_image_surface_get_stride(photo) + 4 * x, &v, 4);
        }
    // Cairo must be told of pixels written directly into its surface before it uses them as a
    // source.
    cairo_surface_mark_dirty(photo);
    const Dib photo_info = dib_header(kW, kH, 24);
    calls.check(StretchDIBits(dc, kPhoto.left, kPhoto.top, kW * kScale, kH * kScale, 0, 0, kW, kH, rows.data(),
                              reinterpret_cast<const BITMAPINFO*>(&photo_info), DIB_RGB_COLORS, SRCCOPY) != 0,
                "StretchDIBits");
    cairo_save(cr);
    cairo_translate(cr, kPhoto.left, kPhoto.top);
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_surface(cr, photo, 0, 0);
    // The filter belongs to the source pattern, so it can be set only after the source. NEAREST
    // keeps each source pixel a plain 4 x 4 block; a smoothing filter would blend the neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(photo);

    // An 8-bit image of four colours in squares, from a DIB section in a memory DC.
    const std::vector<Colour> four{kRed, kGreen, kBlue, kYellow};
    // The negative height makes the section top-down, so row y in memory is row y of the picture.
    // 200 bytes a row need no padding.
    const Dib indexed = dib_header(200, -200, 8, four);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&indexed), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!calls.check(section != nullptr, "CreateDIBSection"))
        return;
    // Squares of 50 pixels take the colours in turn: at (60, 120) the index is (1 + 2) % 4 = 3,
    // yellow. The reference below works out the same index once per square.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            static_cast<BYTE*>(bits)[y * 200 + x] = static_cast<BYTE>((x / 50 + y / 50) % 4);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, section);
    calls.check(BitBlt(dc, kIndexed.left, kIndexed.top, 200, 200, memory, 0, 0, SRCCOPY) != 0, "BitBlt");
    for (int y = 0; y < 200; y += 50)
        for (int x = 0; x < 200; x += 50) {
            four[(x / 50 + y / 50) % 4].use(cr);
            cairo_rectangle(cr, kIndexed.left + x, kIndexed.top + y, 50, 50);
            cairo_fill(cr);
        }
    // A bitmap cannot be deleted while a DC holds it, so the DC's first bitmap goes back before
    // the deletion. The memory DC itself is kept for the logo.
    SelectObject(memory, old);
    DeleteObject(section);

    // A 1-bit logo drawn with 0xB8: the brush where the logo is black, the page elsewhere, half
    // of it over a gray bar.
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kGray.ref()));
        calls.check(Rectangle(dc, 200, 1000, 500, 1200) != 0, "Rectangle");
        kGray.use(cr);
        cairo_rectangle(cr, 200, 1000, 299, 199);
        cairo_fill(cr);
    }
    const std::vector<Colour> mono{kBlack, Colour{255, 255, 255}};
    const Dib logo_info = dib_header(256, -128, 1, mono);
    // `bits` now points to the logo's own pixels; the earlier section and its memory are gone.
    HBITMAP logo = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&logo_info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!calls.check(logo != nullptr, "CreateDIBSection")) {
        DeleteDC(memory);
        return;
    }
    auto* logo_rows = static_cast<BYTE*>(bits);
    kRed.use(cr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            // Squares of 32 pixels alternate. Only white pixels are written, as set bits, so ink
            // relies on the section starting as zeros. At (40, 0) the square is white: byte 5,
            // mask 0x80. Ink pixels gather in one red path, filled after the loop.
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
        // In 0xB8 a source bit of 0 yields the brush and a source bit of 1 yields the destination.
        // Black pixels therefore turn red, and white ones leave the gray bar or the paper as it
        // was.
        calls.check(BitBlt(dc, 300, 1050, 256, 128, memory, 0, 0, 0x00B8074A) != 0, "BitBlt");
    }
    SelectObject(memory, old);
    DeleteObject(logo);
    DeleteDC(memory);

    // An inversion over a yellow bar and the white page beside it.
    {
        Selected s(dc, no_pen(), CreateSolidBrush(kYellow.ref()));
        calls.check(Rectangle(dc, 1600, 1000, 1900, 1300) != 0, "Rectangle");
        kYellow.use(cr);
        cairo_rectangle(cr, 1600, 1000, 299, 299);
        cairo_fill(cr);
    }
    calls.check(PatBlt(dc, 1700, 1100, 500, 300, DSTINVERT) != 0, "PatBlt");
    // The difference from white is 1 minus the colour, the same as an inversion: yellow (250, 230,
    // 0) becomes (5, 25, 255) and white paper becomes black.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 1700, 1100, 500, 300);
    cairo_fill(cr);
    // The operator stays in the context, so it is set back to OVER for whatever is drawn next.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}


// Only GDI gets the photo in strips; the reference paints it whole, so a seam between strips would
// show as a difference. `strip_rows` must be above 0 or the loop does not advance. A height of 100
// in strips of 32 gives 32, 32, 32 and 4 rows.
RECT draw_photo_in_strips(HDC dc, cairo_t* cr, Calls& calls, int left, int top, int width, int height, int scale,
                          int strip_rows)
{
    // The photo's rows top-down as blue-green-red triplets, each strip a top-down DIB of its own,
    // as an application hands a large picture over a band at a time.
    const std::vector<std::uint8_t> photo =
        photo_like_image(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 3);
    const int stride = (width * 3 + 3) / 4 * 4;
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(source);
    const int source_stride = cairo_image_surface_get_stride(source);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &photo[(static_cast<std::size_t>(y) * width + x) * 3];
            const std::uint32_t v = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
            std::memcpy(data + static_cast<std::size_t>(y) * source_stride + 4 * x, &v, 4);
        }
    cairo_surface_mark_dirty(source);
    for (int top_row = 0; top_row < height; top_row += strip_rows) {
        const int rows = std::min(strip_rows, height - top_row);
        std::vector<BYTE> strip(static_cast<std::size_t>(stride) * rows);
        // The photo's rows are packed without padding while the strip's are padded to four bytes,
        // so they are copied one by one: a width of 101 has 303 bytes of pixels in a stride of
        // 304.
        for (int y = 0; y < rows; ++y)
            std::memcpy(&strip[static_cast<std::size_t>(y) * stride],
                        &photo[(static_cast<std::size_t>(top_row + y) * width) * 3], static_cast<std::size_t>(width) * 3);
        const Dib info = dib_header(width, -rows, 24);
        // The offset is scaled along with the rows, so strips meet without gap or overlap: at
        // scale 2, the strip from row 32 starts 64 below `top`. After a failed strip the others
        // are still drawn.
        calls.check(StretchDIBits(dc, left, top + top_row * scale, width * scale, rows * scale, 0, 0, width, rows,
                                  strip.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                  SRCCOPY) != 0,
                    "StretchDIBits");
    }
    // A context in error would keep the surface's pattern: no reference is drawn into it.
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        cairo_translate(cr, left, top);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(source);
    return RECT{left, top, left + width * scale, top + height * scale};
}

}  // namespace render_testing
