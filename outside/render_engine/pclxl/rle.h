// The run-length coding of eRLECompression image data (PackBits: a count byte 0 to 127 is
// followed by that many + 1 literal bytes, 129 to 255 by one byte repeated 257 - count times).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types.h"

namespace hbre::pclxl {

// Appends the coded form of `size` bytes.
void rle_encode(const BYTE* data, std::size_t size, std::vector<BYTE>* out);

}  // namespace hbre::pclxl
