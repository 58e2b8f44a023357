// libjpeg itself as the JPEG stage's peer in the bench's own process, kept apart from the
// Windows types its header clashes with.
#pragma once

#include <cstddef>
#include <cstdint>

// Codes `width` x `height` RGB triplets (rows of 3 * width bytes, top first) into memory as
// the image stage sets libjpeg up: baseline, the fast integer transform, `quality`. The coded
// bytes, or 0 when the library failed.
std::size_t bench_jpeg_library_code(const std::uint8_t* pixels, unsigned width, unsigned height, int quality);
