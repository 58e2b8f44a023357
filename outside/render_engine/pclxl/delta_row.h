// The delta-row coding of eDeltaRowCompression image data: each row is a 16-bit byte count
// (low byte first) and the commands that make it from the row before (zeros before the first):
// a command byte (bits 7-5 the bytes replaced less one, bits 4-0 the offset from the end of the
// last replacement, 31 meaning offset bytes follow, each added, until one below 255) and the
// replacing bytes. Rows repeated down a solid fill or a letter's stem cost next to nothing.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

namespace hbre::pclxl {

// The most bytes one coded row of `size` bytes can take.
constexpr std::size_t delta_row_bound(std::size_t size) { return 2 + size + (size + 7) / 8 + size / 255 + 2; }

// Codes `row` against `seed` (both `size` bytes) into `out`, which has room for
// delta_row_bound(size); the bytes written, or 0 when the row's commands would not fit its
// 16-bit count.
std::size_t delta_row_encode(const BYTE* row, const BYTE* seed, std::size_t size, BYTE* out);

}  // namespace hbre::pclxl
