// Pixels of decoded pages and images painted on them by nearest neighbour.
#include "outside/printer_sim/pclxl_page.h"

#include <cstring>

namespace printer_sim::pclxl {

namespace {

// `bytes` bytes of `fill` in `pixels`, in the memory of `spare` when it holds enough.
void take_memory(std::vector<std::uint8_t>& pixels, std::size_t bytes, std::uint8_t fill,
                 std::vector<std::uint8_t>* spare)
{
    // The swap comes first because assign keeps a buffer that is already large enough. The old
    // contents of `pixels` move to `spare`.
    if (spare && spare->capacity() >= bytes) pixels.swap(*spare);
    pixels.assign(bytes, fill);
}

}  // namespace

bool page_make_pixels(DecodedPage& page, PageColour colour, std::size_t limit, std::vector<std::uint8_t>* spare)
{
    const std::size_t area = static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height);
    // Empty pixels mean that none were made yet. An RGB page also takes gray images, so it never
    // turns back.
    if (!page.pixels.empty() && (page.colour == colour || page.colour == PageColour::rgb)) return true;
    const std::size_t bytes_per_pixel = static_cast<std::size_t>(colour);
    // The enum's value is the pixel size in bytes. Dividing the limit keeps the product from
    // overflowing: a limit of 100 bytes allows 33 RGB pixels, not 34.
    if (area > limit / bytes_per_pixel) return false;
    if (page.pixels.empty()) {
        take_memory(page.pixels, area * bytes_per_pixel, 0xff, spare);
        page.colour = colour;
        return true;
    }
    // A gray page meets its first RGB image.
    std::vector<std::uint8_t> rgb;
    take_memory(rgb, area * 3, 0, spare);
    // The gray bytes are still read here, so the RGB pixels need a buffer of their own until the
    // swap below.
    for (std::size_t i = 0; i < area; ++i) std::memset(&rgb[i * 3], page.pixels[i], 3);
    page.pixels.swap(rgb);
    // After the swap `rgb` holds the old gray memory, which is kept only if it beats what `spare`
    // has.
    if (spare && rgb.capacity() > spare->capacity()) spare->swap(rgb);
    page.colour = PageColour::rgb;
    return true;
}

void image_map_columns(ImagePlacement& image)
{
    image.source_column.resize(static_cast<std::size_t>(image.width));
    // Rounds down, so x < width always gives a column inside the source: 2 source columns on 4
    // give 0, 0, 1, 1.
    for (std::size_t x = 0; x < image.source_column.size(); ++x)
        image.source_column[x] =
            static_cast<std::uint32_t>(x * std::uint64_t{image.source_width} / static_cast<std::uint64_t>(image.width));
}

void image_paint_row(DecodedPage& page, const ImagePlacement& image, std::uint32_t line, const std::uint8_t* row)
{
    // Destination row y shows source row floor(y * source_height / height).
    const std::uint64_t height = static_cast<std::uint64_t>(image.height);
    const std::uint64_t first = (line * height + image.source_height - 1) / image.source_height;
    const std::uint64_t end = ((line + 1) * height + image.source_height - 1) / image.source_height;
    const std::size_t page_pixel = static_cast<std::size_t>(page.colour);
    const std::size_t image_pixel = static_cast<std::size_t>(image.colour);
    const bool straight = image.source_width == static_cast<std::uint32_t>(image.width) && page_pixel == image_pixel;
    for (std::uint64_t y = first; y < end; ++y) {
        // Nothing is clipped here, so the rectangle must lie inside the page.
        std::uint8_t* out = page.pixels.data() +
                            ((static_cast<std::size_t>(image.y) + y) * static_cast<std::size_t>(page.width) +
                             static_cast<std::size_t>(image.x)) * page_pixel;
        if (straight) {
            std::memcpy(out, row, static_cast<std::size_t>(image.width) * page_pixel);
            continue;
        }
        for (int x = 0; x < image.width; ++x, out += page_pixel) {
            const std::uint8_t* in = row + image.source_column[static_cast<std::size_t>(x)] * image_pixel;
            if (page_pixel == image_pixel)
                std::memcpy(out, in, page_pixel);
            else
                std::memset(out, in[0], page_pixel);  // a gray image on an RGB page
        }
    }
}

}  // namespace printer_sim::pclxl
