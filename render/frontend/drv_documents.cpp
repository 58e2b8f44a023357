// The document and page entries. Documents are not composed by this module yet: each entry
// checks its surface's PDEV and refuses, so GDI's StartDoc fails before a job is spooled.
#include "platform/win32/last_error.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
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
    return drv_Traced(u"DrvStartDoc", u"DrvStartDoc RetValue = %d", [&] { return refuse_document_call(pso); });
}

DRV_EXPORT BOOL DrvStartPage(SURFOBJ* pso)
{
    return drv_Traced(u"DrvStartPage", u"DrvStartPage RetValue = %d", [&] { return refuse_document_call(pso); });
}

DRV_EXPORT BOOL DrvSendPage(SURFOBJ* pso)
{
    return drv_Traced(u"DrvSendPage", u"DrvSendPage RetValue = %d", [&] { return refuse_document_call(pso); });
}

DRV_EXPORT BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl)
{
    return drv_Traced(u"DrvEndDoc", u"DrvEndDoc RetValue = %d", [&] { return refuse_document_call(pso); });
}
