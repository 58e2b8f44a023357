// Blits to a printer DC's surface: the driver call that the blit's size and raster operation
// call for, as GDI chooses it.
#pragma once

#include "platform/gdi/draw/draw_objects.h"

namespace gdi {

// One blit in device pixels.
struct PrinterBlit {
    RECTL target{};  // given right to left or bottom to top: mirrored
    SURFOBJ* source = nullptr;
    XLATEOBJ* xlate = nullptr;
    RECTL source_rect{};  // well ordered
    SURFOBJ* mask = nullptr;
    POINTL mask_at{};
    ROP4 rop4 = 0xCCCC;
};

// Draws a blit under the DC's clip, with the DC's brush for an operation that uses one and its
// stretching mode: of the same size upright, DrvCopyBits for a plain copy when the surface
// hooks it, else DrvBitBlt; stretched or mirrored, DrvStretchBlt for an unmasked plain copy,
// else DrvStretchBltROP; GDI's EngBitBlt or EngStretchBltROP for a call the surface does not
// hook. TRUE when nothing is left to draw (clipped away, or a pattern of no brush).
BOOL printer_blit(Dc& dc, PrinterBlit blit);

}  // namespace gdi
