// The image route of the blit core: a blit's source converted, analysed, and queued while the
// colour library is in use, or colour-converted, turned, compressed and sent at once; a
// black-and-white source under 0xB8 or 0xE2 is sent as a mask painted in the brush's colour.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"

struct PDEV;

// What one image blit draws: the source region, the destination as GDI gave it and
// normalised, the image matrix (source pixels a destination pixel), and the ROP.
struct ImageBlit {
    CLIPOBJ* clip;
    SURFOBJ* source;
    SURFOBJ* mask;           // rows of a mask that follows the image, or none
    XLATEOBJ* xlate;
    LONG width, height;      // of the source region
    POINTL source_point;
    POINTL mask_point;
    RECTL destination;       // as GDI gave it (may be mirrored)
    RECTL normalised;
    float matrix[6];
    LONG rop_kind;
    DWORD rop_value;
};

// The image route: TRUE, or FALSE when the image cannot be drawn (GDI may draw it otherwise).
BOOL img_DrawBlit(PDEV* pdev, CLIPOBJ* clip, SURFOBJ* source, SURFOBJ* mask, SIZEL source_size, POINTL source_point,
                  POINTL mask_point, const RECTL& destination, XLATEOBJ* xlate, BRUSHOBJ* brush,
                  const POINTL* brush_origin, LONG rop_kind, DWORD rop_value);
// One image: header, converted rows, analysis, then queued or sent. TRUE or FALSE.
BOOL img_DrawImage(PDEV* pdev, const ImageBlit& blit);
// One mask image in the brush colour already set. TRUE or FALSE.
BOOL img_DrawMask(PDEV* pdev, const ImageBlit& blit);
