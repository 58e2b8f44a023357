// The x64 flow's switch of file-system redirection: a 32-bit installer on 64-bit Windows turns
// it off around each copy into the driver folders and around the start of the printer set-up
// program, and on again afterwards. The switch is looked up in the system's own kernel32,
// since older systems lack it.
#pragma once

#include "installer/base/install_result.h"
#include "platform/win32/module.h"

// The bound switch; empty until inst_BindRedirectionSwitch succeeded.
struct RedirectionSwitch {
    HMODULE kernel32 = nullptr;
    BOOLEAN (*enable)(BOOLEAN) = nullptr;
};

// Loads "\kernel32.dll" from the system folder (INSTALL_FAIL_KERNEL32 when it does not load)
// and looks up "Wow64EnableWow64FsRedirection" (INSTALL_FAIL_REDIRECTION when missing; the
// module is freed again).
InstallResult inst_BindRedirectionSwitch(RedirectionSwitch& redirection);
// Switches redirection off or on; nothing for an empty switch.
void inst_RedirectionOff(const RedirectionSwitch& redirection);
void inst_RedirectionOn(const RedirectionSwitch& redirection);
// Frees the module and empties the switch.
void inst_FreeRedirectionSwitch(RedirectionSwitch& redirection);
