// The redirection switch bound from the system folder's kernel32.
#include "installer/own_copy/redirection.h"

#include <string>

#include "platform/win32/system_info.h"

namespace {

const char kKernel32[] = "\\kernel32.dll";
const char kSwitchName[] = "Wow64EnableWow64FsRedirection";

}  // namespace

InstallResult inst_BindRedirectionSwitch(RedirectionSwitch& redirection)
{
    // Every failing return leaves the switch empty. A module already bound is not freed here, so
    // free it before binding again.
    redirection = RedirectionSwitch{};
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length written, so the buffer then
    // holds no usable path.
    if (length == 0 || length >= MAX_PATH)
        return INSTALL_FAIL_KERNEL32;
    HMODULE module = LoadLibraryA((std::string(system, length) + kKernel32).c_str());
    if (module == nullptr)
        return INSTALL_FAIL_KERNEL32;
    auto* enable = win32::proc_as<BOOLEAN (*)(BOOLEAN)>(GetProcAddress(module, kSwitchName));
    if (enable == nullptr) {
        FreeLibrary(module);
        return INSTALL_FAIL_REDIRECTION;
    }
    // The module reference is kept because the function pointer is valid only while the module
    // stays loaded.
    redirection.kernel32 = module;
    redirection.enable = enable;
    return INSTALL_OK;
}

void inst_RedirectionOff(const RedirectionSwitch& redirection)
{
    // Windows keeps this setting per thread, so the matching inst_RedirectionOn must run on the
    // same thread.
    if (redirection.enable != nullptr)
        redirection.enable(FALSE);
}

void inst_RedirectionOn(const RedirectionSwitch& redirection)
{
    if (redirection.enable != nullptr)
        redirection.enable(TRUE);
}

void inst_FreeRedirectionSwitch(RedirectionSwitch& redirection)
{
    if (redirection.kernel32 != nullptr)
        FreeLibrary(redirection.kernel32);
    // Emptying the switch makes a second call do nothing.
    redirection = RedirectionSwitch{};
}
