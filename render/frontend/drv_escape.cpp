// DrvEscape: QUERYESCSUPPORT answers from the tables of the escapes themselves; every other
// escape needs the surface's PDEV, then goes to the standard, page-mark or private escapes.
#include <cstring>

#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/escapes.h"
#include "render/frontend/pdev_access.h"

namespace {

// Answers an escape by trying its handlers in a fixed order: the support query first, as it needs
// no valid PDEV, then esc_Standard, and esc_Private only for what the standard handler leaves.
constexpr ULONG QUERYESCSUPPORT = 8;
// Also returned for a support query with less than a WORD of input; the trace prints it as -1.
constexpr ULONG kNoSurface = static_cast<ULONG>(-1);

ULONG escape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    if (!pso)
        return kNoSurface;
    if (iEsc == QUERYESCSUPPORT) {
        if (!pvIn || cjIn < sizeof(WORD))
            return kNoSurface;
        WORD asked = 0;
        std::memcpy(&asked, pvIn, sizeof asked);
        return esc_QuerySupport(pdev_IsValid(pso->dhpdev) ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr, asked);
    }
    PDEV* pdev = pdev_OfSurface(pso);
    if (!pdev)
        return 0;
    // The flag, not the result, tells whether the escape was taken, so 0 can be a real answer.
    bool handled = false;
    const ULONG standard = esc_Standard(pdev, iEsc, cjIn, pvIn, cjOut, pvOut, &handled);
    if (handled)
        return standard;
    return static_cast<ULONG>(esc_Private(pdev, iEsc, cjIn, pvIn, cjOut, pvOut));
}

}  // namespace

DRV_EXPORT ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    log_TraceIn(u"DrvEscape");
    const ULONG result = escape(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    log_TraceOut(u"DrvEscape RetValue = %ld", static_cast<LONG>(result));
    return result;
}
