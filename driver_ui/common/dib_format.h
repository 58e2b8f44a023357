// The layout of a packed DIB: the bounds a header must keep, its colour table and pixel sizes.
// Every reader of outside bitmaps (the loader, the preview, the stamp printing) measures a DIB
// here, so that one set of bounds decides what may be allocated and read.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/global_memory.h"

// The most pixel bytes one bitmap may hold; larger ones are refused rather than allocated.
constexpr ULONGLONG kDibMaxPixelBytes = 64ull << 20;

// What a sound header says about the bytes that follow it.
struct DibLayout {
    DWORD header_bytes;       // 40, or 12 for a core header
    LONG width;               // at least 1
    DWORD height;             // |biHeight|, at least 1
    WORD bits;                // 1, 4, 8, 16, 24 or 32
    DWORD compression;        // BI_RGB, or BI_BITFIELDS at 16 or 32 bits
    DWORD colours;            // entries of the colour table, at most 256 and 2^bits
    DWORD table_bytes;        // colour table and, for BI_BITFIELDS, the three masks
    DWORD stride;             // padded bytes of one row
    DWORD image_bytes;        // stride * height
    DWORD pixel_bytes;        // max(biSizeImage, image_bytes): what a block must hold
};

// 1 and the layout when the header (a 40-byte BITMAPINFOHEADER or a 12-byte core header, told
// apart by its size field) keeps every bound; else 0. Only the header's own bytes are read.
int DibDescribe(const void* header, DibLayout* layout);

// The colour count: for a core header by its bit count; for an info header biClrUsed when
// it is not 0, else 2, 16 or 256 for 1, 4 or 8 bits and 0 for any other.
DWORD DibColorCount(const BITMAPINFOHEADER* header);

// Bytes between the header and the pixels: 3 a colour for a core header, else 4 a colour and
// 12 more for BI_BITFIELDS. 0 for a header outside the bounds.
DWORD DibColorTableSize(const BITMAPINFOHEADER* header);
// The same for a packed DIB block; 0 also when the block is shorter than its header and table.
DWORD DibColorTableSize(HGLOBAL dib);

// 1 with a copy of the block's 40-byte header, biSizeImage filled in when it was 0; 0 for a
// null block, a core header, a header outside the bounds or a block too short for its
// header, table and pixels, so that a caller may read every row the header describes.
int ReadDibHeader(HGLOBAL dib, BITMAPINFOHEADER* header);
