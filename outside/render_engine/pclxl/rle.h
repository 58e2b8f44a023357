// The run-length coding of eRLECompression image data (PackBits: a count byte 0 to 127 is
// followed by that many + 1 literal bytes, 129 to 255 by one byte repeated 257 - count times).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types.h"

namespace hbre::pclxl {

// The most bytes the coded form of `size` bytes can take: a header for every 128 literals.
constexpr std::size_t rle_bound(std::size_t size) { return size + (size + 127) / 128; }

// Codes `size` bytes into `out`, which has room for rle_bound(size); the bytes written.
std::size_t rle_encode(const BYTE* data, std::size_t size, BYTE* out);

// Codes `count` bytes all `value` (a row's white margin) into `out`; the bytes written.
std::size_t rle_encode_repeat(BYTE value, std::size_t count, BYTE* out);

// Appends the coded form of `size` bytes.
void rle_encode(const BYTE* data, std::size_t size, std::vector<BYTE>* out);

}  // namespace hbre::pclxl
