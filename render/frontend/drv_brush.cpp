// Realising brushes: 1-, 4- and 8-bit patterns keep their rows, 16-, 24- and 32-bit ones become
// blue-green-red triplets through the brush's colour translation; hatches carry only their
// colours.
#include <cstring>

#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
#include "render/frontend/pdev_access.h"
#include "render/frontend/realized_brush.h"

namespace {

// Patterns larger than this are not realised (a brush pattern is a few pixels in practice).
constexpr unsigned long long kMaxPatternBytes = 16u << 20;

// Bits a pixel of the stored rows; 0 for a format that cannot be realised.
ULONG stored_bits(ULONG format)
{
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP:
    case BMF_24BPP:
    // The 16- and 32-bit formats are counted at 24 bits because copy_row turns their pixels into
    // triplets, so room is reckoned for the output, not the source.
    case BMF_32BPP: return 24;
    default: return 0;
    }
}

// Writes the low byte first; the top byte of the colour is dropped.
void put_triplet(BYTE* out, ULONG colour)
{
    out[0] = static_cast<BYTE>(colour);
    out[1] = static_cast<BYTE>(colour >> 8);
    out[2] = static_cast<BYTE>(colour >> 16);
}

// A row of 16- or 32-bit pixels, each translated into a triplet.
template <typename Pixel>
void translate_row(BYTE* out, const BYTE* in, LONG cx, XLATEOBJ* pxlo)
{
    for (LONG x = 0; x < cx; ++x) {
        Pixel pixel = 0;
        // Copying the bytes out avoids reading through a pointer that may not be aligned for the
        // pixel type.
        std::memcpy(&pixel, in + sizeof(Pixel) * x, sizeof pixel);
        put_triplet(out + 3 * x, XLATEOBJ_iXlate(pxlo, pixel));
    }
}

void copy_row(BYTE* out, const BYTE* in, ULONG format, LONG cx, ULONG row_bytes, LONG delta, XLATEOBJ* pxlo)
{
    switch (format) {
    case BMF_16BPP: translate_row<USHORT>(out, in, cx, pxlo); break;
    case BMF_32BPP: translate_row<ULONG>(out, in, cx, pxlo); break;
    // These rows already hold three bytes a pixel and are copied without going through pxlo.
    case BMF_24BPP: std::memcpy(out, in, static_cast<std::size_t>(cx) * 3); break;
    default: {
        // The stride is negative for bottom-up bitmaps, so its size is taken. Copying the smaller
        // of the two lengths keeps the read inside the source row; a tail left over stays zero.
        const ULONG stride = static_cast<ULONG>(delta < 0 ? -delta : delta);
        std::memcpy(out, in, row_bytes < stride ? row_bytes : stride);
        break;
    }
    }
}

// Builds one block: the RealizedBrush head, the pattern rows, then the colour table. The checks
// and sizes come first, so GDI is asked for memory only once the total is known.
BOOL realize_brush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, XLATEOBJ* pxlo, ULONG iHatch)
{
    if (!pbo || !psoTarget || !psoPattern || !pxlo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!pdev_Checked(psoTarget->dhpdev))
        return FALSE;
    // Indices below HS_DDI_MAX name a standard hatch, for which no rows are stored and bits_bytes
    // stays 0.
    const bool pattern = iHatch >= HS_DDI_MAX;
    const LONG cx = psoPattern->sizlBitmap.cx, cy = psoPattern->sizlBitmap.cy;
    const ULONG format = psoPattern->iBitmapFormat;
    ULONG row_bytes = 0;
    unsigned long long bits_bytes = 0;
    if (pattern) {
        const ULONG bits = stored_bits(format);
        if (bits == 0 || cx <= 0 || cy <= 0 || !psoPattern->pvScan0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Rows are padded to whole 32-bit words: 10 pixels at 1 bit take 4 bytes, and 10 pixels at
        // 24 bits take 240 bits, or 32 bytes.
        row_bytes = static_cast<ULONG>((static_cast<unsigned long long>(cx) * bits + 31) / 32 * 4);
        bits_bytes = static_cast<unsigned long long>(row_bytes) * static_cast<unsigned long long>(cy);
        if (bits_bytes > kMaxPatternBytes) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    const ULONG palette_count = (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate ? pxlo->cEntries : 0;
    const unsigned long long total = sizeof(RealizedBrush) + bits_bytes + 4ull * palette_count;
    // Checked again because the head and colour table add to the pattern's size, and the total is
    // narrowed to ULONG for the allocation.
    if (total > kMaxPatternBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // The memory belongs to GDI's brush object, so nothing here frees it.
    auto* brush = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(total)));
    if (!brush)
        return FALSE;
    std::memset(brush, 0, static_cast<std::size_t>(total));
    brush->cx = cx;
    brush->cy = cy;
    // Records the format of the stored rows, not of the source: a 32-bit pattern is noted as
    // BMF_24BPP. A hatch keeps the source's format.
    brush->format = static_cast<LONG>(pattern && stored_bits(format) == 24 ? BMF_24BPP : format);
    brush->flags = static_cast<USHORT>(psoPattern->fjBitmap | BMF_TOPDOWN);
    brush->palette_count = palette_count;
    brush->palette_offset = static_cast<ULONG>(sizeof(RealizedBrush) + bits_bytes);
    brush->hatch = iHatch;
    if (pattern) {
        // pvScan0 is the top row and lDelta may be negative, so the signed step walks either kind
        // of bitmap from top to bottom. That is why BMF_TOPDOWN is set above whatever the source's
        // order.
        const auto* scan0 = static_cast<const BYTE*>(psoPattern->pvScan0);
        for (LONG y = 0; y < cy; ++y)
            copy_row(realized_bits(brush) + static_cast<std::size_t>(row_bytes) * y,
                     scan0 + static_cast<std::ptrdiff_t>(psoPattern->lDelta) * y, format, cx, row_bytes,
                     psoPattern->lDelta, pxlo);
    }
    if (palette_count)
        std::memcpy(reinterpret_cast<BYTE*>(brush) + brush->palette_offset, pxlo->pulXlate, 4u * palette_count);
    return TRUE;
}

}  // namespace

DRV_EXPORT BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                XLATEOBJ* pxlo, ULONG iHatch)
{
    return drv_Traced(u"DrvRealizeBrush", u"DrvRealizeBrush RetValue = %d",
                      [&] { return realize_brush(pbo, psoTarget, psoPattern, pxlo, iHatch); });
}
