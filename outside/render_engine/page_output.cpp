// Shown pages as printer data and as pictures.
#include "outside/render_engine/page_output.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "outside/render_engine/jpeg_codec.h"
#include "outside/render_engine/pclxl/pclxl_tags.h"
#include "outside/render_engine/pclxl/delta_row.h"
#include "outside/render_engine/pclxl/rle.h"
#include "outside/render_engine/spool_output.h"

namespace hbre {

namespace {

// The enumerated media sizes, portrait, in hundredths of a millimetre.
struct MediaSize {
    BYTE code;
    int width;
    int height;
};
static const MediaSize kMediaSizes[] = {
    // code  width   height
    {0, 21590, 27940},   // Letter
    {1, 21590, 35560},   // Legal
    {2, 21000, 29700},   // A4
    {3, 18415, 26670},   // Executive
    {4, 27940, 43180},   // Ledger
    {5, 29700, 42000},   // A3
    {6, 10478, 24130},   // envelope COM 10
    {7, 9843, 19050},    // envelope Monarch
    {8, 16200, 22900},   // envelope C5
    {9, 11000, 22000},   // envelope DL
    {10, 25700, 36400},  // JIS B4
    {11, 18200, 25700},  // JIS B5
    {16, 14800, 21000},  // A5
};

// A sheet matches a size within a millimetre each way.
constexpr int kMatchHundredths = 100;

bool matches(int dots, int resolution, int hundredths)
{
    const double mm_hundredths = dots * 2540.0 / resolution;
    return std::fabs(mm_hundredths - hundredths) <= kMatchHundredths;
}

// The trays BeginPage can name directly (eManualFeed to eThirdCassette).
constexpr SHORT kFirstNamedTray = 2;
constexpr SHORT kLastNamedTray = 7;
constexpr SHORT kBackSide = 2;  // the page record's duplex side of a back side

// The dots drawn on a band's rows, [x0, x1) across them all; empty when nothing was.
struct Span {
    int x0 = 0, x1 = 0;
    bool empty() const { return x0 >= x1; }
};

Span band_span(const Sheet& sheet, int start, int rows)
{
    Span span{sheet.width, 0};
    for (int y = start; y < start + rows; ++y)
        if (sheet_row_drawn(sheet, y)) {
            span.x0 = std::min(span.x0, sheet.span_x0[y]);
            span.x1 = std::max(span.x1, sheet.span_x1[y]);
        }
    return span;
}

// Row `y` of the sheet across `span` as PCL XL direct pixels (red, green, blue or gray
// bytes), white outside the row's own span.
void row_pixels(const Sheet& sheet, int y, Span span, BYTE* out)
{
    const std::size_t components = sheet.gray ? 1 : 3;
    const int x0 = std::max(span.x0, sheet.span_x0[y]), x1 = std::min(span.x1, sheet.span_x1[y]);
    if (x0 >= x1) {
        std::memset(out, 0xFF, static_cast<std::size_t>(span.x1 - span.x0) * components);
        return;
    }
    std::memset(out, 0xFF, static_cast<std::size_t>(x0 - span.x0) * components);
    BYTE* drawn = out + static_cast<std::size_t>(x0 - span.x0) * components;
    // A tile's row at a time: its dots lie one after another.
    for (int x = x0; x < x1;) {
        const int end = std::min(x1, (x | kTileMask) + 1);
        const std::size_t at = sheet_index(sheet, x, y);
        if (sheet.gray) {
            const unsigned char* dots = sheet.data + at;
            for (int i = 0; i < end - x; ++i)
                *drawn++ = static_cast<BYTE>(~dots[i]);
        } else {
            const std::uint32_t* words = reinterpret_cast<const std::uint32_t*>(sheet.data) + at;
            for (int i = 0; i < end - x; ++i) {
                const std::uint32_t w = ~words[i];
                *drawn++ = static_cast<BYTE>(w >> 16);
                *drawn++ = static_cast<BYTE>(w >> 8);
                *drawn++ = static_cast<BYTE>(w);
            }
        }
        x = end;
    }
    std::memset(out + static_cast<std::size_t>(x1 - span.x0) * components, 0xFF,
                static_cast<std::size_t>(span.x1 - x1) * components);
}

// The buffers of one page's bands, sized once for the widest band.
struct BandBuffers {
    std::vector<BYTE> pixels;  // a whole band, for JPEG
    std::vector<BYTE> row;     // one padded row
    std::vector<BYTE> seed;    // the row before, for delta rows
    std::vector<BYTE> coded;
    std::vector<BYTE> delta;   // the band as delta rows
};

// A coding of a band is dropped once it is this much longer than the other so far (delta rows
// less their first row, which is coded whole): it will not come back, and coding it further
// costs time for nothing.
constexpr std::size_t kDropMargin = 4096;

// The band coded losslessly, in one pass over its rows: as run-length rows (each padded to the
// format's default multiple of 4 bytes first, a row nothing was drawn on coded as white
// wholesale) in `b.coded` and as delta rows (unpadded) in `b.delta`, whichever is shorter
// kept. Its compression and its bytes, in `b.coded`.
std::size_t band_lossless(const Sheet& sheet, int start, int rows, Span span, BandBuffers& b, BYTE* mode)
{
    const std::size_t components = sheet.gray ? 1 : 3;
    const std::size_t row_bytes = static_cast<std::size_t>(span.x1 - span.x0) * components;
    const std::size_t padded = (row_bytes + 3) / 4 * 4;
    b.row.assign(padded, 0);
    b.seed.assign(padded, 0);
    b.coded.resize(static_cast<std::size_t>(rows) * pclxl::rle_bound(padded));
    b.delta.resize(static_cast<std::size_t>(rows) * pclxl::delta_row_bound(row_bytes));
    std::size_t runs = 0, deltas = 0;
    std::size_t first_delta = 0;  // the first row is coded against zeros, whole
    bool with_runs = true, with_deltas = true;
    // Rows too wide for a delta row's count keep their runs whatever happens.
    const bool deltas_fit = pclxl::delta_row_bound(row_bytes) <= 0xFFFF + 2;
    for (int y = start; y < start + rows && (with_runs || with_deltas); ++y) {
        const bool blank = !sheet_row_drawn(sheet, y) || sheet.span_x1[y] <= span.x0 || sheet.span_x0[y] >= span.x1;
        if (blank)
            std::memset(b.row.data(), 0xFF, row_bytes);
        else
            row_pixels(sheet, y, span, b.row.data());
        if (with_runs) {
            BYTE* out = b.coded.data() + runs;
            if (blank) {
                out += pclxl::rle_encode_repeat(0xFF, row_bytes, out);
                out += pclxl::rle_encode_repeat(0, padded - row_bytes, out);
                runs = static_cast<std::size_t>(out - b.coded.data());
            } else {
                runs += pclxl::rle_encode(b.row.data(), padded, out);
            }
        }
        if (with_deltas) {
            const std::size_t coded = pclxl::delta_row_encode(b.row.data(), b.seed.data(), row_bytes, b.delta.data() + deltas);
            if (coded == 0)
                with_deltas = false;
            if (y == start)
                first_delta = coded;
            deltas += coded;
            std::swap(b.row, b.seed);
        }
        if (with_runs && with_deltas) {
            if (deltas_fit && runs > deltas + kDropMargin)
                with_runs = false;
            else if (deltas > runs + first_delta + kDropMargin)
                with_deltas = false;
        }
    }
    if (with_deltas && (!with_runs || deltas < runs)) {
        *mode = pclxl::eDeltaRowCompression;
        std::swap(b.coded, b.delta);
        return deltas;
    }
    *mode = pclxl::eRLECompression;
    return runs;
}

bool band_holds_image(const Sheet& sheet, int start, int rows)
{
    for (int y = start; y < start + rows; ++y)
        if (sheet.image_rows[y])
            return true;
    return false;
}

}  // namespace

pclxl::PageSetup page_setup(const Engine& engine)
{
    const Page& page = *engine.page;
    const Sheet& sheet = page.sheet;
    const int x_resolution = engine.job_info.x_resolution;
    const int y_resolution = engine.job_info.y_resolution;
    pclxl::PageSetup setup;
    setup.gray = sheet.gray;
    setup.width = static_cast<WORD>(sheet.width);
    setup.height = static_cast<WORD>(sheet.height);
    setup.orientation = pclxl::ePortraitOrientation;
    if (page.record.paper_kind != HB_PAPER_CUSTOM) {
        for (const MediaSize& size : kMediaSizes) {
            if (matches(sheet.width, x_resolution, size.width) && matches(sheet.height, y_resolution, size.height)) {
                setup.media_size = size.code;
                break;
            }
            if (matches(sheet.width, x_resolution, size.height) && matches(sheet.height, y_resolution, size.width)) {
                setup.media_size = size.code;
                setup.orientation = pclxl::eLandscapeOrientation;
                break;
            }
        }
    }
    setup.custom_width = static_cast<float>(sheet.width) / x_resolution;
    setup.custom_height = static_cast<float>(sheet.height) / y_resolution;
    const SHORT media = page.record.media;
    setup.media_source = media >= kFirstNamedTray && media <= kLastNamedTray ? static_cast<BYTE>(media)
                                                                               : pclxl::eAutoSelect;
    if (engine.job_info.duplex == HB_DUPLEX_LONG_EDGE)
        setup.duplex_binding = pclxl::eDuplexVerticalBinding;
    else if (engine.job_info.duplex == HB_DUPLEX_SHORT_EDGE)
        setup.duplex_binding = pclxl::eDuplexHorizontalBinding;
    setup.back_side = page.record.duplex_side == kBackSide;
    return setup;
}

bool page_write_pclxl(Engine& engine)
{
    const Sheet& sheet = engine.page->sheet;
    pclxl::Bytes out;
    pclxl::write_page_start(out, page_setup(engine));
    if (!spool_write(engine.printer, out.data(), out.size()))
        return false;
    const std::size_t components = sheet.gray ? 1 : 3;
    BandBuffers buffers;
    // A band nothing was drawn on is left out: the page is white where no image lies.
    for (int start = 0; start < sheet.height; start += kBandRows) {
        const int rows = std::min(kBandRows, sheet.height - start);
        const Span span = band_span(sheet, start, rows);
        if (span.empty())
            continue;
        const int width = span.x1 - span.x0;
        const std::size_t row_bytes = static_cast<std::size_t>(width) * components;
        BYTE mode = pclxl::eRLECompression;
        std::size_t size = 0;
        bool coded_as_jpeg = false;
        if (band_holds_image(sheet, start, rows)) {
            buffers.pixels.resize(row_bytes * rows);
            for (int r = 0; r < rows; ++r)
                row_pixels(sheet, start + r, span, buffers.pixels.data() + row_bytes * r);
            buffers.coded.clear();
            coded_as_jpeg = jpeg_encode(buffers.pixels.data(), width, rows, static_cast<int>(components), row_bytes,
                                        kJpegQuality, &buffers.coded);
        }
        if (coded_as_jpeg) {
            mode = pclxl::eJPEGCompression;
            size = buffers.coded.size();
        } else {
            // Whichever lossless coding is shorter: runs for rows of few colours, delta rows
            // for fills and letters in colours whose bytes differ.
            size = band_lossless(sheet, start, rows, span, buffers, &mode);
        }
        out.clear();
        pclxl::write_band(out, static_cast<WORD>(span.x0), static_cast<WORD>(width), static_cast<WORD>(start),
                          static_cast<WORD>(rows), mode, buffers.coded.data(), size);
        if (!spool_write(engine.printer, out.data(), out.size()))
            return false;
    }
    out.clear();
    pclxl::write_page_end(out);
    return spool_write(engine.printer, out.data(), out.size());
}

bool page_write_picture(const Engine& engine, const std::string& dir, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04d.png", number);
    cairo_surface_t* picture = sheet_picture(engine.page->sheet);
    const bool written = cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS &&
                         cairo_surface_write_to_png(picture, (dir + name).c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(picture);
    return written;
}

}  // namespace hbre
