// The pixels of an engine bitmap: rows of the picture through pvScan0 and lDelta (either way up
// in memory), pixels of 1 to 32 bits, the first pixel of a byte in its high bits.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/byte_order.h"

namespace gdi {

// Bits a pixel of a bitmap format; 0 for a format without plain pixels.
inline ULONG format_bits(ULONG format)
{
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

// The bitmap format of a depth; 0 for another depth.
inline ULONG format_of_bits(ULONG bits)
{
    switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
    }
}

// Row `y` of the picture, counted from its top.
inline BYTE* surface_row(const SURFOBJ& so, LONG y)
{
    return static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta;
}

inline ULONG get_pixel(const BYTE* row, LONG x, ULONG bits)
{
    switch (bits) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
    case 8: return row[x];
    case 16: return load16(row + 2 * x);
    case 24: return load16(row + 3 * x) | static_cast<ULONG>(row[3 * x + 2]) << 16;
    default: return load32(row + 4 * x);
    }
}

inline void put_pixel(BYTE* row, LONG x, ULONG bits, ULONG colour)
{
    switch (bits) {
    case 1: {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = static_cast<BYTE>((colour & 1) ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4: {
        const int shift = x % 2 ? 0 : 4;
        row[x / 2] = static_cast<BYTE>((row[x / 2] & ~(0xF << shift)) | ((colour & 0xF) << shift));
        break;
    }
    case 8: row[x] = static_cast<BYTE>(colour); break;
    case 16:
        row[2 * x] = static_cast<BYTE>(colour);
        row[2 * x + 1] = static_cast<BYTE>(colour >> 8);
        break;
    case 24:
        row[3 * x] = static_cast<BYTE>(colour);
        row[3 * x + 1] = static_cast<BYTE>(colour >> 8);
        row[3 * x + 2] = static_cast<BYTE>(colour >> 16);
        break;
    default: std::memcpy(row + 4 * x, &colour, 4); break;
    }
}

}  // namespace gdi
