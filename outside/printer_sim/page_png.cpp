// Decoded pages through cairo's PNG writer: gray and RGB pixels into an RGB24 surface, with the
// texts the fax model's records laid over the page set in a fixed-pitch face.
#include "outside/printer_sim/page_png.h"

#include <cairo.h>

#include <cstdint>

namespace printer_sim {
namespace {

// Each character at its advance from the text's start, on the baseline at y.
void draw_texts(cairo_surface_t* surface, const DecodedPage& page)
{
    if (page.texts.empty())
        return;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const DeviceText& text : page.texts) {
        cairo_set_font_size(cr, text.em < 0 ? -text.em : text.em);
        double x = text.x;
        for (std::size_t i = 0; i < text.text.size(); ++i) {
            // Bytes of a code page beyond ASCII are no UTF-8; they are passed over.
            const char letter[2] = {text.text[i], 0};
            if (static_cast<unsigned char>(letter[0]) < 0x80) {
                cairo_move_to(cr, x, text.y);
                cairo_show_text(cr, letter);
            }
            x += i < text.advances.size() ? text.advances[i] : 0;
        }
    }
    cairo_destroy(cr);
}

}  // namespace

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
    draw_texts(surface, page);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace printer_sim
