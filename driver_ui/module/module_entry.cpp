// The module's entry point: the loader calls it at process attach and detach.
#include "driver_core/ui_module/ui_services.h"
#include "driver_ui/module/driver_exports.h"

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    // The settings core's locks and the module handle; an attach without all its locks fails,
    // so that no shared state ever runs unlocked.
    return DllInitialize(module, reason) ? TRUE : FALSE;
}
