// A decoded page's pixels: made within the memory limit, and images painted on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"

namespace printer_sim::pclxl {

// An image placed on its page: the destination rectangle (inside the page) and, for each
// destination column, the source column it shows.
struct ImagePlacement {
    PageColour colour = PageColour::gray;  // of the source pixels
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> source_column;
};

// Gives the page white pixels the first time, or turns a gray page into an RGB one when
// `colour` is RGB. False, leaving the page as it was, when they would pass `limit` bytes.
// The memory of `spare` (pixels of a page before) is used when it is large enough, so that a
// page does not fault in its pixels afresh; pixels let go meanwhile are left in it.
bool page_make_pixels(DecodedPage& page, PageColour colour, std::size_t limit,
                      std::vector<std::uint8_t>* spare = nullptr);

// Fills the column map of an image whose sizes and rectangle are set.
void image_map_columns(ImagePlacement& image);

// Paints source row `line` (source_width pixels of the image's colour) on every
// destination row it maps to.
void image_paint_row(DecodedPage& page, const ImagePlacement& image, std::uint32_t line, const std::uint8_t* row);

}  // namespace printer_sim::pclxl
