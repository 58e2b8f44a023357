// The raster blocks of page-mark escape 4210: a compressed image (JPEG, or PNG of 24 or 8 bits)
// an application sends in pieces. The reader checks one piece against the input it came in; the
// sequence check ties the pieces of a block together; the placement turns the first piece into
// the engine's image command.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/types.h"

struct PDEV;
struct PageMarkState;

constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;
constexpr DWORD kRasterCopyRop = 0xCC0020;     // SRCCOPY
constexpr DWORD kRasterBlockHeadBytes = 40;
constexpr DWORD kRasterHeaderBytes = 32;
constexpr DWORD kLargestRasterPiece = 0xFF00;
constexpr WORD kLastRasterBlockId = 0x3FFF;

// The raster header of a piece: where and how large the image is drawn.
struct RasterHeader {
    SHORT x, y;
    WORD source_width, source_height;
    WORD destination_width, destination_height;
    WORD width, height;      // of the bitmap
    DWORD data_offset;
    DWORD bitmap_offset;
    DWORD rop;
};

// One piece as read from the escape's input, every offset checked against it.
struct RasterPiece {
    DWORD total;             // of the whole block's data
    DWORD offset;            // of this piece within it
    DWORD length;
    WORD block_id;
    WORD rotation;
    bool clipped;
    SHORT clip[4];           // left, top, right, bottom
    RasterHeader header;
    BITMAPINFOHEADER bitmap;
    const BYTE* colour_table;   // 4-byte entries, `colours` of them (8-bit PNG only)
    DWORD colours;
    const BYTE* data;
};

// Reader answers.
constexpr int RASTER_OK = 0;
constexpr int RASTER_HEADER_OUTSIDE = 1;   // no raster header to read: the escape answers 0
constexpr int RASTER_MALFORMED = -5;

// Reads the piece of `input` (`length` bytes): the size word (0 standing for `length`) within
// the input, the raster header, bitmap header with its colour table, data and clip inside it,
// the further records' offsets inside it, a piece of at most 0xFF00 bytes, the header's zero
// words, the bitmap's size equal to the header's and a JPEG or 24- or 8-bit PNG compression.
int esc_ReadRasterPiece(const BYTE* input, DWORD length, RasterPiece* piece);
// The sequence of pieces: a new block (offset 0, id 0) takes the next id, a later piece must
// carry the block's id (else the block is dropped) and follow what came before. The block id,
// or 0 when the piece does not fit.
WORD esc_RasterBlockSequence(PageMarkState* state, const RasterPiece& piece);
// The image command of the block's first piece at its place, scaled from the source to the
// destination size and turned by the rotation. 0, or -1 for another format or a failure.
int lay_BuildRasterPlacement(PDEV* pdev, const RasterPiece& piece);
