// Text and device fonts. The module announces no device fonts (DEVINFO.cFonts is 0) and draws
// no text yet: the queries check their PDEV and answer nothing, DrvTextOut refuses.
#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/pdev_access.h"

namespace {

constexpr ULONG FO_GLYPHBITS = 1;

DWORD trace_handle(const void* handle)
{
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle));
}

}  // namespace

DRV_EXPORT BOOL DrvTextOut(SURFOBJ* pso, void* pstro, void* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                           BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix)
{
    log_TraceIn(u"DrvTextOut");
    if (!pstro || !pfo)
        SetLastError(ERROR_INVALID_PARAMETER);
    else if (pdev_OfSurface(pso))
        SetLastError(ERROR_NOT_SUPPORTED);
    log_TraceOut(u"DrvTextOut RetValue = %d", FALSE);
    return FALSE;
}

DRV_EXPORT void* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid)
{
    log_TraceIn(u"DrvQueryFont");
    if (pdev_Checked(dhpdev))
        SetLastError(ERROR_INVALID_PARAMETER);  // no face of that index
    log_TraceOut(u"DrvQueryFont RetValue = 0x%08X", trace_handle(nullptr));
    return nullptr;
}

DRV_EXPORT PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid)
{
    log_TraceIn(u"DrvQueryFontTree");
    if (pid)
        *pid = 0;
    if (pdev_Checked(dhpdev))
        SetLastError(ERROR_INVALID_PARAMETER);
    log_TraceOut(u"DrvQueryFontTree RetValue = 0x%08X", trace_handle(nullptr));
    return nullptr;
}

DRV_EXPORT LONG DrvQueryFontData(DHPDEV dhpdev, void* pfo, ULONG iMode, HGLYPH hg, void* pgd, PVOID pv, ULONG cjSize)
{
    log_TraceIn(u"DrvQueryFontData");
    const LONG result = static_cast<LONG>(DDI_ERROR);
    if (pdev_Checked(dhpdev))
        SetLastError(ERROR_INVALID_PARAMETER);
    log_TraceOut(u"DrvQueryFontData RetValue = %ld", result);
    return result;
}

DRV_EXPORT BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, void* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                      ULONG cGlyphs)
{
    log_TraceIn(u"DrvQueryAdvanceWidths");
    if (pdev_Checked(dhpdev))
        SetLastError(ERROR_INVALID_PARAMETER);
    log_TraceOut(u"DrvQueryAdvanceWidths RetValue = %d", FALSE);
    return FALSE;
}

DRV_EXPORT ULONG DrvGetGlyphMode(DHPDEV dhpdev, void* pfo)
{
    log_TraceIn(u"DrvGetGlyphMode");
    log_TraceOut(u"DrvGetGlyphMode RetValue = %ld", static_cast<LONG>(FO_GLYPHBITS));
    return FO_GLYPHBITS;
}
