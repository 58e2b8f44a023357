// The library's own module handle, from the process-attach notification.
#include "status_window/psw_context.h"

namespace {
HMODULE g_module = nullptr;
}  // namespace

PSW_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = module;
    return TRUE;
}

HMODULE StatusWindowModule()
{
    return g_module;
}
