// The drawing entries GDI hands over for the surface's hooks. Each checks the arguments it
// needs and its surface's PDEV. A copy from a surface that is not a plain bitmap erases the
// destination to white, as GDI asks of a printer driver; the blit and path cores that draw on
// the device do not exist yet, so every other call is refused.
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
#include "render/frontend/pdev_access.h"

namespace {

constexpr ULONG kWhite = 0xFFFFFFFF;

BOOL refuse(SURFOBJ* pso, bool arguments)
{
    if (!arguments) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev_OfSurface(pso))
        SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// A stroke needs its line attributes, and a geometric line its transform.
bool stroke_arguments(SURFOBJ* pso, PATHOBJ* ppo, LINEATTRS* plineattrs, XFORMOBJ* pxo)
{
    return pso && ppo && plineattrs && ((plineattrs->fl & LA_GEOMETRIC) == 0 || pxo);
}

BOOL copy_bits(SURFOBJ* psoDst, SURFOBJ* psoSrc, RECTL* prclDst)
{
    if (!psoDst || !psoSrc || !prclDst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (psoSrc->iType != STYPE_BITMAP)
        return EngEraseSurface(psoDst, prclDst, kWhite);
    if (psoDst->iType == STYPE_DEVICE)
        return refuse(psoDst, true);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

DRV_EXPORT BOOL DrvCopyBits(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                            POINTL* pptlSrc)
{
    return drv_Traced(u"DrvCopyBits", u"DrvCopyBits RetValue = %d", [&] { return copy_bits(psoDst, psoSrc, prclDst); });
}

DRV_EXPORT BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4)
{
    return drv_Traced(u"DrvBitBlt", u"DrvBitBlt RetValue = %d", [&] { return refuse(psoTrg, psoTrg && prclTrg); });
}

DRV_EXPORT BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode)
{
    return drv_Traced(u"DrvStretchBlt", u"DrvStretchBlt RetValue = %d",
                      [&] { return refuse(psoDest, psoDest && prclSrc); });
}

DRV_EXPORT BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4)
{
    return drv_Traced(u"DrvStretchBltROP", u"DrvStretchBltROP RetValue = %d",
                      [&] { return refuse(psoDest, psoDest && prclSrc); });
}

DRV_EXPORT BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix)
{
    return drv_Traced(u"DrvStrokePath", u"DrvStrokePath RetValue = %d",
                      [&] { return refuse(pso, stroke_arguments(pso, ppo, plineattrs, pxo)); });
}

DRV_EXPORT BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions)
{
    return drv_Traced(u"DrvFillPath", u"DrvFillPath RetValue = %d", [&] { return refuse(pso, pso && ppo); });
}

DRV_EXPORT BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                     LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                     FLONG flOptions)
{
    return drv_Traced(u"DrvStrokeAndFillPath", u"DrvStrokeAndFillPath RetValue = %d",
                      [&] { return refuse(pso, stroke_arguments(pso, ppo, plineattrs, pxo)); });
}
