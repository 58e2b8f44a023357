/*
 * Loads a PNG into plain colour words and measures a decoded page against it. The comparison stops
 * at once if the sizes disagree. Otherwise it walks the page row by row and decides from the row's
 * band whether its values must match exactly or add to a squared error, which becomes one ratio at
 * the end.
 */
#include "outside/render_engine/testing/page_picture.h"

#include <cairo.h>

#include <cmath>

namespace engine_testing {

bool read_picture(const std::string& path, Picture* picture)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo hands back a surface object even on failure, so it is destroyed on this path too.
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    picture->width = cairo_image_surface_get_width(surface);
    picture->height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are packed without cairo's stride, which may be longer than width times 4, so
    // Picture::at can index by width alone.
    picture->pixels.resize(static_cast<std::size_t>(picture->width) * picture->height);
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            picture->pixels[static_cast<std::size_t>(y) * picture->width + x] =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride)[x] & 0xFFFFFF;
    cairo_surface_destroy(surface);
    return true;
}

PageMatch compare_page(const printer_sim::DecodedPage& page, const Picture& picture,
                       const std::vector<std::pair<int, int>>& image_rows)
{
    PageMatch match;
    const int components = page.colour == printer_sim::PageColour::rgb ? 3 : 1;
    match.same_size = page.width == picture.width && page.height == picture.height &&
                      page.pixels.size() == static_cast<std::size_t>(page.width) * page.height * components;
    if (!match.same_size)
        return match;
    double squared = 0;
    for (int y = 0; y < page.height; ++y) {
        // Row 200 belongs to the band starting at 128. An image on rows 130 to 140 makes all of
        // 128 to 255 a JPEG band, since 128 < 140 and 256 > 130.
        const int band = y / kBandRows * kBandRows;
        bool jpeg = false;
        for (const auto& [top, bottom] : image_rows)
            jpeg = jpeg || (band < bottom && band + kBandRows > top);
        for (int x = 0; x < page.width; ++x) {
            const std::uint32_t want = picture.at(x, y);
            const std::uint8_t* got = &page.pixels[(static_cast<std::size_t>(y) * page.width + x) * components];
            for (int c = 0; c < components; ++c) {
                // Component 0 is red, from the top byte. A gray page is compared with the low
                // byte.
                const int expected = components == 3 ? (want >> (16 - 8 * c)) & 0xFF : want & 0xFF;
                if (jpeg) {
                    squared += double(got[c] - expected) * (got[c] - expected);
                    ++match.jpeg_values;
                } else if (got[c] != expected && match.exact_mismatches++ == 0) {
                    match.first_mismatch = std::to_string(x) + "," + std::to_string(y) + " component " +
                                           std::to_string(c) + ": " + std::to_string(got[c]) + " for " +
                                           std::to_string(expected);
                }
            }
        }
    }
    // A mean squared error of 1 gives about 48.1 dB. A zero error would divide by zero, so the
    // default of 99 stays.
    if (match.jpeg_values > 0 && squared > 0)
        match.jpeg_psnr = 10 * std::log10(255.0 * 255.0 / (squared / match.jpeg_values));
    return match;
}

}  // namespace engine_testing
