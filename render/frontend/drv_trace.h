// Every export brackets its work with its entry line and its exit line, whose format shows the
// export's result.
#pragma once

#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"

template <typename Work>
auto drv_Traced(LPCWSTR name, LPCWSTR exit_format, Work work)
{
    log_TraceIn(name);
    const auto result = work();
    // The export's reason stays the caller's to read.
    const DWORD error = GetLastError();
    log_TraceOut(exit_format, result);
    SetLastError(error);
    return result;
}
