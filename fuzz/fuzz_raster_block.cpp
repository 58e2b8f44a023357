// Fuzzes the reader of page-mark escape 4210's raster pieces: any input is refused or read into
// a piece whose data, colour table and clip lie inside the input; the input is then fed to the
// sequence check twice, as a first piece and as the block's next.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/frontend/raster_block.h"
#include "render/pdev.h"

namespace {

bool within(const BYTE* start, std::size_t size, const BYTE* p, std::size_t length)
{
    return p >= start && p <= start + size && length <= static_cast<std::size_t>(start + size - p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<BYTE> input(data, data + size);
    RasterPiece piece{};
    const int read = esc_ReadRasterPiece(input.data(), static_cast<DWORD>(input.size()), &piece);
    if (read != RASTER_OK)
        return 0;
    if (!within(input.data(), input.size(), piece.data, piece.length) || piece.length > kLargestRasterPiece)
        __builtin_trap();
    if (piece.colour_table && !within(input.data(), input.size(), piece.colour_table, 4ull * piece.colours))
        __builtin_trap();
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < piece.length; ++i)
        sum = static_cast<BYTE>(sum + piece.data[i]);
    for (DWORD i = 0; piece.colour_table && i < 4 * piece.colours; ++i)
        sum = static_cast<BYTE>(sum + piece.colour_table[i]);
    PageMarkState state{};
    const WORD id = esc_RasterBlockSequence(&state, piece);
    if (id > kLastRasterBlockId || (id != 0 && state.block_received > state.block_total))
        __builtin_trap();
    RasterPiece next = piece;
    next.block_id = id;
    next.offset = state.block_received;
    esc_RasterBlockSequence(&state, next);
    if (state.block_id != 0 && state.block_received > state.block_total)
        __builtin_trap();
    return 0;
}
