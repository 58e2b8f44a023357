// The engine's page pictures read back (RENDER_ENGINE_PAGE_DIR), and a page the printer decoded
// compared with the picture of it: the bands the engine codes losslessly exactly, the bands it
// codes as JPEG (those holding images) by their peak signal-to-noise ratio.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"

namespace engine_testing {

// The rows of a page the engine sends together.
inline constexpr int kBandRows = 128;

// A page picture: 0x00RRGGBB per pixel (gray pictures read as equal components).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// False when the file is no PNG picture.
bool read_picture(const std::string& path, Picture* picture);

struct PageMatch {
    bool same_size = false;
    int exact_mismatches = 0;          // values off in the bands without images
    std::string first_mismatch;        // "x,y component c: got for want"
    std::size_t jpeg_values = 0;       // values compared in the image bands
    double jpeg_psnr = 99;             // over them (99: identical or none)
};
// `image_rows`: the [top, bottom) row ranges of the page's images; every band meeting one is a
// JPEG band.
PageMatch compare_page(const printer_sim::DecodedPage& page, const Picture& picture,
                       const std::vector<std::pair<int, int>>& image_rows);

}  // namespace engine_testing
