// The device surface: one 24-bit surface of frame A's imageable size for the whole page (no
// banding), hooked for the blits, text and paths; GDI draws everything else itself onto
// those.
#include "driver_core/base/trace.h"
#include "render/base/units.h"
#include "render/frontend/drv_documents.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/pdev_access.h"
#include "render/setting_ids.h"

namespace {

constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;
static_assert(kSurfaceHooks == 0x24EB);

DWORD trace_handle(const void* handle)
{
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle));
}

HSURF enable_surface(DHPDEV dhpdev)
{
    PDEV* pdev = pdev_Checked(dhpdev);
    if (!pdev)
        return nullptr;
    const PaperFrame& a = pdev->frame_a;
    const LONG dpi = pdev_Short(pdev, FUNC_DM_PRINT_QUALITY);
    const SIZEL size{UnitsToPixels(a.right - a.left, dpi), UnitsToPixels(a.bottom - a.top, dpi)};
    if (pdev->surface)
        EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
    if (!surface)
        return nullptr;
    if (!EngAssociateSurface(surface, pdev->hdev, kSurfaceHooks)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    pdev->surface = surface;
    return surface;
}

}  // namespace

DRV_EXPORT HSURF DrvEnableSurface(DHPDEV dhpdev)
{
    log_TraceIn(u"DrvEnableSurface");
    HSURF result = enable_surface(dhpdev);
    log_TraceOut(u"DrvEnableSurface RetValue = 0x%08X", trace_handle(result));
    return result;
}

// A handle that is not a PDEV is left alone without an error.
DRV_EXPORT void DrvDisableSurface(DHPDEV dhpdev)
{
    log_TraceIn(u"DrvDisableSurface");
    if (pdev_IsValid(dhpdev)) {
        PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
        drv_CloseDocumentOf(pdev);
        if (pdev->surface)
            EngDeleteSurface(pdev->surface);
        pdev->surface = nullptr;
    }
    log_TraceOut(u"DrvDisableSurface");
}
