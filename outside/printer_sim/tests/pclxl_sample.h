// Test side: the two-page sample stream and the checks of its decoded pages. Page 1 is A4
// RGB at 150 dpi with one image of a run-length band and a JPEG band; page 2 is Letter
// gray with an uncompressed image whose rows need padding.
#pragma once

#include <string>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"
#include "outside/printer_sim/tests/pclxl_stream_builder.h"

namespace pclxl_test {

constexpr int kSampleDpi = 150;
constexpr int kRgbX = 100, kRgbY = 120, kRgbWidth = 600, kRgbHeight = 256, kRunLengthLines = 128;
constexpr int kGrayX = 30, kGrayY = 40, kGrayWidth = 301, kGrayHeight = 90;

struct Sample {
    Picture rgb;
    Picture gray;
    std::string stream;  // header to universal exit
};

const Sample& two_page_sample();

// Peak signal to noise ratio in dB of the page's pixels at (x, y) against rows
// [first, first + lines) of the picture.
double psnr(const printer_sim::DecodedPage& page, const Picture& picture, int x, int y, int first, int lines);
// True when the page shows those rows exactly.
bool shows_exactly(const printer_sim::DecodedPage& page, const Picture& picture, int x, int y, int first, int lines);
// Pixels other than white outside the rectangle.
long marks_outside(const printer_sim::DecodedPage& page, int x, int y, int width, int height);

// Checks both pages of the sample: media, resolution, size, colour and pixels.
void expect_sample_pages(const std::vector<printer_sim::DecodedPage>& pages);

}  // namespace pclxl_test
