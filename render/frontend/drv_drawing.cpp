// The drawing entries GDI hands over for the surface's hooks. Each checks the arguments it
// needs and hands the mark to the blit core or the path core. A copy from a surface that is not
// a plain bitmap erases the destination to white, as GDI asks of a printer driver.
#include "platform/win32/last_error.h"
#include "render/frontend/blit_core.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
#include "render/frontend/path_core.h"
#include "render/frontend/pdev_access.h"

namespace {

// The exported entries run their bodies as lambdas inside drv_Traced, which also gets the entry's
// name and the format of its result line. Bitmap entries pack their arguments into a BlitCall for
// ddi_BlitCore, with a BLIT_ mode telling the core which kind of call it serves; path entries pass
// theirs straight to ddi_PathCore with a PATH_ operation. Missing required arguments give FALSE
// with ERROR_INVALID_PARAMETER before either core is reached. A BlitCall can hold addresses of the
// entry's own locals, so it must not be kept after the entry returns.
constexpr ULONG kWhite = 0xFFFFFFFF;

// DrvCopyBits and DrvStretchBlt have no rop4 parameter, so they pass this one; both of its bytes
// hold the same ROP3, 0xCC.
constexpr ROP4 kSourceCopy = 0xCCCC;

// Returns FALSE so that a guard can set the error and leave in one statement.
BOOL refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// The initialisers are positional, so their order must follow the members of BlitCall. Pointers go
// in as given, null ones included; nothing is checked here.
BlitCall blit_call(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   RECTL* destination_rect, RECTL* source_rect, POINTL* source_point, POINTL* mask_point,
                   BRUSHOBJ* brush, POINTL* brush_origin, ROP4 rop4, int mode)
{
    return BlitCall{destination, source,   mask, clip, xlate, destination_rect, source_rect, source_point, mask_point,
                    brush,       brush_origin, rop4, mode, nullptr, 0};
}

// The stretch entries: the source rectangle is also the source point.
BOOL stretch(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
             COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
             ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4, int mode)
{
    // A null psoSrc is not refused here but passed on to the core. prclSrc has to be present
    // because it is read just below.
    if (!psoDest || !prclSrc || !prclDest)
        return refuse();
    // The core gets the address of this copy, so whatever it does to the source rectangle leaves
    // GDI's own untouched.
    RECTL source = *prclSrc;
    // A source rectangle from (10, 20) to (110, 70) gives the point (10, 20).
    POINTL from{source.left, source.top};
    BlitCall call = blit_call(psoDest, psoSrc, psoMask, pco, pxlo, prclDest, &source, &from, pptlMask, pbo,
                              pptlHTOrg, rop4, mode);
    // Only the stretch entries have these two values, so they are set here and not taken by
    // blit_call.
    call.colour_adjustment = pca;
    call.stretch_mode = iMode;
    return ddi_BlitCore(call);
}

// A stroke needs its line attributes, and a geometric line its transform.
bool stroke_arguments(SURFOBJ* pso, PATHOBJ* ppo, LINEATTRS* plineattrs, XFORMOBJ* pxo)
{
    // A cosmetic line passes with a null pxo, and the path core then receives that null; with
    // LA_GEOMETRIC set, the same call is refused.
    return pso && ppo && plineattrs && ((plineattrs->fl & LA_GEOMETRIC) == 0 || pxo);
}

BOOL copy_bits(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst, POINTL* pptlSrc)
{
    if (!psoDst || !psoSrc || !prclDst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // This test comes before the destination's type is looked at, so the erase applies to whatever
    // kind of surface psoDst is, and its result becomes the entry's result.
    if (psoSrc->iType != STYPE_BITMAP)
        return EngEraseSurface(psoDst, prclDst, kWhite);
    // A bitmap source goes on to the blit core only when the target is a device surface.
    if (psoDst->iType != STYPE_DEVICE)
        return refuse();
    // A copy does not scale, so the source rectangle takes the destination's size: (100, 50) to
    // (300, 150) asks for 200 by 100 pixels. Where they start in the source is told by pptlSrc,
    // which is passed on unchecked.
    RECTL source = *prclDst;
    return ddi_BlitCore(blit_call(psoDst, psoSrc, nullptr, pco, pxlo, prclDst, &source, pptlSrc, nullptr, nullptr,
                                  nullptr, kSourceCopy, BLIT_COPY));
}

}  // namespace

DRV_EXPORT BOOL DrvCopyBits(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                            POINTL* pptlSrc)
{
    return drv_Traced(u"DrvCopyBits", u"DrvCopyBits RetValue = %d", [&] { return copy_bits(psoDst, psoSrc, pco, pxlo, prclDst, pptlSrc); });
}

DRV_EXPORT BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4)
{
    return drv_Traced(u"DrvBitBlt", u"DrvBitBlt RetValue = %d", [&] {
        // The source is not required, because a raster operation such as a pattern fill reads
        // none.
        if (!psoTrg || !prclTrg)
            return refuse();
        // Source and destination have the same size here too, so the destination rectangle serves
        // as the source rectangle, in a copy the core can use freely.
        RECTL source = *prclTrg;
        return ddi_BlitCore(blit_call(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, &source, pptlSrc, pptlMask, pbo,
                                      pptlBrush, rop4, BLIT_BIT));
    });
}

DRV_EXPORT BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode)
{
    return drv_Traced(u"DrvStretchBlt", u"DrvStretchBlt RetValue = %d", [&] {
        // The null is the brush, which this entry does not receive.
        return stretch(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                       nullptr, kSourceCopy, BLIT_STRETCH);
    });
}

DRV_EXPORT BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4)
{
    return drv_Traced(u"DrvStretchBltROP", u"DrvStretchBltROP RetValue = %d", [&] {
        // Unlike DrvStretchBlt, the brush and raster operation come from GDI, and the mode differs
        // to match.
        return stretch(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, pbo,
                       rop4, BLIT_STRETCH_ROP);
    });
}

DRV_EXPORT BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix)
{
    return drv_Traced(u"DrvStrokePath", u"DrvStrokePath RetValue = %d",
                      [&] {
                          if (!stroke_arguments(pso, ppo, plineattrs, pxo))
                              return refuse();
                          // The null stands in the fill brush's place and the 0 in that of the
                          // fill options, as a stroke has neither.
                          return ddi_PathCore(pso, ppo, pco, pxo, pbo, plineattrs, nullptr, pptlBrushOrg, mix, 0,
                                              PATH_STROKE);
                      });
}

DRV_EXPORT BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions)
{
    return drv_Traced(u"DrvFillPath", u"DrvFillPath RetValue = %d", [&] {
        if (!pso || !ppo)
            return refuse();
        // The three nulls are the transform, the stroke brush and the line attributes, none of
        // which a fill uses.
        return ddi_PathCore(pso, ppo, pco, nullptr, nullptr, nullptr, pbo, pptlBrushOrg, mix, flOptions, PATH_FILL);
    });
}

DRV_EXPORT BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                     LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                     FLONG flOptions)
{
    return drv_Traced(u"DrvStrokeAndFillPath", u"DrvStrokeAndFillPath RetValue = %d",
                      [&] {
                          // The stroke's needs decide for the whole call: when its line attributes
                          // are missing, the fill is not drawn either.
                          if (!stroke_arguments(pso, ppo, plineattrs, pxo))
                              return refuse();
                          // Both brushes share one origin, and the single mix passed on is
                          // mixFill.
                          return ddi_PathCore(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg,
                                              mixFill, flOptions, PATH_STROKE_AND_FILL);
                      });
}
