// DrvQueryColorProfile: the model's colour profile, named by its model data.
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/export_bracket.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr WORD kInfoColorProfile = 13;  // model info item: the profile's file name first

// Fills the caller's buffer with the profile's file name, and is the one place where the arguments
// are checked. A null argument or a mode other than QCP_DEVICEPROFILE returns FALSE before the
// printer is opened.
BOOL query(HANDLE printer, DEVMODEW* devmode, ULONG query_mode, void* profile, ULONG* size, FLONG* flags)
{
    if (printer == nullptr || devmode == nullptr || profile == nullptr || size == nullptr || flags == nullptr ||
        query_mode != QCP_DEVICEPROFILE)
        return FALSE;
    DddContext* context = ddd_OpenContext(printer);
    if (context == nullptr)
        return FALSE;
    WCHAR* name = nullptr;
    const bool found = ddd_GetInfoString(&context->primary, kInfoColorProfile, 0, &name) == DDD_OK && name;
    // The name is freed on its own with std::free, so the context can close before the name is
    // measured and copied.
    ddd_CloseContext(context);
    if (!found) {
        // A call that did not return DDD_OK may still have set a name, and free accepts null, so
        // both cases end here.
        std::free(name);
        return FALSE;
    }
    // Counts bytes with the terminating zero: a name of 10 characters needs (10 + 1) * 2 = 22.
    const ULONG needed = static_cast<ULONG>((lstrlenW(name) + 1) * sizeof(WCHAR));
    BOOL result = FALSE;
    // A short buffer gets the needed size back, so the caller can allocate and ask again. On
    // success *size stays as the caller gave it.
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    } else {
        std::memcpy(profile, name, needed);
        *flags = QCP_PROFILEDISK;
        result = TRUE;
    }
    std::free(name);
    return result;
}

}  // namespace

extern "C" BOOL DrvQueryColorProfile(HANDLE printer, DEVMODEW* devmode, ULONG query_mode, void* profile, ULONG* size,
                                     FLONG* flags)
{
    export_enter(u"DrvQueryColorProfile");
    const BOOL result = query(printer, devmode, query_mode, profile, size, flags);
    export_leave(u"DrvQueryColorProfile RetValue = %d", result);
    return result;
}
