// The driver module's activation context, active for the life of a scope: loads and dialogs
// of the module run in it.
#pragma once

#include "platform/win32/types.h"

class ModuleActivation {
public:
    ModuleActivation();
    ~ModuleActivation();
    ModuleActivation(const ModuleActivation&) = delete;
    ModuleActivation& operator=(const ModuleActivation&) = delete;

private:
    HANDLE context_;
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};
