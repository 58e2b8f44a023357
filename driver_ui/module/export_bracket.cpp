// The export bracket: trace lines and the resource module reference.
#include "driver_ui/module/export_bracket.h"

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"

void export_enter(LPCWSTR name)
{
    log_TraceIn(name);
    LoadResourceModule();
}

void export_leave(LPCWSTR format, int result, bool keep_last_error)
{
    // Taken before the release too: unloading the resource module must not change it either.
    const DWORD error = GetLastError();
    ReleaseResourceModule();
    log_TraceOut(format, result);
    if (keep_last_error)
        SetLastError(error);
}
