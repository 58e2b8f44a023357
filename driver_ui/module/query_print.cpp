// DevQueryPrintEx: whether the spooler may print a job with its DEVMODE.
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_ui/module/device_message.h"
#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/export_bracket.h"

namespace {

// Lets a job through when it has no DEVMODE or when dm_CheckForQueryPrint accepts the one it has;
// otherwise the answer is FALSE and a message goes to the caller's error buffer, with the length
// needed in cchNeeded.
BOOL query(DEVQUERYPRINT_INFO* info)
{
    // Without the info there is no buffer either, so this refusal carries no message.
    if (info == nullptr)
        return FALSE;
    if (info->pDevMode == nullptr || dm_CheckForQueryPrint(info->pDevMode))
        return TRUE;
    FormatDeviceMessage(GetResourceInstance(), info->pszErrorStr, info->cchErrorStr, &info->cchNeeded,
                        u"Invalid DEVMODE structure.");
    return FALSE;
}

}  // namespace

extern "C" BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info)
{
    export_enter(u"DevQueryPrintEx");
    const BOOL result = query(info);
    export_leave(u"DevQueryPrintEx RetValue = %d", result);
    return result;
}
