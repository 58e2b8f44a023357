// The source of an image blit read into the module's working rows: the colour translation's
// class, the rows converted (packed, no padding: (w x b + 7) / 8 bytes for b bits), the mask
// rows of a mask surface, and whether a source is a black-and-white mask.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"

// Translation classes: bit 2 translate, bit 4 swap bytes 0 and 2, bit 8 copy bytes 0 to 2 of
// four.
constexpr int XLATE_AS_IS = 0;
constexpr int XLATE_EACH = 2;
constexpr int XLATE_SWAP = 6;
constexpr int XLATE_COPY_THREE = 10;

// Conversion modes of img_ConvertSource.
constexpr int IMG_CONVERT_COLOUR = 0;
constexpr int IMG_CONVERT_MASK = 1;

// Bits a pixel of a surface format, 0 for one the route cannot read.
LONG img_FormatBits(ULONG format);
// The class of a translation for a source of `format` (1- to 8-bit sources: the palette does
// the work).
int img_ClassifyXlate(XLATEOBJ* xlate, ULONG format);
// The width x height pixels of `source` from `point` downwards in surface order, converted into
// a new movable block (locked: `*rows`): colour mode keeps 1- to 8-bit indices packed (4-bit
// ones unpacked to a byte each unless `method` is 1) and gives triplets for deeper sources; mask
// mode gives one bit a pixel, set for white. Null when memory runs out.
HANDLE img_ConvertSource(SURFOBJ* source, LONG width, LONG height, POINTL point, XLATEOBJ* xlate, int mode,
                         BYTE** rows, LONG method);
// The mask rows of a mask surface: (width + 7) / 8 bytes a row from `point`, shifted to start
// at bit 0, into `out` (height rows).
void img_CopyMask(SURFOBJ* mask, LONG width, LONG height, POINTL point, BYTE* out);
// True for ROP3 0xB8 or 0xE2 (kind 2) with a solid brush over a source whose pixels are only
// black and white.
bool img_IsMaskSource(LONG rop_kind, DWORD rop_value, BRUSHOBJ* brush, SURFOBJ* source, XLATEOBJ* xlate,
                      LONG width, LONG height, POINTL point);
