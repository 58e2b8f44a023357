// The drawing entries GDI hands over for the surface's hooks. Each checks the arguments it
// needs and its surface's PDEV. A copy from a surface that is not a plain bitmap erases the
// destination to white, as GDI asks of a printer driver; the blit and path cores that draw on
// the device do not exist yet, so every other call is refused.
#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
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
    log_TraceIn(u"DrvCopyBits");
    const BOOL result = copy_bits(psoDst, psoSrc, prclDst);
    log_TraceOut(u"DrvCopyBits RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4)
{
    log_TraceIn(u"DrvBitBlt");
    const BOOL result = refuse(psoTrg, psoTrg && prclTrg);
    log_TraceOut(u"DrvBitBlt RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode)
{
    log_TraceIn(u"DrvStretchBlt");
    const BOOL result = refuse(psoDest, psoDest && prclSrc);
    log_TraceOut(u"DrvStretchBlt RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4)
{
    log_TraceIn(u"DrvStretchBltROP");
    const BOOL result = refuse(psoDest, psoDest && prclSrc);
    log_TraceOut(u"DrvStretchBltROP RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix)
{
    log_TraceIn(u"DrvStrokePath");
    const bool geometric = plineattrs && (plineattrs->fl & LA_GEOMETRIC) != 0;
    const BOOL result = refuse(pso, pso && ppo && plineattrs && (!geometric || pxo));
    log_TraceOut(u"DrvStrokePath RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions)
{
    log_TraceIn(u"DrvFillPath");
    const BOOL result = refuse(pso, pso && ppo);
    log_TraceOut(u"DrvFillPath RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                     LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                     FLONG flOptions)
{
    log_TraceIn(u"DrvStrokeAndFillPath");
    const bool geometric = plineattrs && (plineattrs->fl & LA_GEOMETRIC) != 0;
    const BOOL result = refuse(pso, pso && ppo && plineattrs && (!geometric || pxo));
    log_TraceOut(u"DrvStrokeAndFillPath RetValue = %d", result);
    return result;
}
