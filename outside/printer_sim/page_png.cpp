// Decoded pages through cairo's PNG writer: gray and RGB pixels into an RGB24 surface.
#include "outside/printer_sim/page_png.h"

#include <cairo.h>

#include <cstdint>

namespace printer_sim {

bool page_write_png(const DecodedPage& page, const std::string& path)
{
    const std::size_t pixel = static_cast<std::size_t>(page.colour);
    if (page.width < 1 || page.height < 1 ||
        page.pixels.size() != static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height) * pixel)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* in = page.pixels.data();
    for (int y = 0; y < page.height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
        for (int x = 0; x < page.width; ++x, in += pixel) {
            const std::uint32_t red = in[0];
            const std::uint32_t green = pixel == 3 ? in[1] : in[0];
            const std::uint32_t blue = pixel == 3 ? in[2] : in[0];
            out[x] = (red << 16) | (green << 8) | blue;
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace printer_sim
