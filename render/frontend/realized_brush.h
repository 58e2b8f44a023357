// The realisation of a pattern or hatch brush that DrvRealizeBrush leaves in the memory GDI keeps
// with the brush: a header, the pattern's rows (each padded to 4 bytes), then its palette.
#pragma once

#include "platform/gdi/ddi/ddi.h"

struct RealizedBrush {
    LONG cx, cy;
    LONG format;           // the pattern's format, BMF_24BPP for a converted one
    USHORT flags;          // the pattern's fjBitmap with BMF_TOPDOWN
    ULONG palette_count;
    ULONG palette_offset;  // from the record's start; the palette follows the rows
    ULONG hatch;           // iHatch; below HS_DDI_MAX the brush is a hatch and carries no rows
};
static_assert(sizeof(RealizedBrush) == 28);
static_assert(offsetof(RealizedBrush, palette_count) == 16);

// The rows of a realisation, right after its header.
inline BYTE* realized_bits(RealizedBrush* brush)
{
    return reinterpret_cast<BYTE*>(brush) + sizeof(RealizedBrush);
}
