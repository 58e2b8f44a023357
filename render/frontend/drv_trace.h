// Every export brackets its work with its entry line and its exit line, whose format shows the
// export's result.
#pragma once

#include "driver_core/base/trace.h"

template <typename Work>
auto drv_Traced(LPCWSTR name, LPCWSTR exit_format, Work work)
{
    log_TraceIn(name);
    const auto result = work();
    log_TraceOut(exit_format, result);
    return result;
}
