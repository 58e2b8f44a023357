// The data of one ReadImage block: uncompressed, run-length, delta-row or JPEG rows, decoded one row
// at a time into the image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace printer_sim::pclxl {

// Called with each decoded source row (its pixels only, no padding).
using RowSink = void (*)(void* context, std::uint32_t line, const std::uint8_t* row);

struct ImageBlock {
    std::uint32_t start_line = 0;
    std::uint32_t height = 0;
    std::uint8_t compression = 0;  // the CompressMode enumeration
    unsigned pad_multiple = 4;     // rows of uncompressed and run-length data
    std::uint32_t width = 0;       // pixels of a row
    unsigned pixel_bytes = 1;
    bool high_byte_first = false;  // the byte order of delta-row counts
};

// Bytes of one row as the data carries it, padding included.
std::size_t block_row_bytes(const ImageBlock& block);
// The longest data a block of its rows may come in; longer data is refused unread.
std::size_t block_data_limit(const ImageBlock& block);

// Decodes the block's data, handing each row to `sink`; false when the data is damaged or
// does not make exactly the block's rows. `memory_limit` bounds the JPEG decoder.
bool block_decode(const ImageBlock& block, const std::uint8_t* data, std::size_t size, RowSink sink, void* context,
                  std::size_t memory_limit);

}  // namespace printer_sim::pclxl
