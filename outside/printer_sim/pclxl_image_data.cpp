// ReadImage data: uncompressed rows, one PackBits run over the block's padded rows, delta rows,
// or a JPEG image of the block.
#include "outside/printer_sim/pclxl_image_data.h"

#include <cstring>
#include <vector>

#include "outside/printer_sim/pclxl_format.h"
#include "outside/printer_sim/pclxl_jpeg.h"
#include "platform/win32/byte_order.h"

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

// Delta rows: each row is a byte count and commands, each command a byte (bits 7-5 the bytes
// to replace less one, bits 4-0 the offset from the end of the last replacement, 31 meaning
// more offset bytes follow, each added, the last one below 255) and the replacing bytes.
constexpr unsigned kOffsetMore = 31;
constexpr unsigned kOffsetByteMore = 255;

bool decode_delta_rows(const ImageBlock& block, const std::uint8_t* data, std::size_t size, RowSink sink,
                       void* context)
{
    const std::size_t row_bytes = std::size_t{block.width} * block.pixel_bytes;
    std::vector<std::uint8_t> seed(row_bytes, 0);
    std::size_t at = 0;
    for (std::uint32_t line = 0; line < block.height; ++line) {
        if (size - at < 2) return false;
        const std::size_t count = block.high_byte_first ? (data[at] << 8 | data[at + 1]) : load16(data + at);
        at += 2;
        if (size - at < count) return false;
        const std::size_t end = at + count;
        std::size_t column = 0;
        while (at < end) {
            const std::uint8_t command = data[at++];
            const std::size_t replaced = (command >> 5) + 1u;
            std::size_t offset = command & 0x1F;
            if (offset == kOffsetMore) {
                std::uint8_t more = 0;
                do {
                    if (at >= end) return false;
                    more = data[at++];
                    offset += more;
                } while (more == kOffsetByteMore);
            }
            if (offset > row_bytes - column || replaced > row_bytes - column - offset || end - at < replaced)
                return false;
            column += offset;
            std::memcpy(seed.data() + column, data + at, replaced);
            column += replaced;
            at += replaced;
        }
        sink(context, block.start_line + line, seed.data());
    }
    return at == size;
}

}  // namespace

std::size_t block_row_bytes(const ImageBlock& block)
{
    const std::size_t bytes = std::size_t{block.width} * block.pixel_bytes;
    if (block.compression == eJPEGCompression || block.compression == eDeltaRowCompression) return bytes;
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
    // A command byte for every byte replaced at worst, and each row's count.
    case eDeltaRowCompression: return raw * 2 + std::size_t{block.height} * 2 + 64;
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
    case eDeltaRowCompression: return decode_delta_rows(block, data, size, sink, context);
    case eJPEGCompression: return jpeg_decode_block(block, data, size, sink, context, memory_limit);
    default: return false;
    }
}

}  // namespace printer_sim::pclxl
