// One JPEG block of an image through libjpeg, its errors caught at the library's edge.
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/printer_sim/pclxl_image_data.h"

namespace printer_sim::pclxl {

// Decodes a baseline JPEG image that must be block.width by block.height pixels of
// block.pixel_bytes components, handing each row to `sink` from block.start_line on.
// False when the data is damaged (an error or a warning of the library) or of other sizes.
bool jpeg_decode_block(const ImageBlock& block, const std::uint8_t* data, std::size_t size, RowSink sink,
                       void* context, std::size_t memory_limit);

}  // namespace printer_sim::pclxl
