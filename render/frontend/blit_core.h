// The blit marks: DrvCopyBits, DrvBitBlt, DrvStretchBlt and DrvStretchBltROP as one core that
// sorts each ROP4 into a route: GDI's own blits for masked operations, a rectangle fill, a
// no-op, or the image route.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"

// Blit modes.
constexpr int BLIT_COPY = 0;
constexpr int BLIT_STRETCH = 1;
constexpr int BLIT_BIT = 2;
constexpr int BLIT_STRETCH_ROP = 3;

// What a blit entry hands the core.
struct BlitCall {
    SURFOBJ* destination;
    SURFOBJ* source;
    SURFOBJ* mask;
    CLIPOBJ* clip;
    XLATEOBJ* xlate;
    RECTL* destination_rect;
    RECTL* source_rect;      // the bit-blit and copy entries pass a copy of the destination
    POINTL* source_point;
    POINTL* mask_point;
    BRUSHOBJ* brush;
    POINTL* brush_origin;    // the halftone origin of the stretch entries
    ROP4 rop4;
    int mode;                // BLIT_*
    COLORADJUSTMENT* colour_adjustment;
    ULONG stretch_mode;
};

// TRUE, or FALSE (an invalid or failed PDEV, a failed mark preparation, flush or drawing).
BOOL ddi_BlitCore(const BlitCall& call);
