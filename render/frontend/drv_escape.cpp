// DrvEscape. The standard, page-mark and private escapes are not answered by this module yet:
// every escape on a PDEV answers 0, not available.
#include "driver_core/base/trace.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/pdev_access.h"

namespace {

constexpr ULONG kNoSurface = static_cast<ULONG>(-1);

ULONG escape(SURFOBJ* pso)
{
    if (!pso)
        return kNoSurface;
    pdev_Checked(pso->dhpdev);
    return 0;
}

}  // namespace

DRV_EXPORT ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    log_TraceIn(u"DrvEscape");
    const ULONG result = escape(pso);
    log_TraceOut(u"DrvEscape RetValue = %ld", static_cast<LONG>(result));
    return result;
}
