// ReadImage data: uncompressed rows, one PackBits run over the block's padded rows, or a
// JPEG image of the block.
#include "outside/printer_sim/pclxl_image_data.h"

#include <cstring>
#include <vector>

#include "outside/printer_sim/pclxl_format.h"
#include "outside/printer_sim/pclxl_jpeg.h"

namespace printer_sim::pclxl {
namespace {

constexpr std::uint8_t kRunNothing = 0x80;  // the PackBits header that stands for no bytes

// Gathers decoded bytes into padded rows and hands each full row on.
struct RowGatherer {
    const ImageBlock& block;
    RowSink sink;
    void* context;
    std::vector<std::uint8_t> row;
    std::size_t filled = 0;
    std::uint32_t lines = 0;

    // Adds `count` bytes (copies of `fill` when `bytes` is NULL); false past the block's end.
    bool add(const std::uint8_t* bytes, std::uint8_t fill, std::size_t count)
    {
        while (count > 0) {
            if (lines == block.height) return false;
            const std::size_t take = count < row.size() - filled ? count : row.size() - filled;
            if (bytes != nullptr) {
                std::memcpy(row.data() + filled, bytes, take);
                bytes += take;
            } else {
                std::memset(row.data() + filled, fill, take);
            }
            filled += take;
            count -= take;
            if (filled == row.size()) {
                sink(context, block.start_line + lines, row.data());
                ++lines;
                filled = 0;
            }
        }
        return true;
    }
};

bool decode_run_length(const ImageBlock& block, const std::uint8_t* data, std::size_t size, RowSink sink,
                       void* context)
{
    RowGatherer rows{block, sink, context, std::vector<std::uint8_t>(block_row_bytes(block))};
    std::size_t at = 0;
    while (rows.lines < block.height) {
        if (at >= size) return false;
        const std::uint8_t header = data[at++];
        if (header == kRunNothing) continue;
        if (header < 0x80) {
            const std::size_t count = header + 1u;
            if (size - at < count || !rows.add(data + at, 0, count)) return false;
            at += count;
        } else {
            const std::size_t count = 257u - header;  // 1 - n for the signed header n
            if (at >= size || !rows.add(nullptr, data[at], count)) return false;
            ++at;
        }
    }
    for (; at < size; ++at)
        if (data[at] != kRunNothing) return false;
    return true;
}

}  // namespace

std::size_t block_row_bytes(const ImageBlock& block)
{
    const std::size_t bytes = std::size_t{block.width} * block.pixel_bytes;
    if (block.compression == eJPEGCompression) return bytes;
    return (bytes + block.pad_multiple - 1) / block.pad_multiple * block.pad_multiple;
}

std::size_t block_data_limit(const ImageBlock& block)
{
    const std::size_t raw = block_row_bytes(block) * block.height;
    switch (block.compression) {
    case eNoCompression: return raw;
    // Every header brings at least one byte, so no coding of the rows is longer than two
    // bytes a byte (a solid colour's rows, coded pair by pair, come near it); a few no-op
    // headers are let pass.
    case eRLECompression: return raw * 2 + 64;
    // Headers and tables, and noise that coding makes larger than it was.
    default: return raw * 2 + 65536;
    }
}

bool block_decode(const ImageBlock& block, const std::uint8_t* data, std::size_t size, RowSink sink, void* context,
                  std::size_t memory_limit)
{
    switch (block.compression) {
    case eNoCompression: {
        const std::size_t row = block_row_bytes(block);
        if (size != row * block.height) return false;
        for (std::uint32_t line = 0; line < block.height; ++line)
            sink(context, block.start_line + line, data + line * row);
        return true;
    }
    case eRLECompression: return decode_run_length(block, data, size, sink, context);
    case eJPEGCompression: return jpeg_decode_block(block, data, size, sink, context, memory_limit);
    default: return false;
    }
}

}  // namespace printer_sim::pclxl
