// Ternary raster operations (ROP3) of pattern, source and destination, and the binary ones
// (R2 codes) of pattern and destination, as GDI reads and applies them.
#pragma once

#include "platform/gdi/ddi/ddi.h"

namespace gdi {

// The ROP3 bytes of the 16 binary raster codes (R2_BLACK = 1 ... R2_WHITE = 16), in order.
inline constexpr BYTE kRop3OfRop2[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                         0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};

inline bool rop3_uses_pattern(BYTE rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }
inline bool rop3_uses_source(BYTE rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }

// The binary raster code of a ROP3 of pattern and destination only; 0 for another.
inline int rop2_of_rop3(BYTE rop3)
{
    for (int i = 0; i < 16; ++i)
        if (kRop3OfRop2[i] == rop3)
            return i + 1;
    return 0;
}

// A ROP3 applied bit by bit to pattern, source and destination values: bit i of the ROP3 is the
// result where the pattern is bit 2 of i, the source bit 1 and the destination bit 0.
inline ULONG rop3_apply(BYTE rop3, ULONG pattern, ULONG source, ULONG destination)
{
    ULONG out = 0;
    for (int i = 0; i < 8; ++i)
        if (rop3 & (1 << i))
            out |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                   ((i & 1) ? destination : ~destination);
    return out;
}

}  // namespace gdi
