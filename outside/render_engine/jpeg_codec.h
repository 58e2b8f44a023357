// Baseline JPEG through libjpeg, with an error exit that returns instead of ending the
// process: bands of the printer data, and JPEG image data handed to the engine.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types.h"

namespace hbre {

// Codes `height` rows of `width` pixels of `components` bytes (1 gray, 3 red-green-blue),
// `stride` bytes apart; false when libjpeg refuses.
bool jpeg_encode(const BYTE* pixels, int width, int height, int components, std::size_t stride, int quality,
                 std::vector<BYTE>* out);

// Decodes a whole JPEG image into packed rows; false for damaged data or an image larger
// than `max_pixels`.
bool jpeg_decode(const BYTE* data, std::size_t size, std::size_t max_pixels, std::vector<BYTE>* pixels, int* width,
                 int* height, int* components);

}  // namespace hbre
