// A small JPEG for the raster-block tests, made with libjpeg apart from the platform's headers.
#pragma once

#include <string>

namespace render_test {

// A baseline JPEG of `width` x `height` pure red pixels.
std::string red_jpeg(int width, int height);

}  // namespace render_test
