// The tests' decoder of the line coder's format: it mirrors the coder's line buffers, predictor
// list, after-run flag and code tables and gives the image back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes `height` lines of `width` pixels of `bits` (8, 24 or 32) bits into packed rows (1, 3
// or 4 bytes a pixel). False for a stream that breaks the format, runs past the image or ends
// before it.
bool lc_test_Decode(const std::uint8_t* data, std::size_t size, std::uint32_t width, std::uint32_t height, int bits,
                    std::vector<std::uint8_t>* pixels);
