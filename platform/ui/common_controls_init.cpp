// InitCommonControls and InitCommonControlsEx: the classes are registered with the library.
#include "platform/ui/common_controls.h"
#include "platform/win32/last_error.h"

extern "C" void InitCommonControls(void) {}

extern "C" BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
