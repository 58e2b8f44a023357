// The document and page entries. Documents are not composed by this module yet: each entry
// checks its surface's PDEV and refuses, so GDI's StartDoc fails before a job is spooled.
#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/pdev_access.h"

namespace {

BOOL refuse_document_call(SURFOBJ* pso)
{
    if (pso && pdev_Checked(pso->dhpdev))
        SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

}  // namespace

DRV_EXPORT BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    log_TraceIn(u"DrvStartDoc");
    const BOOL result = refuse_document_call(pso);
    log_TraceOut(u"DrvStartDoc RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvStartPage(SURFOBJ* pso)
{
    log_TraceIn(u"DrvStartPage");
    const BOOL result = refuse_document_call(pso);
    log_TraceOut(u"DrvStartPage RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvSendPage(SURFOBJ* pso)
{
    log_TraceIn(u"DrvSendPage");
    const BOOL result = refuse_document_call(pso);
    log_TraceOut(u"DrvSendPage RetValue = %d", result);
    return result;
}

DRV_EXPORT BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl)
{
    log_TraceIn(u"DrvEndDoc");
    const BOOL result = refuse_document_call(pso);
    log_TraceOut(u"DrvEndDoc RetValue = %d", result);
    return result;
}
