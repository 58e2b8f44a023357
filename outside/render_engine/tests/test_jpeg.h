// JPEG images for the engine's tests, made with libjpeg apart from the platform's headers.
#pragma once

#include <vector>

#include "platform/win32/types.h"

// A baseline JPEG of rows of `components` bytes a pixel, given in the colour space's order
// (red, green, blue for three).
std::vector<BYTE> jpeg_of(const BYTE* pixels, int width, int height, int components);
