// The 28 driver functions the rendering module exports. GDI finds DrvEnableDriver by name
// and the others through the function table it answers.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/gdi/ddi/ddi_fonts.h"

// Declares the functions with C linkage and default visibility, so their names stay unmangled and
// can be found from outside the module. They follow the order of use: DrvEnableDriver first, then
// a PDEV and its surface, then documents, pages and drawing. The DHPDEV answered by DrvEnablePDEV
// ties them together: later calls bring it back directly or through the surface.
#define DRV_EXPORT extern "C" __attribute__((visibility("default")))

// Makes the module's locks and the shared glyph set, so it must succeed before other entries are
// used. An older version, a short cj or a null pded fails with ERROR_BAD_DRIVER_LEVEL.
DRV_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
// Deletes the glyph set first and the locks last.
DRV_EXPORT void DrvDisableDriver();
// Writes the needed size even when the buffer is null or too small, so a caller can ask for the
// size first.
DRV_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);

// A null result means that everything taken up on the way was given back.
DRV_EXPORT DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                                ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                                HANDLE hDriver);
DRV_EXPORT void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
// Closes a document still open on the PDEV before freeing it.
DRV_EXPORT void DrvDisablePDEV(DHPDEV dhpdev);
// Inside a document, the job state moves from the old PDEV to the new one. An aborted job is
// refused before anything moves, so the document can go on in the old PDEV.
DRV_EXPORT BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
DRV_EXPORT HSURF DrvEnableSurface(DHPDEV dhpdev);
DRV_EXPORT void DrvDisableSurface(DHPDEV dhpdev);

DRV_EXPORT BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
DRV_EXPORT BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl);
DRV_EXPORT BOOL DrvStartPage(SURFOBJ* pso);
DRV_EXPORT BOOL DrvSendPage(SURFOBJ* pso);
// Answers -1 without a surface, and 0 when the surface has no valid PDEV, except for the support
// query.
DRV_EXPORT ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

DRV_EXPORT BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4);
DRV_EXPORT BOOL DrvCopyBits(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                            POINTL* pptlSrc);
DRV_EXPORT BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode);
DRV_EXPORT BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4);
DRV_EXPORT BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
DRV_EXPORT BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions);
DRV_EXPORT BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                     LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                     FLONG flOptions);
DRV_EXPORT BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                XLATEOBJ* pxlo, ULONG iHatch);

// Text and device fonts.
DRV_EXPORT BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
// The font queries take the PDEV's handle, as they ask about the device and not about one surface.
DRV_EXPORT IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
DRV_EXPORT PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
DRV_EXPORT LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                                 ULONG cjSize);
DRV_EXPORT BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                      ULONG cGlyphs);
DRV_EXPORT ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo);
