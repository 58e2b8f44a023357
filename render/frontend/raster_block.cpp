// Reading and sequencing the raster blocks of page-mark escape 4210.
#include "render/frontend/raster_block.h"

#include <cstring>

#include "platform/win32/byte_order.h"
#include "render/pdev.h"

namespace {

constexpr WORD kPaletteColours = 256;

// Whether `length` bytes at `offset` lie inside `size`, without overflow.
bool inside(DWORD offset, unsigned long long length, DWORD size)
{
    // Subtracting instead of adding avoids wraparound: with size 100, a 32-byte header fits at
    // offset 68 but not at 69.
    return offset <= size && length <= size - offset;
}

}  // namespace

// The data and colour table pointers of the piece point into `input`, which must outlive it. After
// a failure the piece may be partly filled, so its fields count only with RASTER_OK.
int esc_ReadRasterPiece(const BYTE* input, DWORD length, RasterPiece* piece)
{
    if (!input || !piece || length < kRasterBlockHeadBytes)
        return RASTER_MALFORMED;
    *piece = RasterPiece{};
    DWORD size = load32(input);
    if (size == 0)
        size = length;
    // From here on, offsets are checked against the declared size, which may be smaller than the
    // input.
    if (size > length || size < kRasterBlockHeadBytes)
        return RASTER_MALFORMED;
    const DWORD header_at = load32(input + 8);
    if (header_at == 0 || !inside(header_at, kRasterHeaderBytes, size))
        return RASTER_HEADER_OUTSIDE;
    piece->total = load32(input + 12);
    piece->offset = load32(input + 16);
    piece->length = load32(input + 20);
    piece->block_id = load16(input + 24);
    piece->rotation = load16(input + 26);
    // These two offsets are only checked for range; 0 means absent, and what they point to is not
    // read.
    const DWORD further[2] = {load32(input + 28), load32(input + 32)};
    for (DWORD at : further)
        if (at != 0 && !inside(at, 1, size))
            return RASTER_MALFORMED;
    const DWORD clip_at = load32(input + 36);
    // Offset 0 means no clip, and `clipped` stays false.
    if (clip_at != 0) {
        if (!inside(clip_at, 4 * sizeof(SHORT), size))
            return RASTER_MALFORMED;
        piece->clipped = true;
        for (int i = 0; i < 4; ++i)
            piece->clip[i] = static_cast<SHORT>(load16(input + clip_at + 2 * i));
    }
    const BYTE* h = input + header_at;
    RasterHeader& r = piece->header;
    r.x = static_cast<SHORT>(load16(h));
    r.y = static_cast<SHORT>(load16(h + 2));
    r.source_width = load16(h + 4);
    r.source_height = load16(h + 6);
    r.destination_width = load16(h + 8);
    r.destination_height = load16(h + 10);
    r.width = load16(h + 16);
    r.height = load16(h + 18);
    r.data_offset = load32(h + 20);
    r.bitmap_offset = load32(h + 24);
    r.rop = load32(h + 28);
    if (load16(h + 12) != 0 || load16(h + 14) != 0)
        return RASTER_MALFORMED;
    if (piece->length > kLargestRasterPiece || piece->length == 0 || !inside(r.data_offset, piece->length, size))
        return RASTER_MALFORMED;
    piece->data = input + r.data_offset;
    if (!inside(r.bitmap_offset, sizeof(BITMAPINFOHEADER), size))
        return RASTER_MALFORMED;
    // The bitmap header is copied out because its offset need not be aligned.
    std::memcpy(&piece->bitmap, input + r.bitmap_offset, sizeof piece->bitmap);
    const BITMAPINFOHEADER& b = piece->bitmap;
    // Widened first: the height may be the one value whose negation does not fit.
    const long long height = b.biHeight < 0 ? -static_cast<long long>(b.biHeight) : b.biHeight;
    if (b.biSize < sizeof(BITMAPINFOHEADER) || b.biWidth != r.width || height != r.height)
        return RASTER_MALFORMED;
    // For a JPEG neither the bit count nor a colour table is looked at.
    if (b.biCompression == BI_JPEG)
        return RASTER_OK;
    if (b.biCompression != BI_PNG || (b.biBitCount != 24 && b.biBitCount != 8))
        return RASTER_MALFORMED;
    // A colour count of 0 or above 255 is taken as the full 256, so the table then needs 1024
    // bytes.
    if (b.biBitCount == 8) {
        // The colour table follows the header and must lie inside the input.
        piece->colours = b.biClrUsed >= 1 && b.biClrUsed <= 255 ? b.biClrUsed : kPaletteColours;
        // The sum is formed in 64 bits so that a large biSize cannot wrap it back into range; it
        // is narrowed only once it is known to be within `size`.
        const unsigned long long table_at = static_cast<unsigned long long>(r.bitmap_offset) + b.biSize;
        if (table_at > size || !inside(static_cast<DWORD>(table_at), 4ull * piece->colours, size))
            return RASTER_MALFORMED;
        piece->colour_table = input + table_at;
    }
    return RASTER_OK;
}

// A block id of 0 in the state means no block is open. For a total of 100000, a first piece of
// 65280 bytes with id 0 opens the block and gets, say, id 1; the second must carry id 1, offset
// 65280 and at most 34720 bytes, and reaching the total closes the block.
WORD esc_RasterBlockSequence(PageMarkState* state, const RasterPiece& piece)
{
    if (!state)
        return 0;
    if (state->block_id == 0) {
        if (piece.offset != 0 || piece.block_id != 0 || piece.total == 0 || piece.length > piece.total)
            return 0;
        // Ids run from 1 to kLastRasterBlockId and then start again at 1, which keeps 0 free for
        // "no block".
        state->block_sequence = state->block_sequence >= kLastRasterBlockId ? 1 : static_cast<WORD>(state->block_sequence + 1);
        state->block_id = state->block_sequence;
        state->block_total = piece.total;
        state->block_received = 0;
    } else {
        // A piece with id 0 also lands here while a block is open: it drops that block and does
        // not start a new one.
        if (piece.block_id != state->block_id) {
            state->block_id = 0;
            return 0;
        }
        // A wrong offset refuses the piece but leaves the block open, so the expected piece can
        // still follow.
        if (piece.offset != state->block_received)
            return 0;
        // The received count never exceeds the total, so the subtraction cannot wrap.
        if (piece.length > state->block_total - state->block_received) {
            state->block_id = 0;
            return 0;
        }
    }
    // The id is saved before the block is closed, so the last piece is answered with it too.
    const WORD id = state->block_id;
    state->block_received += piece.length;
    if (state->block_received == state->block_total)
        state->block_id = 0;
    return id;
}
