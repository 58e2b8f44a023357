// GDI's own blits: a ROP4 of source, pattern and mask applied to the pixels of an engine
// bitmap, or to a device surface's rectangle read into one and written back through the
// driver's DrvCopyBits, and the stretched form over it.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/ddi/raster_ops.h"
#include "platform/gdi/ddi/surface_pixels.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// The most pixels of one temporary bitmap: larger rectangles go in bands of rows.
constexpr LONG kBandPixels = 1 << 22;
LONG g_band_pixels = kBandPixels;

constexpr ULONG kNoColour = 0xFFFFFFFF;

BOOL failed(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// `a` cut to `b`; false when nothing is left.
bool cut(RECTL& a, const RECTL& b)
{
    a = RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return a.left < a.right && a.top < a.bottom;
}

RECTL bounds_of(const SURFOBJ& so) { return RECTL{0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy}; }

bool plain_bitmap(const SURFOBJ* so)
{
    return so && so->iType == STYPE_BITMAP && so->pvScan0 && format_bits(so->iBitmapFormat) != 0;
}

// The clip's rectangles; the whole of `area` without a clip or with a trivial one.
std::vector<RECTL> clip_pieces(CLIPOBJ* pco, const RECTL& area)
{
    if (!pco || pco->iDComplexity == DC_TRIVIAL)
        return {area};
    if (pco->iDComplexity == DC_RECT)
        return {pco->rclBounds};
    std::vector<RECTL> pieces;
    struct {
        ULONG c;
        RECTL arcl[16];
    } batch;
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    BOOL more = TRUE;
    while (more) {
        more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
        pieces.insert(pieces.end(), batch.arcl, batch.arcl + std::min<ULONG>(batch.c, 16));
    }
    return pieces;
}

// Source pixels as destination values, the translation looked up once.
class Translation {
public:
    explicit Translation(XLATEOBJ* pxlo) : pxlo_(pxlo), xlate_(engine_xlate(pxlo)) {}
    ULONG operator()(ULONG value) const
    {
        if (!pxlo_ || (xlate_ && (xlate_->obj.flXlate & XO_TRIVIAL)))
            return value;
        if (xlate_ && (xlate_->obj.flXlate & XO_TABLE))
            return value < xlate_->table.size() ? xlate_->table[value] : 0;
        return XLATEOBJ_iXlate(pxlo_, value);
    }

private:
    XLATEOBJ* pxlo_;
    EngineXlate* xlate_;
};

// The brush's pattern as destination values at a destination pixel.
class Pattern {
public:
    bool open(BRUSHOBJ* pbo, const POINTL* origin)
    {
        if (!pbo)
            return false;
        if (pbo->iSolidColor != kNoColour) {
            solid_ = pbo->iSolidColor;
            return true;
        }
        EngineBrush* brush = engine_brush(pbo);
        so_ = brush ? surface_object(brush->pattern) : nullptr;
        if (!plain_bitmap(so_))
            return false;
        bits_ = format_bits(so_->iBitmapFormat);
        translation_ = std::make_unique<Translation>(&brush->translation.obj);
        origin_ = origin ? *origin : POINTL{0, 0};
        return true;
    }
    ULONG at(LONG x, LONG y) const
    {
        if (!so_)
            return solid_;
        const LONG cx = so_->sizlBitmap.cx, cy = so_->sizlBitmap.cy;
        LONG px = (x - origin_.x) % cx, py = (y - origin_.y) % cy;
        px += px < 0 ? cx : 0;
        py += py < 0 ? cy : 0;
        return (*translation_)(get_pixel(surface_row(*so_, py), px, bits_));
    }

private:
    ULONG solid_ = 0;
    SURFOBJ* so_ = nullptr;
    ULONG bits_ = 0;
    std::unique_ptr<Translation> translation_;
    POINTL origin_{0, 0};
};

// The ROP4 on the pixels of an engine bitmap: each pixel of the destination rectangle under the
// clip whose source (and mask) pixel lies inside its bitmap.
BOOL blit_bitmap(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, const RECTL& target,
                 const POINTL* src_at, const POINTL* mask_at, BRUSHOBJ* pbo, const POINTL* brush_origin, ROP4 rop4)
{
    const BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
    const bool masked = fore != back;
    const bool with_source = rop3_uses_source(fore) || rop3_uses_source(back);
    const bool with_pattern = rop3_uses_pattern(fore) || rop3_uses_pattern(back);
    if ((with_source && (!plain_bitmap(src) || !src_at)) || (masked && (!mask || mask->iBitmapFormat != BMF_1BPP ||
                                                                       !plain_bitmap(mask) || !mask_at)))
        return failed(ERROR_INVALID_PARAMETER);
    Pattern pattern;
    if (with_pattern && !pattern.open(pbo, brush_origin))
        return failed(ERROR_INVALID_PARAMETER);
    const Translation translate(pxlo);
    const ULONG bits = format_bits(dst->iBitmapFormat);
    const ULONG src_bits = with_source ? format_bits(src->iBitmapFormat) : 0;
    const ULONG keep = bits >= 32 ? 0xFFFFFFFF : (1u << bits) - 1;
    const RECTL area = rect_ordered(target);
    const RECTL src_area = with_source ? bounds_of(*src) : RECTL{};
    const RECTL mask_area = masked ? bounds_of(*mask) : RECTL{};
    for (RECTL piece : clip_pieces(pco, bounds_of(*dst))) {
        if (!cut(piece, area) || !cut(piece, bounds_of(*dst)))
            continue;
        for (LONG y = piece.top; y < piece.bottom; ++y) {
            BYTE* row = surface_row(*dst, y);
            const LONG sy = with_source ? src_at->y + (y - area.top) : 0;
            const LONG my = masked ? mask_at->y + (y - area.top) : 0;
            if ((with_source && (sy < src_area.top || sy >= src_area.bottom)) ||
                (masked && (my < mask_area.top || my >= mask_area.bottom)))
                continue;
            const BYTE* src_row = with_source ? surface_row(*src, sy) : nullptr;
            const BYTE* mask_row = masked ? surface_row(*mask, my) : nullptr;
            for (LONG x = piece.left; x < piece.right; ++x) {
                const LONG sx = with_source ? src_at->x + (x - area.left) : 0;
                const LONG mx = masked ? mask_at->x + (x - area.left) : 0;
                if ((with_source && (sx < src_area.left || sx >= src_area.right)) ||
                    (masked && (mx < mask_area.left || mx >= mask_area.right)))
                    continue;
                const BYTE rop3 = !masked || get_pixel(mask_row, mx, 1) ? fore : back;
                const ULONG s = with_source ? translate(get_pixel(src_row, sx, src_bits)) : 0;
                const ULONG p = with_pattern ? pattern.at(x, y) : 0;
                put_pixel(row, x, bits, rop3_apply(rop3, p, s, get_pixel(row, x, bits)) & keep);
            }
        }
    }
    return TRUE;
}

// Runs `combine` on a device surface's rectangle: each band of its rows is read into a new
// engine bitmap of the device's format with DrvCopyBits, combined there (given the band's top
// left corner on the device), and written back with DrvCopyBits under the clip.
BOOL through_device(SURFOBJ* device, CLIPOBJ* pco, RECTL area,
                    const std::function<BOOL(SURFOBJ* band, POINTL corner)>& combine)
{
    ULONG palette_mode = PAL_BGR;
    const PFN_DrvCopyBits copy = device_copy_bits(device, &palette_mode);
    if (!copy)
        return failed(ERROR_NOT_SUPPORTED);
    if ((pco && pco->iDComplexity != DC_TRIVIAL && !cut(area, pco->rclBounds)) || !cut(area, bounds_of(*device)))
        return TRUE;
    const LONG width = area.right - area.left;
    const LONG rows = std::max<LONG>(1, g_band_pixels / width);
    EngineXlate same;
    xlate_set(same, {}, static_cast<USHORT>(palette_mode));
    for (LONG top = area.top; top < area.bottom; top += rows) {
        const LONG height = std::min(rows, area.bottom - top);
        HSURF band = reinterpret_cast<HSURF>(
            EngCreateBitmap(SIZEL{width, height}, 0, device->iBitmapFormat, BMF_TOPDOWN, nullptr));
        SURFOBJ* so = band ? surface_object(band) : nullptr;
        if (!so)
            return FALSE;
        RECTL whole{0, 0, width, height};
        RECTL on_device{area.left, top, area.right, top + height};
        POINTL from{area.left, top}, start{0, 0};
        EngineClip inside;
        clip_set(inside, {whole}, true);
        BOOL done = copy(so, device, &inside.obj, &same.obj, &whole, &from);
        done = done && combine(so, from);
        done = done && copy(device, so, pco, &same.obj, &on_device, &start);
        const DWORD error = GetLastError();
        EngDeleteSurface(band);
        SetLastError(error);
        if (!done)
            return FALSE;
    }
    return TRUE;
}

// A rectangle moved by minus a corner.
RECTL moved(const RECTL& r, POINTL corner)
{
    return RECTL{r.left - corner.x, r.top - corner.y, r.right - corner.x, r.bottom - corner.y};
}

// Column (or row) `i` of a destination of `size` pixels taken from a source run starting at
// `first` of `count` pixels, the nearest one, read backwards when mirrored.
LONG nearest(LONG i, LONG size, LONG first, LONG count, bool mirrored)
{
    const LONG offset = static_cast<LONG>((2LL * i + 1) * count / (2LL * size));
    return mirrored ? first + count - 1 - offset : first + offset;
}

// A band of rows of the stretched source (or mask): its pixels as they are, each taken from the
// nearest source pixel; pixels outside the source bitmap stay 0.
HSURF stretched_band(SURFOBJ* from, const RECTL& dest, LONG top, LONG rows, const RECTL& source, POINTL source_at,
                     bool mirror_x, bool mirror_y)
{
    const LONG width = dest.right - dest.left, height = dest.bottom - dest.top;
    const ULONG bits = format_bits(from->iBitmapFormat);
    HSURF band = reinterpret_cast<HSURF>(
        EngCreateBitmap(SIZEL{width, rows}, 0, from->iBitmapFormat, BMF_TOPDOWN, nullptr));
    SURFOBJ* so = band ? surface_object(band) : nullptr;
    if (!so)
        return nullptr;
    const LONG sw = source.right - source.left, sh = source.bottom - source.top;
    std::vector<LONG> columns(static_cast<std::size_t>(width));
    for (LONG x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = source_at.x + nearest(x, width, 0, sw, mirror_x);
    for (LONG y = 0; y < rows; ++y) {
        const LONG sy = source_at.y + nearest(top - dest.top + y, height, 0, sh, mirror_y);
        if (sy < 0 || sy >= from->sizlBitmap.cy)
            continue;
        const BYTE* in = surface_row(*from, sy);
        BYTE* out = surface_row(*so, y);
        for (LONG x = 0; x < width; ++x) {
            const LONG sx = columns[static_cast<std::size_t>(x)];
            if (sx >= 0 && sx < from->sizlBitmap.cx)
                put_pixel(out, x, bits, get_pixel(in, sx, bits));
        }
    }
    return band;
}

}  // namespace

void set_blit_band_pixels(LONG pixels) { g_band_pixels = pixels > 0 ? pixels : kBandPixels; }

}  // namespace gdi

using namespace gdi;

extern "C" {

BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    if (!psoTrg || !prclTrg)
        return failed(ERROR_INVALID_PARAMETER);
    if (plain_bitmap(psoTrg))
        return blit_bitmap(psoTrg, psoSrc, psoMask, pco, pxlo, *prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    if (psoTrg->iType != STYPE_DEVICE)
        return failed(ERROR_INVALID_PARAMETER);
    const RECTL target = rect_ordered(*prclTrg);
    return through_device(psoTrg, pco, target, [&](SURFOBJ* band, POINTL corner) {
        POINTL origin = pptlBrush ? *pptlBrush : POINTL{0, 0};
        origin.x -= corner.x;
        origin.y -= corner.y;
        return blit_bitmap(band, psoSrc, psoMask, nullptr, pxlo, moved(target, corner), pptlSrc, pptlMask, pbo,
                           &origin, rop4);
    });
}

BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT*, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG,
                      BRUSHOBJ* pbo, ROP4 rop4)
{
    if (!psoDest || !prclDest || !prclSrc)
        return failed(ERROR_INVALID_PARAMETER);
    const RECTL dest = rect_ordered(*prclDest), source = rect_ordered(*prclSrc);
    const bool mirror_x = (prclDest->right < prclDest->left) != (prclSrc->right < prclSrc->left);
    const bool mirror_y = (prclDest->bottom < prclDest->top) != (prclSrc->bottom < prclSrc->top);
    const LONG width = dest.right - dest.left, height = dest.bottom - dest.top;
    if (width == 0 || height == 0)
        return TRUE;
    if (source.right == source.left || source.bottom == source.top)
        return failed(ERROR_INVALID_PARAMETER);
    POINTL from{source.left, source.top};
    RECTL target = dest;
    const BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
    const bool with_source = rop3_uses_source(fore) || rop3_uses_source(back);
    const bool masked = fore != back;
    if (!mirror_x && !mirror_y && width == source.right - source.left && height == source.bottom - source.top)
        return EngBitBlt(psoDest, psoSrc, psoMask, pco, pxlo, &target, &from, pptlMask, pbo, pptlHTOrg, rop4);
    if ((with_source && !plain_bitmap(psoSrc)) || (masked && (!plain_bitmap(psoMask) || !pptlMask)))
        return failed(ERROR_INVALID_PARAMETER);
    // Band by band: the source and mask rows of each stretched to the destination's size, then
    // combined as a blit of the same size.
    const LONG rows = std::max<LONG>(1, g_band_pixels / width);
    for (LONG top = dest.top; top < dest.bottom; top += rows) {
        const LONG band_rows = std::min(rows, dest.bottom - top);
        HSURF src_band = with_source ? stretched_band(psoSrc, dest, top, band_rows, source, from, mirror_x, mirror_y)
                                     : nullptr;
        HSURF mask_band = masked ? stretched_band(psoMask, dest, top, band_rows, source, *pptlMask, mirror_x, mirror_y)
                                 : nullptr;
        BOOL done = (!with_source || src_band) && (!masked || mask_band);
        if (done) {
            RECTL band{dest.left, top, dest.right, top + band_rows};
            POINTL start{0, 0};
            done = EngBitBlt(psoDest, src_band ? surface_object(src_band) : nullptr,
                             mask_band ? surface_object(mask_band) : nullptr, pco, pxlo, &band, &start, &start, pbo,
                             pptlHTOrg, rop4);
        }
        const DWORD error = GetLastError();
        if (src_band)
            EngDeleteSurface(src_band);
        if (mask_band)
            EngDeleteSurface(mask_band);
        SetLastError(error);
        if (!done)
            return FALSE;
    }
    return TRUE;
}

}  // extern "C"
