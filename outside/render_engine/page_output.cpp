// Shown pages as printer data and as pictures.
#include "outside/render_engine/page_output.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "outside/render_engine/jpeg_codec.h"
#include "outside/render_engine/pclxl/pclxl_tags.h"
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

// One band's rows as PCL XL direct pixels: red, green, blue or gray bytes.
std::vector<BYTE> band_pixels(const Sheet& sheet, int start, int rows)
{
    const std::size_t components = sheet.gray ? 1 : 3;
    std::vector<BYTE> pixels(static_cast<std::size_t>(sheet.width) * rows * components);
    BYTE* out = pixels.data();
    for (int y = start; y < start + rows; ++y) {
        const unsigned char* row = sheet.data + static_cast<std::size_t>(y) * sheet.stride;
        if (sheet.gray) {
            std::copy(row, row + sheet.width, out);
            out += sheet.width;
            continue;
        }
        const std::uint32_t* words = reinterpret_cast<const std::uint32_t*>(row);
        for (int x = 0; x < sheet.width; ++x) {
            *out++ = static_cast<BYTE>(words[x] >> 16);
            *out++ = static_cast<BYTE>(words[x] >> 8);
            *out++ = static_cast<BYTE>(words[x]);
        }
    }
    return pixels;
}

// Run-length coded rows, each padded to the format's default multiple of 4 bytes first.
std::vector<BYTE> band_rle(const std::vector<BYTE>& pixels, std::size_t row_bytes, int rows)
{
    const std::size_t padded = (row_bytes + 3) / 4 * 4;
    std::vector<BYTE> row(padded, 0);
    std::vector<BYTE> coded;
    for (int r = 0; r < rows; ++r) {
        std::copy(pixels.begin() + r * row_bytes, pixels.begin() + (r + 1) * row_bytes, row.begin());
        pclxl::rle_encode(row.data(), padded, &coded);
    }
    return coded;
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
    const std::size_t row_bytes = static_cast<std::size_t>(sheet.width) * components;
    for (int start = 0; start < sheet.height; start += kBandRows) {
        const int rows = std::min(kBandRows, sheet.height - start);
        const std::vector<BYTE> pixels = band_pixels(sheet, start, rows);
        std::vector<BYTE> coded;
        BYTE mode = pclxl::eRLECompression;
        if (band_holds_image(sheet, start, rows) &&
            jpeg_encode(pixels.data(), sheet.width, rows, static_cast<int>(components), row_bytes, kJpegQuality,
                        &coded))
            mode = pclxl::eJPEGCompression;
        else
            coded = band_rle(pixels, row_bytes, rows);
        out.clear();
        pclxl::write_band(out, static_cast<WORD>(sheet.width), static_cast<WORD>(start), static_cast<WORD>(rows), mode,
                          coded.data(), coded.size());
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
    cairo_surface_t* surface = engine.page->sheet.surface;
    cairo_surface_mark_dirty(surface);
    return cairo_surface_write_to_png(surface, (dir + name).c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace hbre
