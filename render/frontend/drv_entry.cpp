// The module's entry: its own handle at process attach, and the driver's enabling with the
// table of the driver functions GDI calls.
#include <cstring>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/model/ddd_locale.h"
#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
#include "render/frontend/glyph_set.h"

namespace {

constexpr DWORD DRVQUERY_USERMODE = 1;
constexpr ULONG kMinimumEnableData = sizeof(DRVENABLEDATA);

template <typename Function>
PFN entry(Function function)
{
    return reinterpret_cast<PFN>(reinterpret_cast<void*>(function));
}

// GDI calls each of these by its index; the order is the one GDI was always given.
const DRVFN kDriverFunctions[] = {
    // Called when GDI makes a device context of the printer: accepts the DEVMODE and answers
    // the PDEV with the device's capabilities; nothing is left behind when it refuses.
    {INDEX_DrvEnablePDEV, entry(DrvEnablePDEV)},
    // Called by ResetDC after the new PDEV was enabled, before the old one is disabled.
    {INDEX_DrvResetPDEV, entry(DrvResetPDEV)},
    // Called right after DrvEnablePDEV with GDI's handle of the PDEV.
    {INDEX_DrvCompletePDEV, entry(DrvCompletePDEV)},
    // Called when the device context goes, after DrvDisableSurface: frees the PDEV.
    {INDEX_DrvDisablePDEV, entry(DrvDisablePDEV)},
    // Called after DrvCompletePDEV: the one device surface of the whole page.
    {INDEX_DrvEnableSurface, entry(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, entry(DrvDisableSurface)},
    // The drawing calls GDI hands over for the surface's hooks.
    {INDEX_DrvBitBlt, entry(DrvBitBlt)},
    {INDEX_DrvStretchBlt, entry(DrvStretchBlt)},
    {INDEX_DrvCopyBits, entry(DrvCopyBits)},
    {INDEX_DrvTextOut, entry(DrvTextOut)},
    // GDI's questions about device fonts.
    {INDEX_DrvQueryFont, entry(DrvQueryFont)},
    {INDEX_DrvQueryFontTree, entry(DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, entry(DrvQueryFontData)},
    {INDEX_DrvQueryAdvanceWidths, entry(DrvQueryAdvanceWidths)},
    // Called by EndPage.
    {INDEX_DrvSendPage, entry(DrvSendPage)},
    {INDEX_DrvStrokePath, entry(DrvStrokePath)},
    {INDEX_DrvFillPath, entry(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, entry(DrvStrokeAndFillPath)},
    // Called the first time GDI draws with a pattern or hatch brush on the surface: leaves the
    // brush's realisation in memory GDI keeps with the brush.
    {INDEX_DrvRealizeBrush, entry(DrvRealizeBrush)},
    // Called by StartPage, and by StartDoc before its first page.
    {INDEX_DrvStartPage, entry(DrvStartPage)},
    {INDEX_DrvStartDoc, entry(DrvStartDoc)},
    // Called by ExtEscape and Escape of the application and of the user-interface module.
    {INDEX_DrvEscape, entry(DrvEscape)},
    {INDEX_DrvEndDoc, entry(DrvEndDoc)},
    {INDEX_DrvGetGlyphMode, entry(DrvGetGlyphMode)},
    {INDEX_DrvStretchBltROP, entry(DrvStretchBltROP)},
};
static_assert(sizeof kDriverFunctions / sizeof kDriverFunctions[0] == 25);

BOOL enable_driver(ULONG version, ULONG cj, DRVENABLEDATA* pded)
{
    if (version < DDI_DRIVER_VERSION_NT5 || cj < kMinimumEnableData || !pded) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->c = sizeof kDriverFunctions / sizeof kDriverFunctions[0];
    pded->pdrvfn = const_cast<DRVFN*>(kDriverFunctions);
    if (!rt_CreateLocks(RT_MODULE_RENDERING))
        return FALSE;
    rt_InstallLocaleServices();
    if (fnt_CreateSharedGlyphSet())
        return TRUE;
    fnt_DeleteSharedGlyphSet();
    rt_DeleteLocks();
    return FALSE;
}

BOOL query_driver_info(DWORD mode, PVOID buffer, DWORD size, PDWORD needed)
{
    if (mode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed)
        *needed = sizeof(DWORD);
    if (!buffer || size < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD user_mode = 1;
    std::memcpy(buffer, &user_mode, sizeof user_mode);
    return TRUE;
}

}  // namespace

// Called by the loader: the module keeps its own handle, so that it finds its companion files
// in its directory.
DRV_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SetModuleHandle(module);
    return TRUE;
}

// Called by GDI once after loading the module, before any PDEV: answers the function table and
// makes the module-wide locks and the shared glyph set.
DRV_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded)
{
    return drv_Traced(u"DrvEnableDriver", u"DrvEnableDriver RetValue = %d",
                      [&] { return enable_driver(iEngineVersion, cj, pded); });
}

// Called by GDI before it unloads the module, after its last PDEV.
DRV_EXPORT void DrvDisableDriver()
{
    log_TraceIn(u"DrvDisableDriver");
    fnt_DeleteSharedGlyphSet();
    log_TraceOut(u"DrvDisableDriver");
    rt_DeleteLocks();
}

// Asked by GDI whether the module is a user-mode driver.
DRV_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded)
{
    return drv_Traced(u"DrvQueryDriverInfo", u"DrvQueryDriverInfo RetValue = %d",
                      [&] { return query_driver_info(dwMode, pBuffer, cbBuf, pcbNeeded); });
}
