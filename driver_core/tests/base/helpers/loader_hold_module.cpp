// A module for the lock-order tests: its entry point holds the loader (which runs it under the
// loader's lock) until the test sets "loader_hold_release", after telling "loader_hold_entered".
#include "platform/win32/handle.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    HANDLE entered = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"loader_hold_entered");
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, u"loader_hold_release");
    if (entered != nullptr)
        SetEvent(entered);
    if (release != nullptr)
        WaitForSingleObject(release, 10000);
    if (entered != nullptr)
        CloseHandle(entered);
    if (release != nullptr)
        CloseHandle(release);
    return TRUE;
}
